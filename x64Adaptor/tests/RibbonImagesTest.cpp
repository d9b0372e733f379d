// The ribbon's pictures: which cell a tag names, how its pixels come out,
// broken picture files, and the picture folder the word processor's version
// chooses.

#include "Platform/ComError.h"
#include "tests/support/TempProgramFolder.h"
#include "x64Adaptor/RibbonImages.h"
#include "x64Adaptor/WordAddin64.h"
#include "x64Adaptor/tests/HostObjects.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <array>

namespace fs = std::filesystem;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;
using Rgba = std::array<int, 4>;

namespace {

// A strip of `cells` square cells, each of one colour.
std::string StripPng(int size, const std::vector<Rgba>& cells)
{
    // Saving as PNG needs the handler, and it is added once for the process. wxImage takes
    // ownership of it, so it is not deleted here.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image(size * static_cast<int>(cells.size()), size);
    // Creates the alpha channel, which has to exist before the loop sets single alpha values.
    image.SetAlpha();
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < size; ++y) {
            // Integer division picks the cell: with a size of 16, the columns 80 to 95 give 5.
            const Rgba& c = cells[static_cast<std::size_t>(x / size)];
            image.SetRGB(x, y, static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                         static_cast<unsigned char>(c[2]));
            image.SetAlpha(x, y, static_cast<unsigned char>(c[3]));
        }
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Three cells with opaque, half and no alpha, so a strip of 32-pixel cells is 96 wide and shows
// whether big pictures keep their transparency.
const std::vector<Rgba> kBigCells = {{200, 0, 0, 255}, {0, 150, 0, 128}, {0, 0, 250, 0}};
// Seven cells: x = 0, 16, ..., 96; the strip is 112 wide.
const std::vector<Rgba> kSmallCells = {{10, 20, 30, 255},  {40, 50, 60, 255}, {70, 80, 90, 255}, {1, 2, 3, 255},
                                       {4, 5, 6, 255},     {100, 0, 200, 128}, {7, 8, 9, 0}};

// One pixel is enough to tell the cells apart, as each has a single colour. The picture must hold
// at least one pixel, because the four bytes are read without a check.
Rgba FirstPixel(IRibbonPicture* picture)
{
    std::vector<std::uint8_t> rgba;
    picture->get_Pixels(&rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

TEST(RibbonImages, EachTagGetsItsCellOrAClearAnswer)
{
    CRibbonImages images;
    ASSERT_TRUE(images.LoadFromMemory(StripPng(32, kBigCells), StripPng(16, kSmallCells)));
    // Over white: 100 * 128/255 + 255 * 127/255 = 177, 0 + 127 = 127, 200 * 128/255 + 127 = 227.
    const struct {
        // The number follows the first five characters. 2, 4 and 12 name the big cells 0, 1 and 2;
        // other numbers count cells of the small strip, so 5 starts at 5 * 16 = 80. A tag with
        // nothing after five characters is invalid, whereas text that is no number counts as 0.
        // Negative numbers and ones too large for 32 bits answer S_FALSE like any cell outside the
        // strip.
        const char* tag;
        HRESULT hr;
        int size;
        // Big pictures keep their alpha, while small ones come out opaque. The fully transparent
        // small cell of btnId6 therefore turns plain white.
        Rgba pixel;
    } cases[] = {
        {"btnId2", S_OK, 32, {200, 0, 0, 255}},
        {"btnId4", S_OK, 32, {0, 150, 0, 128}},   // the second big cell, alpha kept
        {"btnId12", S_OK, 32, {0, 0, 250, 0}},
        {"btnId5", S_OK, 16, {177, 127, 227, 255}}, // x = 80 of the small strip, laid on white
        {"btnId6", S_OK, 16, {255, 255, 255, 255}},
        {"btnId1", S_OK, 16, {40, 50, 60, 255}},
        {"abcdeX", S_OK, 16, {10, 20, 30, 255}},  // no number: 0
        {"按钮按钮按3", S_OK, 16, {1, 2, 3, 255}},   // five characters, not five bytes
        {"btnId7", S_FALSE, 0, {}},               // x = 112: past the strip's end
        {"abcde-3", S_FALSE, 0, {}},
        {"abcde99999999999", S_FALSE, 0, {}},
        {"abcde99999999999999999999", S_FALSE, 0, {}},
        {"", E_INVALIDARG, 0, {}},
        {"abcde", E_INVALIDARG, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        CComPtr<IRibbonPicture> picture;
        EXPECT_EQ(images.Cut(c.tag, &picture), c.hr);
        if (c.hr != S_OK) {
            // An answer other than S_OK must leave the caller's pointer empty, also for S_FALSE,
            // which the SUCCEEDED test would take as success.
            EXPECT_FALSE(picture);
            continue;
        }
        ASSERT_TRUE(picture);
        std::int32_t width = 0, height = 0;
        picture->get_Width(&width);
        picture->get_Height(&height);
        EXPECT_EQ(width, c.size);
        EXPECT_EQ(height, c.size);
        EXPECT_EQ(FirstPixel(picture.Get()), c.pixel);
    }
}

TEST(RibbonImages, BrokenPictureFilesAreNotLoaded)
{
    const std::string good = StripPng(16, kSmallCells);
    const struct {
        const char* label;
        // In the "huge" case bytes 16 to 23 of the PNG header, its width and height, are replaced.
        // Each becomes 0x000186A0, which is 100000. The length 8 is given because the text
        // contains zero bytes and would otherwise end at the first.
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"cut in its data", good.substr(0, 81)},
        {"not PNG", "GIF89a this is no picture"},
        // Found by fuzzing, each took seconds to decode: a header claiming
        // 100000 x 100000 pixels, and a file cut inside its picture data.
        {"huge", good.substr(0, 16) + std::string("\x00\x01\x86\xA0\x00\x01\x86\xA0", 8) + good.substr(24)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CRibbonImages images;
        // The broken file is tried in each place with a good one in the other, so neither check
        // can hide behind the other.
        EXPECT_FALSE(images.LoadFromMemory(c.bytes, good));
        EXPECT_FALSE(images.LoadFromMemory(good, c.bytes));
        CComPtr<IRibbonPicture> picture;
        // btnId2 lies in the big strip, which was good in the second attempt. E_FAIL shows that
        // half a load is not kept, and differs from the S_FALSE given for a cell outside loaded
        // strips.
        EXPECT_EQ(images.Cut("btnId2", &picture), E_FAIL);
    }
    // One pixel loads, and every cell lies outside it.
    CRibbonImages tiny;
    // Even btnId0, which starts at x = 0, needs 16 pixels and finds one. A cell that is partly
    // outside counts as outside.
    ASSERT_TRUE(tiny.LoadFromMemory(StripPng(1, {{1, 1, 1, 255}}), StripPng(1, {{1, 1, 1, 255}})));
    for (const char* tag : {"btnId0", "btnId2", "btnId4", "btnId12"}) {
        CComPtr<IRibbonPicture> picture;
        EXPECT_EQ(tiny.Cut(tag, &picture), S_FALSE) << tag;
    }
}

TEST(RibbonImages, TheFolderIsReadOnceBothFilesAreThere)
{
    TempProgramFolder folder;
    folder.WriteFile("wd/toolbar_big.png", StripPng(32, kBigCells));
    CRibbonImages images;
    // This failure must not be remembered, because the same object has to succeed once the second
    // file is written.
    EXPECT_FALSE(images.Load(folder.Path() / "wd")) << "the small strip is missing";
    folder.WriteFile("wd/toolbar_small.png", StripPng(16, kSmallCells));
    ASSERT_TRUE(images.Load(folder.Path() / "wd"));
    // With the files gone, a second success can come from memory alone.
    fs::remove_all(folder.Path() / "wd");
    EXPECT_TRUE(images.Load(folder.Path() / "wd")) << "kept from the first read";
}

TEST(WordAddin64, TheVersionChoosesThePictureFolder)
{
    // The number before the first dot is the major version, and text without a number counts as
    // 12. From 15 on the folder is "wd15", below that "wd", which also covers -1.
    const struct {
        const char* version;
        int major;
        const char* folder;
    } cases[] = {
        {"14.0", 14, "wd"}, {"15.0", 15, "wd15"}, {"16.0", 16, "wd15"}, {"", 12, "wd"},
        {"abc", 12, "wd"},  {"15.0.1", 15, "wd15"}, {"-1", -1, "wd"},
    };
    // A registry file that does not exist means no server can be found, so the add-in works alone
    // and OnConnection still has to answer S_OK and take the version.
    ScopedEnv registry("FOLIVEX_CLASS_REGISTRY", "/nonexistent/classes.reg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(CWordAddin64::MajorVersion(c.version), c.major);
        auto addin = MakeComObject<CWordAddin64>();
        ASSERT_FALSE(addin->HasForwarder());
        EXPECT_EQ(addin->OnConnection(MakeComObject<WordBridgeTest::CHostApplication>(c.version).Get(), 1, nullptr, {}),
                  S_OK);
        EXPECT_EQ(addin->ImageFolder().filename(), c.folder);
        EXPECT_EQ(addin->ImageFolder().parent_path().filename(), "image");
    }
}

TEST(WordAddin64, MissingPictureFilesAnswerFail)
{
    // Keeps a bridge registered on the machine out of the test, so the answers below come from the
    // add-in itself.
    ScopedEnv registry("FOLIVEX_CLASS_REGISTRY", "/nonexistent/classes.reg");
    auto addin = MakeComObject<CWordAddin64>();
    // The test program's folder has no pictures beside it.
    ASSERT_FALSE(fs::exists(addin->ImageFolder() / "toolbar_big.png"));
    CComPtr<IRibbonPicture> picture;
    EXPECT_EQ(addin->RibbonLoadImage("btnId2", &picture), E_FAIL);
    EXPECT_EQ(addin->RibbonLoadImage("", &picture), E_FAIL) << "the files are looked at before the tag";
    EXPECT_FALSE(picture);
}

} // namespace

namespace {

TEST(RibbonImages, TheShippedPicturesHoldACellForTheRibbonsTags)
{
    // Reads the real picture files, where the tests above use strips they draw themselves. Both
    // folders have to serve the same tags, as the host's version decides which one is used.
    for (const char* folder : {"wd", "wd15"}) {
        SCOPED_TRACE(folder);
        CRibbonImages images;
        ASSERT_TRUE(images.Load(Folivex::Test::BuildProgramFolder() / "image" / folder));
        // btnId39 reaches furthest: its cell starts at 39 * 16 = 624, so the small strip has to be
        // at least 640 pixels wide.
        for (const char* tag : {"btnId0", "btnId2", "btnId4", "btnId12", "btnId39"}) {
            CComPtr<IRibbonPicture> picture;
            EXPECT_EQ(images.Cut(tag, &picture), S_OK) << tag;
        }
    }
}

} // namespace
