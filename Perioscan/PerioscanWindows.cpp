/*
 * Creates, shows and removes the windows of one search: the embedded form, the result list, the
 * wait box and the message boxes. Form and list are made at the first request that allows it and
 * reused afterwards. They are children of the host page, which may destroy them first, so they are
 * held by weak references that are tested before use. Owner picks the window over which dialogs
 * appear.
 */
#include "Perioscan/PerioscanWindows.h"

#include "FolIO/ui/DialogParent.h"
#include "Perioscan/PerioscanResultDlg.h"
#include "Perioscan/PerioscanSearch.h"
#include "Perioscan/PerioscanSearchDlg.h"
#include "Perioscan/PluginMessageBox.h"
#include "Platform/MessageWindow.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

namespace Perioscan {

namespace {

// The window of a handle this process attached to the message layer; null
// for any other.
wxWindow* AttachedWindow(HWND handle)
{
    // Mapping the window back to its handle rejects a window from DialogParent that is not the
    // handle's own.
    wxWindow* window = handle ? FolIO::DialogParent(handle) : nullptr;
    return window && Platform::MessageWindow::FromWindow(window) == handle ? window : nullptr;
}

class PerioscanWindows final : public ISearchWindows {
public:
    explicit PerioscanWindows(PerioscanSearch& search) : search_(search) {}
    // The form and the list hold a reference to the search, so they must not stay behind when this
    // object ends.
    ~PerioscanWindows() override
    {
        CloseWaitBox();
        DestroyWindows();
    }

    HWND CreateSearchWindow(HWND parent, bool hide, bool updateTask) override
    {
        if (!searchDlg_) {
            // The form exists only embedded in the search page.
            wxWindow* host = AttachedWindow(parent);
            // Applies only while there is no form. Once one exists, updateTask is not looked at,
            // and `hide` returns an empty handle without hiding the form.
            if (hide || updateTask || !host)
                return HWND();
            auto* form = new CPerioscanSearchDlg(host, search_, CPerioscanSearchDlg::kEmbeddedForm);
            // searchDlg_ is set only after Init succeeds, so a failed form is removed and the next
            // request tries again.
            if (!form->Init()) {
                form->Destroy();
                return HWND();
            }
            searchDlg_ = form;
            form->SetSize(host->GetClientSize());
        }
        if (hide)
            return HWND();
        searchDlg_->Show();
        return searchDlg_->GetSafeHwnd();
    }

    HWND CreateResultWindow(HWND parent, bool hide, bool reduced) override
    {
        // `parent` and `reduced` count only in the call that makes the list; later calls just show
        // or hide it. Unlike the form, a hidden list is created and its handle returned.
        if (!resultDlg_) {
            wxWindow* host = AttachedWindow(parent);
            if (!host)
                return HWND();
            hostPage_ = parent;
            auto* list = new CPerioscanResultDlg(host, search_, parent, reduced);
            list->Init();
            resultDlg_ = list;
        }
        resultDlg_->Show(!hide);
        return resultDlg_->GetSafeHwnd();
    }

    HWND SearchWindow() const override { return searchDlg_ ? searchDlg_->GetSafeHwnd() : HWND(); }
    HWND ResultWindow() const override { return resultDlg_ ? resultDlg_->GetSafeHwnd() : HWND(); }
    HWND HostPage() const override { return hostPage_; }

    void ShowCount(int total, int pageCount) override
    {
        if (resultDlg_)
            resultDlg_->ShowCount(total, pageCount);
    }

    void ShowSearching() override
    {
        if (resultDlg_)
            resultDlg_->ShowSearching();
    }

    void ShowFailure(const std::string& text) override
    {
        if (resultDlg_)
            resultDlg_->ShowFailure(text);
    }

    void ShowSetting() override
    {
        if (searchDlg_)
            searchDlg_->ShowSetting();
    }

    bool ShowUpdateForm() override
    {
        // Returns only when the modal form has ended; a configuration that fails to load counts as
        // not confirmed.
        return CPerioscanSearchDlg::RunUpdateForm(Owner(), search_) == wxID_OK;
    }

    void ShowWaitBox(const std::string& text, std::function<void()> cancel) override
    {
        // Keeps it to one wait box at a time.
        CloseWaitBox();
        auto* box = new wxDialog(Owner(), wxID_ANY, wxString::FromUTF8("题录更新"),
                                 wxDefaultPosition, wxDefaultSize, wxCAPTION);
        // The id wxID_CANCEL lets Escape press this button too.
        auto* stop = new wxButton(box, wxID_CANCEL, wxString::FromUTF8("取消"));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(box, wxID_ANY, wxString::FromUTF8(text)), 0, wxALL, box->FromDIP(16));
        sizer->Add(stop, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, box->FromDIP(12));
        box->SetSizerAndFit(sizer);
        // Destroying a dialog is deferred to idle time, so the button and the captured `cancel`
        // still exist after CloseWaitBox.
        stop->Bind(wxEVT_BUTTON, [this, cancel](wxCommandEvent&) {
            CloseWaitBox();
            if (cancel)
                cancel();
        });
        box->CentreOnParent();
        // Not modal: the call returns at once and the search goes on under the box.
        box->Show();
        waitBox_ = box;
    }

    void CloseWaitBox() override
    {
        if (waitBox_)
            waitBox_->Destroy();
        // Emptied at once because the deferred destruction leaves the box alive for a while, and a
        // second call must not find it.
        waitBox_ = nullptr;
    }

    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        ShowPluginMessage(Owner(), text, caption, wxOK | wxICON_INFORMATION);
    }

    void ShowError(const std::string& text, const std::string& caption) override
    {
        ShowPluginMessage(Owner(), text, caption, wxOK | wxICON_ERROR);
    }

    void DestroyWindows() override
    {
        if (searchDlg_)
            searchDlg_->Destroy();
        if (resultDlg_)
            resultDlg_->Destroy();
        // Emptied so that a later request can build new windows. hostPage_ is kept, and Owner can
        // still fall back on the page.
        searchDlg_ = nullptr;
        resultDlg_ = nullptr;
    }

private:
    PerioscanSearch& search_;
    // The page may destroy its children first: the references then empty.
    // The asking view: the result list, the search form, the page that
    // holds them; the main window before there is one.
    wxWindow* Owner() const
    {
        if (resultDlg_)
            return resultDlg_.get();
        if (searchDlg_)
            return searchDlg_.get();
        // Looked up again at each call, since the page may have gone since the list was made.
        if (wxWindow* page = AttachedWindow(hostPage_))
            return page;
        return FolIO::MainDialogParent();
    }

    wxWeakRef<CPerioscanSearchDlg> searchDlg_;
    wxWeakRef<CPerioscanResultDlg> resultDlg_;
    wxWeakRef<wxDialog> waitBox_;
    // Set when the result list is made; empty until then.
    HWND hostPage_{};
};

} // namespace

std::unique_ptr<ISearchWindows> MakePerioscanWindows(PerioscanSearch& search)
{
    // Without a window system there is nothing to show, and the caller has to cope with null.
    if (!FolIO::HasWindowSystem())
        return nullptr;
    return std::make_unique<PerioscanWindows>(search);
}

void InstallSearchWindows()
{
    SetSearchWindowsFactory(MakePerioscanWindows);
}

} // namespace Perioscan
