#include "Folivex/core/OperateConfig.h"

#include <sys/stat.h>

#include "Folivex/core/AuCfgFile.h"
#include "Folivex/core/WindowNumbers.h"
#include "Platform/ComError.h"
#include "Platform/OleDate.h"
#include "Platform/WindowMessages.h"
#include "SRC/CatchSite.h"
#include "SRC/ErrorManager.h"
#include "SRC/ParseURL.h"
#include "SRC/ServiceAddress.h"

namespace {

// Sent to the main frame, which marks the record-update manager so that it
// builds its plug-in lists again from the new order before its next run. The
// number is the one the main frame's message map expects.
constexpr UINT WM_RESET_UPDATE_PLUGINS = WM_USER + 178;

// A missing LAST_TODAY_DATE reads as ten days back, so that the news window
// counts as due.
constexpr double kDaysBeforeNewsIsDue = 10.0;

constexpr const char* kDisplayEmptyFieldPath = "CONFIG/DISPLAY_EMPTY_FIELD";
constexpr const char* kDisplayFactorPath = "CONFIG/DISPLAY_FACTOR";
constexpr const char* kProxyPath = "CONFIG/SETUP/PROXY";
constexpr const char* kNormalPath = "CONFIG/SETUP/NORMAL";
constexpr const char* kReadMarkPath = "CONFIG/SETUP/READ_MARK";
constexpr const char* kColorPath = "CONFIG/SETUP/COLOR";
constexpr const char* kFolderPath = "CONFIG/SETUP/FOLDER";
constexpr const char* kLiteratureListPath = "CONFIG/SETUP/LITERATURE_LIST/HEADER/SHOW";
constexpr const char* kFontPath = "CONFIG/SETUP/FONT/";
constexpr const char* kUpdatePath = "CONFIG/UPDATE";
constexpr const char* kSearchPluginOrderPath = "CONFIG/SETUP/SEARCHPLUGIN/ORDER";
constexpr const char* kAppealHostPath = "CONFIG/APPEAL_INFO/@HOST";
constexpr const char* kRssViewStylePath = "CONFIG/RSSVIEW/STYLE";
constexpr const char* kSearchRepeatPath = "CONFIG/SEARCH_REPEAT";
constexpr const char* kFieldListPath = "CONFIG/FIELDLIST";

// Font keys and colour names become a step of a path: only a plain element
// name may, so that no caller's text turns into a query of its own.
std::string ChildPath(std::string_view base, std::string_view name) {
  const std::string step(name);
  if (xmlValidateName(reinterpret_cast<const xmlChar*>(step.c_str()), 0) != 0)
    throw CComError(E_INVALIDARG, "Not an element name: " + step);
  return std::string(base) + step;
}

bool SameFlags(const tagSearchRepeat& a, const tagSearchRepeat& b) {
  return a.Latest == b.Latest && a.WithFullFile == b.WithFullFile && a.WithPic == b.WithPic &&
         a.WithNote == b.WithNote && a.DeleteToRecycle == b.DeleteToRecycle;
}

// Every field the cache knows has the same flag in the new record; fields
// only the new record names are not stored, so they change nothing.
bool SameSearchRepeat(const tagSearchRepeat& cached, const tagSearchRepeat& info) {
  if (!SameFlags(cached, info)) return false;
  for (const auto& [name, checked] : cached.Fields) {
    const auto it = info.Fields.find(name);
    if (it == info.Fields.end() || it->second != checked) return false;
  }
  return true;
}

std::unique_ptr<COperateConfig>& OperateConfigInstance() {
  static std::unique_ptr<COperateConfig> config;
  return config;
}

}  // namespace

COperateConfig::COperateConfig() : fieldList_(*this) {}

COperateConfig::~COperateConfig() = default;

