/*
 * Ends modal dialogs on GLib timers and describes them for failure messages. The hook's Enter
 * starts a timer per dialog and Exit cancels it; a timer that fires first reports the dialog, then
 * ends it with the answer. Each heap record in pending_ is what its timer points to, so record and
 * timer have to go together. ModalWatchdog is built on a ModalEnder whose report also fails the
 * test.
 */
#include "tests/support/ModalWatchdog.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <wx/msgdlg.h>
#include <wx/stattext.h>

namespace Folivex::Test {

namespace {

void CollectTexts(wxWindow* window, std::string& texts) {
  for (wxWindow* child : window->GetChildren()) {
    if (auto* text = dynamic_cast<wxStaticText*>(child)) {
      std::string label = text->GetLabel().utf8_string();
      if (!label.empty()) texts += " \"" + label + "\"";
    }
    CollectTexts(child, texts);
  }
}

}  // namespace

std::string DescribeDialog(wxDialog& dialog) {
  std::string described =
      wxString(dialog.GetClassInfo()->GetClassName()).utf8_string() + " \"" + dialog.GetTitle().utf8_string() + "\"";
  if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog)) described += " \"" + box->GetMessage().utf8_string() + "\"";
  CollectTexts(&dialog, described);
  return described;
}

// `answer` becomes ShowModal's result through EndModal; a GTK dialog loop gets the cancel response
// instead, whatever `answer` is.
void EndModalDialog(wxDialog& dialog, int answer) {
  if (dialog.IsModal()) {
    dialog.EndModal(answer);
    return;
  }
  // The toolkit's message box runs the toolkit's dialog loop, not wxWidgets'
  // modal state.
  if (GtkWidget* widget = dialog.GetHandle(); widget && GTK_IS_DIALOG(widget))
    gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
}

ModalEnder::ModalEnder(std::chrono::milliseconds after, std::function<int(wxDialog&)> answer,
                       std::function<void(const std::string&)> ended)
    : after_(after), answer_(std::move(answer)), ended_(std::move(ended)) {
  Register();
}

ModalEnder::~ModalEnder() {
  Unregister();
  for (auto& [dialog, pending] : pending_) {
    // A timer left running would call OnTime with a deleted record and owner.
    g_source_remove(pending->source);
    delete pending;
  }
}

int ModalEnder::Enter(wxDialog* dialog) {
  if (const auto found = pending_.find(dialog); found != pending_.end()) {
    // The dialog is alive and already timed, so its first timer stands.
    if (found->second->dialog) return wxID_NONE;
    // A dialog gone unseen left its address to this one.
    g_source_remove(found->second->source);
    delete found->second;
    pending_.erase(found);
  }
  auto* pending = new Pending{this, dialog, 0};
  pending->source = g_timeout_add(static_cast<guint>(after_.count()), &ModalEnder::OnTime, pending);
  pending_[dialog] = pending;
  // wxID_NONE lets the dialog open as usual; another value would be taken as its answer.
  return wxID_NONE;
}

void ModalEnder::Exit(wxDialog* dialog) {
  const auto found = pending_.find(dialog);
  if (found == pending_.end()) return;
  g_source_remove(found->second->source);
  delete found->second;
  pending_.erase(found);
}

int ModalEnder::OnTime(void* data) {
  auto* pending = static_cast<Pending*>(data);
  ModalEnder* owner = pending->owner;
  wxDialog* dialog = pending->dialog;
  if (!dialog) {
    // The reference is null by now and cannot give the map's key, so the entry is found by its
    // record.
    for (auto entry = owner->pending_.begin(); entry != owner->pending_.end(); ++entry)
      if (entry->second == pending) {
        owner->pending_.erase(entry);
        break;
      }
    delete pending;
    return G_SOURCE_REMOVE;
  }
  // A dialog that is not up yet (its loop not started) is asked again soon.
  const bool up = dialog->IsModal() || (dialog->GetHandle() && gtk_widget_get_visible(dialog->GetHandle()));
  if (!up) {
    // The old timer ends with this return; storing the new id lets Exit or the destructor remove
    // the right one.
    pending->source = g_timeout_add(20, &ModalEnder::OnTime, pending);
    return G_SOURCE_REMOVE;
  }
  // Forgotten before the callbacks, because ending the dialog can lead to Exit, which must not
  // find this record and delete it again.
  owner->pending_.erase(dialog);
  delete pending;
  if (owner->ended_) owner->ended_(DescribeDialog(*dialog));
  EndModalDialog(*dialog, owner->answer_(*dialog));
  return G_SOURCE_REMOVE;
}

// The callback writes ended_, which is declared before ender_ and so is built before it and
// destroyed after it. The message cuts the limit to whole seconds: 2500 ms reads as 2 s.
ModalWatchdog::ModalWatchdog(std::chrono::milliseconds limit)
    : ender_(limit, [](wxDialog&) { return kFired; },
             [this, limit](const std::string& dialog) {
               ended_ += (ended_.empty() ? "" : "; ") + dialog;
               ADD_FAILURE() << "nobody answered the dialog " << dialog << " in "
                             << std::chrono::duration_cast<std::chrono::seconds>(limit).count()
                             << " s; the watchdog ended it";
             }) {}

}  // namespace Folivex::Test
