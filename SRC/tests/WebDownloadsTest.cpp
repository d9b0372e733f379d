// Files a site's page offers for download, in a web view of the program:
// the site on 127.0.0.1, the user's clicks real input through the display,
// the chooser the toolkit's own, answered as a user answers it. A download
// nobody clicked writes nothing anywhere; a clicked one lands only where
// the user chose, under a plain name.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <httplib.h>
#include <stdlib.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SRC/DHTMLCtrl.h"
#include "SRC/WebDownloads.h"
#include "SRC/WebPagePolicy.h"
#include "SRC/tests/TraceLogTestSupport.h"
#include "tests/support/EventWait.h"
#include "tests/support/FileChooserUser.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/PaintWait.h"
#include "tests/support/WebViewScript.h"

namespace {

namespace fs = std::filesystem;
using Folivex::Test::DispatchQueued;
using Folivex::Test::EvaluateInView;
using Folivex::Test::FileChooserUser;
using Folivex::Test::LoopbackHttpServer;
using Folivex::Test::WaitFor;

// The bytes of every file the site offers: found in a file, they were saved.
constexpr char kFileBytes[] = "%PDF-1.4 the full text a page offered for download";

// What the user sees of the program's boxes and choosers, and answers: each
// message box with its button once it shows; each chooser the test's
// chooser user answers, or, with `cancelChoosers`, its 取消.
class UserAnswers : public wxModalDialogHook {
 public:
  struct Proposal {
    std::string folder;
    std::string name;
    wxWindow* parent;
  };

  UserAnswers() {
    Register();
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { AnswerShown(); });
    timer_.Start(50);
  }
  ~UserAnswers() override { Unregister(); }

  bool cancelChoosers = false;
  // Called with each box's text before it is answered.
  std::function<void(const std::string&)> onBox;
  std::vector<std::string> boxes;
  std::vector<Proposal> proposals;

 protected:
  int Enter(wxDialog* dialog) override {
    // The toolkit's chooser passes the hook twice on its way in.
    if (std::find(entered_.begin(), entered_.end(), dialog) != entered_.end()) return wxID_NONE;
    entered_.push_back(dialog);
    if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) {
      proposals.push_back(
          {chooser->GetDirectory().utf8_string(), chooser->GetFilename().utf8_string(), chooser->GetParent()});
      if (cancelChoosers) open_.push_back(dialog);
    } else if (dynamic_cast<wxMessageDialog*>(dialog)) {
      open_.push_back(dialog);
    }
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    std::erase(open_, dialog);
    std::erase(entered_, dialog);
  }

 private:
  void AnswerShown() {
    for (wxDialog* dialog : open_) {
      if (!dialog->GetHandle() || !gtk_widget_get_visible(dialog->GetHandle())) continue;
      std::erase(open_, dialog);
      if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
        boxes.push_back(box->GetMessage().utf8_string());
        if (onBox) onBox(boxes.back());
      }
      Folivex::Test::EndModalDialog(*dialog, wxID_CANCEL);
      return;
    }
  }

  std::vector<wxDialog*> entered_;
  std::vector<wxDialog*> open_;
  wxTimer timer_;
};

class WebDownloadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/page", [this](const httplib::Request&, httplib::Response& response) {
      std::lock_guard guard(lock_);
      // The page notes the user's presses, for the click to know it landed.
      response.set_content("<!doctype html><html><head><meta charset='utf-8'><title>" + title_ +
                               "</title><script>"
                               "addEventListener('mousedown', function () { window.pressed = true; }, true);"
                               "</script></head><body>" +
                               page_ + "</body></html>",
                           "text/html; charset=utf-8");
    });
    // A file as an attachment: its Content-Disposition comes in the query.
    server_.Get(R"(/files/(\w+))", [](const httplib::Request& request, httplib::Response& response) {
      response.set_header("Content-Disposition", request.get_param_value("cd"));
      response.set_header("Cache-Control", "no-store");
      response.set_content(kFileBytes, "application/pdf");
    });
    // A link's "download" attribute names it.
    server_.Get(R"(/plain/(\w+))", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Cache-Control", "no-store");
      response.set_content(kFileBytes, "application/octet-stream");
    });
    server_.Get(R"(/go/(\w+))", [](const httplib::Request& request, httplib::Response& response) {
      response.set_redirect("/files/" + request.matches[1].str() +
                            "?cd=" + httplib::detail::encode_query_param(request.get_param_value("cd")));
    });
    // A file whose connection ends after a thousand of its bytes.
    server_.Get("/cut", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Content-Disposition", "attachment; filename=\"cut.pdf\"");
      response.set_header("Cache-Control", "no-store");
      response.set_content_provider(100000, "application/pdf",
                                    [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset > 0) return false;
                                      const std::string part(1000, 'x');
                                      sink.write(part.data(), part.size());
                                      return true;
                                    });
    });
    server_.Get("/ping", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("pong", "text/plain");
    });
    server_.Start();

    downloads_ = Platform::HomeFolder() / "Downloads";
    fs::create_directories(downloads_);
    std::string chosen = (fs::temp_directory_path() / "chosen.XXXXXX").string();
    ASSERT_NE(mkdtemp(chosen.data()), nullptr);
    chosen_ = chosen;

    frame_ = new wxFrame(nullptr, wxID_ANY, "site", wxDefaultPosition, wxSize(600, 400));
    html_ = new CDHTMLCtrl(frame_);
    html_->SetPolicy(CWebPagePolicy::WebSites().FollowWebLinks());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(html_, 1, wxEXPAND);
    frame_->SetSizer(sizer);
    frame_->Show();
  }

  void TearDown() override {
    frame_->Destroy();
    EXPECT_TRUE(Folivex::Test::DestroyWindowsLeft());
    std::error_code error;
    fs::remove_all(chosen_, error);
    fs::remove_all(downloads_, error);
  }

  std::string Evaluate(const std::string& script) { return EvaluateInView(html_->GetWebView(), script); }

  ::testing::AssertionResult ShowPage(const std::string& body) {
    // Each page its own title: the last one's stays until the new one comes.
    const std::string title = "site " + std::to_string(++pages_);
    {
      std::lock_guard guard(lock_);
      page_ = body;
      title_ = title;
    }
    html_->Navigate(wxString::FromUTF8(server_.BaseUrl() + "/page"));
    return WaitFor([&] { return Evaluate("document.title + ' ' + document.readyState") == title + " complete"; },
                   "the site's page", [&] { return Evaluate("document.title + ' ' + document.readyState"); });
  }

  // The user's click on the page's element of that id.
  ::testing::AssertionResult Click(const std::string& id) {
    if (!WaitFor([&] { return html_->GetWebView()->IsShownOnScreen(); }, "the page on the screen"))
      return ::testing::AssertionFailure() << "the page is not on the screen";
    frame_->Raise();
    Evaluate("window.pressed = false");
    return Folivex::Test::ClickOnWindow(
        html_->GetWebView(),
        [&] {
          const std::string at = Evaluate("(function(){var e=document.getElementById('" + id +
                                          "');if(!e)return '';var r=e.getBoundingClientRect();"
                                          "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()");
          const std::size_t comma = at.find(',');
          if (comma == std::string::npos) return wxDefaultPosition;
          return html_->GetWebView()->GetScreenPosition() +
                 wxPoint(std::atoi(at.substr(0, comma).c_str()), std::atoi(at.substr(comma + 1).c_str()));
        },
        "the element " + id, 1, [&] { return Evaluate("String(window.pressed)") == "true"; });
  }

  // A link to a file of the site, sent with that Content-Disposition.
  std::string FileLink(const std::string& path, const std::string& disposition) const {
    return path + "?cd=" + httplib::detail::encode_query_param(disposition);
  }

  // Every file in the home and temporary folders that holds the offered
  // bytes, and what the folders' entries name them.
  static std::vector<std::string> SavedAnywhere() {
    std::vector<std::string> found;
    for (const fs::path& root : {Platform::HomeFolder(), fs::temp_directory_path()}) {
      std::error_code error;
      for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
           it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        if (!it->is_regular_file(error) || it->file_size(error) > (1 << 20)) continue;
        std::ifstream file(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.find(kFileBytes) != std::string::npos) found.push_back(it->path().string());
      }
    }
    return found;
  }

  static std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    return names;
  }

  static ::testing::AssertionResult WaitForLog(const std::string& text) {
    return WaitFor([&] { return TraceLogTest::CurrentLogText().find(text) != std::string::npos; },
                   "the trace log's record \"" + text + "\"");
  }

  std::mutex lock_;
  std::string page_;
  std::string title_;
  int pages_ = 0;
  LoopbackHttpServer server_;
  fs::path downloads_;
  fs::path chosen_;
  wxFrame* frame_ = nullptr;
  CDHTMLCtrl* html_ = nullptr;
};

