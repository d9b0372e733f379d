// The upgrade tool as the user runs it, under a window manager: the dialog
// comes up, the source is chosen in the real file dialog, the proposed
// target shows, "确定(&O)" converts and reports, a second run asks before
// replacing, a missing source is reported as an error, and the dialog closes.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "CiteUpgradeTool/CiteUpgradeToolApp.h"
#include "CiteUpgradeTool/CiteUpgradeToolDlg.h"
#include "CiteUpgradeTool/tests/DocxFixture.h"
#include "tests/support/EventWait.h"
#include "tests/support/FileChooserUser.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using namespace CiteUpgradeTest;
namespace fs = std::filesystem;
using Dlg = CCiteUpgradeToolDlg;

struct Shown {
  std::string caption;
  std::string text;
  // A question whose default answer is No.
  bool noDefault = false;
};

void Press(wxWindow& dialog, int id) {
  wxWindow* button = dialog.FindWindow(id);
  ASSERT_TRUE(button) << id;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

std::string Text(wxWindow& dialog, int id) {
  wxWindow* window = dialog.FindWindow(id);
  if (auto* edit = dynamic_cast<wxTextCtrl*>(window)) return edit->GetValue().utf8_string();
  if (auto* label = dynamic_cast<wxStaticText*>(window)) return label->GetLabel().utf8_string();
  return "(no window)";
}

// The modal dialog of type T that is up, not yet handled.
template <typename T>
T* ModalUp(const char* handled) {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<T*>(window);
    if (dialog && dialog->IsModal() && dialog->IsShown() && dialog->GetName() != handled) return dialog;
  }
  return nullptr;
}

class CiteUpgradeToolDlgTest : public testing::Test {
 protected:
  CiteUpgradeToolDlgTest() {
    folder_.WriteFile("PluginConfig.xml", "<Config><AllTypes/></Config>");
    UsePrivateRuntimeFolder(folder_.Path(), runtime_);
  }

  // Runs the program; `script` acts on its dialog once it is up, while
  // every message box is answered (Yes to a question) and recorded.
  void RunProgram(std::function<void(Dlg&)> script) {
    wxTimer start, answer, watchdog;
    start.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      Dlg* dialog = ModalUp<Dlg>("");
      if (!dialog) return;
      start.Stop();
      script(*dialog);
    });
    answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      auto* box = ModalUp<wxGenericMessageDialog>("answered");
      if (!box) return;
      box->SetName("answered");
      shown_.push_back({box->GetTitle().utf8_string(), box->GetMessage().utf8_string(),
                        (box->GetMessageDialogStyle() & wxNO_DEFAULT) != 0});
      box->EndModal(box->HasFlag(wxYES_NO) || (box->GetMessageDialogStyle() & wxYES_NO) ? wxID_YES : wxID_OK);
    });
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      ADD_FAILURE() << "a dialog was still open: ended by the watchdog";
      for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    });
    start.Start(50);
    answer.Start(50);
    watchdog.StartOnce(90000);
    CCiteUpgradeToolApp().InitInstance();
  }

  Folivex::Test::TempProgramFolder folder_;
  std::optional<Folivex::Test::ScopedEnv> runtime_;
  std::vector<Shown> shown_;
};