bool COperateConfig::Load(const std::filesystem::path& path) {
  if (path.empty()) return false;
  return CatchAtSite(
      CATCH_SITE_LOG_ONLY(),
      [&] {
        doc_ = ReadXmlFile(path);
        if (!doc_) {
          SetLastErrorText("无法加载文件：%s", path.c_str());
          return false;
        }
        if (!fieldList_.Load(GetXmlNode(Document(), kFieldListPath, true))) return false;
        path_ = path;
        return true;
      },
      false);
}

bool COperateConfig::Save(const std::filesystem::path& path) {
  const std::filesystem::path target = path.empty() ? path_ : path;
  if (target.empty()) return false;
  return CatchAtSite(
      CATCH_SITE_LOG_ONLY(),
      [&] {
        if (!doc_) throw CComError(E_POINTER, "No configuration document is loaded.");
        // A file the user made read-only stays as it is, although renaming
        // over it would succeed.
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
          throw CComError(E_ACCESSDENIED, "The file is read-only: " + target.string());
        DropClearTextPassword();
        if (!WriteXmlFile(target, DumpXmlDocument(doc_.get())))
          throw CComError(STG_E_WRITEFAULT, "Cannot write " + target.string());
        return true;
      },
      false);
}

// A file of an older version keeps the proxy password in clear text. It
// moves to the password store before any save writes the file again, unless
// the store holds one already (the one the program uses). Should the store
// not take it, it stays where it was rather than be lost.
void COperateConfig::DropClearTextPassword() {
  xmlNodePtr section = SelectXmlNode(Document(), kProxyPath);
  if (!section || section->type != XML_ELEMENT_NODE || !xmlHasProp(section, BAD_CAST "PASSWORD")) return;
  const std::string password = GetXmlText(section, "@PASSWORD", "");
  if (!password.empty() && !passwordStore_.Read() && !passwordStore_.Write(password)) return;
  xmlUnsetProp(section, BAD_CAST "PASSWORD");
}

void COperateConfig::RemoveListener(int kind, const Acf::DelegateImplBase* node) {
  VisitEvent(kind, [&](auto& event) { event.Remove(node); });
}

bool COperateConfig::SaveChange() {
  unsaved_ = !Save();
  return !unsaved_;
}

bool COperateConfig::Unchanged() { return !unsaved_ || SaveChange(); }

xmlNodePtr COperateConfig::Document() const { return doc_ ? AsXmlNode(doc_.get()) : nullptr; }

xmlNodePtr COperateConfig::Section(const char* path) const { return GetXmlNode(Document(), path, true); }

template <class T>
const T& COperateConfig::Cached(std::optional<T>& cache, const char* path) {
  if (!cache) {
    T info;
    ConfigSections::Read(Section(path), info);
    cache = std::move(info);
  }
  return *cache;
}

// A section never read is written even when the file holds the same values:
// there is nothing to compare with.
template <class T>
bool COperateConfig::Store(std::optional<T>& cache, const char* path, const T& info,
                           Acf::Delegate<void(const T&)>& event) {
  if (cache && *cache == info) return Unchanged();
  cache = info;
  ConfigSections::Write(Section(path), *cache);
  event.Invoke(*cache);
  return SaveChange();
}

// ------------------------------------------------------------- switches

bool COperateConfig::GetDisplayEmptyField() { return GetXmlBool(Document(), kDisplayEmptyFieldPath, true); }

bool COperateConfig::SetDisplayEmptyField(bool display) { return SetDisplaySwitch(kDisplayEmptyFieldPath, display); }

bool COperateConfig::GetDisplayFactor() { return GetXmlBool(Document(), kDisplayFactorPath, true); }

bool COperateConfig::SetDisplayFactor(bool display) { return SetDisplaySwitch(kDisplayFactorPath, display); }

bool COperateConfig::SetDisplaySwitch(const char* path, bool display) {
  if (GetXmlBool(Document(), path, true) == display) return Unchanged();
  SetXmlBool(Document(), path, display);
  displaySwitchEvent_.Invoke(display);
  return SaveChange();
}

// ------------------------------------------------------------- sections

