// "汉化" and "英中翻译" on the record editor's real page: the literature
// page's frame with its editing toolbar shows a stored record with an
// English title and abstract, made current in the list, through the
// program's page ("folivex.xslt" with its scripts);
// the toolbar's commands run with the shipped dictionary and a translation
// service on loopback.
#include <gtest/gtest.h>
#include <httplib.h>
#include <wx/toolbar.h>

#include <cstdlib>

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/commands/EditorCommandRules.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/recordview/editor/HtmlEditorControl.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/recordview/pane/tests/RecordPaneFixture.h"
#include "Folivex/ui/MessageBox.h"
#include "SRC/CatchSite.h"
#include "tests/support/EventWait.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/WebViewWaits.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using namespace EditorCommandRules;
using namespace RecordPaneTest;

constexpr const char* kTitleHtml = "Acute <b>heart failure</b> in patients";
constexpr const char* kAbstract = "Heart failure is a common disease.\nThe risk factor was blood pressure.";

class TranslatePageTest : public RecordPaneFixture {
 protected:
  void SetUp() override {
    RecordPaneFixture::SetUp();
    for (const char* shipped : {"userconfig.xml", "NewFol.dic"}) home.CopyFromBuild(shipped);
    InstallPages();
    RecordReports();
    // A box the commands show is written down and closed, so that a
    // failure shows instead of hanging.
    boxes_.emplace([this](CMessageBox& box) {
      wxWindow* text = box.FindWindow(CMessageBox::kTextId);
      shown_.push_back(box.GetLabel().utf8_string() + ": " + (text ? text->GetLabel().utf8_string() : ""));
      box.EndModal(IDOK);
    });

    // A stored record of the general type with a formatted English title
    // and an abstract.
    const std::int32_t folder = AddFolder(1, "心血管");
    CComPtr<ILIFolder> records;
    ASSERT_EQ(db->GetFolder(folder, &records), S_OK);
    CComPtr<ILIRecord> record;
    ASSERT_EQ(records->NewRecord(&record), S_OK);
    ASSERT_EQ(record->PutField(Variant(7), Variant(std::string("Acute heart failure in patients"))), S_OK);
    ASSERT_EQ(record->PutField(Variant::Integer(VT_UINT, 59), Variant(std::string(kTitleHtml))), S_OK);
    ASSERT_EQ(record->PutField(Variant(9), Variant(std::string(kAbstract))), S_OK);
    ASSERT_EQ(record->Save(), S_OK);
    Variant liid;
    ASSERT_EQ(record->GetField(Variant(0), &liid), S_OK);
    recordId_ = liid.ToInt32().value_or(0);

    // The record as the list hands it over to the editor's tab.
    OpenPage();
    if (HasFatalFailure()) return;
    editor_ = pageFrameWnd->GetEditorView();
    toolBar_ = pageFrameWnd->GetEditToolBar();
    ShowFolder(folder, 1);
    if (HasFatalFailure()) return;
    MakeCurrent(recordId_);
    ASSERT_TRUE(DispatchUntil([&] {
      return editor_->GetCurrentRecordId() == recordId_ && !editor_->Controller().GetBookmarks().empty() &&
             Page("typeof TranslationCollect") == "function";
    }));
    title_ = Html("Title");
    abstract_ = Html("Abstract");
    ASSERT_NE(title_.find("<b>heart failure</b>"), std::string::npos) << title_;
  }
  void TearDown() override {
    boxes_.reset();
    RecordPaneFixture::TearDown();
  }

