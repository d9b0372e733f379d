// The record pane on a literature page of its own over a fixture database:
// the folder tree beside the literature panel, whose list drives the page
// frame, the detail tabs and the format preview.
#include "tests/support/WebViewScript.h"

#include <gtest/gtest.h>
#include <wx/dcscreen.h>

#include <algorithm>

#include <cairo.h>
#include <glib.h>
#include <webkit2/webkit2.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include "FolIO/ICitManager.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/WebDisposal.h"
#include "Folivex/recordview/pages/tests/PageTestSupport.h"
#include "Folivex/recordview/pane/FormatView.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/recordview/pane/LiteratureDlg.h"
#include "Folivex/recordview/pane/LiteraturePanelRules.h"
#include "Folivex/recordview/pane/LowRightTabsView.h"
#include "Folivex/recordview/pane/tests/RecordPaneFixture.h"
#include "Folivex/ui/FontFaces.h"
#include "Folivex/ui/controls/FileEditCtrl.h"
#include "tests/support/EventWait.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using namespace RecordPaneTest;

// The toolkit's criticals and warnings logged while it lives, still printed
// as usual. They are only printed otherwise, so a wrong call into the
// toolkit would pass unseen.
class ToolkitComplaints {
 public:
  ToolkitComplaints() { previous_ = g_log_set_default_handler(&ToolkitComplaints::Log, this); }
  ~ToolkitComplaints() { g_log_set_default_handler(previous_, nullptr); }
  ToolkitComplaints(const ToolkitComplaints&) = delete;
  ToolkitComplaints& operator=(const ToolkitComplaints&) = delete;

  std::vector<std::string> logged;

 private:
  static void Log(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
      static_cast<ToolkitComplaints*>(data)->logged.push_back(std::string(domain ? domain : "") + ": " + message);
    g_log_default_handler(domain, level, message, nullptr);
  }

  GLogFunc previous_ = nullptr;
};

class Loaded : public IDHTMLCtrlSink {
 public:
  void OnDocumentComplete(const std::string& url) override { urls.push_back(url); }
  std::vector<std::string> urls;
};

class RecordPane : public RecordPaneFixture {
 protected:
  void SetUp() override {
    RecordPaneFixture::SetUp();
    InstallPages();
  }

  void OpenPage() {
    RecordPaneFixture::OpenPage();
    if (HasFatalFailure()) return;
    preview = pageFrameWnd->GetFormatView();
    preview->SetSink(&loaded);
  }

  void MakeCurrent(std::int32_t liid) {
    loaded.urls.clear();
    RecordPaneFixture::MakeCurrent(liid);
  }

  bool WaitForPage() {
    return DispatchUntil([&] { return !loaded.urls.empty(); });
  }

  // The page the preview shows, served again (its policy forbids the
  // scripts a read from the browser would need).
  std::string PageText() {
    CComPtr<IStream> page;
    std::string mimeType;
    if (FAILED(StartDisposal(preview->GetShownUrl(), page, mimeType))) return {};
    return Folivex::Test::StreamText(page);
  }

  void SelectFormat(const char* name) {
    auto* box = static_cast<wxComboBox*>(pageFrameWnd->GetFormatToolBar()->FindControl(CLIFrameWnd::kFormatBox));
    ASSERT_NE(box->FindString(wxString::FromUTF8(name)), wxNOT_FOUND) << name;
    box->SetSelection(box->FindString(wxString::FromUTF8(name)));
    loaded.urls.clear();
    wxCommandEvent event(wxEVT_COMBOBOX, CLIFrameWnd::kFormatBox);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
  }

  std::string SelectedFormat() const {
    auto* box = static_cast<wxComboBox*>(pageFrameWnd->GetFormatToolBar()->FindControl(CLIFrameWnd::kFormatBox));
    return box->GetStringSelection().utf8_string();
  }

  std::string Title(std::int32_t liid) const {
    return Scalar("SELECT Title FROM Literature WHERE LIID=" + std::to_string(liid));
  }

