// Plain files of the Xslt folder: served by extension, and never a file
// outside the folder whatever the address says.
#include <fstream>

#include <gtest/gtest.h>

#include "Folivex/recordview/pages/SaveStreamToFile.h"
#include "Folivex/recordview/pages/WebDisposal.h"
#include "Folivex/recordview/pages/tests/PageTestSupport.h"
#include "Platform/MemoryStream.h"

namespace {

using Folivex::Test::PageFolder;
using Folivex::Test::Serve;
using Folivex::Test::Served;

class PlainFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Lies one level above the Xslt folder. Its text occurs in no other file of the fixture, so
    // finding it in a page proves that the page left the folder.
    folder.Write("secret.txt", "secret bytes");
    folder.Write("Xslt/inside.txt", "inside");
    folder.Write("Xslt/blank.htm", "<html><body>空白</body></html>");
    // These four bytes are no real picture; the type in the answer has to come from the extension.
    folder.Write("Xslt/guide/logo.png", "\x89PNG");
    // Both links lie inside the Xslt folder and lead out of it: out.txt straight to the secret,
    // and up to the root, so that up/secret.txt reaches the same file.
    std::filesystem::create_symlink(folder.Root() / "secret.txt", folder.Xslt() / "out.txt");
    std::filesystem::create_directory_symlink(folder.Root(), folder.Xslt() / "up");
  }
  PageFolder folder{false};
};

TEST_F(PlainFile, ServesFilesByExtension) {
  Served page = Serve("folivex://local/blank.htm");
  EXPECT_EQ(page.result, S_OK);
  EXPECT_EQ(page.text, "<html><body>空白</body></html>");
  EXPECT_EQ(page.mimeType, "text/html; charset=utf-8");

  // The query is not part of the file name, so "?x=1" must not keep logo.png from being found.
  page = Serve("folivex://local/guide/logo.png?x=1");
  EXPECT_EQ(page.text, "\x89PNG");
  EXPECT_EQ(page.mimeType, "image/png");
}

TEST_F(PlainFile, NeverLeavesTheFolder) {
  // Empty and "." segments are dropped, but ".." is refused even where the path would end inside
  // the folder, as the second row shows with /guide/../inside.txt.
  const struct {
    const char* label;
    const char* path;
    bool served;  // the planted rows prove that a served file would be seen
  } cases[] = {
      {"planted: plain file inside", "/inside.txt", true},
      {"planted: dot segments that stay inside", "/./guide/../inside.txt", false},
      {"planted: single dots and empty segments", "/.//./inside.txt", true},
      {"planted: escaped name inside", "/inside%2Etxt", true},
      {"parent segment", "/../secret.txt", false},
      {"escaped parent segment", "/%2e%2e/secret.txt", false},
      {"upper-case escaped parent", "/%2E%2E/secret.txt", false},
      {"escaped slash after dots", "/..%2fsecret.txt", false},
      {"deeper parent", "/guide/../../secret.txt", false},
      {"backslash", "/..\\secret.txt", false},
      {"escaped backslash", "/%5c..%5csecret.txt", false},
      {"NUL byte", "/inside.txt%00.png", false},
      {"link to a file outside", "/out.txt", false},
      {"link to a folder outside", "/up/secret.txt", false},
      {"absolute path", "//" "etc/passwd", false},
  };
  for (const auto& c : cases) {
    const Served page = Serve(std::string("folivex://local") + c.path);
    // A refused path still gives S_OK, because the error text is itself a page. The text therefore
    // has to tell whether a file was served.
    EXPECT_EQ(page.result, S_OK) << c.label;
    EXPECT_EQ(page.text.find("secret bytes"), std::string::npos) << c.label;
    // "root:" is what a page made from the system's passwd file would contain, which the last row
    // asks for.
    EXPECT_EQ(page.text.find("root:"), std::string::npos) << c.label;
    if (c.served) {
      EXPECT_EQ(page.text, "inside") << c.label;
    } else {
      EXPECT_TRUE(page.text.starts_with("无法打开文件：")) << c.label << ": " << page.text;
      EXPECT_EQ(page.mimeType, "text/plain; charset=utf-8") << c.label;
    }
  }
}

TEST_F(PlainFile, MissingFilesAndTheBaseUrlGetTheErrorPage) {
  Served page = Serve("folivex://local/missing/file.htm");
  EXPECT_EQ(page.result, S_OK);
  // The double slash is expected: the address path keeps its leading slash when it is put after
  // the folder and a separator. The brackets hold the system's own text for the error.
  EXPECT_EQ(page.text, "无法打开文件：" + folder.Xslt().string() + "//missing/file.htm[No such file or directory]");

  // An address without a path names the folder itself. Just the beginning of the message is
  // compared, so the system's reason may vary.
  page = Serve("folivex://local");
  EXPECT_EQ(page.result, S_OK);
  EXPECT_TRUE(page.text.starts_with("无法打开文件：" + folder.Xslt().string())) << page.text;
}

TEST_F(PlainFile, AddressesWithoutAPage) {
  // In contrast to a missing file, these requests end with an error code and not with an error
  // page.
  EXPECT_EQ(Serve("").result, INET_E_INVALID_REQUEST);
  // 3000 letters are more than an address may have, so the request is refused before a file is
  // looked for.
  EXPECT_EQ(Serve("folivex://local/" + std::string(3000, 'a')).result, INET_E_INVALID_REQUEST);
  // The record page's handler is installed by the record view's windows.
  EXPECT_EQ(Serve("folivex://local/Literature?EdRecord=1").result, INET_E_INVALID_REQUEST);
}

TEST(SaveStreamToFile, CopiesTheWholeStreamAndLeavesItAtTheEnd) {
  PageFolder folder(false);
  std::string bytes(10000, 'x');
  // The marks sit on the last byte of the first 4096 and on the last byte of the stream, so a
  // block that is lost, repeated or cut short changes the comparison.
  bytes[4095] = 'a';
  bytes[9999] = 'z';
  CComPtr<CMemoryStream> stream = CMemoryStream::Create(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  // The copy has to start at byte 0 wherever the stream stands; starting here would lose the first
  // 123 bytes.
  stream->Seek(123, STREAM_SEEK_SET, nullptr);
  const auto file = folder.Root() / "copy.bin";
  ASSERT_TRUE(SaveStreamToFile(stream, file));
  std::uint64_t position = 0;
  // A move by 0 from the current place changes nothing and just reports the position, expected to
  // be 10000.
  stream->Seek(0, STREAM_SEEK_CUR, &position);
  EXPECT_EQ(position, bytes.size());
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
  // Missing parent folders are not created; the call reports failure instead.
  EXPECT_FALSE(SaveStreamToFile(stream, folder.Root() / "no" / "such" / "folder.bin"));
}

}  // namespace
