// "汉化" and "英中翻译" in a real browser: a record page with a title and an
// abstract runs the program's translation script (Xslt/translate.js); the
// commands drive it through a control that calls the page's functions, with
// a real dictionary and a translation service on loopback.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include "FolIO/tests/UserTableFixture.h"
#include "Folivex/recordview/EditorCommands.h"
#include "Folivex/recordview/TranslateDictionary.h"
#include "Folivex/recordview/tests/DictionaryFixture.h"
#include "Folivex/recordview/tests/FakeEditorControl.h"
#include "tests/support/EventWait.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using namespace EditorCommandRules;
using Folivex::Test::DispatchUntil;

// A file that cannot be opened gives an empty string and no error. In SetUp this would show up as
// a failed wait, because TranslationCollect would not be defined in the page.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The editor page's functions the translation uses, as the record page
// offers them: the title and abstract elements, a phrase's replacement,
// and the read-only and translated marks.
const char* const kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<style>body{font:14px sans-serif} .hanhua{color:#06c} [data-hanhua]{background:#ffe}</style>
<script>
function GetCanHanhuaContent() { return [document.getElementById('title'), document.getElementById('abstract')]; }
function GetCanTransContent() { return GetCanHanhuaContent(); }
function IsNeedHanhua() { return true; }
function HanhuaContent(phrase, meaning) {
  var span = document.createElement('span');
  span.className = 'hanhua'; span.title = phrase; span.textContent = meaning;
  return span.outerHTML;
}
function SetContentEditable(element, flag) { element.contentEditable = flag ? 'true' : 'false'; }
function SetContentHanhua(element, flag) {
  if (flag) element.setAttribute('data-hanhua', '1'); else element.removeAttribute('data-hanhua');
}
</script><script>%SCRIPT%</script></head><body>
<h3>标题</h3><div id="title" contenteditable="true">Acute <b>heart failure</b> &amp; kidney stone</div>
<h3>摘要</h3><div id="abstract" contenteditable="true">Heart failure is common.
Acute cases need care.</div></body></html>)";

// The control over the browser: page functions called with JSON arguments.
class BrowserControl final : public Folivex::Test::FakeEditorControl {
 public:
  explicit BrowserControl(wxWebView* view) : view_(view) {}
  // Arguments must be a JSON array, since apply spreads it over the parameters. For IsNeedHanhua
  // with an empty array the script calls window["IsNeedHanhua"].apply(null, []), the page returns
  // the text true, and that is parsed back into a boolean.
  Json::Value CallScript(const std::string& name, const Json::Value& arguments) override {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    const std::string script = "(function () { var r = window[" + Json::writeString(builder, Json::Value(name)) +
                               "].apply(null, " + Json::writeString(builder, arguments) +
                               "); return JSON.stringify(r === undefined ? null : r); })()";
    wxString output;
    if (!view_->RunScript(wxString::FromUTF8(script), &output)) throw CComError(E_FAIL, "script failed: " + name);
    Json::Value value;
    const std::string text = output.utf8_string();
    std::unique_ptr<Json::CharReader>(Json::CharReaderBuilder().newCharReader())
        ->parse(text.data(), text.data() + text.size(), &value, nullptr);
    return value;
  }
  // Takes the outer HTML so that comparisons cover the element's own attributes, such as
  // contenteditable and data-hanhua, as well as its content.
  std::string Html(const char* id) {
    wxString output;
    view_->RunScript(wxString::Format("document.getElementById('%s').outerHTML", id), &output);
    return output.utf8_string();
  }

 private:
  wxWebView* view_;
};

