#include "FolIO/SearchHistory.h"

#include <mutex>
#include <vector>

#include "FolIO/plugin/XmlNodeObject.h"
#include "Platform/ClassRegistry.h"
#include "Platform/Guid.h"
#include "SRC/DomDocument.h"
#include "SRC/DomNodeList.h"
#include "SRC/TraceLog.h"
#include "SRC/XmlHelper.h"

namespace FolIO {

namespace {

constexpr const char* kRoot = "HISTORY";
constexpr const char* kEntry = "ENTRY";

}  // namespace

// One file's entries, newest first. An entry is a live setting of a known
// kind, or the saved node of a kind nobody registered.
struct SearchHistoryList {
  struct Entry {
    std::string kind;
    CComPtr<ISearchSetting> setting;
    CDomNode saved;
  };
  std::filesystem::path path;
  std::vector<Entry> entries;

  bool Write() const {
    CDomDocument document;
    document.Create();
    CDomNode root = document.CreateRoot(kRoot);
    for (const Entry& entry : entries) {
      if (!entry.setting) {
        root.AppendChild(entry.saved);
        continue;
      }
      CDomNode node = root.AppendElement(kEntry);
      node.SetAttributeString("KIND", entry.kind);
      const auto holder = MakeComObject<CXmlNodeObject>(node);
      if (FAILED(entry.setting->Save(holder.Get()))) return false;
    }
    return WriteXmlFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root.GetXml() + "\n");
  }
};

namespace {

// The lists of the files this process has read, by path.
std::map<std::filesystem::path, std::weak_ptr<SearchHistoryList>>& OpenLists() {
  static std::map<std::filesystem::path, std::weak_ptr<SearchHistoryList>> lists;
  return lists;
}

void SetAside(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::rename(path, std::filesystem::path(path.string() + ".bad"), error);
  TRACE_LOG(TraceLevel::Warning, "The search history \"%s\" cannot be read and was set aside; it starts empty.",
            path.string().c_str());
}

}  // namespace

HRESULT SearchHistory::RegisterSettingClass(const std::string& kind, const std::string& clsid) {
  const auto parsed = TryParseGuid(clsid);
  if (kind.empty() || !parsed) return E_INVALIDARG;
  kinds_[kind] = *parsed;
  addKind_ = kind;
  return S_OK;
}

HRESULT SearchHistory::Load(const std::string& path) {
  const std::filesystem::path file = std::filesystem::absolute(path).lexically_normal();
  if (auto open = OpenLists()[file].lock()) {
    list_ = open;
    return S_OK;
  }
  auto list = std::make_shared<SearchHistoryList>();
  list->path = file;
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    CDomDocument document;
    const CDomNode root = document.Load(file) ? document.GetRoot() : CDomNode();
    if (root.IsNull() || reinterpret_cast<const char*>(root.GetNode()->name) != std::string_view(kRoot)) {
      SetAside(file);
    } else {
      const CDomNodeList children = root.GetChildNodes();
      for (long i = 0; i < children.GetLength() && list->entries.size() < kMaxEntries; ++i) {
        const CDomNode node = children.GetItem(i);
        if (node.GetNode()->type != XML_ELEMENT_NODE) continue;
        SearchHistoryList::Entry entry{node.GetAttribute("KIND").GetWideText(), nullptr, node};
        const auto kind = kinds_.find(entry.kind);
        if (kind != kinds_.end()) {
          CComPtr<ISearchSetting> setting;
          const auto holder = MakeComObject<CXmlNodeObject>(node);
          if (FAILED(CreateInstance(kind->second, &setting)) || FAILED(setting->Load(holder.Get()))) continue;
          entry.setting = setting;
        }
        list->entries.push_back(std::move(entry));
      }
    }
  }
  OpenLists()[file] = list;
  list_ = list;
  return S_OK;
}

HRESULT SearchHistory::Save(const std::string& path) {
  if (!list_) return E_UNEXPECTED;
  SearchHistoryList copy = *list_;
  copy.path = std::filesystem::absolute(path).lexically_normal();
  return copy.Write() ? S_OK : STG_E_WRITEFAULT;
}

HRESULT SearchHistory::Add(ISearchSetting* setting) {
  if (!setting) return E_POINTER;
  if (!list_ || addKind_.empty()) return E_UNEXPECTED;
  auto& entries = list_->entries;
  entries.insert(entries.begin(), {addKind_, CComPtr<ISearchSetting>(setting), CDomNode()});
  if (entries.size() > kMaxEntries) entries.resize(kMaxEntries);
  return list_->Write() ? S_OK : STG_E_WRITEFAULT;
}

HRESULT SearchHistory::ShowHistory(HWND owner) {
  selected_ = -1;
  if (!list_) return E_UNEXPECTED;
  CComPtr<ISearchHistoryWindow> window;
  const HRESULT created = CreateInstance(CLSID_SearchHistoryWindow, &window);
  if (FAILED(created)) return created;
  // The columns of the entries this object knows; the list shows those.
  std::vector<std::string> columns;
  std::vector<std::int32_t> shown;
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < list_->entries.size(); ++i) {
    const auto& entry = list_->entries[i];
    if (!entry.setting || !kinds_.contains(entry.kind)) continue;
    if (columns.empty()) {
      std::string text;
      entry.setting->GetColumns(&text);
      for (std::size_t start = 0; start <= text.size();) {
        const auto end = std::min(text.find(';', start), text.size());
        if (end > start) columns.push_back(text.substr(start, end - start));
        start = end + 1;
      }
    }
    std::vector<std::string> row;
    for (const std::string& column : columns) {
      Variant value;
      entry.setting->GetColumnValue(column, &value);
      row.push_back(value.Type() == VT_BSTR ? value.StringValue() : std::string());
    }
    rows.push_back(std::move(row));
    shown.push_back(static_cast<std::int32_t>(i));
  }
  std::int32_t picked = -1;
  const HRESULT hr = window->ShowList(owner, columns, rows, &picked);
  if (FAILED(hr)) return hr;
  if (picked >= 0 && picked < static_cast<std::int32_t>(shown.size())) selected_ = shown[picked];
  return S_OK;
}

HRESULT SearchHistory::GetSelectedIndex(std::int32_t* index) {
  if (!index) return E_POINTER;
  *index = selected_;
  return S_OK;
}

HRESULT SearchHistory::GetItem(std::int32_t index, ISearchSetting** setting) {
  if (!setting) return E_POINTER;
  *setting = nullptr;
  if (!list_ || index < 0 || index >= static_cast<std::int32_t>(list_->entries.size()) ||
      !list_->entries[index].setting)
    return E_INVALIDARG;
  *setting = list_->entries[index].setting.Get();
  (*setting)->AddRef();
  return S_OK;
}

HRESULT SearchHistory::GetCount(std::int32_t* count) {
  if (!count) return E_POINTER;
  *count = list_ ? static_cast<std::int32_t>(list_->entries.size()) : 0;
  return S_OK;
}

}  // namespace FolIO

namespace {

const bool kSearchHistoryRegistered = [] {
  CClassRegistry::Instance().RegisterCreatableClass<FolIO::SearchHistory>(CLSID_SearchHistory,
                                                                           {"FolIO.SearchHistory"});
  return true;
}();

}  // namespace
