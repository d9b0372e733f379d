/*
 * Passes one literature type out to a template file and back in, the import in two steps.
 * ReadImport loads the file into a collection of its own and settles the outcome without touching
 * the library: it fills in either a refusal or the type to be replaced. ApplyImport carries that
 * plan out: convert the records if the GUID changes, delete the old type, add the new one, write
 * the collection. The plan points at live types of the library, so apply it before the collection
 * changes again.
 */
#include "Folivex/tools/types/LiteratureTypeExchange.h"

#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "FolIO/LiteratureFields.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/LiteratureFieldTable.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/tools/labels/ClassLabelEditor.h"
#include "Folivex/tools/types/LiteratureTypeEditor.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/WindowMessages.h"

#include <cstdint>
#include <optional>

namespace LiteratureTypeExchange {
namespace {

constexpr const char* kGeneralName = "通用";

CComPtr<ITemplates> NewCollection() {
  CComPtr<ITemplates> collection;
  ThrowIfFailed(CreateInstance(CLSID_Templates, &collection), ITemplates::kIID);
  return collection;
}

std::string Quoted(const std::filesystem::path& file) { return "“" + file.string() + "”"; }

// The first field of the type that is no field of a literature record (a
// stored column, or one the program computes such as the class labels);
// empty when all are.
std::string ForeignField(ITemplate* type) {
  std::int32_t count = 0;
  ThrowIfFailed(type->GetFieldCount(&count), ITemplate::kIID);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ITemplateField> field;
    std::string name;
    ThrowIfFailed(type->GetField(Variant(i), &field), ITemplate::kIID);
    ThrowIfFailed(field->GetName(&name), ITemplateField::kIID);
    // Both lookups must miss before a field counts as foreign. A nameless field is returned as
    // "(空)", because an empty result already means that no foreign field was found.
    if (!FolIO::FindField(name) && !FieldIdMap().contains(name)) return name.empty() ? std::string("(空)") : name;
  }
  return {};
}

}  // namespace

void ExportType(const CLiteratureTypeEditor& editor, const std::string& name, const std::filesystem::path& file) {
  const CComPtr<ITemplate> type = editor.FindByName(name);
  // E_INVALIDARG is a failure code, so this call throws and the type is not null below.
  if (!type) ThrowIfFailed(E_INVALIDARG, "文献类型“" + name + "”不存在");
  const CComPtr<ITemplates> collection = NewCollection();
  ThrowIfFailed(collection->Load(Variant::Null()), ITemplates::kIID);
  // ReadImport takes item 0 of a file, so the exported type has to be the first one of this
  // collection.
  ThrowIfFailed(collection->AddTemplate(type.Get(), nullptr), ITemplates::kIID);
  ThrowIfFailed(collection->Save(Variant(file.string())), ITemplates::kIID);
}