// Loads one page per test and puts the real commands on top of it: the commands work through the
// host, the host through the control, and the control through the browser.
class TranslatePageTest : public FolIO::Test::UserTableFixture {
 protected:
  void SetUp() override {
    UserTableFixture::SetUp();
    // Each line holds a phrase, a tab and its meaning. "heart" and "heart failure" are both
    // present so the tests can see which one wins when both fit.
    Folivex::Test::MakeDictionary(home, "acute\t急性的\nheart failure\t心力衰竭\nheart\t心脏\nkidney stone\t肾结石\n", 2);
    std::filesystem::rename(home.Path() / "made.dic", home.Path() / "NewFol.dic");
    frame_ = new wxFrame(nullptr, wxID_ANY, "translation", wxDefaultPosition, wxSize(640, 420));
    view_ = wxWebView::New(frame_, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view_, 1, wxEXPAND);
    frame_->SetSizer(sizer);
    frame_->Show();
    // Bound before SetPage, so the load cannot finish unnoticed.
    view_->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent&) { loaded_ = true; });
    std::string page = kPage;
    const std::string script =
        ReadText(std::filesystem::path(std::getenv("FOLIVEX_SOURCE_DIR")) / "Folivex/Xslt/translate.js");
    // 8 is the length of the %SCRIPT% marker, which is replaced by the whole translation script.
    page.replace(page.find("%SCRIPT%"), 8, script);
    view_->SetPage(wxString::FromUTF8(page), "about:blank");
    // The loaded event does not say which document finished, so the page is also asked whether the
    // script's function and the last element exist.
    ASSERT_TRUE(DispatchUntil([&] {
      wxString ready;
      return loaded_ && view_->RunScript("typeof TranslationCollect === 'function' && "
                                         "document.getElementById('abstract') !== null", &ready) && ready == "true";
    }));
    // These are optional because the browser exists only from here on; they are filled in order,
    // as each is built from the one before.
    control_.emplace(view_);
    host_.emplace(&*control_);
    CComPtr<ILIRecord> record;
    ASSERT_EQ(db->GetRecord(NewRecord(AddFolder(2, "A"), "Acute heart failure"), nullptr, &record), S_OK);
    host_->record = record;
    commands_.emplace(*host_, &translation_);
  }
  void TearDown() override { frame_->Destroy(); }
  // Lets the browser draw the changed page.
  void Settle() {
    // Waits 700 milliseconds by running the event loop; a plain sleep would block the events that
    // the drawing depends on.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    DispatchUntil([&] { return std::chrono::steady_clock::now() >= until; });
  }

  wxFrame* frame_ = nullptr;
  wxWebView* view_ = nullptr;
  bool loaded_ = false;
  std::optional<BrowserControl> control_;
  std::optional<Folivex::Test::FakeEditorHost> host_;
  CTranslateDictionary translation_;
  std::optional<CEditorCommands> commands_;
};

// The same command switches the dictionary translation on and off. The HTML taken first is the
// measure for the second call, which must bring back both elements exactly, attributes included.
TEST_F(TranslatePageTest, HanhuaAndRestore) {
  const std::string title = control_->Html("title");
  const std::string abstract = control_->Html("abstract");
  EXPECT_TRUE(commands_->GetCommandState(kTitleHanhua)->enabled);

  commands_->OnCommand(kTitleHanhua);
  ASSERT_TRUE(host_->dictionaryMode) << (host_->warnings.empty() ? "" : host_->warnings[0]);
  const std::string translated = control_->Html("title");
  // The dictionary holds "acute" in lower case, so matching ignores case, while the title
  // attribute keeps the word as the page wrote it.
  EXPECT_NE(translated.find("<span class=\"hanhua\" title=\"Acute\">急性的</span>"), std::string::npos) << translated;
  // The longer phrase wins over "heart", and the replacement stays inside the bold element.
  EXPECT_NE(translated.find("<b><span class=\"hanhua\" title=\"heart failure\">心力衰竭</span></b>"),
            std::string::npos) << translated;
  EXPECT_NE(translated.find("&amp; <span class=\"hanhua\" title=\"kidney stone\">肾结石</span>"), std::string::npos)
      << translated;
  EXPECT_NE(translated.find("contenteditable=\"false\""), std::string::npos);
  EXPECT_NE(translated.find("data-hanhua=\"1\""), std::string::npos);
  // The original HTML is kept on the element itself while the translation shows.
  EXPECT_NE(translated.find("backuphtml="), std::string::npos);
  EXPECT_NE(control_->Html("abstract").find("title=\"Heart failure\""), std::string::npos);
  Settle();
  EXPECT_FALSE(Folivex::Test::SaveWindowScreenshot(frame_, "editor_hanhua.png").empty());

  commands_->OnCommand(kTitleHanhua);
  EXPECT_FALSE(host_->dictionaryMode);
  EXPECT_EQ(control_->Html("title"), title);
  EXPECT_EQ(control_->Html("abstract"), abstract);
}

