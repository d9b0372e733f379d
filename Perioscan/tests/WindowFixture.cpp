/*
 * Builds the plug-in's real windows inside a test frame and drives them as a user would. SetUp
 * extends the search fixture with the window factory, the configuration files, the frame and the
 * host page; TearDown undoes this with the base fixture last. A test makes a search through
 * WindowSearch or SearchWithResults, acts on it with Click and Toggle, and then reads what the
 * host page recorded or which message boxes appeared. The host page's record is the shared state:
 * it grows through the test, and HostMessages only filters it.
 */
#include "Perioscan/tests/WindowFixture.h"

#include "Perioscan/PerioscanWindows.h"
#include "tests/support/EventWait.h"
#include "tests/support/WindowScreenshot.h"


#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/init.h>
#include <wx/listctrl.h>

namespace Perioscan::Test {

namespace {

// The search fixture initialises the toolkit for each test and ends it
// after; here the toolkit runs for the whole program, so one more
// reference keeps it from being ended under the next test.
class ToolkitForTheProgram final : public ::testing::Environment {
public:
    void SetUp() override { wxInitialize(); }
};

// The variable exists only to make the call during static initialisation, before the tests start.
// GoogleTest owns the environment from then on, so it must not be deleted here.
const ::testing::Environment* const toolkit = ::testing::AddGlobalTestEnvironment(new ToolkitForTheProgram);

} // namespace

// The handler uses `received`, `onMessage` and `folderAnswer`, which the class declares before
// `messages_`. They are therefore built before the message window and destroyed after it; moving
// `messages_` up would break that.
HostPage::HostPage(wxWindow* parent)
    : wxPanel(parent),
      messages_(this, [this](UINT message, WPARAM wParam, LPARAM lParam) {
          // Recorded before the callback runs, so `onMessage` already finds the current message at
          // the end of `received`.
          received.push_back({message, wParam, lParam});
          if (onMessage)
              onMessage(message);
          return message == WM_PLUGIN_QUERY_FOLDER ? folderAnswer : 0;
      })
{
}

void WindowFixture::SetUp()
{
    SearchFixture::SetUp();
    // Must be in place before a search creates a window, because the factory supplies the real
    // windows.
    SetSearchWindowsFactory(MakePerioscanWindows);
    home.CopyFromBuild("PluginConfig.xml");
    home.CopyFromBuild("Template.xml");
    std::filesystem::create_directories(home.Path() / "Plugins");
    plugin->SetPath(1, (home.Path() / "Plugins").string().c_str());
    frame = new wxFrame(nullptr, wxID_ANY, "Perioscan", wxDefaultPosition, wxSize(960, 760));
    host = new HostPage(frame);
    frame->Show();
    watchdog = std::make_unique<Folivex::Test::ModalWatchdog>();
}

void WindowFixture::TearDown()
{
    // Goes in the reverse order of SetUp: the watchdog first, and the base fixture only after the
    // frame has been told to go.
    watchdog.reset();
    frame->Destroy();
    SearchFixture::TearDown();
}

CComPtr<PerioscanSearch> WindowFixture::WindowSearch(IPluginTask* task)
{
    CComPtr<IOnlineSearch> made;
    plugin->CreateOnlineSearch(&made);
    CComPtr<PerioscanSearch> search(static_cast<PerioscanSearch*>(made.Get()));
    search->putref_Setting(task);
    return search;
}

CComPtr<PerioscanSearch> WindowFixture::SearchWithResults(int total)
{
    // Set before the search runs, since the fake site answers from it.
    site->total = total;
    const CComPtr<IPluginTask> task = SearchTask();
    CComPtr<PerioscanSearch> search = WindowSearch(task.Get());
    HWND window;
    // The result window is made first so that the list exists when results arrive. EXPECT is used
    // throughout because ASSERT cannot return from a function with a result; this is why the wait
    // below tests `list` again.
    EXPECT_EQ(search->CreateResultWindow(host->Handle(), VARIANT_FALSE, VARIANT_FALSE, &window), S_OK);
    EXPECT_EQ(search->Search(), S_OK);
    auto* list = Named<wxListCtrl>("8002");
    EXPECT_NE(list, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return list && list->GetItemCount() > 0; }));
    return search;
}

void WindowFixture::Click(wxWindow* button)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

void WindowFixture::Toggle(wxWindow* window, bool value)
{
    auto* box = dynamic_cast<wxCheckBox*>(window);
    ASSERT_NE(box, nullptr);
    // SetValue sends no event, so one is made by hand. The box is changed first, so a handler sees
    // the same state whether it asks the box or the event.
    box->SetValue(value);
    wxCommandEvent toggled(wxEVT_CHECKBOX, box->GetId());
    toggled.SetEventObject(box);
    toggled.SetInt(value ? 1 : 0);
    box->ProcessWindowEvent(toggled);
}

std::vector<std::string> WindowFixture::MessagesDuring(const std::function<void()>& action)
{
    std::vector<std::string> shown;
    // `answer` must live while `action` runs: a modal box blocks the action until this handler
    // ends it. Each entry is the title and the text joined by "|".
    Folivex::Test::OnModal<wxGenericMessageDialog> answer([&](wxGenericMessageDialog& box) {
        shown.push_back((box.GetTitle() + "|" + box.GetMessage()).utf8_string());
        box.EndModal(wxID_OK);
    });
    action();
    return shown;
}

std::vector<LPARAM> WindowFixture::HostMessages(UINT message) const
{
    std::vector<LPARAM> found;
    // Keeps the order of arrival. The sum is not unique, as (1, 0) and (0, 10) both give 10, so it
    // suits only small `lParam` values.
    for (const Recorder::Message& received : host->received)
        if (received.message == message)
            found.push_back(static_cast<LPARAM>(received.wParam) * 10 + received.lParam);
    return found;
}

wxImage WindowFixture::ShownOnScreen(const wxRect& screenArea)
{
    frame->Raise();
    frame->Refresh();
    // Refresh only marks the frame for painting; Update paints it at once, before the screen is
    // read.
    frame->Update();
    return Folivex::Test::CaptureScreenArea(screenArea);
}

::testing::AssertionResult WindowFixture::SaveScreenshot(const std::string& name)
{
    frame->Raise();
    frame->Refresh();
    if (const ::testing::AssertionResult shown =
            Folivex::Test::WaitFor([&] { return frame->IsShownOnScreen(); }, "the frame on the screen");
        !shown)
        return shown;
    // What the screen shows: the frame's own surface reads black once a
    // window manager started after it has framed it.
    if (Folivex::Test::SaveScreenArea(frame->GetScreenRect(), name).empty())
        return ::testing::AssertionFailure() << "the screen could not be read for " << name;
    return ::testing::AssertionSuccess();
}

} // namespace Perioscan::Test
