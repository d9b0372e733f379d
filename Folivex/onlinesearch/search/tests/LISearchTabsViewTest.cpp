// The tab views as windows: closing, cancelling a running plug-in page and
// the browser view's positions.

#include "Folivex/onlinesearch/search/LISearchTabsView.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Platform/ComObject.h"

namespace {

// A search object that only notes what the page asks of it.
class NotingSearch final : public CComObjectRoot<IOnlineSearch> {
 public:
  // The list belongs to the test and is merely pointed to, so it must outlive the calls made on
  // this object.
  explicit NotingSearch(std::vector<std::string>* calls) : calls_(calls) {}
  HRESULT GetPluginInfo(std::int32_t*, GUID*) override { return S_OK; }
  HRESULT get_SearchHWND(HWND*) override { return S_OK; }
  HRESULT get_ResultHWND(HWND*) override { return S_OK; }
  // Offers no windows of its own, so the test hands the page a null handle when it attaches the
  // object.
  HRESULT CreateSearchWindow(HWND, VARIANT_BOOL, VARIANT_BOOL, HWND*) override { return E_NOTIMPL; }
  HRESULT CreateResultWindow(HWND, VARIANT_BOOL, VARIANT_BOOL, HWND*) override { return E_NOTIMPL; }
  HRESULT putref_Setting(IUnknown*) override { return S_OK; }
  HRESULT Cancel() override { return Note("Cancel"); }
  HRESULT Destroy() override { return Note("Destroy"); }
  // Clears the result and reports success: the caller sees a search object without a task.
  HRESULT get_Setting(IUnknown** task) override {
    *task = nullptr;
    return S_OK;
  }
  HRESULT Search() override { return S_OK; }
  HRESULT ImportChosen() override { return S_OK; }
  HRESULT UpdateRecords() override { return S_OK; }
  HRESULT ImportFromText(const std::string&) override { return S_OK; }
  HRESULT UpdateFromUrl(const std::string&) override { return S_OK; }
  HRESULT ImportSelected(HWND, const std::string&) override { return S_OK; }
  HRESULT Advise(_IOnlineSearchEvents*, DWORD*) override { return S_OK; }
  HRESULT Unadvise(DWORD) override { return S_OK; }

