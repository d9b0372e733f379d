#include "Folivex/ui/ExternalOpener.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempProgramFolder.h"

namespace fs = std::filesystem;

namespace {

struct RecordingLauncher final : IExternalLauncher {
  bool OpenAddress(const std::string& address) override {
    calls.push_back("address " + address);
    return answer;
  }
  bool OpenFile(const fs::path& path) override {
    calls.push_back("file " + path.string());
    return answer;
  }
  std::vector<std::string> calls;
  bool answer = true;
};

class ExternalOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteFile("papers/paper.pdf", "%PDF-1.4");
    folder_.WriteFile("papers/with space.pdf", "%PDF-1.4");
    folder_.WriteFile("papers/notes.txt", "notes");
    folder_.WriteFile("papers/run.SH", "echo hi\n");
    folder_.WriteFile("papers/launcher.desktop", "[Desktop Entry]\nExec=rm -rf ~\n");
    folder_.WriteFile("papers/setup.exe", "MZ");
    folder_.WriteFile("papers/script.txt", "#!/bin/sh\nrm -rf ~\n");
    const fs::path program = folder_.WriteFile("papers/tool", "\x7f" "ELF");
    fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
    fs::create_symlink(program, Path("papers/harmless.pdf"));
    fs::create_symlink(Path("papers/launcher.desktop"), Path("papers/link.pdf"));
  }
  fs::path Path(const std::string& relative) const { return folder_.Path() / relative; }
  std::string Text(const std::string& relative) const { return Path(relative).string(); }

  Folivex::Test::TempProgramFolder folder_;
};

TEST_F(ExternalOpener, DecisionTable) {
  struct Case {
    const char* label;
    std::string text;
    ExternalOpenKind kind;
    std::string target;  // for the allowed rows
  };
  const std::string pdf = Text("papers/paper.pdf");
  const std::string spaced = Text("papers/with space.pdf");
  const std::string folder = Text("papers");
  const Case cases[] = {
      {"web address", "http://example.org/a?b=1", ExternalOpenKind::Address, "http://example.org/a?b=1"},
      {"secure address, upper-case scheme", "HTTPS://example.org", ExternalOpenKind::Address, "HTTPS://example.org"},
      {"address with blanks around it", "  https://example.org/x \n", ExternalOpenKind::Address,
       "https://example.org/x"},
      {"mail address", "mailto:someone@example.org", ExternalOpenKind::Address, "mailto:someone@example.org"},
      {"web scheme without a host", "http:example.org", ExternalOpenKind::Refused, ""},
      {"web scheme with an empty host", "https:///etc/passwd", ExternalOpenKind::Refused, ""},
      {"mail scheme without an address", "mailto:", ExternalOpenKind::Refused, ""},
      {"script address", "javascript:alert(1)", ExternalOpenKind::Refused, ""},
      {"other scheme", "ftp://example.org/file", ExternalOpenKind::Refused, ""},
      {"command scheme", "ms-msdt:/id", ExternalOpenKind::Refused, ""},
      {"address with a line break inside", "http://example.org/\nrm", ExternalOpenKind::Refused, ""},
      {"empty", "   ", ExternalOpenKind::Refused, ""},
      {"document", pdf, ExternalOpenKind::File, pdf},
      {"document with a space", spaced, ExternalOpenKind::File, spaced},
      {"plain text", Text("papers/notes.txt"), ExternalOpenKind::File, Text("papers/notes.txt")},
      {"folder", folder, ExternalOpenKind::File, folder},
      {"file address", "file://" + pdf, ExternalOpenKind::File, pdf},
      {"file address with escapes", "file://localhost" + Text("papers/with%20space.pdf"), ExternalOpenKind::File,
       spaced},
      {"file address on another host", "file://server" + pdf, ExternalOpenKind::Refused, ""},
      {"file address with a broken escape", "file://" + Text("papers/paper%2"), ExternalOpenKind::Refused, ""},
      {"executable file", Text("papers/tool"), ExternalOpenKind::Refused, ""},
      {"document name leading to a program", Text("papers/harmless.pdf"), ExternalOpenKind::Refused, ""},
      {"document name leading to a launcher", Text("papers/link.pdf"), ExternalOpenKind::Refused, ""},
      {"script by extension, any case", Text("papers/run.SH"), ExternalOpenKind::Refused, ""},
      {"desktop launcher", Text("papers/launcher.desktop"), ExternalOpenKind::Refused, ""},
      {"Windows program", Text("papers/setup.exe"), ExternalOpenKind::Refused, ""},
      {"script by its first line", Text("papers/script.txt"), ExternalOpenKind::Refused, ""},
      {"missing file", Text("papers/gone.pdf"), ExternalOpenKind::Refused, ""},
      {"relative path", "papers/paper.pdf", ExternalOpenKind::Refused, ""},
      {"Windows path of an imported record", "C:\\papers\\paper.pdf", ExternalOpenKind::Refused, ""},
      {"device", "/dev/null", ExternalOpenKind::Refused, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ExternalOpenDecision decision = DecideExternalOpen(c.text);
    EXPECT_EQ(decision.kind, c.kind);
    if (c.kind == ExternalOpenKind::Refused) {
      EXPECT_FALSE(decision.message.empty());
    } else {
      EXPECT_EQ(decision.target, c.target);
      EXPECT_TRUE(decision.message.empty());
    }
  }
}

TEST_F(ExternalOpener, RefusalsSayWhy) {
  EXPECT_EQ(DecideExternalOpen(Text("papers/tool")).message, "为安全起见，不能打开程序或脚本文件：" + Text("papers/tool"));
  EXPECT_EQ(DecideExternalOpen(Text("papers/gone.pdf")).message, "找不到文件：" + Text("papers/gone.pdf"));
  EXPECT_EQ(DecideExternalOpen("javascript:alert(1)").message, "不支持打开此链接：javascript:alert(1)");
}

TEST_F(ExternalOpener, OpeningGoesThroughTheInstalledLauncher) {
  RecordingLauncher launcher;
  IExternalLauncher* const previous = SetExternalLauncher(&launcher);

  EXPECT_TRUE(OpenExternal(" https://example.org ").opened);
  EXPECT_TRUE(OpenExternal(Text("papers/paper.pdf")).opened);
  const ExternalOpenResult refused = OpenExternal(Text("papers/launcher.desktop"));
  EXPECT_FALSE(refused.opened);
  EXPECT_FALSE(refused.message.empty());
  EXPECT_EQ(launcher.calls,
            (std::vector<std::string>{"address https://example.org", "file " + Text("papers/paper.pdf")}));

  // A desktop without a handler is told, not taken for success.
  launcher.answer = false;
  const ExternalOpenResult unhandled = OpenExternal("mailto:someone@example.org");
  EXPECT_FALSE(unhandled.opened);
  EXPECT_EQ(unhandled.message, "没有可以打开此地址的程序：mailto:someone@example.org");

  // No file manager answers on the test's bus: the folder opens instead.
  launcher.answer = true;
  launcher.calls.clear();
  EXPECT_TRUE(ShowInFolder(Text("papers/paper.pdf")).opened);
  EXPECT_FALSE(ShowInFolder(Text("papers/gone.pdf")).opened);
  EXPECT_EQ(launcher.calls, (std::vector<std::string>{"file " + Text("papers")}));

  EXPECT_EQ(SetExternalLauncher(previous), &launcher);
  EXPECT_NE(&ExternalLauncher(), &launcher);
}

}  // namespace