void COperateConfig::GetProxyInfo(tagProxyInfo& info) {
  if (!proxy_) {
    tagProxyInfo read;
    ConfigSections::Read(Section(kProxyPath), read);
    if (auto password = passwordStore_.Read()) read.Password = std::move(*password);
    proxy_ = std::move(read);
  }
  info = *proxy_;
}

bool COperateConfig::SetProxyInfo(const tagProxyInfo& info) {
  if (proxy_ && *proxy_ == info) return Unchanged();
  // First, so that a password that cannot be kept changes nothing at all.
  if (!passwordStore_.Write(info.Password))
    throw CComError(STG_E_WRITEFAULT, "Cannot store the proxy password in " + CProxyPasswordStore::GetPath().string());
  proxy_ = info;
  ConfigSections::Write(Section(kProxyPath), *proxy_);
  proxyEvent_.Invoke(*proxy_);
  return SaveChange();
}

void COperateConfig::GetNormalInfo(tagNormalInfo& info) {
  if (!normal_) {
    tagNormalInfo read;
    ConfigSections::Read(Section(kNormalPath), read, OleDateNow() - kDaysBeforeNewsIsDue);
    normal_ = read;
  }
  info = *normal_;
}

bool COperateConfig::SetNormalInfo(const tagNormalInfo& info) {
  if (normal_ && *normal_ == info) return Unchanged();
  normal_ = info;
  ConfigSections::Write(Section(kNormalPath), *normal_, OleDateNow());
  normalEvent_.Invoke(*normal_);
  return SaveChange();
}

void COperateConfig::GetReadMark(tagReadMark& info) { info = Cached(readMark_, kReadMarkPath); }

bool COperateConfig::SetReadMark(const tagReadMark& info) { return Store(readMark_, kReadMarkPath, info, readMarkEvent_); }

int COperateConfig::GetColor(std::string_view name) {
  return GetXmlInt(Document(), ChildPath(std::string(kColorPath) + "/", name), 0);
}

void COperateConfig::GetListColor(tagListColor& info) { info = Cached(listColor_, kColorPath); }

bool COperateConfig::SetListColor(const tagListColor& info) { return Store(listColor_, kColorPath, info, listColorEvent_); }

void COperateConfig::GetFolderDisplay(tagFolderDisplay& info) { info = Cached(folderDisplay_, kFolderPath); }

bool COperateConfig::SetFolderDisplay(const tagFolderDisplay& info) {
  return Store(folderDisplay_, kFolderPath, info, folderDisplayEvent_);
}

void COperateConfig::GetLiteratureList(tagLiteratureList& info) {
  info = Cached(literatureList_, kLiteratureListPath);
}

bool COperateConfig::SetLiteratureList(const tagLiteratureList& info) {
  return Store(literatureList_, kLiteratureListPath, info, literatureListEvent_);
}

void COperateConfig::GetFontInfo(std::string_view key, tagFontInfo& info) {
  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    tagFontInfo read;
    ConfigSections::Read(GetXmlNode(Document(), ChildPath(kFontPath, key), true), read);
    it = fonts_.emplace(std::string(key), read).first;
  }
  info = it->second;
}

bool COperateConfig::SetFontInfo(std::string_view key, const tagFontInfo& info) {
  const std::string path = ChildPath(kFontPath, key);
  const auto it = fonts_.find(key);
  if (it != fonts_.end() && it->second == info) return Unchanged();
  ConfigSections::Write(GetXmlNode(Document(), path, true), info);
  const std::string name(key);
  fonts_[name] = info;
  fontEvent_.Invoke(name, info);
  return SaveChange();
}

void COperateConfig::GetUpdateInfo(tagUpdateInfo& info) { info = Cached(update_, kUpdatePath); }

bool COperateConfig::SetUpdateInfo(const tagUpdateInfo& info) {
  if (update_ && *update_ == info) return Unchanged();  // the server need not hear it either
  const bool saved = Store(update_, kUpdatePath, info, updateEvent_);
  PushUpdateInfo(*update_);
  return saved;
}

