#pragma once
// The items of a check combo box: each has a check state (0 unchecked, 1
// checked, 2 mixed) and a number. With a title, item 0 stands for all the
// others: checking it checks them all, and it shows checked, unchecked or
// mixed as they are. The closed box shows the title and the checked texts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CCheckComboModel {
 public:
  explicit CCheckComboModel(bool hasTitle = true) : hasTitle_(hasTitle) {}

  int Add(std::string text);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  bool HasTitle() const { return hasTitle_; }
  const std::string& Text(int i) const { return items_.at(i).text; }

  int GetCheck(int i) const { return items_.at(i).check; }
  // Stores the state; on the title it spreads to every item, on an item the
  // title follows. Returns the state.
  int SetCheck(int i, int state);
  // A click or space in the open list: a mixed item becomes unchecked.
  void Toggle(int i) { SetCheck(i, GetCheck(i) == 0 ? 1 : 0); }

  std::uint32_t GetItemValue(int i) const { return items_.at(i).value; }
  void SetItemValue(int i, std::uint32_t value) { items_.at(i).value = value; }

  // The texts of the items that are not unchecked, the title excluded.
  void GetCheckedTexts(std::vector<std::string>& texts) const;
  void SetCheckedTexts(const std::vector<std::string>& texts);
  // `list`: decimal numbers separated by ","; an item is checked when its
  // value (or its index, byIndex) is one of them.
  void SetCheckedValues(std::string_view list, bool byIndex);

  // The checked texts joined by `separator` (";" when empty, trailing blanks
  // removed, one blank appended), after the title and "： ".
  std::string DisplayText(std::string_view separator) const;

 private:
  struct Item {
    std::string text;
    int check = 0;
    std::uint32_t value = 0;
  };
  void UpdateTitle();
  int First() const { return hasTitle_ ? 1 : 0; }

  bool hasTitle_;
  std::vector<Item> items_;
};