ImportPlan ReadImport(const CLiteratureTypeEditor& editor, const std::filesystem::path& file) {
  ImportPlan plan;
  plan.file = NewCollection();
  ThrowIfFailed(plan.file->Load(Variant(file.string())), ITemplates::kIID);
  std::int32_t count = 0;
  ThrowIfFailed(plan.file->GetCount(&count), ITemplates::kIID);
  // Without this check the next call would ask for item 0 of an empty collection. Types after the
  // first are not read.
  if (count < 1) ThrowIfFailed(E_FAIL, "文件" + Quoted(file) + "中没有文献类型");
  ThrowIfFailed(plan.file->GetItem(Variant(std::int32_t{0}), &plan.imported), ITemplates::kIID);
  GUID guid{};
  ThrowIfFailed(plan.imported->GetGuid(&guid), ITemplate::kIID);
  ThrowIfFailed(plan.imported->GetName(&plan.name), ITemplate::kIID);
  plan.guid = FormatGuid(guid);

  // The general type is the library's own: neither its name nor its
  // identity may be replaced from a file.
  if (plan.name == kGeneralName || guid == kGeneralTemplateGuid) {
    plan.refusal = "导入模板的名称不能为“通用”，请修改其名称后再导入";
    return plan;
  }
  if (TrimLabelName(plan.name).empty()) {
    plan.refusal = "文件" + Quoted(file) + "中的文献类型没有名称，无法导入";
    return plan;
  }
  if (const std::string foreign = ForeignField(plan.imported.Get()); !foreign.empty()) {
    plan.refusal = "文件" + Quoted(file) + "中的文献类型[" + plan.name + "]含有无效的字段“" + foreign + "”，无法导入";
    return plan;
  }

  // Either match makes the import a replacement. A file giving 期刊's GUID the name 图书 matches two
  // different types, and replacing both is refused. An unknown GUID leaves byGuid null.
  const CComPtr<ITemplate> byName = editor.FindByName(plan.name);
  CComPtr<ITemplate> byGuid;
  ThrowIfFailed(editor.Templates()->GetTemplate(Variant(plan.guid), &byGuid), ITemplates::kIID);
  if (byName && byGuid && byName.Get() != byGuid.Get()) {
    std::string other;
    ThrowIfFailed(byGuid->GetName(&other), ITemplate::kIID);
    plan.refusal = "文件" + Quoted(file) + "中的文献类型与[" + plan.name + "]同名，又与[" + other + "]标识相同，无法导入";
    return plan;
  }
  // If both are set here they are the same type, so the choice matters only when one is null.
  plan.conflict = byName ? byName : byGuid;
  if (plan.conflict) ThrowIfFailed(plan.conflict->GetName(&plan.conflictName), ITemplate::kIID);
  return plan;
}

std::string ApplyImport(CLiteratureTypeEditor& editor, const ImportPlan& plan) {
  if (!plan.refusal.empty() || !plan.imported) ThrowIfFailed(E_INVALIDARG, plan.refusal);
  std::string oldGuid;
  if (plan.conflict) {
    GUID guid{};
    ThrowIfFailed(plan.conflict->GetGuid(&guid), ITemplate::kIID);
    oldGuid = FormatGuid(guid);
  }
  // Records of a replaced type of another GUID would name no type at all.
  const bool remap = plan.conflict && !SameGuidText(oldGuid, plan.guid) && editor.Database();
  // Both live until the function ends, so the conversion stays uncommitted through the delete, the
  // add and the write. The transaction is declared second and therefore destroyed before its
  // connection.
  std::optional<SqlConnection> sql;
  std::optional<SqlTransaction> transaction;
  if (remap) {
    CComPtr<IUnknown> connection;
    ThrowIfFailed(editor.Database()->GetConnection(&connection), IUserTable::kIID);
    sql.emplace(connection.Get());
    transaction.emplace(*sql);
    sql->Execute(std::string("UPDATE Literature SET Type=? WHERE ") + kTypeIsGuid, {Variant(plan.guid), Variant(oldGuid)});
  }
  // The old type goes first, so that the collection never holds two types of one name or GUID. The
  // plan's pointer keeps the object for the catch block.
  if (plan.conflict) ThrowIfFailed(plan.conflict->Delete(), ITemplate::kIID);
  CComPtr<ITemplate> added;
  try {
    ThrowIfFailed(editor.Templates()->AddTemplate(plan.imported.Get(), &added), ITemplates::kIID);
    editor.WriteCollection();
    // The commit comes last: if the write fails, the records keep their old GUID.
    if (transaction) transaction->Commit();
  } catch (...) {
    // The pointer is null when the add itself failed. The second write matters when only the
    // commit failed, as the file then already holds the new type.
    if (added) added->Delete();
    if (plan.conflict) editor.Templates()->AddTemplate(plan.conflict.Get(), nullptr);
    try {
      editor.WriteCollection();
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  // Only a conversion changes records the list may show, and by now it is committed.
  if (remap)
    if (HWND list = GetRegisteredWindow(WindowNumbers::LIReportWnd)) SendMessage(list, LibraryMessages::WM_RELOAD_LIST);
  return plan.name;
}

}  // namespace LiteratureTypeExchange
