// The toolkit's file and folder choosers, shown for real: one opened without
// a title says in its title bar what it is for, as the user reads it there;
// a title the caller gave stays. The toolkit's own texts in them are
// Chinese.
#include "Folivex/ui/ChooserTitles.h"
#include "Folivex/ui/ToolkitTexts.h"
#include "tests/support/EventWait.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/translation.h>

#include <gtest/gtest.h>

namespace {

// Reads the title bar's text of the chooser once it shows, then cancels it.
class ChooserTitleReader : public wxModalDialogHook {
 public:
  ChooserTitleReader() {
    Register();
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      if (!dialog_ || !gtk_widget_get_visible(dialog_->GetHandle())) return;
      GtkWidget* window = dialog_->GetHandle();
      dialog_ = nullptr;
      const char* title = gtk_window_get_title(GTK_WINDOW(window));
      shown = title ? title : "";
      ++count;
      gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
    });
    timer_.Start(20);
  }
  ~ChooserTitleReader() override { Unregister(); }

  std::string shown;
  int count = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    dialog_ = dialog;
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    if (dialog == dialog_) dialog_ = nullptr;
  }

 private:
  wxDialog* dialog_ = nullptr;
  wxTimer timer_;
};

TEST(ChooserTitles, AChooserWithoutATitleIsNamedByItsKind) {
  CChooserTitles::Instance();
  auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
  owner->Show();
  struct Case {
    const char* label;
    std::function<std::unique_ptr<wxDialog>()> make;
    const char* title;
  };
  const Case cases[] = {
      {"open, no title (添加相关文件)",
       [&] { return std::make_unique<wxFileDialog>(owner, wxEmptyString, wxEmptyString, wxEmptyString,
                                                   wxFileSelectorDefaultWildcardStr,
                                                   wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST); },
       "打开"},
      {"save, no title (OPML 导出, 新建数据库)",
       [&] { return std::make_unique<wxFileDialog>(owner, wxEmptyString, wxEmptyString, "*.FVD",
                                                   wxString::FromUTF8("数据库文件(*.FVD)|*.FVD"),
                                                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT); },
       "另存为"},
      {"folder, no title",
       [&] { return std::make_unique<wxDirDialog>(owner, wxEmptyString); },
       "浏览文件夹"},
      {"the caller's own title",
       [&] { return std::make_unique<wxFileDialog>(owner, wxString::FromUTF8("选择要导入的文件")); },
       "选择要导入的文件"},
  };
  for (const Case& c : cases) {
    ChooserTitleReader reader;
    std::unique_ptr<wxDialog> chooser = c.make();
    EXPECT_EQ(chooser->ShowModal(), wxID_CANCEL) << c.label;
    ASSERT_EQ(reader.count, 1) << c.label;
    EXPECT_EQ(reader.shown, c.title) << c.label;
  }
  owner->Destroy();
}

// The user of an open chooser who types a path that does not exist and
// presses 打开: reads the box the chooser answers with, as it shows, and the
// chooser's own buttons, then closes both. Nothing shown within the wait's
// deadline closes whatever is up, and the test fails instead of hanging.
class MissingPathTyper : public wxModalDialogHook {
 public:
  explicit MissingPathTyper(std::string path) : path_(std::move(path)) {
    Register();
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
    timer_.Start(20);
  }
  ~MissingPathTyper() override { Unregister(); }

  std::string boxTitle, boxText, cancelLabel, openLabel;
  bool done = false;

 protected:
  int Enter(wxDialog* dialog) override {
    if (dynamic_cast<wxFileDialog*>(dialog)) chooser_ = dialog->GetHandle();
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    if (dialog->GetHandle() == chooser_) chooser_ = nullptr;
  }

