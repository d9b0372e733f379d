#include "Folivex/shell/frame/QuickAccessEdit.h"

#include <algorithm>
#include <utility>

#include "Folivex/shell/frame/RibbonLayout.h"

CQuickAccessEdit::CQuickAccessEdit(std::vector<int> controls) : controls_(std::move(controls)) {}

const std::vector<CQuickAccessEdit::Command>& CQuickAccessEdit::Candidates() {
  static const std::vector<Command> candidates = [] {
    std::vector<Command> list;
    for (const RibbonLayout::Tab& tab : RibbonLayout::Tabs())
      for (const RibbonLayout::Group& group : tab.groups)
        for (const RibbonLayout::Control& control : group.controls) {
          // The collapse button is the ribbon's own, not a command to keep.
          if (control.caption.empty() || control.caption == ">>" || control.caption == "<<") continue;
          if (std::ranges::any_of(list, [&](const Command& c) { return c.id == control.id; })) continue;
          list.push_back({control.id, tab.caption + " - " + control.caption});
        }
    return list;
  }();
  return candidates;
}

std::string CQuickAccessEdit::CaptionOf(int commandId) {
  for (const Command& command : Candidates())
    if (command.id == commandId) return command.caption;
  return {};
}

bool CQuickAccessEdit::Add(int commandId) {
  if (CaptionOf(commandId).empty() || std::ranges::find(controls_, commandId) != controls_.end()) return false;
  controls_.push_back(commandId);
  return true;
}

bool CQuickAccessEdit::Remove(int index) {
  if (!Valid(index)) return false;
  controls_.erase(controls_.begin() + index);
  return true;
}

bool CQuickAccessEdit::MoveUp(int index) {
  if (!Valid(index) || index == 0) return false;
  std::swap(controls_[static_cast<std::size_t>(index)], controls_[static_cast<std::size_t>(index - 1)]);
  return true;
}

bool CQuickAccessEdit::MoveDown(int index) {
  if (!Valid(index + 1)) return false;
  std::swap(controls_[static_cast<std::size_t>(index)], controls_[static_cast<std::size_t>(index + 1)]);
  return true;
}
