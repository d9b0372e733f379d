// The feed reader in the running program, as a user reaches it: the RSS tab
// of the ribbon, clicks on the tree, the list and the ribbon's buttons, the
// dialogs answered as the user would, a feed served on the loopback, and a
// second start that shows the channel read last.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include "Folivex/feedviews/ImportRssDlg.h"
#include "Folivex/feedviews/NewChannelDlg.h"
#include "Folivex/feedviews/RssFolderView.h"
#include "Folivex/feedviews/RssFrameWnd.h"
#include "Folivex/feedviews/RssList.h"
#include "Folivex/feedviews/RssView.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/tests/MessageBoxAnswerer.h"
#include "tests/support/FileChooserUser.h"
#include "tests/support/FindDescendant.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MenuChoice.h"
#include "tests/support/PaintWait.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

namespace {

namespace fs = std::filesystem;
using Folivex::Test::CorpusFolder;
using Folivex::Test::FileChooserUser;
using Folivex::Test::FindDescendant;
using Folivex::Test::MenuChoice;
using Folivex::Test::OnModal;

using Folivex::Test::ReadBytes;

std::string Label(wxTreeCtrl* tree, wxTreeItemId item) { return tree->GetItemText(item).utf8_string(); }

// The tree's labels as an outline: "a(b c(d))".
std::string Outline(wxTreeCtrl* tree, wxTreeItemId item) {
  std::string text = Label(tree, item);
  wxTreeItemIdValue cookie;
  std::string children;
  for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
    children += (children.empty() ? "" : " ") + Outline(tree, child);
  return children.empty() ? text : text + "(" + children + ")";
}

// The child of `parent` whose label starts with `text`.
wxTreeItemId ChildStartingWith(wxTreeCtrl* tree, wxTreeItemId parent, const std::string& text) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk(); child = tree->GetNextChild(parent, cookie))
    if (Label(tree, child).starts_with(text)) return child;
  return {};
}

