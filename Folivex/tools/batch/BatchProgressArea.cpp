#include "Folivex/tools/batch/BatchProgressArea.h"
#include "SRC/WxText.h"

#include "Folivex/ui/EventPump.h"
#include "SRC/CatchSite.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <exception>
#include <vector>

CBatchProgressArea::CBatchProgressArea(wxDialog& dialog) : dialog_(dialog) {
  label_ = new wxStaticText(&dialog, kLabelId, U("进度："));
  bar_ = new wxGauge(&dialog, kBarId, 100, wxDefaultPosition, wxSize(240, 16));
  percent_ = new wxStaticText(&dialog, wxID_ANY, "100%", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
  sizer_ = new wxBoxSizer(wxHORIZONTAL);
  sizer_->Add(label_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  sizer_->Add(bar_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  sizer_->Add(percent_, 0, wxALIGN_CENTER_VERTICAL);
  for (wxWindow* window : {static_cast<wxWindow*>(label_), static_cast<wxWindow*>(bar_),
                           static_cast<wxWindow*>(percent_)})
    window->Hide();
  // The close box would end the dialog under a run that goes on; its close
  // button (and Esc) cancels the run instead.
  dialog.Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    if (busy_ && event.CanVeto())
      event.Veto();
    else
      event.Skip();
  });
  dialog.Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent& event) {
        if (!busy_) {
          event.Skip();
          return;
        }
        cancel_ = true;
        if (wxWindow* button = dialog_.FindWindow(wxID_CANCEL)) button->Disable();
      },
      wxID_CANCEL);
}

void CBatchProgressArea::ShowProgressArea(bool show) {
  if (label_->IsShown() == show) return;
  label_->Show(show);
  bar_->Show(show);
  percent_->Show(show);
  if (!show) {
    dialog_.SetSize(sizeBefore_);
    dialog_.Layout();
    return;
  }
  sizeBefore_ = dialog_.GetSize();
  percent_->SetLabel("0%");
  bar_->SetValue(0);
  // The dialog grows by the area instead of squeezing its controls.
  const wxSize size = dialog_.GetSize();
  dialog_.Layout();
  dialog_.SetSize(wxSize(size.x, std::max(size.y, dialog_.GetBestSize().y)));
  dialog_.Layout();
}

void CBatchProgressArea::SetProgressText(const std::string& text) {
  if (!wxIsMainThread()) {
    posted_ = -1;
    dialog_.CallAfter([this, text] { SetProgressText(text); });
    return;
  }
  label_->SetLabel(U(text));
  shown_ = -1;
  dialog_.Layout();
  Paint();
}

void CBatchProgressArea::SetProgress(int percent) {
  if (!wxIsMainThread()) {
    // One event per change of the percentage, not per record.
    if (posted_.exchange(percent) != percent) dialog_.CallAfter([this, percent] { SetProgress(percent); });
    return;
  }
  if (percent == shown_) return;
  shown_ = percent;
  bar_->SetValue(percent);
  percent_->SetLabel(wxString::Format("%d%%", percent));
  Paint();
}

void CBatchProgressArea::Paint() {
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
}

CBatchProgressArea::Outcome CBatchProgressArea::RunBusy(
    const std::string& busyCaption, const std::function<void()>& prepare,
    const std::function<void(const std::atomic<bool>& cancel)>& work, const std::function<void()>& finish) {
  const wxString caption = dialog_.GetTitle();
  auto* cancelButton = dynamic_cast<wxButton*>(dialog_.FindWindow(wxID_CANCEL));
  const wxString cancelLabel = cancelButton ? cancelButton->GetLabel() : wxString();
  std::vector<wxWindow*> disabled;
  for (wxWindow* child : dialog_.GetChildren())
    if (child->IsEnabled() && child != bar_ && child != label_ && child != percent_ && child != cancelButton) {
      child->Disable();
      disabled.push_back(child);
    }
  if (cancelButton) cancelButton->SetLabel(U("取消"));
  dialog_.SetTitle(U(busyCaption));
  ShowProgressArea(true);
  SetProgressText("预处理：");
  std::exception_ptr failure;
  bool cancelled = false;
  {
    wxBusyCursor wait;
    busy_ = true;
    cancel_ = false;
    try {
      prepare();
      RunOffTheUiThread([&] { work(cancel_); });
      finish();
    } catch (const BatchCancelled&) {
      cancelled = true;
    } catch (...) {
      failure = std::current_exception();
    }
    busy_ = false;
  }
  if (cancelButton) {
    cancelButton->SetLabel(cancelLabel);
    cancelButton->Enable();
  }
  if (!failure && !cancelled) return Outcome::kDone;
  dialog_.SetTitle(caption);
  for (wxWindow* child : disabled) child->Enable();
  ShowProgressArea(false);
  if (cancelled) return Outcome::kCancelled;
  // Reported once the wait cursor is gone and the dialog is itself again.
  CatchAtSite(CATCH_SITE(&dialog_), [&] { std::rethrow_exception(failure); });
  return Outcome::kFailed;
}
