/*
 * Keeps the items' check states and the title's summary of them in step. When an item's state
 * changes under a title, UpdateTitle writes the title's state directly, since going through
 * SetCheck would spread it back over all the items.
 */
#include "Folivex/ui/controls/CheckComboModel.h"

#include <algorithm>

int CCheckComboModel::Add(std::string text) {
  items_.push_back(Item{std::move(text)});
  return Count() - 1;
}

int CCheckComboModel::SetCheck(int i, int state) {
  items_.at(i).check = state;
  if (hasTitle_ && i == 0) {
    for (int k = 1; k < Count(); ++k) items_[k].check = state;
  } else if (hasTitle_) {
    UpdateTitle();
  }
  return state;
}

void CCheckComboModel::UpdateTitle() {
  if (Count() < 2) return;
  bool anyChecked = false, anyUnchecked = false, anyMixed = false;
  for (int k = 1; k < Count(); ++k) {
    anyChecked |= items_[k].check == 1;
    anyUnchecked |= items_[k].check == 0;
    anyMixed |= items_[k].check == 2;
  }
  // Items 1, 1, 0 make the title mixed, 1, 1 checked and 0, 0 unchecked; one mixed item is enough
  // to make it mixed.
  items_[0].check = anyMixed || (anyChecked && anyUnchecked) ? 2 : anyChecked ? 1 : 0;
}

void CCheckComboModel::GetCheckedTexts(std::vector<std::string>& texts) const {
  // Appends to `texts` without clearing it; mixed items count too.
  for (int k = First(); k < Count(); ++k)
    if (items_[k].check != 0) texts.push_back(items_[k].text);
}

void CCheckComboModel::SetCheckedTexts(const std::vector<std::string>& texts) {
  for (int k = First(); k < Count(); ++k)
    items_[k].check = std::find(texts.begin(), texts.end(), items_[k].text) != texts.end() ? 1 : 0;
  if (hasTitle_) UpdateTitle();
}

void CCheckComboModel::SetCheckedValues(std::string_view list, bool byIndex) {
  // The commas on both sides let only whole numbers match: in ",12,5," the value 2 is not found. A
  // blank after a comma keeps the number behind it from matching.
  const std::string wrapped = "," + std::string(list) + ",";
  for (int k = First(); k < Count(); ++k) {
    const std::uint32_t n = byIndex ? static_cast<std::uint32_t>(k) : items_[k].value;
    items_[k].check = wrapped.find("," + std::to_string(n) + ",") != std::string::npos ? 1 : 0;
  }
  if (hasTitle_) UpdateTitle();
}

std::string CCheckComboModel::DisplayText(std::string_view separator) const {
  // With title "T" and "x" and "y" checked, the default separator gives "T： x; y".
  std::string sep(separator.empty() ? ";" : separator);
  while (!sep.empty() && (sep.back() == ' ' || sep.back() == '\t')) sep.pop_back();
  sep += ' ';
  std::string joined;
  for (int k = First(); k < Count(); ++k) {
    if (items_[k].check == 0) continue;
    if (!joined.empty()) joined += sep;
    joined += items_[k].text;
  }
  if (!hasTitle_ || items_.empty()) return joined;
  const std::string& title = items_[0].text;
  if (title.empty() || joined.empty()) return title + joined;
  return title + "： " + joined;
}