  void PreviewShot(const std::string& name) {
    const auto folder = Folivex::Test::BuildProgramFolder().parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    struct Shot {
      bool done = false;
      cairo_surface_t* surface = nullptr;
    } shot;
    auto* native = static_cast<WebKitWebView*>(preview->GetWebView()->GetNativeBackend());
    webkit_web_view_get_snapshot(
        native, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* s = static_cast<Shot*>(data);
          s->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          s->done = true;
        },
        &shot);
    ASSERT_TRUE(DispatchUntil([&] { return shot.done; }));
    ASSERT_NE(shot.surface, nullptr);
    EXPECT_EQ(cairo_surface_write_to_png(shot.surface, (folder / name).c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot.surface);
  }

  CFormatView* preview = nullptr;
  Loaded loaded;
};

TEST_F(RecordPane, RowsFormatsAndTheHiddenTab) {
  const std::int32_t folder = AddFolder(1, "心血管");
  const Ids ids = AddRecords(folder, 12);
  OpenPage();
  ShowFolder(folder, 12);
  EXPECT_TRUE(DispatchUntil([&] {
    return panel->GetCategoryTabs()->GetPageText(0).utf8_string() == "所有(12)";
  })) << panel->GetCategoryTabs()->GetPageText(0).utf8_string();

  // The preview's tab is hidden: the record waits for it.
  MakeCurrent(ids[2]);
  EXPECT_EQ(pageFrameWnd->GetCurrentRecordId(), ids[2]);
  EXPECT_TRUE(preview->HasPendingRecord());
  EXPECT_EQ(preview->GetShownUrl(), "about:blank");
  tabs->OnTabClick(1);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_TRUE(pageFrameWnd->IsFormatPaneShown());
  EXPECT_FALSE(preview->HasPendingRecord());
  ASSERT_TRUE(WaitForPage());
  EXPECT_NE(PageText().find(Title(ids[2])), std::string::npos) << PageText();
  EXPECT_EQ(SendMessage(GetRegisteredWindow(WindowNumbers::LowRightTabsView), TCM_GETCURSEL), 1);

  // Moving through the rows changes the preview.
  for (std::int32_t liid : {ids[5], ids[6]}) {
    MakeCurrent(liid);
    ASSERT_TRUE(WaitForPage());
    EXPECT_NE(PageText().find(Title(liid)), std::string::npos)
        << PageText() << " url " << preview->GetShownUrl() << " current " << pageFrameWnd->GetCurrentRecordId() << " want " << liid;
  }
  Folivex::Test::SaveWindowScreenshot(frame, "record_pane_preview.png");
  PreviewShot("record_pane_preview_page.png");
  Folivex::Test::SaveWindowScreenshot(panel, "literature_panel_counts.png");

  SelectFormat("RIS格式");
  ASSERT_TRUE(WaitForPage());
  EXPECT_NE(PageText().find("TI  - " + Title(ids[6])), std::string::npos) << PageText();
  EXPECT_EQ(pageFrameWnd->Formats().CurrentFormat(), kRisFormatId);
  SelectFormat("详细输出格式");
  ASSERT_TRUE(WaitForPage());
  PreviewShot("record_pane_detailed.png");
  SelectFormat("RIS格式");
  ASSERT_TRUE(WaitForPage());

  // The chosen format is kept across a restart of the page.
  ClosePage();
  OpenPage();
  EXPECT_EQ(SelectedFormat(), "RIS格式");
  EXPECT_EQ(pageFrameWnd->Formats().CurrentFormat(), kRisFormatId);
}