TEST_F(TranslatePageTest, HanhuaOfTheSelectionOnly) {
  // "heart failure" selected inside the bold run of the title.
  wxString ignored;
  // Offsets 0 to 5 cover just "heart" in the bold text, so the rest of "heart failure" lies
  // outside the selection. The closing 1 gives the script a simple result.
  view_->RunScript(
      "var b = document.querySelector('#title b').firstChild; var r = document.createRange();"
      "r.setStart(b, 0); r.setEnd(b, 5); var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 1",
      &ignored);
  commands_->OnCommand(kTitleHanhua);
  ASSERT_TRUE(host_->dictionaryMode);
  const std::string title = control_->Html("title");
  // The longer phrase is not used here although the dictionary has it, because only the selected
  // letters are looked up; "failure" stays as it was.
  EXPECT_NE(title.find("<b><span class=\"hanhua\" title=\"heart\">心脏</span> failure</b>"), std::string::npos)
      << title;
  EXPECT_EQ(title.find("急性的"), std::string::npos) << title;
  EXPECT_EQ(control_->Html("abstract").find("hanhua"), std::string::npos);
}

TEST_F(TranslatePageTest, WebTranslationAgainstTheLoopbackService) {
  Folivex::Test::LoopbackHttpServer server;
  // The answer is fixed, whatever is posted. The line of dashes divides the title's translation
  // from the abstract's.
  server.Post("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(
        "<html><body><div id=\"result_box\">急性心力衰竭 &amp; 肾结石\r\n--------------------\r\n"
        "心力衰竭很常见。急性病例需要护理。</div></body></html>",
        "text/html; charset=utf-8");
  });
  server.Start();
  // Written after Start, when the server's address is in use, and before the command that needs
  // it.
  home.WriteFile("folivexcfg.ini", "[Quillet]\r\nTranslateUrl=" + server.BaseUrl() + "/\r\n");
  const std::string title = control_->Html("title");

  commands_->OnCommand(kTitleTrans);
  ASSERT_TRUE(host_->webMode) << (host_->warnings.empty() ? "" : host_->warnings[0]);
  const std::string translated = control_->Html("title");
  EXPECT_NE(translated.find("<span style=\"color:red;\">(急性心力衰竭 &amp; 肾结石)</span>"), std::string::npos)
      << translated;
  const std::string abstract = control_->Html("abstract");
  // The abstract is matched sentence by sentence: the first Chinese sentence, without its full
  // stop, goes in brackets after "Heart failure is common" and before the English full stop.
  EXPECT_NE(abstract.find("Heart failure is common<span style=\"color:red;\">(心力衰竭很常见)</span>."),
            std::string::npos) << abstract;
  EXPECT_NE(translated.find("contenteditable=\"false\""), std::string::npos);
  Settle();
  EXPECT_FALSE(Folivex::Test::SaveWindowScreenshot(frame_, "editor_translation.png").empty());

  // "汉化" now: the web translation goes, the dictionary's comes.
  commands_->OnCommand(kTitleHanhua);
  EXPECT_FALSE(host_->webMode);
  EXPECT_TRUE(host_->dictionaryMode);
  EXPECT_EQ(control_->Html("title").find("color:red"), std::string::npos);
  commands_->OnCommand(kTitleHanhua);
  // The title equals the HTML taken before the web translation, so switching modes did not let the
  // red text slip into what is restored.
  EXPECT_EQ(control_->Html("title"), title);
}

}  // namespace
