/*
 * Turns a template, the style sheets' font and a number of seconds into plain values the record
 * editor can act on. The functions share no state, and each one works from its arguments or from
 * CXsltExternal alone.
 */
#include "Folivex/recordview/EditorPageRules.h"

#include <cstdint>
#include <cctype>

#include "FolIO/ITemplates.h"
#include "Folivex/recordview/XsltExternal.h"
#include "Platform/ComError.h"

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter because tolower is undefined for negative values, which bytes from 0x80 up
  // can be as plain char.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

DisplayFieldMenu BuildDisplayFieldMenu(ITemplate* recordTemplate, const std::string& typeGuid,
                                       const std::function<bool(std::string_view name)>& isMainField) {
  using namespace EditorCommandIds;
  if (!recordTemplate) ThrowIfFailed(E_POINTER, ITemplate::kIID);
  DisplayFieldMenu menu;
  std::int32_t count = 0;
  ThrowIfFailed(recordTemplate->GetFieldCount(&count), ITemplate::kIID);
  // Field 0 gets 33611 and field 99 gets 33710; field 100 would pass the last command, so the loop
  // ends there.
  for (std::int32_t i = 0; i < count && kDisplayFieldFirst + i <= kDisplayFieldLast; ++i) {
    CComPtr<ITemplateField> field;
    ThrowIfFailed(recordTemplate->GetField(Variant(i), &field), ITemplate::kIID);
    if (!field) continue;
    std::string caption;
    std::string name;
    ThrowIfFailed(field->GetCaption(&caption), ITemplateField::kIID);
    // A skipped field still uses up its number, since the command comes from the template index:
    // with fields 0 and 2 captioned, the commands are 33611 and 33613.
    if (caption.empty()) continue;
    ThrowIfFailed(field->GetName(&name), ITemplateField::kIID);
    const DisplayFieldEntry entry{kDisplayFieldFirst + i, caption};
    // With an empty isMainField, nothing goes to the main list.
    if (isMainField && isMainField(name))
      menu.main.push_back(entry);
    else if (name != "ExFullFile" && name != "ExCorrelatedFile" && name != "ExImage" && name != "NOID")
      menu.more.push_back(entry);
  }
  menu.factor = EqualsIgnoringCase(typeGuid, kJournalArticleTypeGuid);
  return menu;
}

Json::Value EditorFontValues() {
  Json::Value values(Json::objectValue);
  for (const char* name : {"Name", "Size", "Bold", "Italic", "Underline"}) {
    const Variant value = CXsltExternal::GetFont(name);
    // Text stays text and the rest becomes an integer; a property that is neither is left out of
    // the object.
    if (value.Type() == VT_BSTR)
      values[name] = value.StringValue();
    else if (const std::optional<std::int32_t> number = value.ToInt32())
      values[name] = *number;
  }
  return values;
}

ReadMarkPlan PlanReadMark(int seconds) {
  if (seconds < 0) return {};
  if (seconds == 0) return {ReadMarkPlan::Kind::kNow, 0};
  // 2 seconds become 2000 ms; the int product holds up to 2147483 seconds.
  return {ReadMarkPlan::Kind::kAfter, seconds * 1000};
}
