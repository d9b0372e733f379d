// Saved web pages: the list of packs, the pack reader and their pages.
#include <gtest/gtest.h>

#include "Folivex/recordview/pages/SnapshotList.h"
#include "Folivex/recordview/pages/SnapshotPack.h"
#include "Folivex/recordview/pages/WebDisposal.h"
#include "Folivex/recordview/pages/tests/PageTestSupport.h"

namespace {

using Folivex::Test::PageFolder;
using Folivex::Test::Serve;
using Folivex::Test::WritePack;

std::string IdOf(const std::string& url) {
  const size_t start = url.find("NETID:") + 6;
  return url.substr(start, 8);
}

class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    pack = folder.Root() / "Page.kni";
    // Two entries differ in case alone and have different contents, so a lookup that ignored case
    // would return the wrong one. The document type and comment in front of the html element fix
    // the place where the policy must go.
    WritePack(pack, {{"Content.htm", "<!DOCTYPE html><!-- saved --><html><head><title>保存的网页</title></head>"
                                     "<body><script>document.title='x'</script></body></html>"},
                     {"images/a.png", "\x89PNG"},
                     {"Images/A.png", "upper"},
                     {"style.css", "body{}"}});
  }
  PageFolder folder;
  std::filesystem::path pack;
};

TEST_F(Snapshot, ServesThePackEntries) {
  // The call enters the pack in the shared SnapshotList and returns an address with its id;
  // serving that address leads back to the pack through the list.
  const std::string url = BuildNetIdUrl(pack.string());
  ASSERT_TRUE(url.starts_with("folivex://local/NETID:"));
  EXPECT_TRUE(url.ends_with("/Content.htm"));
  auto page = Serve(url);
  EXPECT_EQ(page.result, S_OK);
  EXPECT_EQ(page.mimeType, "text/html");
  // The page as saved, with the outside pages' policy in front of its first
  // element (that the browser honours it is the browser tests' business).
  const size_t policy = page.text.find("<meta http-equiv=\"Content-Security-Policy\"");
  // The policy starts at 15 + 14 = 29, right after the document type and the comment. In front of
  // the document type it would put the browser into quirks mode.
  EXPECT_EQ(policy, std::string("<!DOCTYPE html><!-- saved -->").size()) << page.text;
  EXPECT_TRUE(page.text.ends_with("<html><head><title>保存的网页</title></head><body><script>document.title='x'</script>"
                                  "</body></html>"));

  // No slash at the end, so that the rows can choose between "/" and a backslash.
  const std::string base = "folivex://local/NETID:" + IdOf(url);
  const struct {
    const char* label;
    std::string url;
    std::string text;
  } cases[] = {
      {"relative picture", base + "/images/a.png", "\x89PNG"},
      {"case matters", base + "/Images/A.png", "upper"},
      {"backslashes", base + "\\images\\a.png", "\x89PNG"},
      {"escaped backslashes", base + "/images%5Ca.png", "\x89PNG"},
      {"escaped name", base + "/%73tyle.css", "body{}"},
      {"lower-case id", "folivex://local/netid:" + [&] {
         // The digits A to F of the id may arrive in lower case, together with a lower-case
         // "netid:", and must find the same pack.
         std::string id = IdOf(url);
         for (char& c : id) c = static_cast<char>(std::tolower(c));
         return id;
       }() + "/style.css", "body{}"},
  };
  for (const auto& c : cases) EXPECT_EQ(Serve(c.url).text, c.text) << c.label;
  EXPECT_EQ(Serve(base + "/images/a.png").mimeType, "image/png");
}

