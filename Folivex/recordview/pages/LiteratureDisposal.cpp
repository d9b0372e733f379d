/*
 * Answers a record request either by building an XML document for a style sheet or by passing on a
 * finished text. Process picks the branch from the request parameters, resolves the token to a
 * live object and has WriteRecordXml or WriteFormatOutput fill a memory stream. The record
 * document is produced in reading order through one shared writer, so each helper must close the
 * elements it opens before the next one runs. Failed engine calls are thrown, while a token that
 * resolves to nothing usable ends in an error page.
 */
#include "Folivex/recordview/pages/LiteratureDisposal.h"

#include <charconv>
#include <optional>

#include "FolIO/ICitManager.h"
#include "FolIO/ICollections.h"
#include "FolIO/IExportManage.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ITemplates.h"
#include "FolIO/export/ExportPluginIds.h"
#include "FolIO/export/IExportPlugin.h"
#include "Folivex/core/JournalFactorTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/recordview/pages/IEditorDataObject.h"
#include "Folivex/recordview/pages/LiveObjectTable.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/MemoryStream.h"
#include "SRC/VariantToString.h"
#include "SRC/XMLWrite.h"

namespace {

constexpr const char* kSource = "WebDisposal";
constexpr const char* kInvalidRecord = "无效的文献记录！";

// Attachment and folder fields: their items are the attachments or folders.
bool IsListField(std::int32_t uid) { return uid >= 80 && uid <= 84; }

// Covers what ThrowIfFailed cannot see: a call that succeeded but left its out pointer null, or an
// object that lacks the interface. The IID tells which interface was expected.
[[noreturn]] void ThrowNull(const IID& iid) { throw CComError(E_POINTER, {}, kSource, iid); }

// The output formats the export plug-ins make, by the plug-in that makes them.
std::optional<GUID> ExportPluginOf(const GUID& format) {
  // A GUID that matches none of these gives nullopt, which WriteFormatOutput takes as a citation
  // format, so a new plug-in format must be added here to reach its exporter.
  if (format == kConciseFormatId) return FolIO::kConciseExportId;
  if (format == kDetailedFormatId) return FolIO::kDetailedExportId;
  if (format == kRisFormatId) return FolIO::kRisExportId;
  return std::nullopt;
}

// A token is written as an unsigned decimal; anything else names nothing.
CComPtr<IUnknown> FindToken(const std::string& text) {
  std::uint32_t token = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), token);
  // The end check refuses trailing characters: "12x" parses as 12 but stops before the x.
  // "4294967296" fails as out of range for 32 bits, and a sign or leading space is no digit to
  // from_chars.
  if (error != std::errc() || end != text.data() + text.size()) return {};
  return CLiveObjectTable::Instance().Find(token);
}

void WriteText(IStream* stream, const std::string& text) {
  ULONG written = 0;
  ThrowIfFailed(stream->Write(text.data(), static_cast<ULONG>(text.size()), &written));
}

std::string ItemText(IEditorItem* item, const char* name) {
  Variant value;
  ThrowIfFailed(item->GetValue(name, &value), IEditorItem::kIID);
  return VariantToString(value);
}

void AddAttribute(CXMLAttrib& attributes, const char* name, const std::string& value) {
  attributes.AddAttribute(name, value);
}

void WriteListItems(CXMLWrite& writer, IEditorItem* item) {
  CComPtr<IEditorItemList> children;
  ThrowIfFailed(item->Children(&children), IEditorItem::kIID);
  if (!children) ThrowNull(IEditorItemList::kIID);
  std::int32_t count = 0;
  ThrowIfFailed(children->Count(&count), IEditorItemList::kIID);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IEditorItem> child;
    ThrowIfFailed(children->Item(i, &child), IEditorItemList::kIID);
    if (!child) ThrowNull(IEditorItem::kIID);
    Variant removed;
    ThrowIfFailed(child->GetValue("Delete", &removed), IEditorItem::kIID);
    // A child flagged "Delete" is left off the page. A flag that does not convert to a boolean
    // counts as not set, so that child is still written.
    if (removed.ToBool().value_or(false)) continue;
    std::string id;
    ThrowIfFailed(child->GetId(&id), IEditorItem::kIID);
    CXMLAttrib attributes;
    attributes.Create();
    AddAttribute(attributes, "_FID", id);
    AddAttribute(attributes, "PATH", ItemText(child, "Link"));
    AddAttribute(attributes, "DESCRIBE", ItemText(child, "Describe"));
    writer.StartElement("ITEM", &attributes);
    writer.Characters(ItemText(child, "Title"));
    writer.EndElement();
  }
}

