// The editor page's values on a save: JSON from the page, over record data
// with a plain field, a field with a formatted companion, a list field with
// a child and a date. Whatever comes, the record data is either changed as
// the message says or left alone.
#include "Folivex/recordview/editor/EditorPageValues.h"
#include "Folivex/recordview/pages/EditorDataObject.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto record = MakeComObject<CEditorDataObject>();
  auto title = record->AddItem("t");
  title->SetValue("UID", Variant(std::int32_t{7}));
  title->SetValue("SID", Variant("Title"));
  title->SetValue("Content", Variant("Aspirin"));
  auto author = record->AddItem("a");
  author->SetValue("UID", Variant(std::int32_t{8}));
  author->SetValue("SID", Variant("Author"));
  auto created = record->AddItem("d");
  created->SetValue("UID", Variant(std::int32_t{3}));
  created->SetValue("SID", Variant("CreateTime"));
  created->SetValue("Content", Variant::Date(46000.5));
  auto folders = record->AddItem("f");
  folders->SetValue("UID", Variant(std::int32_t{84}));
  folders->SetValue("SID", Variant("ExAllFolder"));
  folders->AddChild("c")->SetValue("Title", Variant("我的题录"));
  try {
    ApplyPageValues(*record, std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const PageValuesError&) {
    if (record->FindItem("t")->Value("Content").StringValue() != "Aspirin") __builtin_trap();
  }
  return 0;
}