// The font boxes act on the concise format, whose page runs none of its own
// script: the computed font of the page's body follows them.
TEST_F(RecordPane, FontBoxesChangeTheShownPage) {
  const std::int32_t folder = AddFolder(1, "字体");
  const Ids ids = AddRecords(folder, 2);
  OpenPage();
  ShowFolder(folder, 2);
  tabs->OnTabClick(1);
  SelectFormat("简洁输出格式");
  MakeCurrent(ids[1]);
  ASSERT_TRUE(WaitForPage());
  const auto computed = [&](const char* property) {
    return Folivex::Test::EvaluateInView(preview->GetWebView(), std::string("getComputedStyle(document.body).") + property);
  };
  const auto choose = [&](int id, const char* value) {
    auto* box = static_cast<wxComboBox*>(pageFrameWnd->GetFormatToolBar()->FindControl(id));
    ASSERT_NE(box, nullptr);
    const int index = box->FindString(wxString::FromUTF8(value));
    ASSERT_NE(index, wxNOT_FOUND) << value;
    box->SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, id);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
  };
  auto* names = static_cast<wxComboBox*>(pageFrameWnd->GetFormatToolBar()->FindControl(CLIFrameWnd::kFormatFontBox));
  ASSERT_GT(names->GetCount(), 1u);
  // Without a saved face (or with one this system lacks) the box starts on
  // a Chinese face, not on whichever sorts first.
  EXPECT_EQ(names->GetStringSelection(), ChineseDefaultFace(names->GetStrings()));
  // A name the page does not use already.
  std::string name = names->GetString(0).utf8_string();
  if (computed("fontFamily").find(name) != std::string::npos) name = names->GetString(1).utf8_string();
  choose(CLIFrameWnd::kFormatFontBox, name.c_str());
  EXPECT_TRUE(DispatchUntil([&] { return computed("fontFamily").find(name) != std::string::npos; }))
      << computed("fontFamily") << " wanted " << name;

  choose(CLIFrameWnd::kFormatSizeBox, "8");
  // 8 points at this screen's resolution.
  const std::string eight = std::to_string((8 * wxScreenDC().GetPPI().y + 36) / 72) + "px";
  EXPECT_TRUE(DispatchUntil([&] { return computed("fontSize") == eight; })) << computed("fontSize");
  const std::string small = computed("fontSize");
  choose(CLIFrameWnd::kFormatSizeBox, "24");
  EXPECT_TRUE(DispatchUntil([&] { return computed("fontSize") != small; })) << small;

  // The next record keeps the font.
  loaded.urls.clear();
  MakeCurrent(ids[0]);
  ASSERT_TRUE(WaitForPage());
  EXPECT_TRUE(DispatchUntil([&] { return computed("fontFamily").find(name) != std::string::npos; }))
      << computed("fontFamily");
}

TEST_F(RecordPane, TabsRefuseWithoutARecord) {
  OpenPage();
  // No record: clicks on the other tabs leave tab 0 with the message.
  {
    BoxAnswerer ok(wxID_OK);
    tabs->OnTabClick(2);
    EXPECT_EQ(ok.texts.size(), 1u);
  }
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_FALSE(pageFrameWnd->IsFormatPaneShown());
}

// The editing toolbar follows the editor's commands: the record tools wait
// for a record.
TEST_F(RecordPane, EditingToolsWaitForARecord) {
  const std::int32_t folder = AddFolder(1, "心血管");
  const Ids ids = AddRecords(folder, 2);
  OpenPage();
  wxToolBar* bar = pageFrameWnd->GetEditToolBar();
  const auto enabled = [&](int id) {
    bar->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return bar->GetToolEnabled(id);
  };
  EXPECT_FALSE(enabled(11015));
  EXPECT_FALSE(enabled(CLIFrameWnd::kInsertNote));
  ShowFolder(folder, 2);
  MakeCurrent(ids[1]);
  EXPECT_TRUE(DispatchUntil([&] { return enabled(11015); }));
  EXPECT_TRUE(enabled(CLIFrameWnd::kInsertFullText));
  Folivex::Test::SaveWindowScreenshot(bar, "record_pane_editing_toolbar.png");
}