// The journal's impact factor, after "Magazine", for journal articles only.
void WriteFactorField(CXMLWrite& writer, IEditorDataObject* data) {
  Variant value;
  ThrowIfFailed(data->GetValue("LTRecord", &value), IEditorDataObject::kIID);
  // A value that holds no object just leaves the factor off the page, whereas an object that is no
  // ILIRecord is an error and throws.
  if (value.Type() != VT_DISPATCH && value.Type() != VT_UNKNOWN) return;
  CComPtr<ILIRecord> record = value.ObjectValue().QueryInterface<ILIRecord>();
  if (!record) ThrowNull(ILIRecord::kIID);
  Variant type;
  ThrowIfFailed(record->GetField(Variant(std::int32_t{6}), &type), ILIRecord::kIID);
  // Field 6 is compared as text with the GUID string, so braces and letter case must match
  // exactly.
  if (VariantToString(type) != CLiteratureDisposal::kJournalArticleType) return;
  // Has to come before "Factor" is read: the value is taken back from the record, so what this
  // call fills in is what the page shows.
  FillRecordFactor(record);
  Variant factor;
  ThrowIfFailed(record->GetField(Variant("Factor"), &factor), ILIRecord::kIID);
  // No editor item stands behind this field, so its attributes are fixed here instead of coming
  // from a template field as in WriteField.
  CXMLAttrib attributes;
  attributes.Create();
  AddAttribute(attributes, "_FID", "");
  AddAttribute(attributes, "ID", "Factor");
  AddAttribute(attributes, "NAME", "期刊影响因子");
  AddAttribute(attributes, "SHOW", "true");
  AddAttribute(attributes, "FORMAT", "false");
  writer.StartElement("FIELD", &attributes);
  writer.Characters(VariantToString(factor));
  writer.EndElement();
}

// Joins two sources: the template field found by the item's SID supplies name, caption and
// visibility, and the item itself supplies the id and the text. An SID for which the template
// returns no field throws and ends the whole document.
void WriteField(CXMLWrite& writer, IEditorDataObject* data, ITemplate* recordTemplate, IEditorItem* item) {
  Variant uidValue;
  ThrowIfFailed(item->GetValue("UID", &uidValue), IEditorItem::kIID);
  const std::optional<std::int32_t> uid = uidValue.ToInt32();
  // The UID decides below between child elements and text, so an item without a numeric one cannot
  // be written.
  if (!uid) throw CComError(DISP_E_TYPEMISMATCH, {}, kSource, IEditorItem::kIID);
  Variant sid;
  ThrowIfFailed(item->GetValue("SID", &sid), IEditorItem::kIID);
  CComPtr<ITemplateField> field;
  ThrowIfFailed(recordTemplate->GetField(sid, &field), ITemplate::kIID);
  if (!field) ThrowNull(ITemplateField::kIID);
  std::string name;
  std::string caption;
  VARIANT_BOOL show = VARIANT_FALSE;
  ThrowIfFailed(field->GetName(&name), ITemplateField::kIID);
  ThrowIfFailed(field->GetCaption(&caption), ITemplateField::kIID);
  ThrowIfFailed(field->GetShow(&show), ITemplateField::kIID);
  std::string id;
  ThrowIfFailed(item->GetId(&id), IEditorItem::kIID);
  // Formatted text takes precedence over "Content", and FORMAT tells the style sheet which of the
  // two it got. Both decisions test this one string, so the attribute and the text cannot
  // disagree.
  const std::string formatted = ItemText(item, "FmtContent");

  CXMLAttrib attributes;
  attributes.Create();
  AddAttribute(attributes, "_FID", id);
  AddAttribute(attributes, "ID", name);
  AddAttribute(attributes, "NAME", caption);
  AddAttribute(attributes, "SHOW", show ? "true" : "false");
  AddAttribute(attributes, "FORMAT", formatted.empty() ? "false" : "true");
  writer.StartElement("FIELD", &attributes);
  // For example, UID 82 writes its children as ITEM elements, while 79 and 85 write plain text.
  if (IsListField(*uid))
    WriteListItems(writer, item);
  else
    writer.Characters(formatted.empty() ? ItemText(item, "Content") : formatted);
  writer.EndElement();
  // Comes after the magazine's own element is closed, so that the factor is a sibling FIELD right
  // behind it and not nested inside. The test uses the template's field name, not the caption
  // shown to the user.
  if (name == "Magazine") WriteFactorField(writer, data);
}

}  // namespace

