/*
 * Exercises an in-memory COM stream through the IStream calls: reading, writing, seeking,
 * resizing, copying and refusing bad arguments. Each test creates its own stream, and reads and
 * writes in it share one position, so the order of the calls decides what every step sees. ReadAll
 * starts at that position, which is why a test seeks to 0 before it compares the whole content.
 * Where the raw bytes matter, the test holds the concrete class and compares Bytes instead.
 */
#include "Platform/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Makes a single Read from the current position and so moves it. Content beyond 64 bytes would be
// cut off; reaching the end early must still return S_OK.
std::string ReadAll(IStream* stream)
{
    std::string text(64, '\0');
    ULONG read = 0;
    EXPECT_EQ(stream->Read(text.data(), static_cast<ULONG>(text.size()), &read), S_OK);
    // Cutting by the reported count, not at a terminator, keeps zero bytes inside the text, which
    // SeekEdges compares.
    text.resize(read);
    return text;
}

std::uint64_t SizeOf(IStream* stream)
{
    // STATFLAG_NONAME asks for no name, so there is no allocated string to free afterwards.
    STATSTG stat;
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
    return stat.cbSize;
}

TEST(MemoryStream, WritesReadsAndSeeks)
{
    CComPtr<IStream> stream = CMemoryStream::Create();
    ULONG written = 0;
    ASSERT_EQ(stream->Write("hello world", 11, &written), S_OK);
    EXPECT_EQ(written, 11u);
    EXPECT_EQ(ReadAll(stream), "") << "the position is at the end after a write";

    std::uint64_t position = 99;
    // Five back from the end of 11 bytes is 6, the "w"; the starting 99 shows that Seek filled the
    // variable in.
    ASSERT_EQ(stream->Seek(-5, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position, 6u);
    EXPECT_EQ(ReadAll(stream), "world");

    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
    char two[2];
    ULONG read = 0;
    ASSERT_EQ(stream->Read(two, 2, &read), S_OK);
    // The two bytes read left the position at 2, so one further is 3, the second "l" of "hello".
    ASSERT_EQ(stream->Seek(1, STREAM_SEEK_CUR, &position), S_OK);
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(stream->Write("P", 1, nullptr), S_OK);
    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(ReadAll(stream), "helPo world") << "a write inside the stream overwrites in place";
    EXPECT_EQ(SizeOf(stream), 11u);
}

TEST(MemoryStream, SeekEdges)
{
    CComPtr<IStream> stream = CMemoryStream::Create({'a', 'b', 'c'});
    std::uint64_t position = 0;

    EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_SET, &position), STG_E_INVALIDFUNCTION);
    // The origin is the size, 3, so the sum would not fit a signed 64-bit position.
    EXPECT_EQ(stream->Seek(INT64_MAX, STREAM_SEEK_END, &position), STG_E_INVALIDFUNCTION) << "overflow";
    EXPECT_EQ(stream->Seek(0, 7, &position), STG_E_INVALIDFUNCTION) << "unknown origin";
    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_CUR, &position), S_OK);
    EXPECT_EQ(position, 0u) << "failed seeks leave the position";

    // Seeking past the end is allowed and adds no bytes. The write at 5 then makes the size 6,
    // with bytes 3 and 4 as the gap.
    ASSERT_EQ(stream->Seek(5, STREAM_SEEK_SET, &position), S_OK);
    EXPECT_EQ(ReadAll(stream), "") << "reading past the end gives nothing";
    ASSERT_EQ(stream->Write("z", 1, nullptr), S_OK);
    EXPECT_EQ(SizeOf(stream), 6u);
    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(ReadAll(stream), std::string("abc\0\0z", 6)) << "the gap is zero-filled";
}

TEST(MemoryStream, SetSizeKeepsThePositionAndZeroFills)
{
    CComPtr<CMemoryStream> stream = CMemoryStream::Create({'a', 'b', 'c', 'd'});
    ASSERT_EQ(stream->Seek(3, STREAM_SEEK_SET, nullptr), S_OK);
    // The position, 3, now lies beyond the two remaining bytes and must stay there; growing again
    // must give 0, not the old "c".
    ASSERT_EQ(stream->SetSize(2), S_OK);
    EXPECT_EQ(stream->Bytes(), (std::vector<std::uint8_t>{'a', 'b'}));
    std::uint64_t position = 0;
    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_CUR, &position), S_OK);
    EXPECT_EQ(position, 3u);
    ASSERT_EQ(stream->SetSize(3), S_OK);
    EXPECT_EQ(stream->Bytes(), (std::vector<std::uint8_t>{'a', 'b', 0}));
    ASSERT_EQ(stream->SetSize(0), S_OK);
    EXPECT_EQ(SizeOf(stream.Get()), 0u);
}

TEST(MemoryStream, CopyToCopiesFromThePositionUpToTheCount)
{
    CComPtr<IStream> source = CMemoryStream::Create({'0', '1', '2', '3', '4', '5'});
    CComPtr<CMemoryStream> target = CMemoryStream::Create();
    ASSERT_EQ(source->Seek(2, STREAM_SEEK_SET, nullptr), S_OK);

    std::uint64_t read = 0;
    std::uint64_t written = 0;
    ASSERT_EQ(source->CopyTo(target, 3, &read, &written), S_OK);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(written, 3u);
    // The first copy moved the source from 2 to 5, leaving one byte, and the target appends
    // because its position moved as well.
    ASSERT_EQ(source->CopyTo(target, 100, &read, &written), S_OK);
    EXPECT_EQ(read, 1u) << "only what is left";
    EXPECT_EQ(target->Bytes(), (std::vector<std::uint8_t>{'2', '3', '4', '5'}));
    ASSERT_EQ(source->CopyTo(target, 100, &read, &written), S_OK);
    EXPECT_EQ(read, 0u);

    EXPECT_EQ(source->CopyTo(nullptr, 1, &read, &written), STG_E_INVALIDPOINTER);
}

TEST(MemoryStream, RefusesNullBuffersAndUnofferedCalls)
{
    CComPtr<IStream> stream = CMemoryStream::Create({'a'});
    ULONG count = 7;
    EXPECT_EQ(stream->Read(nullptr, 1, &count), STG_E_INVALIDPOINTER);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(stream->Write(nullptr, 1, &count), STG_E_INVALIDPOINTER);
    EXPECT_EQ(stream->Write(nullptr, 0, &count), S_OK) << "nothing to write";
    EXPECT_EQ(stream->Stat(nullptr, STATFLAG_DEFAULT), STG_E_INVALIDPOINTER);
    // A non-null start value shows that Clone clears the pointer even when it fails; it is not
    // dereferenced.
    IStream* clone = reinterpret_cast<IStream*>(0x1);
    EXPECT_EQ(stream->Clone(&clone), E_NOTIMPL);
    EXPECT_EQ(clone, nullptr);
    EXPECT_EQ(stream->LockRegion(0, 1, 0), STG_E_INVALIDFUNCTION);
    EXPECT_TRUE(stream.QueryInterface<IStream>());
}

} // namespace
