#pragma once
// The record editor's real page on a literature page over a fixture
// database, and what its tests do as a user would: type into a field, press
// Ctrl+S in the page, read the list.

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/recordview/editor/HtmlEditorControl.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/recordview/pane/tests/RecordPaneFixture.h"

namespace RecordPaneTest {

inline constexpr const char* kJournalType = "{041D4F77-279E-4405-0002-4388361B9CFF}";
inline constexpr const char* kBookType = "{041D4F77-279E-4405-0003-4388361B9CFF}";

// Failures the editor reports, instead of a box.
class EditorPage : public RecordPaneFixture {
 protected:
  void SetUp() override {
    RecordPaneFixture::SetUp();
    InstallPages();
    RecordReports();
  }

  void OpenPage() {
    RecordPaneFixture::OpenPage();
    if (HasFatalFailure()) return;
    editor = pageFrameWnd->GetEditorView();
  }

  // The record made current in the list, and its page loaded (the page
  // reports its fields for the field box once its script ran).
  void ShowRecord(std::int32_t liid) {
    MakeCurrent(liid);
    ASSERT_TRUE(WaitForPage([&] { return editor->GetCurrentRecordId() == liid; }));
  }

  bool WaitForPage(const std::function<bool()>& shown) {
    const bool loaded =
        DispatchUntil([&] { return shown() && !editor->Controller().GetBookmarks().empty(); });
    Drain();
    return loaded;
  }

  std::string RunScript(const std::string& body) {
    return static_cast<CHtmlEditorControl*>(editor->GetControl())->RunPageScript("(function () { " + body + " })()");
  }

  // Types into the title field as a user does: the page's own input event.
  void TypeTitle(const std::string& text) {
    RunScript(
        "var e = document.querySelector('tr[data-sid=\"Title\"] .fv-edit'); e.focus();"
        " document.execCommand('selectAll'); document.execCommand('insertText', false, '" + text +
        "'); return 'done';");
    ASSERT_TRUE(DispatchUntil([&] { return editor->IsModified(); }));
  }

  std::string PageTitle() {
    return RunScript("return document.querySelector('tr[data-sid=\"Title\"] .fv-edit').textContent;");
  }

  // Ctrl+S pressed in the page.
  void PressCtrlS() {
    RunScript(
        "document.activeElement.dispatchEvent(new KeyboardEvent('keydown',"
        " {key: 's', ctrlKey: true, bubbles: true})); return 'sent';");
  }

  std::string Title(std::int32_t liid) const {
    return Scalar("SELECT Title FROM Literature WHERE LIID=" + std::to_string(liid));
  }

  std::string LastReport() const { return Reported().empty() ? "" : Reported().back(); }

  // From RefuseSaves to AcceptSaves no record's title can be stored: the
  // database answers as a full disk does.
  void RefuseSaves() const {
    Execute("CREATE TRIGGER refuse_new BEFORE INSERT ON Literature BEGIN"
            " SELECT RAISE(ABORT, 'database or disk is full'); END");
    Execute("CREATE TRIGGER refuse_change BEFORE UPDATE OF Title ON Literature BEGIN"
            " SELECT RAISE(ABORT, 'database or disk is full'); END");
  }
  void AcceptSaves() const {
    Execute("DROP TRIGGER refuse_new");
    Execute("DROP TRIGGER refuse_change");
  }

  // Whether some cell of the list shows `text`.
  bool ListShows(const std::string& text) const {
    for (long row = 0; row < list->GetItemCount(); ++row)
      for (int column = 0; column < list->GetColumnCount(); ++column)
        if (list->GetItemText(row, column).utf8_string() == text) return true;
    return false;
  }

  CEditHtmView* editor = nullptr;
};

}  // namespace RecordPaneTest
