/*
 * Drives modal dialogs from timers while the call that opened them blocks. The dialog's own event
 * loop delivers the timer events, so a polling timer can find the open dialog and run the next
 * step on it, and a second, one-shot timer cancels a dialog that stays open. The other helpers act
 * on the controls inside a step: they send button events and search or select tree items.
 */
#include "FolIO/ui/tests/DialogTestSupport.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include <gtest/gtest.h>

#include <set>

namespace FolIO::Test {

namespace {

constexpr int kPollMs = 50;
constexpr int kWatchdogMs = 20000;

wxDialog* OpenModalDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal() && dialog->IsShown())
            return dialog;
    return nullptr;
}

// Depth first, parent before children. A false from `visit` skips the children of that item only;
// its siblings are still offered, so a search has to keep returning false once it is done.
void Visit(wxTreeCtrl& tree, const wxTreeItemId& item, const std::function<bool(const wxTreeItemId&)>& visit)
{
    if (!item.IsOk() || !visit(item))
        return;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        Visit(tree, child, visit);
}

} // namespace

void WithDialogs(const std::function<void()>& show, std::vector<std::function<void(wxDialog&)>> steps)
{
    std::size_t next = 0;
    std::set<wxDialog*> seen;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* dialog = OpenModalDialog();
        // The poll fires every 50 ms while a dialog stays up; `seen` keeps a dialog from getting a
        // second step.
        if (!dialog || seen.count(dialog) || next >= steps.size())
            return;
        seen.insert(dialog);
        dialog->SetFocus();
        // An exception must not travel through the event loop that called this handler. It becomes
        // a test failure, and the cancel lets `show` return.
        try {
            steps[next++](*dialog);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
            dialog->EndModal(wxID_CANCEL);
        }
    });
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (wxDialog* dialog = OpenModalDialog()) {
            ADD_FAILURE() << "the dialog was still open: cancelled by the watchdog";
            dialog->EndModal(wxID_CANCEL);
        }
    });
    poll.Start(kPollMs);
    watchdog.StartOnce(kWatchdogMs);
    show();
    poll.Stop();
    watchdog.Stop();
    EXPECT_EQ(next, steps.size()) << "not every step found its dialog";
}

void Press(wxWindow& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    if (!button)
        throw std::runtime_error("no button " + std::to_string(id));
    // Handlers run before Press returns. The event goes straight to the handler, so the button's
    // enabled state is not tested.
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

wxTreeItemId FindTreeItem(wxTreeCtrl& tree, const std::string& text)
{
    wxTreeItemId found;
    Visit(tree, tree.GetRootItem(), [&](const wxTreeItemId& item) {
        // The first match in depth-first order wins when several items share the text.
        if (!found.IsOk() && tree.GetItemText(item).utf8_string() == text)
            found = item;
        return !found.IsOk();
    });
    return found;
}

bool SelectTreeItem(wxTreeCtrl& tree, const std::string& text)
{
    const wxTreeItemId item = FindTreeItem(tree, text);
    if (item.IsOk())
        tree.SelectItem(item);
    return item.IsOk();
}

std::vector<std::string> TreeTexts(wxTreeCtrl& tree)
{
    std::vector<std::string> texts;
    Visit(tree, tree.GetRootItem(), [&](const wxTreeItemId& item) {
        texts.push_back(tree.GetItemText(item).utf8_string());
        return true;
    });
    return texts;
}

} // namespace FolIO::Test