// The frame on its own, without the literature panel around it, wide enough
// for every tool: the toolkit has nothing to complain about, and the feature
// tips point at the editing toolbar's own "翻译" and "插入笔记", before and
// after its font boxes.
TEST_F(RecordPane, TheFrameIsBuiltQuietlyAndItsTipsPointAtItsTools) {
  ToolkitComplaints complaints;
  frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("题录编辑"), wxPoint(0, 0), wxSize(1600, 400));
  auto* page = new CLIFrameWnd(frame, wxID_ANY);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(page, 1, wxEXPAND);
  frame->SetSizer(sizer);
  frame->Show();
  wxToolBar* bar = page->GetEditToolBar();
  ASSERT_TRUE(DispatchUntil([&] { return bar->IsShownOnScreen() && bar->GetSize().x > 1500; }));
  const wxRect translate = page->GetTipAnchorRect1();
  const wxRect note = page->GetTipAnchorRect2();
  EXPECT_TRUE(complaints.logged.empty()) << ::testing::PrintToString(complaints.logged);

  const wxRect whole = bar->GetScreenRect();
  for (const wxRect& tool : {translate, note}) {
    EXPECT_TRUE(whole.Contains(tool)) << tool.x << "," << tool.y << " " << tool.width << "x" << tool.height;
    EXPECT_LT(tool.width, 200);
  }
  EXPECT_LE(translate.GetRight(), bar->FindControl(CLIFrameWnd::kEditFontBox)->GetScreenRect().GetLeft());
  EXPECT_GE(note.GetLeft(), bar->FindControl(CLIFrameWnd::kEditSizeBox)->GetScreenRect().GetRight());

  // Too narrow for every tool: "插入笔记" lies in the bar's overflow menu,
  // and its tip points at nothing rather than where the tool last stood.
  frame->SetSize(wxSize(700, 400));
  EXPECT_TRUE(DispatchUntil([&] { return page->GetTipAnchorRect2().IsEmpty(); }))
      << page->GetTipAnchorRect2().x << " of a bar " << bar->GetScreenRect().GetRight() << " in a frame "
      << frame->GetSize().x;
}

// With the format view shown, a 网页 record (the type an import gives a web
// page: its address as a link, or nothing beside its fields) shows its own
// citation, whether clicked or reached with Down, and the format box stays
// on the toolbar for it and for the records after it.
TEST_F(RecordPane, WebPageRecordsShowTheirCitationUnderTheFormatBox) {
  const std::int32_t folder = AddFolder(1, "网页资料");
  AddRecords(folder, 4);
  OpenPage();
  ShowFolder(folder, 4);
  const Ids rows = ListedIds();
  ASSERT_EQ(rows.size(), 4u);
  const struct {
    std::int32_t liid;
    const char* link;  // null: no attachment
  } webPages[] = {{rows[1], "https://example.org/page.html"}, {rows[2], nullptr}};
  for (const auto& page : webPages) {
    CComPtr<ILIRecord> record;
    ASSERT_EQ(db->GetRecord(page.liid, nullptr, &record), S_OK);
    ASSERT_EQ(record->PutField(Variant(std::int32_t{6}), Variant(std::string("{041D4F77-279E-4406-0000-4388361B9CFF}"))),
              S_OK);
    ASSERT_EQ(record->Save(), S_OK);
    if (!page.link) continue;
    CComPtr<ILIAdjunct> added;
    ASSERT_EQ(record->AddAdjunct("网页地址", Variant(std::string(page.link)), "", kAdjunctLink, &added), S_OK);
  }

  const auto formatBoxShown = [&] {
    wxControl* box = pageFrameWnd->GetFormatToolBar()->FindControl(CLIFrameWnd::kFormatBox);
    return box != nullptr && box->IsShownOnScreen();
  };
  // The record `liid` current, its citation on the page, the box in place.
  const auto expectShown = [&](std::int32_t liid) {
    SCOPED_TRACE("record " + std::to_string(liid));
    ASSERT_TRUE(DispatchUntil([&] {
      return pageFrameWnd->GetCurrentRecordId() == liid && PageText().find(Title(liid)) != std::string::npos;
    })) << "current " << pageFrameWnd->GetCurrentRecordId() << ", page: " << PageText();
    EXPECT_TRUE(pageFrameWnd->IsFormatPaneShown());
    EXPECT_TRUE(formatBoxShown()) << "the format box left the toolbar";
  };

  MakeCurrent(rows[0]);
  tabs->OnTabClick(1);
  ASSERT_TRUE(WaitForPage());
  ASSERT_NO_FATAL_FAILURE(expectShown(rows[0]));
  const std::string format = SelectedFormat();
  for (std::size_t i = 1; i < rows.size(); ++i) {
    MakeCurrent(rows[i]);
    ASSERT_NO_FATAL_FAILURE(expectShown(rows[i]));
  }
  EXPECT_EQ(SelectedFormat(), format);

  // The same walk with the keyboard, from the first row.
  MakeCurrent(rows[0]);
  ASSERT_NO_FATAL_FAILURE(expectShown(rows[0]));
  list->SetFocus();
  ASSERT_TRUE(DispatchUntil([&] { return list->HasFocus(); }));
  wxUIActionSimulator keys;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    keys.Char(WXK_DOWN);
    ASSERT_NO_FATAL_FAILURE(expectShown(rows[i]));
  }
  EXPECT_EQ(SelectedFormat(), format);
}

}  // namespace

