#pragma once
// The plug-in's real windows in a page of their own: a frame holding a host
// page that records what the windows post to it and answers the folder
// query, a search of the in-process plug-in over the fake site, and helpers
// that press buttons and answer message boxes as a user does.

#include "Perioscan/tests/SearchFixture.h"
#include "Platform/MessageWindow.h"
#include "tests/support/ModalWatchdog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/panel.h>

namespace Perioscan::Test {

class HostPage final : public wxPanel {
public:
    explicit HostPage(wxWindow* parent);
    HWND Handle() const { return messages_.GetSafeHwnd(); }
    std::vector<Recorder::Message> received;
    LRESULT folderAnswer = 0;
    // Called with each message as it arrives, for what only holds then.
    std::function<void(UINT)> onMessage;

private:
    Platform::MessageWindow messages_;
};

class WindowFixture : public SearchFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A search of the in-process plug-in for the task, mode 1.
    CComPtr<PerioscanSearch> WindowSearch(IPluginTask* task);
    // The result list made and the search run until page 1 is listed.
    CComPtr<PerioscanSearch> SearchWithResults(int total);

    template <class T>
    T* Named(const char* name) const
    {
        return dynamic_cast<T*>(wxWindow::FindWindowByName(name, frame));
    }
    static void Click(wxWindow* button);
    static void Toggle(wxWindow* checkBox, bool value);
    // The messages shown while `action` runs, each answered with OK.
    std::vector<std::string> MessagesDuring(const std::function<void()>& action);
    // What reached the host page with that number, each as wParam × 10 +
    // lParam (busy 10, idle 0, failed -1).
    std::vector<LPARAM> HostMessages(UINT message) const;
    // What the screen shows inside `screenArea`, the frame raised and drawn
    // again first: a frame shown before the test's window manager started
    // is drawn again under it only when asked.
    wxImage ShownOnScreen(const wxRect& screenArea);
    // Raises the frame and saves its screenshot as `name` once it shows.
    ::testing::AssertionResult SaveScreenshot(const std::string& name);

    wxFrame* frame = nullptr;
    HostPage* host = nullptr;
    std::unique_ptr<Folivex::Test::ModalWatchdog> watchdog;
};

} // namespace Perioscan::Test