// Pages that start a download by themselves, with no click of the user.
TEST_F(WebDownloadsTest, ADownloadNoClickStartedWritesNothingAndIsLogged) {
  struct Case {
    const char* label;
    std::string path;  // of the file, in the log
    std::string body;
  };
  const std::string attachment = "attachment; filename=\"a.pdf\"";
  const Case cases[] = {
      {"a hidden frame", "/files/frame",
       "<iframe style='display:none' src=\"" + FileLink("/files/frame", attachment) + "\"></iframe>"},
      {"a timer moving the page", "/files/timer",
       "<script>setTimeout(function () { location.href = '" + FileLink("/files/timer", attachment) +
           "'; }, 0);</script>"},
      {"a hidden frame redirected", "/files/redirected",
       "<iframe style='display:none' src=\"" + FileLink("/go/redirected", attachment) + "\"></iframe>"},
      {"a refresh of the page", "/files/refresh",
       "<meta http-equiv='refresh' content=\"0; url=" + FileLink("/files/refresh", attachment) + "\">"},
      {"a script's click on a link that downloads", "/plain/scripted",
       "<a id='link' href='/plain/scripted' download='s.pdf'>s</a>"
       "<script>setTimeout(function () { document.getElementById('link').click(); }, 0);</script>"},
      {"a hidden frame with a path in its name", "/files/path",
       "<iframe style='display:none' src=\"" + FileLink("/files/path", "attachment; filename=\"../x\"") +
           "\"></iframe>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    UserAnswers user;
    ASSERT_TRUE(ShowPage(c.body));
    ASSERT_TRUE(WaitForLog("refused download of " + server_.BaseUrl() + c.path));
    ASSERT_TRUE(DispatchQueued());
    EXPECT_EQ(SavedAnywhere(), std::vector<std::string>{});
    EXPECT_TRUE(user.proposals.empty()) << user.proposals.size() << " chooser(s)";
    EXPECT_EQ(user.boxes, std::vector<std::string>{});
    // The browser's loads go on.
    EXPECT_EQ(Evaluate("(function(){var r=new XMLHttpRequest();r.open('GET','/ping',false);r.send();"
                       "return r.responseText;})()"),
              "pong");
  }
}

// The user's click on a link to a file: the chooser over the view's window,
// in the Downloads folder, the site's name made plain; the file is saved
// where the user chose and nowhere else.
TEST_F(WebDownloadsTest, AClickedDownloadIsSavedOnlyWhereTheUserChoseUnderAPlainName) {
  std::string longName;
  for (int i = 0; i < 100; ++i) longName += "文";
  std::string cutName;
  for (int i = 0; i < 80; ++i) cutName += "文";
  struct Case {
    const char* label;
    std::string link;  // the element's attributes
    std::string proposed;
  };
  const Case cases[] = {
      {"a plain name", "href=\"" + FileLink("/files/plain", "attachment; filename=\"Heart.pdf\"") + "\"", "Heart.pdf"},
      // The browser adds the extension of the file's type.
      {"a device", "href=\"" + FileLink("/files/device", "attachment; filename=\"CON\"") + "\"", "_CON.pdf"},
      {"a device with an extension",
       "href=\"" + FileLink("/files/devicepdf", "attachment; filename=\"NUL.pdf\"") + "\"", "_NUL.pdf"},
      {"folders above, Windows' way",
       "href=\"" + FileLink("/files/above", "attachment; filename*=UTF-8''..%5C..%5Cx.pdf") + "\"", "x.pdf"},
      {"a name of 304 bytes",
       "href=\"" +
           FileLink("/files/long",
                    "attachment; filename*=UTF-8''" + httplib::detail::encode_query_param(longName) + ".pdf") +
           "\"",
       cutName + ".pdf"},
      {"a link's own name", "href='/plain/own' download='NUL'", "_NUL"},
      {"through a redirect", "href=\"" + FileLink("/go/redirect", "attachment; filename=\"r.pdf\"") + "\"", "r.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    UserAnswers user;
    const fs::path target = chosen_ / "saved.pdf";
    FileChooserUser chooser({target}, FileChooserUser::Mode::kSave);
    ASSERT_TRUE(ShowPage("<a id='link' " + c.link + " style='font-size:40px'>下载全文</a>"));
    ASSERT_TRUE(Click("link"));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(target) && fs::file_size(target) == sizeof kFileBytes - 1; },
                        "the file saved where the user chose"));
    ASSERT_EQ(user.proposals.size(), 1u);
    EXPECT_EQ(user.proposals[0].name, c.proposed);
    EXPECT_EQ(user.proposals[0].folder, downloads_.string());
    EXPECT_EQ(user.proposals[0].parent, frame_);
    EXPECT_EQ(SavedAnywhere(), std::vector<std::string>{target.string()});
    EXPECT_EQ(user.boxes, std::vector<std::string>{});
    fs::remove(target);
  }
}