TEST_F(Snapshot, ErrorsAreThePlainPages) {
  const std::string url = BuildNetIdUrl(pack.string());
  const std::string base = "folivex://local/NETID:" + IdOf(url);
  // Neither images/a.png nor Images/A.png matches this spelling.
  auto page = Serve(base + "/IMAGES/a.png");
  EXPECT_EQ(page.text, "无法提取文件内容：" + pack.string() + ";IMAGES/a.png");
  EXPECT_EQ(page.mimeType, "text/plain; charset=utf-8");
  // ".." is not resolved inside a pack. It is part of the entry name that is looked up, and the
  // pack has no such entry.
  EXPECT_EQ(Serve(base + "/../Content.htm").text, "无法提取文件内容：" + pack.string() + ";../Content.htm");

  // An id that is no hexadecimal number and one with nine digits, too long for 32 bits, are both
  // treated as id 0, for which the list has no pack.
  page = Serve("folivex://local/NETID:zz/Content.htm");
  EXPECT_EQ(page.text, "无法找到记录：NETID=0x00000000");
  page = Serve("folivex://local/NETID:123456789/Content.htm");
  EXPECT_EQ(page.text, "无法找到记录：NETID=0x00000000");

  // BuildNetIdUrl hands out an address although the file does not exist; the failure shows when
  // the page is served.
  const std::string missing = BuildNetIdUrl((folder.Root() / "gone.kni").string());
  EXPECT_EQ(Serve(missing).text, "无法提取文件内容：" + (folder.Root() / "gone.kni").string() + ";Content.htm");
  // Starts with the signature of a zip entry, yet cannot be opened as a pack. The page is the same
  // as for a missing file.
  folder.Write("broken.kni", "PK\x03\x04 not really a zip");
  EXPECT_EQ(Serve(BuildNetIdUrl((folder.Root() / "broken.kni").string())).text,
            "无法提取文件内容：" + (folder.Root() / "broken.kni").string() + ";Content.htm");
}

TEST_F(Snapshot, TheListKeepsOneHundredAndOnePacks) {
  const std::string first = (folder.Root() / "first.kni").string();
  const std::string url = BuildNetIdUrl(first);
  // A path that is already in the list keeps its id, so asking again yields the same address.
  EXPECT_EQ(BuildNetIdUrl(first), url);
  EXPECT_NE(BuildNetIdUrl(first + "X"), url);
  // Paths compare exactly: another case is another pack.
  const std::string upper = (folder.Root() / "FIRST.kni").string();
  EXPECT_NE(BuildNetIdUrl(upper), url);
  // With the three paths above, 103 different packs are entered, two more than the list keeps. The
  // oldest entries make way, and first.kni was the earliest of these. Entries left by other tests
  // do not matter, as they are older still.
  for (int i = 0; i < 100; ++i) BuildNetIdUrl(first + std::to_string(i));
  EXPECT_EQ(SnapshotList::Instance().Size(), SnapshotList::kMaxEntries);
  const std::string id = IdOf(url);
  // The message repeats the id from the address: the id was valid and its entry is gone.
  EXPECT_EQ(Serve(url).text, "无法找到记录：NETID=0x" + id);
}

TEST_F(Snapshot, IdsAreRandomAndUseTheWholeRange) {
  bool highDigit = false;
  // With evenly spread ids the first of the 8 digits is 0 in one case out of 16, so 64 zeros in a
  // row practically cannot happen. Ids counted up from a small number would have 0 there each
  // time.
  for (int i = 0; i < 64 && !highDigit; ++i) {
    const std::string url = BuildNetIdUrl((folder.Root() / ("p" + std::to_string(i) + ".kni")).string());
    highDigit = IdOf(url)[0] != '0';
  }
  EXPECT_TRUE(highDigit);
  const std::string url = BuildNetIdUrl(pack.string());
  EXPECT_EQ(Serve(url).result, S_OK);
  EXPECT_NE(Serve(url).text.find("保存的网页"), std::string::npos);
}

TEST_F(Snapshot, PackReader) {
  EXPECT_TRUE(PackHasContent(pack));
  // A readable pack without Content.htm does not count as having content, and neither does a file
  // that is missing.
  WritePack(folder.Root() / "empty.kni", {{"other.htm", "x"}});
  EXPECT_FALSE(PackHasContent(folder.Root() / "empty.kni"));
  EXPECT_FALSE(PackHasContent(folder.Root() / "none.kni"));

  // An entry above the limit is refused however well it packs.
  WritePack(folder.Root() / "big.kni",
            {{"Content.htm", std::string(CSnapshotPack::kMaxEntrySize + 1, ' ')}, {"small.htm", "ok"}});
  CSnapshotPack big;
  ASSERT_TRUE(big.Open(folder.Root() / "big.kni"));
  // The oversized entry is still listed; the limit applies when it is extracted. The refusal
  // leaves the reader usable, as small.htm comes out right after it.
  EXPECT_TRUE(big.HasEntry("Content.htm"));
  EXPECT_EQ(big.Extract("Content.htm"), std::nullopt);
  EXPECT_EQ(big.Extract("small.htm"), std::vector<std::uint8_t>({'o', 'k'}));
  EXPECT_EQ(big.Extract(""), std::nullopt);
}

}  // namespace