// The server switches its schedule off before it takes a new timer, and
// takes the timer before it switches on, so it never runs on a stale one.
void COperateConfig::PushUpdateInfo(const tagUpdateInfo& info) {
  if (!updateSink_ || !updateSink_->Connect()) return;
  IUpdateInfoSink& server = *updateSink_;
  ThrowIfFailed(server.SetOneCount(info.UpRange));
  ThrowIfFailed(server.SetShowUpdateTip(info.ShowTip));
  bool running = false;
  ThrowIfFailed(server.GetUseAutoUpdate(&running));
  if (running == info.Use) {
    ThrowIfFailed(server.SetPolicyTimer(info.Cycle, info.Week, info.Time));
  } else if (info.Use) {
    ThrowIfFailed(server.SetPolicyTimer(info.Cycle, info.Week, info.Time));
    ThrowIfFailed(server.SetUseAutoUpdate(true));
  } else {
    ThrowIfFailed(server.SetUseAutoUpdate(false));
    ThrowIfFailed(server.SetPolicyTimer(info.Cycle, info.Week, info.Time));
  }
}

void COperateConfig::MarkUpdateDue(const std::filesystem::path& auCfg) {
  if (updateSink_ && updateSink_->Connect())
    ThrowIfFailed(updateSink_->MarkUpdateDue());
  else
    ::MarkUpdateDue(auCfg);
}

// -------------------------------------------------------- uncached keys

std::string COperateConfig::GetSearchPluginOrder() {
  return GetXmlNodeText(GetXmlNode(Document(), kSearchPluginOrderPath, true));
}

bool COperateConfig::SetSearchPluginOrder(std::string_view order) {
  xmlNodePtr element = GetXmlNode(Document(), kSearchPluginOrderPath, true);
  const std::string previous = GetXmlNodeText(element);
  if (element && previous == order) return true;
  SetXmlNodeText(element, order);
  if (!Save()) {
    // The document keeps what the file holds, so that the same order asked
    // for again is written again rather than taken as unchanged.
    SetXmlNodeText(element, previous);
    return false;
  }
  SendMessage(GetRegisteredWindow(WindowNumbers::MainFrame), WM_RESET_UPDATE_PLUGINS, 0, 0);
  return true;
}

std::string COperateConfig::GetAppealHost() {
  if (!appealHost_) appealHost_ = GetXmlText(Document(), kAppealHostPath, "");
  if (!appealHost_->empty()) return *appealHost_;
  // The requests go to the addresses of the service file: they name the
  // server too.
  CParseURL login;
  return login.Parse(GetServiceAddress("AppealLogin")) ? login.GetServer() : std::string();
}

int COperateConfig::GetRssViewStyle() { return GetXmlInt(Document(), kRssViewStylePath, 0); }

bool COperateConfig::SetRssViewStyle(int style) {
  SetXmlInt(Document(), kRssViewStylePath, style);
  return SaveChange();
}

void COperateConfig::GetSearchRepeat(tagSearchRepeat& info) { info = Cached(searchRepeat_, kSearchRepeatPath); }

bool COperateConfig::SetSearchRepeat(const tagSearchRepeat& info) {
  if (searchRepeat_ && SameSearchRepeat(*searchRepeat_, info)) return Unchanged();
  searchRepeat_ = info;
  ConfigSections::Write(Section(kSearchRepeatPath), *searchRepeat_);
  return SaveChange();
}

bool COperateConfig::IsMainField(std::string_view name) {
  if (name.empty()) return false;
  const std::string path = std::string(kFieldListPath) + "/FIELD[@NAME=" + XPathLiteral(name) + "]";
  xmlNodePtr field = SelectXmlNode(Document(), path);
  return field && GetXmlBool(field, "@MAIN", false);
}

// ---------------------------------------------------------------- holder

COperateConfig& GetOperateConfig() {
  auto& config = OperateConfigInstance();
  if (!config) config = std::make_unique<COperateConfig>();
  return *config;
}

void COperateConfigHolder::Reset() { OperateConfigInstance().reset(); }
