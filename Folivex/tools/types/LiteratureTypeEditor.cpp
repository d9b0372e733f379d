/*
 * Reads and changes the literature types of an ITemplates collection and keeps the type file and
 * the records in step with it. Callers give a type's name, and FindByName finds the object. A
 * change is made in memory first and then written by WriteCollection; if that throws, the change
 * in memory is undone and the exception passed on. The general type supplies the fields of new
 * types and the general captions of rows. Open windows are told to refresh only after a change has
 * succeeded.
 */
#include "Folivex/tools/types/LiteratureTypeEditor.h"

#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/tools/labels/ClassLabelEditor.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/WindowMessages.h"
#include "SRC/ErrorManager.h"
#include "SRC/XmlDocument.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace {

// These fields are kept apart from the listed rows when a type is loaded, and a rebuild in Save
// appends them hidden.
constexpr std::array<std::string_view, 4> kSpecialFields = {"ExFullFile", "ExCorrelatedFile", "ExImage", "NOID"};
// What a new type shows of the general type's fields.
constexpr std::array<std::string_view, 6> kShownInNewType = {"Title", "ExFullFile", "ExAllFolder",
                                                             "ExUrl", "Abstract",   "NOID"};

std::string NameOf(ITemplate* type) {
  std::string name;
  ThrowIfFailed(type->GetName(&name), ITemplate::kIID);
  return name;
}

std::string GuidTextOf(ITemplate* type) {
  GUID guid{};
  ThrowIfFailed(type->GetGuid(&guid), ITemplate::kIID);
  return FormatGuid(guid);
}

// The result is a copy in the type's field order, which later changes to the type do not touch.
// Save relies on this for its undo. The general caption is not filled in here.
std::vector<tagTypeFieldRow> FieldsOf(ITemplate* type) {
  std::vector<tagTypeFieldRow> fields;
  std::int32_t count = 0;
  ThrowIfFailed(type->GetFieldCount(&count), ITemplate::kIID);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ITemplateField> field;
    ThrowIfFailed(type->GetField(Variant(i), &field), ITemplate::kIID);
    tagTypeFieldRow row;
    VARIANT_BOOL show = VARIANT_FALSE;
    ThrowIfFailed(field->GetName(&row.name), ITemplateField::kIID);
    ThrowIfFailed(field->GetCaption(&row.caption), ITemplateField::kIID);
    ThrowIfFailed(field->GetShow(&show), ITemplateField::kIID);
    // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE and accepts any other value as
    // shown.
    row.shown = show != VARIANT_FALSE;
    fields.push_back(std::move(row));
  }
  return fields;
}

CComPtr<ITemplateField> AddField(ITemplate* type, const std::string& name, const std::string& caption, bool shown) {
  CComPtr<ITemplateField> field;
  ThrowIfFailed(type->AddField(name, caption, &field), ITemplate::kIID);
  ThrowIfFailed(field->SetShow(shown ? VARIANT_TRUE : VARIANT_FALSE), ITemplateField::kIID);
  return field;
}

// Puts the type's fields back as they were before a change that failed.
void RestoreFields(ITemplate* type, const std::vector<tagTypeFieldRow>& fields) {
  // Starting from an empty type brings back the old order as well as the captions and shown marks.
  ThrowIfFailed(type->RemoveAllFields(), ITemplate::kIID);
  for (const auto& field : fields) AddField(type, field.name, field.caption, field.shown);
}

}  // namespace

bool IsSpecialTypeField(const std::string& name) { return std::ranges::find(kSpecialFields, name) != kSpecialFields.end(); }

CLiteratureTypeEditor::CLiteratureTypeEditor(CComPtr<ITemplates> templates, CComPtr<ITemplate> general,
                                             CComPtr<IUserTable> database, std::function<bool()> write)
    : templates_(std::move(templates)),
      general_(std::move(general)),
      database_(std::move(database)),
      write_(std::move(write)) {
  // The members are tested, as the parameters have been moved from. A null database is allowed and
  // skips the work on records; an empty write callback is accepted here but makes WriteCollection
  // throw.
  if (!templates_ || !general_) ThrowIfFailed(E_POINTER, "没有加载文献类型");
}