// A quick search, then the box emptied and searched again: the list shows
// the selected folder's records once more, as the tree shows them, not its
// subfolders' records nor records filed only elsewhere (临时题录).
// The category tabs' labels stand whole above the list: the list's header
// started inside the tab row and cut their lower half.
TEST_F(RecordPane, TheCategoryTabsStandAboveTheList) {
  OpenPage();
  wxNotebook* tabs = panel->GetCategoryTabs();
  ASSERT_TRUE(DispatchUntil([&] { return tabs->IsShownOnScreen() && list->IsShownOnScreen(); }));
  // The lowest line of the tabs' labels, once the toolkit has placed them.
  const auto lowestLabelLine = [&] {
    int bottom = -1;
    for (int y = 0; y < tabs->GetSize().y; ++y)
      for (int x = 0; x < tabs->GetSize().x; x += 4)
        if (tabs->HitTest(wxPoint(x, y)) != wxNOT_FOUND) bottom = y;
    return bottom;
  };
  ASSERT_TRUE(DispatchUntil([&] { return lowestLabelLine() >= 0; })) << "no label found in the tab row";
  ASSERT_TRUE(Folivex::Test::DispatchQueued());
  const int labelBottom = lowestLabelLine();
  const int listTop = list->GetScreenPosition().y - tabs->GetScreenPosition().y;
  EXPECT_GT(listTop, labelBottom) << "the list's header covers the tabs' labels";
}

TEST_F(RecordPane, AnEmptiedQuickSearchShowsTheFolderAgain) {
  const std::int32_t folder = AddFolder(1, "心血管");
  const std::int32_t below = AddFolder(folder, "心衰");
  const Ids inFolder = AddRecords(folder, 3);
  AddRecords(below, 2);
  const Ids inRoot = AddRecords(1, 2);
  AddRecords(2, 1);
  OpenPage();
  const struct {
    const char* label;
    std::int32_t folder;
    int scope;
    Ids shown;
  } cases[] = {
      {"a folder, searched with its subfolders", folder, LiteraturePanelRules::kScopeSubfolders, inFolder},
      {"the top folder 我的文献库, searched in the whole database", 1, LiteraturePanelRules::kScopeDatabase, inRoot},
  };
  const auto loaded = [&] { return list->IsLoaded() && list->GetItemCount() == list->GetShownCount(); };
  const auto sorted = [](Ids ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The node chosen in the tree, as a click on it does.
    FolderSelectRequest select;
    select.folderId = c.folder;
    select.force = 1;
    SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_SELECT_FOLDER, reinterpret_cast<WPARAM>(&select));
    ASSERT_TRUE(DispatchUntil([&] { return loaded() && list->GetItemCount() == static_cast<int>(c.shown.size()); }));
    ASSERT_EQ(sorted(ListedIds()), sorted(c.shown)) << "the tree's own list";
    panel->SetSearchScope(c.scope);
    wxTextCtrl* box = panel->GetSearchBox()->Edit();
    box->ChangeValue(wxString::FromUTF8("无此文字"));
    panel->OnSearch();
    ASSERT_TRUE(DispatchUntil([&] { return loaded() && list->GetItemCount() == 0; }));
    box->ChangeValue(wxEmptyString);
    panel->OnSearch();
    EXPECT_TRUE(DispatchUntil([&] { return loaded() && list->GetItemCount() > 0; }));
    EXPECT_EQ(sorted(ListedIds()), sorted(c.shown));
  }
  SaveScreenshot(frame, "quick-search-emptied.png");
}