  // What a script answers on the page.
  std::string Page(const std::string& script) {
    return CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
      return Control()->RunPageScript(script);
    }, std::string());
  }
  // The value element of a field row, as the page holds it now.
  std::string Html(const std::string& field) {
    return Page("document.querySelector('tr[data-sid=\"" + field + "\"] .fv-edit').outerHTML");
  }
  std::string Editable(const std::string& field) {
    return Page("document.querySelector('tr[data-sid=\"" + field + "\"] .fv-edit').isContentEditable ? 'yes' : 'no'");
  }

  // A click on the editing toolbar's button, after the toolbar has asked
  // the commands for their states as it does when idle.
  void Click(int id) {
    Refresh();
    ASSERT_TRUE(toolBar_->GetToolEnabled(id)) << id;
    wxCommandEvent click(wxEVT_TOOL, id);
    click.SetEventObject(toolBar_);
    toolBar_->ProcessWindowEvent(click);
  }
  // The toolbar asks the commands for their states, once the page has
  // reported its own after its last change (a zero-delay timer of the page).
  void Refresh() {
    ASSERT_TRUE(Folivex::Test::WaitForPageTimers([&](const std::string& script) { return Page(script); }));
    toolBar_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  }
  CHtmlEditorControl* Control() { return static_cast<CHtmlEditorControl*>(editor_->GetControl()); }
  // Waits until the page shows text in the notes' colour: a translation
  // that is only in the page's source, or drawn like the record's own text,
  // fails here.
  ::testing::AssertionResult NotesDrawnIn(const wxColour& colour) {
    int strokes = 0;
    return Folivex::Test::WaitFor(
        [&] {
          const wxImage image = Folivex::Test::CaptureWindow(Control());
          strokes = 0;
          for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
              if (std::abs(image.GetRed(x, y) - colour.Red()) < 40 && std::abs(image.GetGreen(x, y) - colour.Green()) < 40 &&
                  std::abs(image.GetBlue(x, y) - colour.Blue()) < 40)
                ++strokes;
          return strokes > 40;
        },
        "notes drawn in " + colour.GetAsString(wxC2S_HTML_SYNTAX).utf8_string(),
        [&] { return std::to_string(strokes) + " pixels of that colour"; });
  }
  std::string Prompt(int id) { return toolBar_->GetToolShortHelp(id).utf8_string(); }
  std::string Failures() const {
    std::string text;
    for (const std::string& line : Reported()) text += line + "\n";
    for (const std::string& box : shown_) text += "box " + box + "\n";
    return text;
  }

  std::int32_t recordId_ = 0;
  CEditHtmView* editor_ = nullptr;
  wxToolBar* toolBar_ = nullptr;
  std::optional<Folivex::Test::OnModal<CMessageBox>> boxes_;
  std::vector<std::string> shown_;
  std::string title_;
  std::string abstract_;
};

