/*
 * Turns the dialog's search values into XML text and back. SavePolicyXml builds the elements under
 * ITEM; LoadPolicyXml first resets the caller's values, then fills them by the same element and
 * attribute names, so a name changed on one side has to change on the other. Both use
 * DateKindText, which makes the displayed text of the date kind part of the stored format. Checked
 * texts are matched against the items already in the values, so those lists must be filled before
 * loading.
 */
#include "Folivex/tools/search/SearchPolicyXml.h"

#include <algorithm>

#include "Folivex/tools/search/VariantToBool.h"
#include "Platform/OleDate.h"
#include "SRC/DomDocument.h"
#include "SRC/DomNodeList.h"

namespace {

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::string WithoutCommas(std::string text) {
  // A year shown with a thousands separator, such as "2,019", is stored as "2019".
  std::erase(text, ',');
  return text;
}

std::string Attribute(const CDomNode& node, std::string_view name) {
  return node.GetAttribute(name).GetWideText();
}

bool Flag(const CDomNode& node, std::string_view name) {
  // A value that does not convert to a number counts as off, like 0.
  return node.GetAttribute(name).GetValue().ToInt32().value_or(0) != 0;
}

double DateAttribute(const CDomNode& node, std::string_view name) {
  const Variant value = node.GetAttribute(name).GetValue();
  if (value.Type() == VT_R8) return value.DoubleValue();
  return value.ToDouble().value_or(0.0);
}

std::vector<std::string> ItemTexts(const CDomNode& parent) {
  std::vector<std::string> texts;
  const CDomNodeList items = parent.GetChildNodes();
  for (long i = 0; i < items.GetLength(); ++i) {
    const CDomNode item = items.GetItem(i);
    // Whitespace between the elements can arrive as text nodes, which must not become item texts.
    if (item.GetNode()->type == XML_ELEMENT_NODE) texts.push_back(item.GetText().GetWideText());
  }
  return texts;
}

void AppendCheckedItems(CDomNode parent, const std::vector<SearchListItem>& items) {
  for (const SearchListItem& item : items)
    if (item.Checked) parent.AppendElement("Item").SetText(item.Text);
}

}  // namespace

const char* DateKindText(int kind) { return kind == 0 ? "创建时间" : "修改时间"; }

void SetCheckedTexts(std::vector<SearchListItem>& items, const std::vector<std::string>& texts) {
  // Items whose text is not listed are unchecked too, and a listed text with no item is dropped.
  for (SearchListItem& item : items) item.Checked = std::find(texts.begin(), texts.end(), item.Text) != texts.end();
}

std::string YearText(double oleDate) {
  const auto time = OleDateToSystemTime(oleDate);
  // A date that cannot be converted gives "0".
  return std::to_string(time ? time->year : 0);
}

std::string SavePolicyXml(const LocalSearchValues& values, const CDomNode& tree) {
  CDomDocument document;
  if (!document.Create()) return {};
  CDomNode root = document.CreateRoot("ITEM");
  root.AppendElement("TreeOrList").SetAttributeInt("Check", values.ExpressionMode ? 1 : 0);
  CDomNode list = root.AppendElement("List");
  for (const SearchGridRow& row : values.Rows) {
    const std::string term = Trimmed(row.Term);
    // Rows without a term are left out, so the rest move up: terms in rows 0 and 2 come back in
    // rows 0 and 1.
    if (term.empty()) continue;
    CDomNode item = list.AppendElement("Item");
    item.SetAttributeString("text0", row.Connector);
    item.SetAttributeString("text1", row.FieldCaption);
    item.SetAttributeString("text2", row.Match);
    item.SetAttributeString("text3", term);
  }
  CDomNode treeHolder = root.AppendElement("Tree");
  if (!tree.IsNull()) treeHolder.AppendChild(tree);
  root.AppendElement("TreeExpressionForUser").SetText(values.Expression);
  CDomNode years = root.AppendElement("PubYear");
  years.SetAttributeInt("Check", values.PubYears ? 1 : 0);
  // The years are written even when the range is off; LoadPolicyXml then ignores them and shows
  // the year of now.
  years.SetAttributeString("Start", WithoutCommas(values.YearFrom));
  years.SetAttributeString("End", WithoutCommas(values.YearTo));
  CDomNode checks = root.AppendElement("Checks");
  checks.SetAttributeInt("FullFile", values.FullText);
  checks.SetAttributeInt("Abstract", values.Abstract);
  checks.SetAttributeInt("HasNote", values.Note);
  checks.SetAttributeInt("Favorite", values.Favourite);
  checks.SetAttributeInt("Time", values.DateRange);
  checks.SetAttributeString("TType", DateKindText(values.DateKind));
  checks.SetAttributeDouble("T1", values.DateStart);
  checks.SetAttributeDouble("T2", values.DateEnd);
  AppendCheckedItems(root.AppendElement("ReadStatus"), values.ReadStates);
  AppendCheckedItems(root.AppendElement("ClassLabel"), values.ClassLabels);
  return root.GetXml();
}

