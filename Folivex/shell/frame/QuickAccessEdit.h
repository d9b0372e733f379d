#pragma once
// CQuickAccessEdit: the choices of the quick-access list editor (command
// 35001): which commands may go into the row above the ribbon, and the
// row's commands in order as the user adds, removes and moves them.

#include <string>
#include <vector>

class CQuickAccessEdit {
 public:
  struct Command {
    int id;
    std::string caption;  // "tab caption - command caption"
  };

  explicit CQuickAccessEdit(std::vector<int> controls);

  // The ribbon's commands, tab by tab, each once.
  static const std::vector<Command>& Candidates();
  // The caption a command shows in the editor; empty for no command.
  static std::string CaptionOf(int commandId);

  const std::vector<int>& Controls() const { return controls_; }
  // False for a command that is no candidate or is in the row already.
  bool Add(int commandId);
  // False for an index outside the row; moves stop at the row's ends.
  bool Remove(int index);
  bool MoveUp(int index);
  bool MoveDown(int index);

 private:
  bool Valid(int index) const { return index >= 0 && static_cast<std::size_t>(index) < controls_.size(); }
  std::vector<int> controls_;
};