TEST_F(TranslatePageTest, HanhuaAndRestoreOnTitleAndAbstract) {
  Refresh();
  EXPECT_EQ(Prompt(kTitleHanhua), "汉化");

  Click(kTitleHanhua);
  ASSERT_TRUE(editor_->IsDictionaryMode()) << Failures();
  const std::string title = Html("Title");
  // The phrase wins over its first word, inside the title's bold run too.
  EXPECT_NE(title.find("Acute<span class=\"fv-hanhua\">(急性的)</span> <b>heart failure<span class=\"fv-hanhua\">"
                       "(心力衰竭)</span></b> in patients<span class=\"fv-hanhua\">(患者)</span>"),
            std::string::npos) << title;
  const std::string abstract = Html("Abstract");
  EXPECT_NE(abstract.find("Heart failure<span class=\"fv-hanhua\">(心力衰竭)</span> is a common disease"
                          "<span class=\"fv-hanhua\">(疾病)</span>."), std::string::npos) << abstract;
  EXPECT_NE(abstract.find("risk factor<span class=\"fv-hanhua\">(危险因素)</span>"), std::string::npos) << abstract;
  EXPECT_NE(abstract.find("blood pressure<span class=\"fv-hanhua\">(血压)</span>"), std::string::npos) << abstract;
  for (const char* field : {"Title", "Abstract"}) {
    EXPECT_EQ(Editable(field), "no") << field;
    EXPECT_NE(Html(field).find("fv-translated"), std::string::npos) << field;
  }
  Refresh();
  EXPECT_EQ(Prompt(kTitleHanhua), "取消汉化");
  EXPECT_TRUE(toolBar_->GetToolState(kTitleHanhua)) << "pressed while the translation shows";
  EXPECT_TRUE(NotesDrawnIn(wxColour(0xa0, 0x52, 0x2d)));
  Folivex::Test::SaveWindowScreenshot(pageFrameWnd, "editor_hanhua.png");

  // Saving while the translation shows stores the record's own text.
  editor_->SetModified(true);
  editor_->OnSaveRecord();
  EXPECT_FALSE(editor_->IsModified());
  EXPECT_EQ(Scalar("SELECT Title FROM Literature WHERE LIID=" + std::to_string(recordId_)),
            "Acute heart failure in patients");
  EXPECT_EQ(Scalar("SELECT FmtTitle FROM Literature WHERE LIID=" + std::to_string(recordId_)), kTitleHtml);
  EXPECT_EQ(Scalar("SELECT Abstract FROM Literature WHERE LIID=" + std::to_string(recordId_)), kAbstract);

  Click(kTitleHanhua);
  EXPECT_FALSE(editor_->IsDictionaryMode());
  EXPECT_EQ(Html("Title"), title_);
  EXPECT_EQ(Html("Abstract"), abstract_);
  EXPECT_EQ(Editable("Title"), "yes");
  EXPECT_EQ(Editable("Abstract"), "yes");
  Refresh();
  EXPECT_EQ(Prompt(kTitleHanhua), "汉化");
  EXPECT_FALSE(toolBar_->GetToolState(kTitleHanhua));
  EXPECT_EQ(Failures(), "");
}

// The toolbar asks the page for its states whenever the program is idle. A
// click arriving while it asks is served inside the wait for the page's
// answer, where the command found the page busy ("页面正在执行另一个脚本");
// it runs once the wait is over.
TEST_F(TranslatePageTest, AClickWhileTheToolbarAsksThePageIsCarriedOut) {
  Refresh();
  toolBar_->CallAfter([this] {
    wxCommandEvent click(wxEVT_TOOL, kTitleHanhua);
    click.SetEventObject(toolBar_);
    toolBar_->ProcessWindowEvent(click);
  });
  toolBar_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(DispatchUntil([&] { return editor_->IsDictionaryMode() || !Failures().empty(); }));
  EXPECT_TRUE(editor_->IsDictionaryMode());
  EXPECT_EQ(Failures(), "");
}

// The literature type dialog's OK asks the editor to show the record again
// (WM_REFRESH_RECORD_VIEW). Served inside the toolbar's wait for the page,
// the refresh waits for that answer instead of failing.
TEST_F(TranslatePageTest, ARefreshAskedWhileTheToolbarAsksThePageWaits) {
  Refresh();
  // Gone with the page the refresh shows anew.
  Page("window.shownBefore = true; 1");
  bool sent = false;
  toolBar_->CallAfter([&] {
    SendMessage(GetRegisteredWindow(WindowNumbers::EditHtmView), RecordViewMessages::WM_REFRESH_RECORD_VIEW);
    sent = true;
  });
  toolBar_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  ASSERT_TRUE(DispatchUntil([&] { return sent; }));
  const auto shown = [&] { return Page("typeof window.shownBefore + ' ' + typeof TranslationCollect"); };
  ASSERT_TRUE(Folivex::Test::WaitFor([&] { return shown() == "undefined function"; }, "the page shown again", shown));
  EXPECT_EQ(Html("Title"), title_);
  EXPECT_EQ(Failures(), "");
}

