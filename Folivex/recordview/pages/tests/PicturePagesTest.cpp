// Thumbnails and file-type icons, read back as the pictures the browser gets.
#include <fstream>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <zlib.h>

#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/ServedFiles.h"
#include "Folivex/recordview/pages/WebDisposal.h"
#include "Folivex/recordview/pages/WebProtocolFilter.h"
#include "Folivex/recordview/pages/tests/PageTestSupport.h"

namespace {

using Folivex::Test::PageFolder;
using Folivex::Test::Serve;

// Installs the window-bound handlers, as the program's start-up does.
void InstallPictureHandlers() {
  // The filter is a function-local static: it is built on the first call and lives until the
  // program ends, so it outlives the fixtures that use it. Later calls register the same object
  // again and expect S_OK from that too.
  static CWebProtocolFilter filter;
  // A failed ASSERT returns from this helper alone; SetUp would carry on.
  ASSERT_EQ(filter.Register("folivex"), S_OK);
}

// Returns an invalid image both when the page fails and when its bytes are no PNG, so callers test
// IsOk(). mimeType is left untouched unless the page was served.
wxImage Picture(const std::string& url, std::string* mimeType = nullptr) {
  const auto page = Serve(url);
  if (page.result != S_OK) return wxImage();
  if (mimeType) *mimeType = page.mimeType;
  wxMemoryInputStream in(page.text.data(), page.text.size());
  wxImage image;
  // The type is given outright instead of being detected, so a thumbnail sent in another format
  // would come back invalid.
  image.LoadFile(in, wxBITMAP_TYPE_PNG);
  return image;
}

// A PNG file whose header claims the size: no pixels follow.
void WritePngHeader(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height) {
  // PNG stores its numbers with the highest byte first: 20000 is 0x00004E20 and becomes the bytes
  // 00 00 4E 20.
  auto be = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  // A chunk is length, type, data and checksum. The length counts the data alone, while the
  // checksum covers type and data, which is why body is joined first. For IEND the length is 0 and
  // the checksum covers just the four letters.
  auto chunk = [&](const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
    return be(static_cast<std::uint32_t>(data.size())) + body + be(crc);
  };
  // The last five bytes are bit depth 8, colour type 6 (RGB with alpha) and three zeros. The
  // explicit length keeps the zero bytes, which would otherwise end the string early.
  const std::string header = be(width) + be(height) + std::string("\x08\x06\x00\x00\x00", 5);
  std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << chunk("IHDR", header)
                                        << chunk("IEND", "");
}

class PicturePages : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPictureHandlers();
    // Must come before SaveFile below and before Picture() decodes a page, as both need the PNG
    // handler.
    wxInitAllImageHandlers();
    wxImage wide(200, 100);
    // The red value of 200 is what Thumbnails looks for in the middle of the scaled picture.
    wide.SetRGB(wxRect(0, 0, 200, 100), 200, 30, 30);
    // The blank and the Chinese letters in the name make the requests depend on the escaping in
    // Url().
    picture = (folder.Root() / "图片 wide.png").string();
    ASSERT_TRUE(wide.SaveFile(wxString::FromUTF8(picture), wxBITMAP_TYPE_PNG));
    // The folder stands for the database's attachments.
    CServedFiles::Instance().AllowFolder(folder.Root());
  }
  // CServedFiles is shared by the whole program, so without this the folder would stay registered
  // for later tests. The folder member still exists here, as members go after TearDown.
  void TearDown() override { CServedFiles::Instance().Forget(folder.Root()); }
  // The query is appended as it stands, so it has to start with "&" or be empty.
  std::string Url(const std::string& query) const {
    return "folivex://local/ThumbnailImage?File=" + EscapeUrlComponent(picture) + query;
  }
  PageFolder folder;
  std::string picture;
};

TEST_F(PicturePages, Thumbnails) {
  std::string mimeType;
  wxImage image = Picture(Url(""), &mimeType);
  ASSERT_TRUE(image.IsOk());
  EXPECT_EQ(mimeType, "image/png");
  // The default box is 48 x 48. The wider side fills it and the height follows: 100 * 48 / 200 =
  // 24.
  EXPECT_EQ(image.GetSize(), wxSize(48, 24));

  // With AbsSize the image takes the size of the box and the picture is centred in it: (48 - 24) /
  // 2 = 12 free rows above and below, so it covers rows 12 to 35. The alpha checks probe both
  // sides of each edge.
  image = Picture(Url("&AbsSize=1"));
  ASSERT_TRUE(image.IsOk());
  EXPECT_EQ(image.GetSize(), wxSize(48, 48));
  ASSERT_TRUE(image.HasAlpha());
  EXPECT_EQ(image.GetAlpha(24, 5), 0) << "transparent above the picture";
  EXPECT_EQ(image.GetAlpha(24, 11), 0);
  EXPECT_EQ(image.GetAlpha(24, 12), 255) << "the picture starts at row 12";
  EXPECT_EQ(image.GetAlpha(24, 35), 255);
  EXPECT_EQ(image.GetAlpha(24, 36), 0);
  EXPECT_EQ(image.GetRed(24, 24), 200);

  // The mixed case of the names shows that parameters are matched without regard to case. A 60 x
  // 30 box has the picture's own 2:1 shape, so the stretching itself shows in the next request,
  // where a 48 x 48 box is filled completely.
  image = Picture(Url("&Scale=0&width=60&HEIGHT=30"));
  EXPECT_EQ(image.GetSize(), wxSize(60, 30));
  image = Picture(Url("&Scale=0"));
  EXPECT_EQ(image.GetSize(), wxSize(48, 48));
}