bool LoadPolicyXml(std::string_view xml, LocalSearchValues& values, CDomNode& tree, double now) {
  // Only the terms are cleared, so the row count and each row's connector, field and match stay.
  // The year texts, dates and check lists are first written after the root test, so a false return
  // leaves them as they were.
  for (SearchGridRow& row : values.Rows) row.Term.clear();
  values.ExpressionMode = false;
  values.FullText = values.Abstract = values.Note = values.Favourite = false;
  values.DateRange = false;
  values.PubYears = false;
  values.DateKind = 0;
  values.Expression.clear();
  tree = CDomNode();
  if (xml.empty()) return false;
  CDomDocument document;
  if (!document.LoadXml(xml)) return false;
  const CDomNode root = document.GetRoot();
  if (root.IsNull() || reinterpret_cast<const char*>(root.GetNode()->name) != std::string_view("ITEM")) return false;

  values.ExpressionMode = VariantToBool(root.GetChildElement("TreeOrList").GetAttribute("Check").GetValue(), false);
  std::size_t index = 0;
  for (const CDomNode& item : root.GetChildElement("List").GetChildElements("Item")) {
    SearchGridRow row{Attribute(item, "text0"), Attribute(item, "text1"), Attribute(item, "text2"),
                      Attribute(item, "text3")};
    // Items overwrite the rows from the top, and the grid grows when the rows run out: 7 items in
    // a 5-row grid give 7 rows, while 3 items leave the last 2 rows with cleared terms.
    if (index < values.Rows.size())
      values.Rows[index] = std::move(row);
    else
      values.Rows.push_back(std::move(row));
    ++index;
  }
  const CDomNodeList treeChildren = root.GetChildElement("Tree").GetChildNodes();
  // Takes the first element child and passes over text nodes; with none, tree stays the empty node
  // set above.
  for (long i = 0; i < treeChildren.GetLength(); ++i)
    if (treeChildren.GetItem(i).GetNode()->type == XML_ELEMENT_NODE) {
      tree = treeChildren.GetItem(i);
      break;
    }
  values.Expression = root.GetChildElement("TreeExpressionForUser").GetText().GetWideText();

  const CDomNode years = root.GetChildElement("PubYear");
  values.PubYears = Flag(years, "Check");
  values.YearFrom = values.PubYears ? Attribute(years, "Start") : YearText(now);
  values.YearTo = values.PubYears ? Attribute(years, "End") : YearText(now);

  const CDomNode checks = root.GetChildElement("Checks");
  values.FullText = Flag(checks, "FullFile");
  values.Abstract = Flag(checks, "Abstract");
  values.Note = Flag(checks, "HasNote");
  values.Favourite = Flag(checks, "Favorite");
  values.DateRange = Flag(checks, "Time");
  const std::string kind = Attribute(checks, "TType");
  values.DateKind = 0;
  for (int k = 0; k < 2; ++k)
    if (std::string_view(DateKindText(k)).starts_with(kind)) {
      values.DateKind = k;
      break;
    }
  values.DateStart = values.DateRange ? DateAttribute(checks, "T1") : now;
  values.DateEnd = values.DateRange ? DateAttribute(checks, "T2") : now;

  SetCheckedTexts(values.ReadStates, ItemTexts(root.GetChildElement("ReadStatus")));
  SetCheckedTexts(values.ClassLabels, ItemTexts(root.GetChildElement("ClassLabel")));
  return true;
}