 private:
  static GtkWidget* FindChooserWidget(GtkWidget* widget) {
    if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child && !found; child = child->next)
      found = FindChooserWidget(GTK_WIDGET(child->data));
    g_list_free(children);
    return found;
  }

  // The toolkit's message box shown over the chooser, if any.
  GtkWidget* ShownBox() const {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* box = nullptr;
    for (GList* window = windows; window && !box; window = window->next)
      if (GTK_IS_MESSAGE_DIALOG(window->data) && gtk_widget_get_visible(GTK_WIDGET(window->data)))
        box = GTK_WIDGET(window->data);
    g_list_free(windows);
    return box;
  }

  // The text a button shows: a stock button names its stock item, and its
  // label inside says what the user reads.
  static std::string ShownLabel(GtkWidget* widget) {
    if (GTK_IS_LABEL(widget)) return gtk_label_get_label(GTK_LABEL(widget));
    if (!GTK_IS_CONTAINER(widget)) return "";
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    std::string shown;
    for (GList* child = children; child && shown.empty(); child = child->next)
      shown = ShownLabel(GTK_WIDGET(child->data));
    g_list_free(children);
    return shown;
  }

  static std::string ButtonLabel(GtkWidget* dialog, int response) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
    return button ? ShownLabel(button) : "";
  }

  void Step() {
    if (!chooser_ || !gtk_widget_get_visible(chooser_)) return;
    if (std::chrono::steady_clock::now() > deadline_) {
      if (GtkWidget* box = ShownBox()) gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
      gtk_dialog_response(GTK_DIALOG(chooser_), GTK_RESPONSE_CANCEL);
      return;
    }
    switch (stage_) {
      case 0:
        // As the user types a path starting with "/": the chooser opens its
        // location entry with the text.
        if (GtkWidget* widget = FindChooserWidget(chooser_)) {
          cancelLabel = ButtonLabel(chooser_, GTK_RESPONSE_CANCEL);
          openLabel = ButtonLabel(chooser_, GTK_RESPONSE_ACCEPT);
          g_signal_emit_by_name(widget, "location-popup", path_.c_str());
          stage_ = 1;
        }
        return;
      case 1:
        if (GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(chooser_));
            focus && GTK_IS_ENTRY(focus) && path_ == gtk_entry_get_text(GTK_ENTRY(focus))) {
          gtk_dialog_response(GTK_DIALOG(chooser_), GTK_RESPONSE_ACCEPT);
          stage_ = 2;
        }
        return;
      case 2:
        if (GtkWidget* box = ShownBox()) {
          const char* title = gtk_window_get_title(GTK_WINDOW(box));
          boxTitle = title ? title : "";
          gchar* text = nullptr;
          g_object_get(box, "text", &text, nullptr);
          boxText = text ? text : "";
          g_free(text);
          gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
          stage_ = 3;
        }
        return;
      default:
        // The box is gone and the chooser still waits for a file.
        if (!ShownBox()) {
          done = true;
          gtk_dialog_response(GTK_DIALOG(chooser_), GTK_RESPONSE_CANCEL);
        }
    }
  }

  std::string path_;
  GtkWidget* chooser_ = nullptr;
  int stage_ = 0;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + Folivex::Test::WaitDeadline();
  wxTimer timer_;
};

TEST(ChooserTitles, AChooserSaysInChineseThatATypedFileDoesNotExist) {
  // As the program starts; both catalogues stay the process's for this test
  // only.
  struct Restore {
    std::string language = std::getenv("LANGUAGE") ? std::getenv("LANGUAGE") : "";
    ~Restore() {
      wxTranslations::Set(nullptr);
      if (language.empty())
        unsetenv("LANGUAGE");
      else
        setenv("LANGUAGE", language.c_str(), 1);
    }
  } restore;
  ChooseChineseMessageCatalogues();
  ASSERT_TRUE(InstallChineseToolkitTexts()) << "scripts/setup installs the toolkit's catalogue";
  auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
  owner->Show();
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string missing = (folder / "没有这个文件.ris").string();
  ASSERT_FALSE(std::filesystem::exists(missing));

  MissingPathTyper user(missing);
  wxFileDialog chooser(owner, wxEmptyString, folder.string(), wxEmptyString, wxFileSelectorDefaultWildcardStr,
                       wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  EXPECT_EQ(chooser.ShowModal(), wxID_CANCEL);
  EXPECT_TRUE(user.done) << "no box over the chooser";
  EXPECT_EQ(user.boxTitle, "错误");
  EXPECT_EQ(user.boxText, "请选择一个已存在的文件.");
  EXPECT_EQ(user.cancelLabel, "取消(_C)");
  EXPECT_EQ(user.openLabel, "打开(_O)");
  owner->Destroy();
}

}  // namespace