TEST_F(CiteUpgradeToolDlgTest, ConvertsAChosenDocumentAndAsksBeforeReplacing) {
  Folivex::Test::WindowManager manager;
  ASSERT_TRUE(manager.IsRunning()) << manager.Error();
  const fs::path source = folder_.Path() / "paper.docx";
  WriteZip(source, DocxParts(DocumentXml(Para(Field(OldCitation("<Title>T</Title>"), "[1]")))));
  const std::string target = (folder_.Path() / "paper_new.docx").string();
  const std::string report = "处理完成\n共更新 1 个Word域";

  std::vector<std::string> steps;
  RunProgram([&](Dlg& dialog) {
    EXPECT_EQ(dialog.GetTitle().utf8_string(), "Folivex-Word引文格式数据升级");
    EXPECT_EQ(Text(dialog, Dlg::kStatusText), "");
    {
      Folivex::Test::FileChooserUser chooser({source});
      Press(dialog, Dlg::kSourceBrowse);
      EXPECT_EQ(chooser.Count(), 1);
    }
    EXPECT_EQ(Text(dialog, Dlg::kSourceEdit), source.string());
    EXPECT_EQ(Text(dialog, Dlg::kTargetEdit), target);

    Press(dialog, Dlg::kOkButton);
    EXPECT_EQ(Text(dialog, Dlg::kStatusText), report);
    // The report is drawn where its label stands, both lines of it.
    {
      wxWindow* status = dialog.FindWindow(Dlg::kStatusText);
      ASSERT_TRUE(status);
      const wxRect shown = status->GetScreenRect();
      const wxRect secondLine(0, shown.height / 2, shown.width, shown.height - shown.height / 2);
      int strokes = 0;
      int secondStrokes = 0;
      EXPECT_TRUE(Folivex::Test::WaitFor(
          [&] {
            const wxImage image = Folivex::Test::CaptureScreenArea(shown);
            strokes = Folivex::Test::InkPixels(image);
            secondStrokes = Folivex::Test::InkPixels(image, secondLine, Folivex::Test::MostCommonColour(image, wxRect(image.GetSize())));
            return strokes > 60 && secondStrokes > 30;
          },
          "the report drawn in its label",
          [&] { return std::to_string(strokes) + " pixels of text, " + std::to_string(secondStrokes) + " on the second line"; }));
    }
    Folivex::Test::SaveWindowScreenshot(&dialog, "cite-upgrade-tool.png");
    steps.push_back("first run");

    // The target is there now: the question comes first.
    Press(dialog, Dlg::kOkButton);
    EXPECT_EQ(Text(dialog, Dlg::kStatusText), report);
    steps.push_back("second run");

    // A target typed without an extension gets the source's.
    {
      Folivex::Test::FileChooserUser chooser({folder_.Path() / "renamed"}, Folivex::Test::FileChooserUser::Mode::kSave);
      Press(dialog, Dlg::kTargetBrowse);
      EXPECT_EQ(chooser.Count(), 1);
    }
    EXPECT_EQ(Text(dialog, Dlg::kTargetEdit), (folder_.Path() / "renamed.docx").string());

    dynamic_cast<wxTextCtrl*>(dialog.FindWindow(Dlg::kSourceEdit))->ChangeValue((folder_.Path() / "missing.docx").string());
    Press(dialog, Dlg::kOkButton);
    EXPECT_EQ(Text(dialog, Dlg::kStatusText), "");
    steps.push_back("missing source");

    Press(dialog, Dlg::kCloseButton);
  });

  EXPECT_EQ(steps.size(), 3u);
  std::string all;
  for (const Shown& box : shown_) all += box.caption + ": " + box.text + "\n";
  ASSERT_EQ(shown_.size(), 4u) << all;
  EXPECT_EQ(shown_[0].caption, "完成");
  EXPECT_EQ(shown_[0].text, "引文数据更新完成！");
  EXPECT_EQ(shown_[1].caption, "替换文件");
  EXPECT_EQ(shown_[1].text, "另存文件已经存在，是否要替换掉存在的文件？");
  EXPECT_TRUE(shown_[1].noDefault) << "Enter keeps the file that is there";
  EXPECT_EQ(shown_[2].caption, "完成");
  EXPECT_EQ(shown_[3].caption, "错误");
  EXPECT_EQ(shown_[3].text, "打开文件失败，请检查文件是否存在");
  EXPECT_FALSE(fs::exists(folder_.Path() / "renamed.docx"));
  EXPECT_EQ(FieldData(MainStory(target)).size(), 1u);
}

}  // namespace