// The GUID decides and not the name, so a renamed general type is still recognised. A null type or
// a failed GetGuid counts as not general.
bool CLiteratureTypeEditor::IsGeneral(ITemplate* type) const {
  GUID guid{};
  return type && SUCCEEDED(type->GetGuid(&guid)) && guid == kGeneralTemplateGuid;
}

std::vector<std::string> CLiteratureTypeEditor::TypeNames() const {
  std::vector<std::string> names;
  std::int32_t count = 0;
  ThrowIfFailed(templates_->GetCount(&count), ITemplates::kIID);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ITemplate> type;
    ThrowIfFailed(templates_->GetItem(Variant(i), &type), ITemplates::kIID);
    // The general type is left out, so a position in this result is not an index into the
    // collection.
    if (!IsGeneral(type.Get())) names.push_back(NameOf(type.Get()));
  }
  return names;
}

// The match is exact and the first one wins; null means none. The general type is found too, so
// CheckName also refuses its name.
CComPtr<ITemplate> CLiteratureTypeEditor::FindByName(const std::string& name) const {
  std::int32_t count = 0;
  ThrowIfFailed(templates_->GetCount(&count), ITemplates::kIID);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ITemplate> type;
    ThrowIfFailed(templates_->GetItem(Variant(i), &type), ITemplates::kIID);
    if (NameOf(type.Get()) == name) return type;
  }
  return nullptr;
}

std::string CLiteratureTypeEditor::GetGuid(const std::string& name) const {
  const CComPtr<ITemplate> type = FindByName(name);
  return type ? GuidTextOf(type.Get()) : std::string();
}

bool CLiteratureTypeEditor::IsBuiltIn(const std::string& name) const {
  const CComPtr<ITemplate> type = FindByName(name);
  VARIANT_BOOL builtIn = VARIANT_FALSE;
  // An unknown name leaves the flag at VARIANT_FALSE and so counts as not built in.
  if (type) ThrowIfFailed(type->IsBuiltIn(&builtIn), ITemplate::kIID);
  return builtIn != VARIANT_FALSE;
}

TypeRows CLiteratureTypeEditor::LoadRows(ITemplate* type) const {
  TypeRows rows;
  for (tagTypeFieldRow& row : FieldsOf(type)) {
    CComPtr<ITemplateField> general;
    // A field the general type lacks keeps an empty general caption. Only S_OK is accepted, since
    // other success codes need not come with a field.
    if (general_->GetField(Variant(row.name), &general) == S_OK)
      ThrowIfFailed(general->GetCaption(&row.generalCaption), ITemplateField::kIID);
    (IsSpecialTypeField(row.name) ? rows.special : rows.listed).push_back(std::move(row));
  }
  return rows;
}

std::optional<TypeRows> CLiteratureTypeEditor::DefaultRows(const std::filesystem::path& file,
                                                           const std::string& name) const {
  CXmlDocument document;
  if (!document.Load(file)) {
    SetLastErrorText("无法加载文件：%s", file.string().c_str());
    return std::nullopt;
  }
  const CElement root = document.GetRoot();
  // A wrong root gives the same empty result as a type that is not in the file; only a failed load
  // sets an error text.
  if (!root || root.GetName() != "TEMPLATES") return std::nullopt;
  for (CElement type = root.GetFirstChild(); type; type = type.GetNextSibling()) {
    if (type.GetName() != "TEMPLATE" || type.GetAttribute("NAME") != name) continue;
    TypeRows rows;
    for (CElement field = type.GetFirstChild(); field; field = field.GetNextSibling()) {
      if (field.GetName() != "FIELD") continue;
      // The values are placed by the order of tagTypeFieldRow's members, so a change there must be
      // followed here. SHOW must be exactly "true"; "TRUE" or a missing attribute hides the field.
      tagTypeFieldRow row{field.GetAttribute("ID"), {}, field.GetAttribute("NAME"), field.GetAttribute("SHOW") == "true"};
      CComPtr<ITemplateField> general;
      if (general_->GetField(Variant(row.name), &general) == S_OK)
        ThrowIfFailed(general->GetCaption(&row.generalCaption), ITemplateField::kIID);
      (IsSpecialTypeField(row.name) ? rows.special : rows.listed).push_back(std::move(row));
    }
    return rows;
  }
  return std::nullopt;
}