void PressButton(wxDialog& dialog, int id) {
  wxWindow* button = dialog.FindWindow(id);
  ASSERT_TRUE(button) << id;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

class FeedTabTest : public Folivex::Test::AppStartFixture {
 protected:
  FeedTabTest() {
    server_.Get("/feed.xml", [this](const httplib::Request&, httplib::Response& response) {
      ++feedRequests_;
      response.set_content(ReadBytes(CorpusFolder() / "feeds" / "rsparser_rubenerd.rss"), "application/rss+xml");
    });
    server_.Start();
  }
  ~FeedTabTest() override { server_.Stop(); }

  std::string FeedAddress() const { return server_.BaseUrl() + "/feed.xml"; }

  // A click of the real mouse, through the display, on the point of
  // `target` that `where` answers, once the display shows it there.
  void ClickAt(wxWindow* target, const std::function<wxPoint()>& where, const std::string& what,
               wxMouseButton button = wxMOUSE_BTN_LEFT, const std::function<bool()>& landed = {}) {
    ASSERT_TRUE(Folivex::Test::ClickOnWindow(target, where, what, button, landed)) << TreeAndBoxes();
  }

  void ClickRibbon(int command) {
    ASSERT_TRUE(frame_->GetRibbon()->IsCommandEnabled(command)) << command;
    ClickAt(
        frame_->GetRibbon(),
        [&] {
          const wxRect button = frame_->GetRibbon()->GetCommandScreenRect(command);
          return button.IsEmpty() ? wxDefaultPosition : button.GetPosition() + wxPoint(button.width / 2, button.height / 3);
        },
        "the ribbon's button " + std::to_string(command));
  }

  // Where the tree shows the item, on the screen, once it does.
  wxPoint ItemPoint(wxTreeItemId item) {
    tree_->EnsureVisible(item);
    wxRect rect;
    int flags = 0;
    if (!tree_->GetBoundingRect(item, rect, true)) return wxDefaultPosition;
    const wxPoint centre = rect.GetPosition() + rect.GetSize() / 2;
    return tree_->HitTest(centre, flags) == item ? tree_->ClientToScreen(centre) : wxDefaultPosition;
  }

  void ClickItem(wxTreeItemId item) {
    ClickAt(tree_, [&] { return ItemPoint(item); }, "the item " + Label(tree_, item));
    ASSERT_TRUE(Folivex::Test::WaitFor([&] { return tree_->GetSelection() == item; }, "the selection of " + Label(tree_, item),
                                       [&] { return SelectionText(); }));
  }

  void ClickRow(int row, const std::function<bool()>& landed) {
    CRssRecord* record = list_->GetRecord(row);
    ASSERT_TRUE(record);
    const wxDataViewItem item(record);
    ClickAt(
        list_,
        [&] {
          list_->EnsureVisible(item);
          const wxRect rect = list_->GetItemRect(item, list_->GetColumn(1));
          wxDataViewItem hit;
          wxDataViewColumn* column = nullptr;
          const wxPoint centre = rect.GetPosition() + rect.GetSize() / 2;
          if (!rect.IsEmpty()) list_->HitTest(centre, hit, column);
          return hit == item ? list_->ClientToScreen(centre) : wxDefaultPosition;
        },
        "row " + std::to_string(row), wxMOUSE_BTN_LEFT, landed);
  }

  std::string SelectionText() const {
    const wxTreeItemId selected = tree_->GetSelection();
    return selected.IsOk() ? "the selection is " + Label(tree_, selected) : std::string("nothing is selected");
  }

  // Starts the program on the RSS tab with its tree filled.
  void StartOnFeedTab() {
    ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
    frame_ = Start();
    ASSERT_TRUE(frame_) << "the start failed";
    frame_->OnSelectRibbonTab(17);
    tree_ = FindDescendant<CRssFolderView>(frame_);
    list_ = FindDescendant<CRssList>(frame_);
    feedFrame_ = FindDescendant<CRssFrameWnd>(frame_);
    ASSERT_TRUE(tree_ && list_ && feedFrame_);
    ASSERT_TRUE(Folivex::Test::WaitFor(
        [&] { return tree_->IsShownOnScreen() && tree_->GetRootItem().IsOk() && list_->IsShownOnScreen(); },
        "the feed tab's tree and list"));
  }

  // 新建频道 from the ribbon with the dialog answered: the title and the
  // address, then 确定.
  void NewChannelThroughTheRibbon(const std::string& title, const std::string& address) {
    OnModal<CNewChannelDlg> user([&](CNewChannelDlg& dialog) {
      static_cast<wxTextCtrl*>(dialog.FindWindow(CNewChannelDlg::kTitleId))->SetValue(wxString::FromUTF8(title));
      static_cast<wxTextCtrl*>(dialog.FindWindow(CNewChannelDlg::kAddressId))->SetValue(address);
      PressButton(dialog, CNewChannelDlg::kOkId);
    });
    ASSERT_NO_FATAL_FAILURE(ClickRibbon(CommandIds::kFeedNewChannel));
    ASSERT_TRUE(Folivex::Test::WaitFor([&] { return user.Count() == 1; }, "the new channel's dialog",
                                       [&] { return TreeAndBoxes(); }));
  }

  // Types the name into the label editor a new group opened and presses
  // Enter; `group` is the named group under `parent`.
  void NameNewGroup(wxTreeItemId parent, const char* name, wxTreeItemId& group) {
    ASSERT_TRUE(Folivex::Test::WaitFor([&] { return tree_->GetEditControl() != nullptr; }, "the new group's label editor",
                                       [&] { return TreeAndBoxes(); }));
    tree_->GetEditControl()->SetValue(wxString::FromUTF8(name));
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(Folivex::Test::WaitFor(
        [&] {
          group = ChildStartingWith(tree_, parent, name);
          return group.IsOk() && tree_->GetEditControl() == nullptr;
        },
        std::string("the group ") + name + " named, its editor closed", [&] { return TreeAndBoxes(); }));
  }

  // 收取 of the channel, then a click on the item in `row`, which is read.
  void FetchAndRead(wxTreeItemId channel, int row) {
    ASSERT_NO_FATAL_FAILURE(ClickItem(channel));
    ASSERT_NO_FATAL_FAILURE(ClickRibbon(CommandIds::kFeedReceive));
    ASSERT_TRUE(DispatchUntil([&] { return Label(tree_, channel) == "Rubenerd(10/10)"; })) << Label(tree_, channel);
    ASSERT_NO_FATAL_FAILURE(ReadRow(channel, row));
  }

  // A click on the item in `row` of the shown channel, which is read.
  void ReadRow(wxTreeItemId channel, int row) {
    ASSERT_TRUE(DispatchUntil([&] { return list_->GetRowCount() == 11; })) << list_->GetRowCount();
    ASSERT_NO_FATAL_FAILURE(ClickRow(row, [&] { return Label(tree_, channel) == "Rubenerd(9/10)"; }));
  }

  // Imports the file into the group through 导入 and its 浏览 button,
  // answering the boxes that report channels already there; the dialog is
  // photographed as `screenshot` when one is named.
  void ImportThroughTheRibbon(wxTreeItemId group, const fs::path& file, const char* screenshot) {
    ASSERT_NO_FATAL_FAILURE(ClickItem(group));
    FileChooserUser chooser({file});
    int loaded = -1;
    OnModal<CImportRssDlg> import([&](CImportRssDlg& dialog) {
      // The outlines go under the group chosen when 确定 is pressed.
      EXPECT_EQ(tree_->GetSelection(), group) << "the selection moved to "
          << (tree_->GetSelection().IsOk() ? Label(tree_, tree_->GetSelection()) : std::string("nothing"));
      PressButton(dialog, CImportRssDlg::kBrowseId);
      loaded = dialog.Report()->GetFirstItem().IsOk() ? 1 : 0;
      if (screenshot) Folivex::Test::SaveWindowScreenshot(&dialog, screenshot);
      PressButton(dialog, wxID_OK);
    });
    ASSERT_NO_FATAL_FAILURE(ClickRibbon(CommandIds::kFeedImport));
    ASSERT_TRUE(Folivex::Test::WaitFor(
        [&] { return import.Count() == 1 && !Boxes().empty() && Boxes().back() == "导入完成"; }, "导入完成",
        [&] { return "the dialog opened " + std::to_string(import.Count()) + " times; " + TreeAndBoxes(); }));
    EXPECT_EQ(chooser.Count(), 1);
    EXPECT_EQ(loaded, 1) << "the file's outlines were listed";
  }

  // The texts of the message boxes answered so far.
  std::vector<std::string>& Boxes() { return boxAnswerer_.texts; }

  // What a wait that runs out saw: the tree, whether a label editor is
  // open, and the boxes answered since the `from`th.
  std::string TreeAndBoxes(std::size_t from = 0) {
    std::string seen = "the tree " + Outline(tree_, tree_->GetRootItem()) +
                       (tree_->GetEditControl() ? " (a label editor open)" : "") + "; the boxes:";
    for (std::size_t i = from; i < Boxes().size(); ++i) seen += " [" + Boxes()[i] + "]";
    return seen;
  }

  // Focus and stacking as on a desktop: a label editor or a dialog that
  // loses its focus to nothing would show here.
  Folivex::Test::WindowManager manager_;
  Folivex::Test::LoopbackHttpServer server_;
  std::atomic<int> feedRequests_{0};
  // Yes to a question, OK otherwise, the toolkit's own boxes included.
  Folivex::Test::MessageBoxAnswerer boxAnswerer_{Folivex::Test::MessageBoxAnswerer::ToolkitBoxes::kAnswer};
  CMainFrame* frame_ = nullptr;
  CRssFolderView* tree_ = nullptr;
  CRssList* list_ = nullptr;
  CRssFrameWnd* feedFrame_ = nullptr;
};

TEST_F(FeedTabTest, AChannelIsAddedFetchedReadExportedImportedAndComesBackAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(StartOnFeedTab());
  const wxTreeItemId root = tree_->GetRootItem();
  ASSERT_EQ(Label(tree_, root), "RSS");

  // 新建下级频道组 from the root's menu.
  ASSERT_NO_FATAL_FAILURE(ClickItem(root));
  {
    MenuChoice menu("新建下级频道组");
    ASSERT_NO_FATAL_FAILURE(ClickAt(tree_, [&] { return ItemPoint(root); }, "the root", wxMOUSE_BTN_RIGHT));
    ASSERT_TRUE(Folivex::Test::WaitFor([&] { return menu.Chosen() == 1; }, "the root's menu"));
  }
  wxTreeItemId group;
  ASSERT_NO_FATAL_FAILURE(NameNewGroup(root, "医学新闻", group));

  // 新建频道 into the group.
  {
    OnModal<CNewChannelDlg> user([&](CNewChannelDlg& dialog) {
      static_cast<wxTextCtrl*>(dialog.FindWindow(CNewChannelDlg::kTitleId))->SetValue("Rubenerd");
      static_cast<wxTextCtrl*>(dialog.FindWindow(CNewChannelDlg::kAddressId))->SetValue(FeedAddress());
      PressButton(dialog, CNewChannelDlg::kOkId);
    });
    ASSERT_NO_FATAL_FAILURE(ClickItem(group));
    ASSERT_NO_FATAL_FAILURE(ClickRibbon(CommandIds::kFeedNewChannel));
    ASSERT_TRUE(Folivex::Test::WaitFor(
        [&] { return user.Count() == 1 && ChildStartingWith(tree_, group, "Rubenerd").IsOk(); },
        "the new channel's dialog answered and the channel in the group",
        [&] { return "the dialog opened " + std::to_string(user.Count()) + " times; " + TreeAndBoxes(); }));
  }
  wxTreeItemId channel = ChildStartingWith(tree_, group, "Rubenerd");

  // The new channel is fetched at once: the counts come into the label,
  // the items into the list, and a click on an item shows it and marks it
  // read.
  ASSERT_TRUE(DispatchUntil([&] { return Label(tree_, channel) == "Rubenerd(10/10)"; })) << Label(tree_, channel);
  ASSERT_NO_FATAL_FAILURE(ClickItem(channel));
  ASSERT_NO_FATAL_FAILURE(ReadRow(channel, 2));
  wxWebView* browser = feedFrame_->GetCurrentView()->GetBrowser();
  EXPECT_TRUE(DispatchUntil([&] { return browser->GetCurrentTitle().utf8_string() == list_->GetRecord(2)->title; }))
      << browser->GetCurrentTitle().utf8_string();
  Settle(frame_);
  SaveScreenshot(frame_, "feed-tab.png");

  // 新建同级频道组 from the ribbon, and 导入 of a real subscription list into it.
  ASSERT_NO_FATAL_FAILURE(ClickItem(group));
  ASSERT_NO_FATAL_FAILURE(ClickRibbon(CommandIds::kFeedNewGroup));
  wxTreeItemId subscriptions;
  ASSERT_NO_FATAL_FAILURE(NameNewGroup(root, "订阅", subscriptions));
  ASSERT_NO_FATAL_FAILURE(ImportThroughTheRibbon(subscriptions, CorpusFolder() / "opml" / "rsparser_Subs.opml",
                                                 "feed-import-dialog.png"));
  EXPECT_TRUE(ChildStartingWith(tree_, subscriptions, "Daring Fireball").IsOk());

  // 导出 of the first group, 删除 of it (its channel is the one shown), and
  // 导入 of what was exported.
  const fs::path exported = folder_.Path() / "exports" / "医学新闻.opml";
  fs::create_directories(exported.parent_path());
  {
    FileChooserUser chooser({exported}, FileChooserUser::Mode::kSave);
    ASSERT_NO_FATAL_FAILURE(ClickItem(group));
    ASSERT_NO_FATAL_FAILURE(ClickRibbon(CommandIds::kFeedExport));
    ASSERT_TRUE(Folivex::Test::WaitFor([&] { return !Boxes().empty() && Boxes().back() == "导出完成"; }, "导出完成",
                                       [&] { return TreeAndBoxes(); }));
    EXPECT_EQ(chooser.Count(), 1);
  }
  // The group and its channel by name and address, whatever the tree's
  // labels showed at the time.
  for (const std::string& part : {std::string("text=\"医学新闻\""), std::string("text=\"Rubenerd\""), FeedAddress()})
    EXPECT_NE(ReadBytes(exported).find(part), std::string::npos) << part << " in " << ReadBytes(exported);
  ASSERT_NO_FATAL_FAILURE(ClickItem(group));
  ASSERT_NO_FATAL_FAILURE(ClickRibbon(CommandIds::kFeedDelete));
  ASSERT_TRUE(Folivex::Test::WaitFor([&] { return !ChildStartingWith(tree_, root, "医学新闻").IsOk(); },
                                     "the group deleted", [&] { return TreeAndBoxes(); }));
  EXPECT_EQ(Boxes().back(), "确实要删除选中项吗？");
  EXPECT_EQ(list_->GetRowCount(), 0) << "the items of a deleted channel leave the list";

  // The import is done when its box shows: the group is in the tree then.
  const std::size_t boxesBefore = Boxes().size();
  ASSERT_NO_FATAL_FAILURE(ImportThroughTheRibbon(subscriptions, exported, nullptr));
  group = ChildStartingWith(tree_, subscriptions, "医学新闻");
  ASSERT_TRUE(group.IsOk()) << "the imported group under 订阅; " << TreeAndBoxes(boxesBefore);
  EXPECT_EQ(Label(tree_, root), "RSS");
  tree_->Expand(group);
  channel = ChildStartingWith(tree_, group, "Rubenerd");
  ASSERT_TRUE(channel.IsOk()) << "its channel too";
  ASSERT_NO_FATAL_FAILURE(FetchAndRead(channel, 1));
  Close();

  // The next start shows the channel read last, with its counts.
  ASSERT_NO_FATAL_FAILURE(StartOnFeedTab());
  ASSERT_TRUE(DispatchUntil([&] { return list_->GetRowCount() == 11; })) << list_->GetRowCount();
  const wxTreeItemId shown = tree_->GetSelection();
  ASSERT_TRUE(shown.IsOk());
  EXPECT_EQ(Label(tree_, shown), "Rubenerd(9/10)");
  EXPECT_EQ(Label(tree_, tree_->GetItemParent(shown)), "医学新闻");
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
  for (const std::string& box : Boxes()) EXPECT_EQ(box.find("异常"), std::string::npos) << box;
}

// A new user's tree is the bare root "RSS". Both of the ribbon's commands
// that make something work there: 新建同级频道组 makes a group, named as it
// comes when Enter takes the offered name, and 新建频道 with the root
// selected puts the channel into that group of the offered name (made when
// there is none). Each new channel is fetched at once.
TEST_F(FeedTabTest, ANewUserMakesAGroupAndChannelsFromTheBareRootAndEachIsFetched) {
  ASSERT_NO_FATAL_FAILURE(StartOnFeedTab());
  const wxTreeItemId root = tree_->GetRootItem();
  ASSERT_NO_FATAL_FAILURE(ClickItem(root));
  ASSERT_EQ(Outline(tree_, root), "RSS");

  ASSERT_NO_FATAL_FAILURE(ClickRibbon(CommandIds::kFeedNewGroup));
  ASSERT_TRUE(Folivex::Test::WaitFor([&] { return tree_->GetEditControl() != nullptr; }, "the new group's label editor",
                                     [&] { return TreeAndBoxes(); }));
  wxUIActionSimulator keys;
  keys.Char(WXK_RETURN);
  ASSERT_TRUE(Folivex::Test::WaitFor([&] { return tree_->GetEditControl() == nullptr; }, "the editor closed",
                                     [&] { return TreeAndBoxes(); }));
  const wxTreeItemId group = ChildStartingWith(tree_, root, "新建RSS频道组");
  ASSERT_TRUE(group.IsOk()) << TreeAndBoxes();

  // Into the group as the naming left it selected.
  ASSERT_EQ(tree_->GetSelection(), group) << SelectionText();
  ASSERT_NO_FATAL_FAILURE(NewChannelThroughTheRibbon("Rubenerd", FeedAddress()));
  // The label of the channel in the group, once it is there.
  const auto channelLabel = [&](const std::string& start) {
    const wxTreeItemId channel = ChildStartingWith(tree_, group, start);
    return channel.IsOk() ? Label(tree_, channel) : std::string();
  };
  EXPECT_TRUE(DispatchUntil([&] { return channelLabel("Rubenerd") == "Rubenerd(10/10)"; })) << TreeAndBoxes();
  EXPECT_EQ(feedRequests_.load(), 1);

  // From the root: into the same group.
  ASSERT_NO_FATAL_FAILURE(ClickItem(root));
  ASSERT_NO_FATAL_FAILURE(NewChannelThroughTheRibbon("第二个", FeedAddress() + "?second"));
  EXPECT_TRUE(DispatchUntil([&] { return channelLabel("第二个") == "第二个(10/10)"; })) << TreeAndBoxes();
  EXPECT_EQ(feedRequests_.load(), 2);
  EXPECT_EQ(Outline(tree_, root), "RSS(新建RSS频道组(Rubenerd(10/10) 第二个(10/10)))");

  // The engine holds them: the next start shows them again.
  Close();
  ASSERT_NO_FATAL_FAILURE(StartOnFeedTab());
  EXPECT_EQ(Outline(tree_, tree_->GetRootItem()), "RSS(新建RSS频道组(Rubenerd(10/10) 第二个(10/10)))");
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

}  // namespace