bool CLiteratureDisposal::Process(std::string& mimeType) {
  // EdRecord wins when both kinds of token are given; "-1" stands for an absent parameter.
  const std::string editRecord = Request().GetParam("EdRecord", "-1");
  if (editRecord != "-1") {
    // The interface query also checks the kind of object: a token registered for something other
    // than editor data gives null here and the error page below.
    CComPtr<IEditorDataObject> data = FindToken(editRecord).QueryInterface<IEditorDataObject>();
    if (!data) return ShowError(kInvalidRecord);
    CComPtr<IStream> xml(CMemoryStream::Create().Get());
    WriteRecordXml(data, xml);
    Render("folivex.xslt", xml);
    mimeType = m_mimeType;
    return true;
  }

  const std::string recordToken = Request().GetParam("LTRecord", "-1");
  const std::string format = Request().GetParam("Format");
  if (recordToken == "-1" || format.empty()) return ShowError(kInvalidRecord);
  CComPtr<ILIRecord> record = FindToken(recordToken).QueryInterface<ILIRecord>();
  if (!record) return ShowError(kInvalidRecord);

  CComPtr<IStream> output(CMemoryStream::Create().Get());
  // False means that no plug-in produced a text. No response has been set then, and the request is
  // reported as not served.
  if (!WriteFormatOutput(record, format, output)) return false;
  // WriteFormatOutput also returns true after showing its error page, and only a response that is
  // already set tells the two apart. Without this test the empty output stream would replace that
  // page.
  if (m_response) {  // the page of an unknown format
    mimeType = m_mimeType;
    return true;
  }
  const std::optional<GUID> id = TryParseGuid(format);
  // These two outputs are XML and need the style sheet; the other formats are finished text and
  // skip it.
  if (id && (*id == kConciseFormatId || *id == kDetailedFormatId)) {
    Render("ExportData.xslt", output);
    mimeType = m_mimeType;
    return true;
  }
  // Writing left the position at the end of the stream, where a reader would find nothing.
  output->Seek(0, STREAM_SEEK_SET, nullptr);
  mimeType = id && *id == kRisFormatId ? "text/plain; charset=utf-8" : "text/html; charset=utf-8";
  SetResponse(output, mimeType);
  return true;
}

// Needs no request, only the data object. A throw midway leaves a partial document in the stream,
// so the caller must discard it; Process does, since the exception leaves it before Render.
void CLiteratureDisposal::WriteRecordXml(IEditorDataObject* data, IStream* stream) {
  if (!data) ThrowNull(IEditorDataObject::kIID);
  CXMLWrite writer;
  writer.Create();
  writer.StartDocument(stream, "UTF-8");
  writer.StartElement("ROOT");
  WriteTemplates(writer);
  WriteConfig(writer);

  Variant templateValue;
  ThrowIfFailed(data->GetValue("Template", &templateValue), IEditorDataObject::kIID);
  CComPtr<ITemplate> recordTemplate;
  // A template value of another type leaves the pointer null and so ends in the same throw as an
  // object that is no template.
  if (templateValue.Type() == VT_UNKNOWN || templateValue.Type() == VT_DISPATCH)
    recordTemplate = templateValue.ObjectValue().QueryInterface<ITemplate>();
  if (!recordTemplate) ThrowNull(ITemplate::kIID);
  GUID templateId{};
  ThrowIfFailed(recordTemplate->GetGuid(&templateId), ITemplate::kIID);

  CXMLAttrib attributes;
  attributes.Create();
  attributes.AddAttribute("TEMPLATE", FormatGuid(templateId));
  writer.StartElement("RECORD", &attributes);
  CComPtr<IEditorItemList> items;
  ThrowIfFailed(data->Items(&items), IEditorDataObject::kIID);
  if (!items) ThrowNull(IEditorItemList::kIID);
  std::int32_t count = 0;
  ThrowIfFailed(items->Count(&count), IEditorItemList::kIID);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IEditorItem> item;
    ThrowIfFailed(items->Item(i, &item), IEditorItemList::kIID);
    if (!item) ThrowNull(IEditorItem::kIID);
    // The data object is passed along for the factor field, which needs the record behind the
    // items.
    WriteField(writer, data, recordTemplate, item);
  }
  // Closes RECORD, then ROOT.
  writer.EndElement();
  writer.EndElement();
  writer.EndDocument();
}

