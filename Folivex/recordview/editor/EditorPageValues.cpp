/*
 * Takes the page's JSON into the record data in two passes. The first pass parses the message and
 * checks each entry, collecting the accepted ones as Change objects that hold their item; the
 * second writes them. Since the refusals are all thrown in the first pass, a refused message
 * leaves the items untouched.
 */
#include "Folivex/recordview/editor/EditorPageValues.h"

#include <memory>
#include <vector>

#include <json/json.h>

#include "Folivex/core/LiteratureFieldTable.h"
#include "Folivex/recordview/pages/EditorDataObject.h"
#include "SRC/VariantToString.h"

namespace {

// A page holds some 60 fields; far more is no page of ours.
constexpr Json::ArrayIndex kMaxFields = 1000;

// One checked entry waiting to be written. An fmtContent of nullopt leaves the item's formatted
// text alone, while an empty string clears it.
struct Change {
  CComPtr<CEditorItem> item;
  std::string content;
  std::optional<std::string> fmtContent;
};

// These items carry child lists or no content at all after LoadRecordData, so plain text must not
// be written to them.
bool IsListField(std::int32_t id) { return (id >= 80 && id <= 84) || id == 11; }

}  // namespace

int ApplyPageValues(CEditorDataObject& data, std::string_view json) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  // JsonCpp throws when nesting goes deeper than this, instead of returning false; the catch below
  // turns that into the same PageValuesError as other malformed input.
  builder["stackLimit"] = 20;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  bool parsed = false;
  try {
    parsed = reader->parse(json.data(), json.data() + json.size(), &root, &errors);
  } catch (const Json::Exception& error) {
    errors = error.what();
  }
  if (!parsed) throw PageValuesError("页面数据无法读取：" + errors);
  if (!root.isArray()) throw PageValuesError("页面数据不是字段列表");
  if (root.size() > kMaxFields) throw PageValuesError("页面数据的字段过多");

  std::vector<Change> changes;
  for (const Json::Value& entry : root) {
    if (!entry.isObject() || !entry["id"].isString() || !entry["content"].isString())
      throw PageValuesError("页面数据的字段无效");
    const std::string id = entry["id"].asString();
    CComPtr<CEditorItem> item = data.FindItem(id);
    if (!item) throw PageValuesError("页面数据的字段不属于当前题录：" + id);
    const std::optional<std::int32_t> uid = item->Value("UID").ToInt32();
    if (!uid || IsListField(*uid) || item->Value("SID").Type() != VT_BSTR)
      throw PageValuesError("页面数据的字段不能这样修改：" + id);
    Change change{item, entry["content"].asString(), std::nullopt};
    if (entry.isMember("fmtContent")) {
      if (!entry["fmtContent"].isString()) throw PageValuesError("页面数据的格式文本无效：" + id);
      // Only fields with a formatted companion keep their formatting.
      if (GetFmtFieldId(*uid) != 0) change.fmtContent = entry["fmtContent"].asString();
    }
    changes.push_back(std::move(change));
  }

  int changed = 0;
  for (Change& change : changes) {
    bool touched = false;
    if (VariantToString(change.item->Value("Content")) != change.content) {
      change.item->SetValue("Content", Variant(change.content));
      touched = true;
    }
    // Compared apart from the plain text, so a change of formatting alone, such as a word made
    // italic, still counts. An item with both values changed counts once.
    if (change.fmtContent && VariantToString(change.item->Value("FmtContent")) != *change.fmtContent) {
      change.item->SetValue("FmtContent", Variant(*change.fmtContent));
      touched = true;
    }
    changed += touched ? 1 : 0;
  }
  return changed;
}
