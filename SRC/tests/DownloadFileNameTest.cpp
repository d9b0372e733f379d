// The names a site gives the files its pages offer, made plain file names
// for the chooser, and the names a user may choose there.
#include <gtest/gtest.h>

#include <string>

#include "Platform/TextCodec.h"
#include "SRC/DownloadFileName.h"

namespace {

// The count is of copies, not bytes: “文” takes 3 bytes in UTF-8, so 80 copies make 240 bytes.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// CleanDownloadName mends a name instead of refusing it: it keeps what follows the last slash or
// backslash, drops control characters and bytes that are not UTF-8, trims dots and spaces at both
// ends, and falls back to “下载” when nothing is left.
TEST(DownloadFileName, TheSitesNameBecomesAPlainNameOfOneFolderEntry) {
  struct Case {
    const char* label;
    std::string suggested;
    std::string expected;
  };
  // A device is matched by the part before the first dot, in either case and without its trailing
  // spaces, so “aux.tar.gz” and “PRN .txt” both get the underscore. “AUX”, 300 spaces and “y.pdf”
  // becomes a device only once the cut has dropped the “y”, so the check must hold for the
  // shortened name too.
  const Case cases[] = {
      {"a plain name", "Heart 2024.pdf", "Heart 2024.pdf"},
      {"a Chinese name", "心脏病学.pdf", "心脏病学.pdf"},
      {"a folder above", "../x", "x"},
      {"folders above, Windows' way", "..\\..\\x.pdf", "x.pdf"},
      {"a path", "a/b", "b"},
      {"an absolute path", "/home/user/.bashrc", "bashrc"},
      {"dots only", "..", "下载"},
      {"nothing", "", "下载"},
      {"a name ending in a separator", "a/", "下载"},
      {"dots and spaces at its ends", " .hidden.pdf. ", "hidden.pdf"},
      {"control characters", "a\tb\nc\x7F.pdf", "abc.pdf"},
      {"a device", "CON", "_CON"},
      {"a device with an extension", "NUL.pdf", "_NUL.pdf"},
      {"a device in small letters with two extensions", "aux.tar.gz", "_aux.tar.gz"},
      {"a device with a space before its extension", "PRN .txt", "_PRN .txt"},
      {"a numbered device", "COM1", "_COM1"},
      {"a numbered device with an extension", "lpt9.doc", "_lpt9.doc"},
      {"a device with a superscript number", "COM\xC2\xB9.txt", "_COM\xC2\xB9.txt"},
      {"a device a cut leaves", "AUX" + std::string(300, ' ') + "y.pdf", "_AUX.pdf"},
      {"no device: a longer name", "CONSOLE.pdf", "CONSOLE.pdf"},
      {"no device: a port numbered 0", "COM0", "COM0"},
      {"no device: a port numbered 10", "LPT10", "LPT10"},
      {"not UTF-8",
       "a\xFF\xFE"
       "b.pdf",
       "ab.pdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanDownloadName(c.suggested), c.expected) << c.label;
}

// The limit counts bytes and includes the extension: 80 characters of 3 bytes and the 4 bytes of
// “.pdf” make exactly 244. An underscore put before a device's name has to fit within the limit as
// well.
TEST(DownloadFileName, ALongNameIsCutAtAWholeCharacterKeepingItsExtension) {
  struct Case {
    const char* label;
    std::string suggested;
    // Only the two ends are compared; the size bounds below catch a name that was cut too short or
    // too little between them.
    std::string expectedStart;
    std::string expectedEnd;
  };
  // 100 characters of 3 bytes: 304 bytes with ".pdf".
  const Case cases[] = {
      {"300 bytes of Chinese", Repeat("文", 100) + ".pdf", Repeat("文", 80), ".pdf"},
      {"300 bytes of letters", Repeat("a", 296) + ".pdf", Repeat("a", 240), ".pdf"},
      {"a long extension is no extension", "a." + Repeat("b", 300), "a.bbb", "bbb"},
      {"four-byte characters", Repeat("\xF0\x9F\x93\x84", 80), "\xF0\x9F\x93\x84", "\xF0\x9F\x93\x84"},
      {"a device's name with a long rest", "LPT1." + Repeat("a", 300), "_LPT1.aaa", "aaa"},
  };
  for (const Case& c : cases) {
    const std::string name = CleanDownloadName(c.suggested);
    EXPECT_LE(name.size(), kMaxDownloadNameBytes) << c.label;
    // A UTF-8 character has at most 4 bytes, so stepping back to a whole one gives up at most 3. A
    // result of 240 bytes or less would have lost more than the cut needs.
    EXPECT_GT(name.size(), kMaxDownloadNameBytes - 4) << c.label;
    EXPECT_TRUE(Platform::IsValidUtf8(name)) << c.label;
    EXPECT_TRUE(name.starts_with(c.expectedStart)) << c.label << ": " << name;
    EXPECT_TRUE(name.ends_with(c.expectedEnd)) << c.label << ": " << name;
  }
}

// A name the user typed is judged and not altered: what CleanDownloadName would mend, such as
// “con” or “..”, comes back here as a message. The length limit is inclusive, so 240 letters and
// “.pdf” pass at 244 bytes and one letter more is refused.
TEST(DownloadFileName, AChosenNameThatCannotBeUsedIsRefusedInTheUsersWords) {
  struct Case {
    const char* label;
    std::string name;
    std::string refusal;  // the start of it; empty: the name is used
  };
  const Case cases[] = {
      {"a plain name", "Heart.pdf", ""},
      {"a name of the longest length", Repeat("a", 240) + ".pdf", ""},
      {"a device", "con", "“con”是系统保留的设备名"},
      {"a device with an extension", "NUL.pdf", "“NUL.pdf”是系统保留的设备名"},
      {"one byte too long", Repeat("a", 241) + ".pdf", "文件名太长（超过244个字节）"},
      {"dots only", "..", "“..”不能用作文件名"},
  };
  for (const Case& c : cases) {
    const std::string refusal = DownloadNameRefusal(c.name);
    // Each string starts with the empty string, so a name that should be accepted needs an exact
    // comparison; starts_with would pass whatever the refusal said.
    if (c.refusal.empty())
      EXPECT_EQ(refusal, "") << c.label;
    else
      EXPECT_TRUE(refusal.starts_with(c.refusal)) << c.label << ": " << refusal;
  }
}

// The filename is reported as the header gives it, after unescaping, percent-decoding and
// conversion to UTF-8: “../x” keeps its folders here. The extended name wins although it stands
// second in its row.
TEST(DownloadFileName, TheHeaderIsReadAsTheBrowserReadsIt) {
  struct Case {
    const char* label;
    std::string header;
    bool attachment;
    std::string filename;
    // True when a name in the header holds a slash, even one that was not chosen: “a/b” sets it
    // while the filename read is “b.pdf”. An encoded slash (%2F) counts too.
    bool slash;
  };
  const Case cases[] = {
      {"an attachment", "attachment; filename=\"a.pdf\"", true, "a.pdf", false},
      {"in capitals, a token", "ATTACHMENT;FILENAME=a.pdf", true, "a.pdf", false},
      {"shown in the page", "inline; filename=\"a.pdf\"", false, "a.pdf", false},
      {"no header", "", false, "", false},
      {"quoted with escapes and a semicolon", "attachment; filename=\"a \\\"b\\\"; c.pdf\"", true, "a \"b\"; c.pdf",
       false},
      {"the extended name first", "attachment; filename=\"a.pdf\"; filename*=UTF-8''%E5%BF%83.pdf", true, "心.pdf",
       false},
      {"the extended name in Latin-1", "attachment; filename*=ISO-8859-1''%E9t%E9.pdf", true, "été.pdf", false},
      {"a path", "attachment; filename=\"../x\"", true, "../x", true},
      {"a path in the extended name", "attachment; filename*=UTF-8''..%2F..%2Fy.pdf", true, "../../y.pdf", true},
      {"a path in a plain name the extended one hides", "attachment; filename=\"a/b\"; filename*=UTF-8''b.pdf", true,
       "b.pdf", true},
      {"no value", "attachment; filename", true, "", false},
      {"a quote that never ends", "attachment; filename=\"a.pdf", true, "a.pdf", false},
  };
  for (const Case& c : cases) {
    const ContentDisposition read = ReadContentDisposition(c.header);
    EXPECT_EQ(read.attachment, c.attachment) << c.label;
    EXPECT_EQ(read.filename, c.filename) << c.label;
    EXPECT_EQ(read.slashInName, c.slash) << c.label;
  }
}

}  // namespace