 private:
  // Appends in the order of the calls, which lets a test compare the sequence and not just the
  // fact that they came.
  HRESULT Note(const char* call) {
    calls_->push_back(call);
    return S_OK;
  }
  std::vector<std::string>* calls_;
};

class LISearchTabsViewTest : public testing::Test {
 protected:
  // Tabs and pages are made as children of this frame, so deleting it in TearDown cleans up
  // whatever a test left open.
  void SetUp() override { frame_ = new wxFrame(nullptr, wxID_ANY, "tabs", wxDefaultPosition, wxSize(600, 400)); }
  void TearDown() override { delete frame_; }
  wxWindow* Page(wxWindow* parent) { return new wxPanel(parent); }
  wxFrame* frame_ = nullptr;
};

TEST_F(LISearchTabsViewTest, ClosingARunningPluginTabCancelsItsSearchFirst) {
  auto* tabs = new CLISearchTabsView(frame_, wxID_ANY);
  tabs->AddView("检索", Page(tabs), false, false, -1);
  std::vector<std::string> calls;
  auto* result = new CPluginContainView(tabs, 0);
  // The temporary pointer lets go at the end of this statement; from then on the view's own
  // reference keeps the object alive.
  result->Attach(MakeComObject<NotingSearch>(&calls).Get(), HWND());
  // Added as busy, so the timer starts with the tab and closing has a running search to stop.
  tabs->AddView("　　检索结果：x", result, true, true, 1);
  EXPECT_TRUE(tabs->TimerRunning());
  tabs->SetSelection(1);
  tabs->CloseTab(1);
  // Cancel has to come before Destroy, or the search would still be running while its windows are
  // taken down.
  EXPECT_EQ(calls, (std::vector<std::string>{"Cancel", "Destroy"}));
  EXPECT_EQ(tabs->GetTabCount(), 1);
  EXPECT_FALSE(tabs->TimerRunning());
  // Deleting a tab that does not exist is ignored, whereas asking for its item throws, for -1 as
  // well as for an index past the end.
  tabs->DeleteView(5, true);
  EXPECT_THROW(tabs->GetTabItem(1), std::invalid_argument);
  EXPECT_THROW(tabs->GetTabItem(-1), std::invalid_argument);
}

// Hiding takes the tab out of the notebook but keeps its window, so the same window returns to
// position 1.
TEST_F(LISearchTabsViewTest, HiddenTabKeepsItsViewAndComesBack) {
  auto* tabs = new CLISearchTabsView(frame_, wxID_ANY);
  tabs->AddView("更新策略", Page(tabs), false, false, -1);
  wxWindow* history = Page(tabs);
  tabs->AddView("更新日志", history, false, false, -1);
  tabs->HideTab(1);
  // Refused, since one tab is hidden already; the page count therefore stays at 1 and not 0.
  tabs->HideTab(0);
  EXPECT_EQ(tabs->GetPageCount(), 1u);
  tabs->ShowTab(1);
  ASSERT_EQ(tabs->GetPageCount(), 2u);
  EXPECT_EQ(tabs->GetPage(1), history);
  // Nothing is hidden any more, so a second call must not add the page twice.
  tabs->ShowTab(1);
  EXPECT_EQ(tabs->GetPageCount(), 2u);
}

TEST_F(LISearchTabsViewTest, BrowserTabsGoBeforeTheNewTabTab) {
  auto* tabs = new CLIBrowserTabsView(frame_, wxID_ANY);
  wxWindow* newTab = Page(tabs);
  tabs->AddView("", newTab, false, false, -1);
  // The mark is set on the item after the tab is added, and it moves along with the tab, as the
  // last check shows.
  tabs->GetTabItem(0).m_bNewTab = true;
  wxWindow* first = Page(tabs);
  wxWindow* second = Page(tabs);
  tabs->AddView("Pubmed", first, true, false, -1);
  // Position 9 is past the end and is brought back to the place before the last tab: with Pubmed
  // at 0 and the new-tab tab at 1, Cnki goes to 1.
  tabs->AddView("Cnki", second, true, false, 9);
  ASSERT_EQ(tabs->GetPageCount(), 3u);
  EXPECT_EQ(tabs->GetPage(0), first);
  EXPECT_EQ(tabs->GetPage(1), second);
  EXPECT_EQ(tabs->GetPage(2), newTab);
  EXPECT_TRUE(tabs->GetTabItem(2).m_bNewTab);
}

TEST_F(LISearchTabsViewTest, AClickOnTheNewTabTabOpensATabAndLeavesTheSelection) {
  auto* tabs = new CLIBrowserTabsView(frame_, wxID_ANY);
  wxWindow* newTab = Page(tabs);
  tabs->AddView("", newTab, false, false, -1);
  tabs->GetTabItem(0).m_bNewTab = true;
  int asked = 0;
  // The handler adds a tab while the click is being dealt with, which is the case that could
  // disturb the selection or the order.
  tabs->SetNewTabHandler([&] {
    ++asked;
    tabs->AddView("新标签页", Page(tabs), true, false, -1);
  });
  tabs->AddView("Pubmed", Page(tabs), true, false, -1);
  tabs->SetSelection(0);
  // The header's tab rectangles are filled in when it is laid out and drawn, so the frame must be
  // shown and painted before the click position is taken from them.
  tabs->SetSize(frame_->GetClientSize());
  frame_->Show();
  tabs->Update();
  wxTheApp->Yield();

  tabs->SetSelection(1);
  EXPECT_EQ(tabs->GetSelection(), 0) << "the new-tab tab is never selected";

  wxAuiTabCtrl* header = tabs->GetActiveTabCtrl();
  ASSERT_NE(header, nullptr);
  // The last tab of the header is the new-tab tab, whatever stands before it.
  const wxRect plus = header->GetPage(header->GetPageCount() - 1).rect;
  ASSERT_FALSE(plus.IsEmpty());
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  down.SetPosition(plus.GetPosition() + wxPoint(plus.width / 2, plus.height / 2));
  down.SetEventObject(header);
  // Press and release at the same point make up the click, both sent straight to the header
  // without the real mouse.
  header->GetEventHandler()->ProcessEvent(down);
  wxMouseEvent up(wxEVT_LEFT_UP);
  up.SetPosition(down.GetPosition());
  header->GetEventHandler()->ProcessEvent(up);
  // Runs whatever the click left in the queue before the results are counted.
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(tabs->GetPageCount(), 3u);
  EXPECT_EQ(tabs->GetPage(2), newTab);
  // The new tab took position 1 and moved the new-tab tab to 2, which must not have become the
  // selection.
  EXPECT_NE(tabs->GetSelection(), 2);
}

}  // namespace