// The site's name holds a path, which the browser's HTTP library cannot
// read: the download is refused and the user told, and the browser's
// loads go on.
TEST_F(WebDownloadsTest, AClickedDownloadNamedWithAPathIsRefusedInTheUsersWords) {
  struct Case {
    const char* label;
    std::string disposition;
    std::string said;
  };
  const Case cases[] = {
      {"a folder above", "attachment; filename=\"../x\"", "网站给出的文件名“../x”含有路径，无法下载。"},
      {"a path", "attachment; filename=\"a/b\"", "网站给出的文件名“a/b”含有路径，无法下载。"},
      {"a path in the extended name", "attachment; filename*=UTF-8''a%2Fb.pdf",
       "网站给出的文件名“a/b.pdf”含有路径，无法下载。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    UserAnswers user;
    ASSERT_TRUE(ShowPage("<a id='link' href=\"" + FileLink("/files/path", c.disposition) +
                         "\" style='font-size:40px'>下载全文</a>"));
    ASSERT_TRUE(Click("link"));
    ASSERT_TRUE(WaitFor([&] { return !user.boxes.empty(); }, "the box"));
    EXPECT_EQ(user.boxes, std::vector<std::string>{c.said});
    EXPECT_TRUE(user.proposals.empty());
    EXPECT_EQ(SavedAnywhere(), std::vector<std::string>{});
    EXPECT_EQ(Evaluate("(function(){var r=new XMLHttpRequest();r.open('GET','/ping',false);r.send();"
                       "return r.responseText;})()"),
              "pong");
  }
}

TEST_F(WebDownloadsTest, TheUsersCancelInTheChooserSavesNothingAndSaysNothing) {
  UserAnswers user;
  user.cancelChoosers = true;
  ASSERT_TRUE(ShowPage("<a id='link' href=\"" + FileLink("/files/cancel", "attachment; filename=\"c.pdf\"") +
                       "\" style='font-size:40px'>下载全文</a>"));
  ASSERT_TRUE(Click("link"));
  ASSERT_TRUE(WaitForLog("download of " + server_.BaseUrl() + "/files/cancel not saved: the user cancelled"));
  ASSERT_TRUE(DispatchQueued());
  EXPECT_EQ(user.proposals.size(), 1u);
  EXPECT_EQ(user.boxes, std::vector<std::string>{});
  EXPECT_EQ(SavedAnywhere(), std::vector<std::string>{});
}

// A name the user types that cannot be a file's: said so, and the chooser
// asks again.
TEST_F(WebDownloadsTest, ADeviceNameTheUserTypesIsRefusedAndTheChooserAsksAgain) {
  UserAnswers user;
  auto chooser =
      std::make_unique<FileChooserUser>(std::vector<fs::path>{chosen_ / "PRN.pdf"}, FileChooserUser::Mode::kSave);
  user.onBox = [&](const std::string&) {
    chooser =
        std::make_unique<FileChooserUser>(std::vector<fs::path>{chosen_ / "Heart.pdf"}, FileChooserUser::Mode::kSave);
  };
  ASSERT_TRUE(ShowPage("<a id='link' href=\"" + FileLink("/files/typed", "attachment; filename=\"Heart.pdf\"") +
                       "\" style='font-size:40px'>下载全文</a>"));
  ASSERT_TRUE(Click("link"));
  // The engine makes the chosen file at once and moves the data into it at
  // the end: the download's finish is what the test waits for.
  ASSERT_TRUE(
      WaitForLog("saved download of " + server_.BaseUrl() + "/files/typed as " + (chosen_ / "Heart.pdf").string()));
  EXPECT_EQ(user.boxes, std::vector<std::string>{"“PRN.pdf”是系统保留的设备名，不能用作文件名，请另选一个文件名。"});
  ASSERT_EQ(user.proposals.size(), 2u);
  EXPECT_EQ(user.proposals[1].folder, chosen_.string());
  EXPECT_EQ(user.proposals[1].name, "_PRN.pdf");
  EXPECT_EQ(Entries(chosen_), std::vector<std::string>{"Heart.pdf"});
}

TEST_F(WebDownloadsTest, AFailedDownloadSaysSo) {
  UserAnswers user;
  FileChooserUser chooser({chosen_ / "cut.pdf"}, FileChooserUser::Mode::kSave);
  ASSERT_TRUE(ShowPage("<a id='link' href='/cut' style='font-size:40px'>下载全文</a>"));
  ASSERT_TRUE(Click("link"));
  ASSERT_TRUE(WaitFor([&] { return !user.boxes.empty(); }, "the box"));
  EXPECT_EQ(user.boxes, std::vector<std::string>{"下载“cut.pdf”失败：网络错误，文件没有下载完。"});
  EXPECT_EQ(Entries(chosen_), std::vector<std::string>{});
}

}  // namespace