std::optional<std::string> CLiteratureTypeEditor::CheckName(const std::string& name) const {
  // The name is checked after trimming, so one made of blanks is refused as empty.
  const std::string trimmed = TrimLabelName(name);
  if (trimmed.empty()) return std::string("请输入文献类型名称");
  if (FindByName(trimmed)) return std::string("该文献类型已存在请重新输入");
  return std::nullopt;
}

void CLiteratureTypeEditor::WriteCollection() const {
  // A missing callback is treated like a failed write. The exception is what starts the undo in
  // the methods that call this.
  if (!write_ || !write_()) ThrowIfFailed(STG_E_WRITEFAULT, "无法保存文献类型文件“Template.xml”");
}

void CLiteratureTypeEditor::AddType(const std::string& name) {
  // The general fields are read before the type is added, so a failure here leaves the collection
  // unchanged.
  const std::vector<tagTypeFieldRow> generalFields = FieldsOf(general_.Get());
  CComPtr<ITemplate> type;
  ThrowIfFailed(templates_->Add(name, &type), ITemplates::kIID);
  try {
    for (const auto& field : generalFields)
      AddField(type.Get(), field.name, field.caption, std::ranges::find(kShownInNewType, field.name) != kShownInNewType.end());
    WriteCollection();
  } catch (...) {
    // This takes the unfinished type out again. Its result is ignored so that the first exception
    // reaches the caller.
    type->Delete();
    throw;
  }
}

void CLiteratureTypeEditor::RenameType(const std::string& oldName, const std::string& newName) {
  const CComPtr<ITemplate> type = FindByName(oldName);
  if (!type) ThrowIfFailed(E_INVALIDARG, "文献类型“" + oldName + "”不存在");
  // The new name is not checked here; callers run CheckName on it beforehand.
  ThrowIfFailed(type->SetName(newName), ITemplate::kIID);
  try {
    WriteCollection();
  } catch (...) {
    type->SetName(oldName);
    throw;
  }
}

int CLiteratureTypeEditor::CountRecords(const std::string& name) const {
  if (!database_) return 0;
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database_->GetConnection(&connection), IUserTable::kIID);
  const std::string count =
      SqlConnection(connection.Get()).Scalar(std::string("SELECT COUNT(*) FROM Literature WHERE ") + kTypeIsGuid, {Variant(GetGuid(name))});
  // std::stoi throws on an empty text, so no result is turned into 0.
  return count.empty() ? 0 : std::stoi(count);
}

void CLiteratureTypeEditor::DeleteType(const std::string& name) {
  const CComPtr<ITemplate> type = FindByName(name);
  // The general type has to stay, because the records of a deleted type are converted to it.
  if (!type || IsGeneral(type.Get())) ThrowIfFailed(E_INVALIDARG, "文献类型“" + name + "”不能删除");
  const std::string guid = GuidTextOf(type.Get());
  std::optional<SqlConnection> sql;
  // Declared after sql, the transaction is destroyed before the connection it works on.
  std::optional<SqlTransaction> transaction;
  if (database_) {
    CComPtr<IUnknown> connection;
    ThrowIfFailed(database_->GetConnection(&connection), IUserTable::kIID);
    sql.emplace(connection.Get());
    transaction.emplace(*sql);
    // The records are converted inside the open transaction, so an exception from any later step
    // before the commit leaves them with their old type.
    sql->Execute(std::string("UPDATE Literature SET Type=? WHERE ") + kTypeIsGuid,
                 {Variant(FormatGuid(kGeneralTemplateGuid)), Variant(guid)});
  }
  ThrowIfFailed(type->Delete(), ITemplate::kIID);
  try {
    WriteCollection();
    // The commit waits until the file is written. If the commit itself fails, the handler below
    // puts the type back and writes the file again.
    if (transaction) transaction->Commit();
  } catch (...) {
    // Back into the collection (at its end) and into the file, which the
    // converted records no longer contradict once they are rolled back.
    templates_->AddTemplate(type.Get(), nullptr);
    // The result is ignored, as the exception already on its way is the one to report.
    if (write_) write_();
    throw;
  }
  // SendMessage returns only after the window has handled the message, and by then the records are
  // committed, so the list reloads the converted ones.
  if (HWND list = GetRegisteredWindow(WindowNumbers::LIReportWnd)) SendMessage(list, LibraryMessages::WM_RELOAD_LIST);
}

