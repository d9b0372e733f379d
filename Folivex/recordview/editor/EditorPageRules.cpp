/*
 * Answers three questions for the record editor without touching a window: which fields a type's
 * display menu offers, which font values the page gets, and when a shown record counts as read.
 * The functions are independent of each other and keep no state.
 */
#include "Folivex/recordview/editor/EditorPageRules.h"

#include <algorithm>
#include <cstdint>

#include "FolIO/ITemplates.h"
#include "Folivex/recordview/pages/XsltExternal.h"
#include "Platform/ComError.h"

EditorCommandRules::DisplayFieldMenu BuildDisplayFieldMenu(
    ITemplate* recordTemplate, const std::string& typeGuid,
    const std::function<bool(std::string_view name)>& isMainField) {
  // The template is required, while isMainField may be empty; the lambda at the end then answers
  // false for each name.
  if (!recordTemplate) ThrowIfFailed(E_POINTER, ITemplate::kIID);
  std::int32_t count = 0;
  ThrowIfFailed(recordTemplate->GetFieldCount(&count), ITemplate::kIID);
  // Every field keeps its place, captionless ones too: a field's command is
  // its index in the type.
  std::vector<EditorCommandRules::TemplateFieldInfo> fields(static_cast<std::size_t>(std::max(count, 0)));
  // Stops once a command would pass kDisplayFieldLast. Fields beyond that keep an empty caption,
  // as do null ones.
  for (std::int32_t i = 0;
       i < count && EditorCommandRules::kDisplayFieldFirst + i <= EditorCommandRules::kDisplayFieldLast; ++i) {
    CComPtr<ITemplateField> field;
    ThrowIfFailed(recordTemplate->GetField(Variant(i), &field), ITemplate::kIID);
    if (!field) continue;
    ThrowIfFailed(field->GetCaption(&fields[i].caption), ITemplateField::kIID);
    if (!fields[i].caption.empty()) ThrowIfFailed(field->GetName(&fields[i].name), ITemplateField::kIID);
  }
  return EditorCommandRules::BuildDisplayFieldMenu(
      fields, typeGuid, [&](std::string_view name) { return isMainField && isMainField(name); });
}

Json::Value EditorFontValues() {
  Json::Value values(Json::objectValue);
  for (const char* name : {"Name", "Size", "Bold", "Italic", "Underline"}) {
    const Variant value = CXsltExternal::GetFont(name);
    // Strings are tested first, so text that looks like a number stays text. A value that is
    // neither is left out of the object.
    if (value.Type() == VT_BSTR)
      values[name] = value.StringValue();
    else if (const std::optional<std::int32_t> number = value.ToInt32())
      values[name] = *number;
  }
  return values;
}

// For example, 5 gives kAfter with 5000 milliseconds, 0 gives kNow and -1 gives kNever.
ReadMarkPlan PlanReadMark(int seconds) {
  if (seconds < 0) return {};
  if (seconds == 0) return {ReadMarkPlan::Kind::kNow, 0};
  return {ReadMarkPlan::Kind::kAfter, seconds * 1000};
}
