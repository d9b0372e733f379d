/*
 * Decides what a tab click may do without touching a window itself: the record id and the switch
 * to the editor come in as callbacks.
 */
#include "Folivex/recordview/pane/DetailTabRules.h"

TabClickDecision DecideTabClick(int previousTab, int clickedTab, const std::function<std::int32_t()>& editorRecordId,
                                const std::function<void()>& showEditor) {
  TabClickDecision decision;
  decision.leaveNotes = previousTab == 2;
  if (clickedTab == 0 || editorRecordId() != 0) return decision;
  if (previousTab == 1) {
    showEditor();
    decision.editorShown = true;
    if (editorRecordId() != 0) return decision;
  }
  decision.accepted = false;
  return decision;
}
