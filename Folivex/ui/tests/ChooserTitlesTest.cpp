// The toolkit's file and folder choosers, shown for real: one opened without
// a title says in its title bar what it is for, as the user reads it there;
// a title the caller gave stays.
#include "Folivex/ui/ChooserTitles.h"

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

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

}  // namespace