TEST_F(PicturePages, PicturesThatGiveNoPage) {
  folder.Write("empty.png", "");
  // The length is 8 signature bytes plus the 10 of "not really", so the file starts like a PNG and
  // then breaks off.
  folder.Write("corrupt.png", std::string("\x89PNG\r\n\x1a\nnot really", 18));
  // The header claims 400 million pixels, four times the limit, in a file of 45 bytes.
  WritePngHeader(folder.Root() / "huge.png", 20000, 20000);
  WritePngHeader(folder.Root() / "zero.png", 0, 0);
  // The rows built with Url() name the good picture, so there the size of the box is the sole
  // reason for the refusal.
  const struct {
    const char* label;
    std::string url;
  } cases[] = {
      {"no file", "folivex://local/ThumbnailImage"},
      {"missing file", "folivex://local/ThumbnailImage?File=/no/such/picture.png"},
      {"empty file", "folivex://local/ThumbnailImage?File=" + (folder.Root() / "empty.png").string()},
      {"corrupt picture", "folivex://local/ThumbnailImage?File=" + (folder.Root() / "corrupt.png").string()},
      {"above 100 megapixels", "folivex://local/ThumbnailImage?File=" + (folder.Root() / "huge.png").string()},
      {"0 x 0 picture", "folivex://local/ThumbnailImage?File=" + (folder.Root() / "zero.png").string()},
      {"a folder", "folivex://local/ThumbnailImage?File=" + folder.Root().string()},
      {"box of 0", Url("&Width=0")},
      {"box too large", Url("&Height=5000")},
      {"negative box", Url("&Width=-48")},
  };
  for (const auto& c : cases) EXPECT_EQ(Serve(c.url).result, INET_E_CANNOT_LOAD_DATA) << c.label;
}

// A page address may name any path: only registered files and files inside
// the registered folders are read.
TEST_F(PicturePages, OnlyRegisteredFilesAreRead) {
  PageFolder elsewhere(false);
  const std::string outside = (elsewhere.Root() / "private.png").string();
  // The file is a real picture, so a refusal is due to where it lies and not to its content.
  ASSERT_TRUE(wxImage(20, 10).SaveFile(wxString::FromUTF8(outside), wxBITMAP_TYPE_PNG));
  const std::string link = (folder.Root() / "link.png").string();
  // The link itself lies inside the registered folder; the row below expects the place of its
  // target to decide.
  std::filesystem::create_symlink(outside, link);
  const auto thumbnail = [](const std::string& file) {
    return "folivex://local/ThumbnailImage?File=" + EscapeUrlComponent(file);
  };
  const struct {
    const char* label;
    std::string file;
  } refused[] = {
      {"a system file", "/etc/hostname"},
      {"a picture outside the folders", outside},
      {"dot-dot out of the folder", (folder.Root() / ".." / elsewhere.Root().filename() / "private.png").string()},
      {"a link out of the folder", link},
      {"a relative path", "private.png"},
  };
  for (const auto& c : refused) EXPECT_EQ(Serve(thumbnail(c.file)).result, INET_E_CANNOT_LOAD_DATA) << c.label;

  // The same address is refused, served and refused again while the file stays unchanged, so
  // registration alone makes the difference. Forget takes a single file here and a folder in
  // TearDown.
  CServedFiles::Instance().AllowFile(outside);
  EXPECT_TRUE(Picture(thumbnail(outside)).IsOk()) << "registered by the view that shows it";
  CServedFiles::Instance().Forget(outside);
  EXPECT_EQ(Serve(thumbnail(outside)).result, INET_E_CANNOT_LOAD_DATA) << "forgotten";
}

TEST_F(PicturePages, IconsOfFileTypes) {
  std::string mimeType;
  // The file does not exist and is not registered, and still has an icon: the name is enough for
  // this page.
  wxImage large = Picture("folivex://local/GetIcon?File=/no/such/report.pdf", &mimeType);
  ASSERT_TRUE(large.IsOk());
  EXPECT_EQ(mimeType, "image/png");
  EXPECT_EQ(large.GetSize(), wxSize(32, 32));
  EXPECT_TRUE(large.HasAlpha());
  // type=1 asks for the 16 x 16 icon instead of the 32 x 32 one. Page and parameter names are in
  // lower case here and work the same.
  wxImage small = Picture("folivex://local/geticon?file=notes.txt&type=1");
  ASSERT_TRUE(small.IsOk());
  EXPECT_EQ(small.GetSize(), wxSize(16, 16));
  EXPECT_TRUE(Picture("folivex://local/GetIcon?File=").IsOk()) << "no name: the generic icon";
}

}  // namespace