// Lists the system's templates, not just the record's. Their ids go through the same FormatGuid as
// the TEMPLATE attribute of RECORD, so the two can be matched as text. An element must already be
// open to hold the list.
void CLiteratureDisposal::WriteTemplates(CXMLWrite& writer) {
  CComPtr<ITemplates> templates = GetSysManager()->m_pTemplates;
  if (!templates) ThrowNull(ITemplates::kIID);
  writer.StartElement("TEMPLATES");
  std::int32_t count = 0;
  ThrowIfFailed(templates->GetCount(&count), ITemplates::kIID);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ITemplate> item;
    ThrowIfFailed(templates->GetItem(Variant(i), &item), ITemplates::kIID);
    if (!item) ThrowNull(ITemplate::kIID);
    GUID id{};
    std::string name;
    ThrowIfFailed(item->GetGuid(&id), ITemplate::kIID);
    ThrowIfFailed(item->GetName(&name), ITemplate::kIID);
    CXMLAttrib attributes;
    attributes.Create();
    attributes.AddAttribute("GUID", FormatGuid(id));
    attributes.AddAttribute("NAME", name);
    writer.WriteElement("TEMPLATE", &attributes);
  }
  writer.EndElement();
}

// The value is constant; no user setting is read here.
void CLiteratureDisposal::WriteConfig(CXMLWrite& writer) {
  writer.StartElement("CONFIG");
  writer.StartElement("SHOW_EMPTY_FIELD");
  writer.Characters("true");
  writer.EndElement();
  writer.EndElement();
}

bool CLiteratureDisposal::WriteFormatOutput(ILIRecord* record, const std::string& format, IStream* stream) {
  // Text that is no GUID becomes GUID_NULL and goes through the same lookup instead of being
  // refused here.
  const GUID id = TryParseGuid(format).value_or(GUID_NULL);
  if (const std::optional<GUID> plugin = ExportPluginOf(id)) {
    CComPtr<IExportManage> exports = GetSysManager()->m_pExportManage;
    if (!exports) ThrowNull(IExportManage::kIID);
    CComPtr<IUnknownCollection> plugins;
    ThrowIfFailed(exports->GetFormats(&plugins), IExportManage::kIID);
    if (!plugins) ThrowNull(IUnknownCollection::kIID);
    std::int32_t count = 0;
    ThrowIfFailed(plugins->get_Count(&count), IUnknownCollection::kIID);
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<IUnknown> item;
      ThrowIfFailed(plugins->get_Item(i, &item), IUnknownCollection::kIID);
      CComPtr<IExportPlugin> exporter = item.QueryInterface<IExportPlugin>();
      // The collection holds plain IUnknown pointers, so entries that are no export plug-in are
      // passed over rather than treated as errors.
      if (!exporter) continue;
      GUID pluginId{};
      ThrowIfFailed(exporter->get_ID(&pluginId), IExportPlugin::kIID);
      if (pluginId != *plugin) continue;
      std::string text;
      ThrowIfFailed(exporter->ExportRecord(record, 0, &text), IExportPlugin::kIID);
      // An empty text does not end the search: a later plug-in with the same id may still answer.
      // If none does, the loop runs out and the result is false.
      if (text.empty()) continue;
      WriteText(stream, text);
      return true;
    }
    return false;
  }

  CComPtr<ICitManager> citations = GetSysManager()->m_pCitManager;
  if (!citations) ThrowNull(ICitManager::kIID);
  Variant text;
  ThrowIfFailed(citations->FormatRecord(record, id, kCitHtml | kCitPage, &text), ICitManager::kIID);
  // An unknown format shows up as a successful call whose result is no string. Nothing has been
  // written to the stream at that point.
  if (text.Type() != VT_BSTR) return ShowError("无效的格式化标记[%s]！", format.c_str());
  WriteText(stream, text.StringValue());
  return true;
}