TEST_F(TranslatePageTest, HanhuaOfTheSelectionOnly) {
  // "heart" selected inside the title's bold run.
  Page("(function () { var b = document.querySelector('tr[data-sid=\"Title\"] .fv-edit b').firstChild;"
       " var r = document.createRange(); r.setStart(b, 0); r.setEnd(b, 5);"
       " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); return 'selected'; })()");
  Click(kTitleHanhua);
  ASSERT_TRUE(editor_->IsDictionaryMode()) << Failures();
  const std::string title = Html("Title");
  EXPECT_NE(title.find("<b>heart<span class=\"fv-hanhua\">(心脏)</span> failure</b>"), std::string::npos) << title;
  EXPECT_EQ(title.find("急性的"), std::string::npos) << title;
  EXPECT_EQ(Html("Abstract"), abstract_);
  EXPECT_EQ(Editable("Abstract"), "yes");

  Click(kTitleHanhua);
  EXPECT_EQ(Html("Title"), title_);
  EXPECT_EQ(Editable("Title"), "yes");
  EXPECT_EQ(Failures(), "");
}

TEST_F(TranslatePageTest, WebTranslationAgainstTheLoopbackService) {
  Folivex::Test::LoopbackHttpServer server;
  std::string body;
  server.Post("/", [&](const httplib::Request& request, httplib::Response& response) {
    body = request.body;
    response.set_content(
        "<html><body><div id=\"result_box\">患者的急性<b>心力衰竭</b>\r\n--------------------\r\n"
        "心力衰竭是一种常见病。危险因素是血压。</div></body></html>",
        "text/html; charset=utf-8");
  });
  server.Start();
  home.WriteFile("folivexcfg.ini", "[Quillet]\r\nTranslateUrl=" + server.BaseUrl() + "/\r\n");

  Click(kTitleTrans);
  ASSERT_TRUE(editor_->IsWebTranslationMode()) << Failures();
  EXPECT_EQ(body.rfind("text=Acute%20heart%20failure%20in%20patients", 0), 0u) << body;
  EXPECT_NE(Html("Title").find("Acute heart failure in patients<span style=\"color:red;\">(患者的急性心力衰竭)</span>."),
            std::string::npos) << Html("Title");
  const std::string abstract = Html("Abstract");
  EXPECT_NE(abstract.find("Heart failure is a common disease<span style=\"color:red;\">(心力衰竭是一种常见病)</span>."
                          "The risk factor was blood pressure<span style=\"color:red;\">(危险因素是血压)</span>."),
            std::string::npos) << abstract;
  EXPECT_EQ(Editable("Title"), "no");
  EXPECT_EQ(Editable("Abstract"), "no");
  Refresh();
  EXPECT_EQ(Prompt(kTitleTrans), "取消翻译");
  EXPECT_TRUE(NotesDrawnIn(*wxRED));
  Folivex::Test::SaveWindowScreenshot(pageFrameWnd, "editor_translation.png");

  // "汉化" now: the web translation goes, the dictionary's comes, in one
  // click; "取消汉化" brings the record's own page back.
  Click(kTitleHanhua);
  EXPECT_FALSE(editor_->IsWebTranslationMode());
  EXPECT_TRUE(editor_->IsDictionaryMode());
  EXPECT_EQ(Html("Title").find("color:red"), std::string::npos);
  EXPECT_NE(Html("Title").find("fv-hanhua"), std::string::npos);
  Click(kTitleHanhua);
  EXPECT_EQ(Html("Title"), title_);
  EXPECT_EQ(Html("Abstract"), abstract_);

  // "取消翻译" the same way.
  Click(kTitleTrans);
  ASSERT_TRUE(editor_->IsWebTranslationMode()) << Failures();
  Click(kTitleTrans);
  EXPECT_FALSE(editor_->IsWebTranslationMode());
  EXPECT_EQ(Html("Title"), title_);
  EXPECT_EQ(Html("Abstract"), abstract_);
  EXPECT_EQ(Editable("Abstract"), "yes");
  EXPECT_EQ(Failures(), "");
}

}  // namespace