void CLiteratureTypeEditor::AppendSpecialFields(ITemplate* type, const std::vector<tagTypeFieldRow>& special) {
  // The attachment marks and the note follow the listed fields, in the
  // order the type had them; the list never shows them, so neither does
  // a rebuilt type.
  for (const auto& row : special) AddField(type, row.name, row.caption, false);
}

// Hidden rows may have an empty caption. For a hidden "", a shown "A" and a shown "" the result is
// 2.
int CLiteratureTypeEditor::FindEmptyCaption(const std::vector<tagTypeFieldRow>& listed) {
  for (std::size_t i = 0; i < listed.size(); ++i)
    if (listed[i].shown && TrimLabelName(listed[i].caption).empty()) return static_cast<int>(i);
  return -1;
}

bool CLiteratureTypeEditor::Save(const std::string& name, TypeRows& rows, bool orderChanged, int* emptyRow) {
  // Captions are trimmed in the caller's rows, so after a success the caller holds exactly what
  // was stored.
  for (auto& row : rows.listed) row.caption = TrimLabelName(row.caption);
  if (const int empty = FindEmptyCaption(rows.listed); empty >= 0) {
    if (emptyRow) *emptyRow = empty;
    return false;
  }
  if (const CComPtr<ITemplate> type = FindByName(name)) {
    // Every row is matched to its field before anything changes, so a row
    // the type lacks cannot leave it half saved.
    std::vector<CComPtr<ITemplateField>> fields;
    // With the order unchanged, fields are found by name and edited in place, and the special ones
    // are not touched. A new order needs no lookup, as all fields are made again.
    if (!orderChanged) {
      for (const auto& row : rows.listed) {
        CComPtr<ITemplateField> field;
        ThrowIfFailed(type->GetField(Variant(row.name), &field), ITemplate::kIID);
        if (!field) ThrowIfFailed(E_INVALIDARG, "文献类型“" + name + "”没有字段“" + row.name + "”");
        fields.push_back(field);
      }
    }
    // The undo copy is taken before the first change and outside the try, so a failure to read it
    // changes nothing.
    const std::vector<tagTypeFieldRow> before = FieldsOf(type.Get());
    try {
      if (orderChanged) {
        ThrowIfFailed(type->RemoveAllFields(), ITemplate::kIID);
        for (const auto& row : rows.listed) AddField(type.Get(), row.name, row.caption, row.shown);
        AppendSpecialFields(type.Get(), rows.special);
      } else {
        // fields[i] belongs to rows.listed[i], because the loop above added one field per row or
        // threw.
        for (std::size_t i = 0; i < fields.size(); ++i) {
          ThrowIfFailed(fields[i]->SetCaption(rows.listed[i].caption), ITemplateField::kIID);
          ThrowIfFailed(fields[i]->SetShow(rows.listed[i].shown ? VARIANT_TRUE : VARIANT_FALSE), ITemplateField::kIID);
        }
      }
      WriteCollection();
    } catch (...) {
      // A failed write also comes here, so the type in memory does not keep changes that were
      // reported as not saved.
      RestoreFields(type.Get(), before);
      throw;
    }
  } else {
    WriteCollection();
  }
  if (HWND editor = GetRegisteredWindow(WindowNumbers::EditHtmView)) SendMessage(editor, WM_REFRESH_EDITOR);
  return true;
}
