#include "FolIO/import/TextInput.h"

#include "Platform/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

namespace FolIO {

namespace {

constexpr std::size_t kReadBlock = std::size_t(1) << 20;
constexpr const char* kUnknownEncoding = "文件的文字编码无法识别（可读的编码为UTF-8、UTF-16、GBK和Windows-1252）";

bool HasByteOrderMark(std::string_view bytes)
{
    return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A byte that Windows-1252 reads as a letter: "À" to "ÿ" (but "×" and "÷"),
// "Š", "Œ", "Ž", "š", "œ", "ž", "Ÿ", "ƒ".
bool IsLatinLetter(unsigned char c)
{
    if (c >= 0xC0)
        return c != 0xD7 && c != 0xF7;
    return c == 0x83 || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

// How much of the text reads as Latin words under Windows-1252: the
// accented letters of words made mostly of plain letters ("Müller",
// "nävus"). A run of such letters without plain ones ("Ö×Ê") is no word.
std::size_t LatinWeight(std::string_view bytes)
{
    std::size_t weight = 0;
    std::size_t plain = 0;
    std::size_t accented = 0;
    const auto endWord = [&] {
        if (plain > accented)
            weight += accented;
        plain = accented = 0;
    };
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (IsAsciiLetter(c))
            ++plain;
        else if (IsLatinLetter(c))
            ++accented;
        else
            endWord();
    }
    endWord();
    return weight;
}

// How much of the text reads as Chinese under GBK: the bytes of the
// characters of GB2312 (common ideographs and full-width punctuation,
// both bytes from 0xA1), which Chinese text is made of. Latin-1 letters
// followed by a plain letter fall into GBK's rarer extension instead, and a
// pair between two plain letters ("Größe") is part of a Latin word: Chinese
// text does not set a single character inside an English word.
std::size_t ChineseWeight(std::string_view bytes)
{
    std::size_t weight = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x81 || lead == 0xFF || i + 1 == bytes.size())
            continue;
        const auto trail = static_cast<unsigned char>(bytes[++i]);
        const bool inWord = i >= 2 && i + 1 < bytes.size() && IsAsciiLetter(static_cast<unsigned char>(bytes[i - 2])) &&
                            IsAsciiLetter(static_cast<unsigned char>(bytes[i + 1]));
        if (lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE && !inWord)
            weight += 2;
    }
    return weight;
}

// How a file's lines end in its bytes: "\n", or its UTF-16 code unit in
// either byte order.
enum class LineEnd { Byte, Utf16Le, Utf16Be };

// A file read a block at a time and handed on in chunks that end at a
// line end, the last at the file's end. A line longer than a block grows
// the buffer. A chunk never ends inside a character: a byte 0x0A is never
// part of one in UTF-8 or GBK, nor the code unit 0x000A inside a UTF-16
// surrogate pair.
class LineChunks {
public:
    LineChunks(const std::filesystem::path& path, std::size_t block, LineEnd lineEnd = LineEnd::Byte)
        : in_(path, std::ios::binary), block_(block), lineEnd_(lineEnd)
    {
    }

    // False at the end of the file and when it cannot be read (Failed).
    bool Next(std::string_view* chunk)
    {
        if (taken_ > 0) {
            std::memmove(buffer_.get(), buffer_.get() + taken_, filled_ - taken_);
            filled_ -= taken_;
            taken_ = 0;
        }
        for (;;) {
            if (!atEnd_) {
                if (filled_ == size_)
                    Grow();
                in_.read(buffer_.get() + filled_, static_cast<std::streamsize>(size_ - filled_));
                filled_ += static_cast<std::size_t>(in_.gcount());
                if (!in_) {
                    failed_ = !in_.eof();
                    atEnd_ = true;
                }
            }
            if (failed_ || filled_ == 0)
                return false;
            const std::string_view held(buffer_.get(), filled_);
            const std::size_t end = atEnd_ ? filled_ : LastLineEnd(held);
            if (end != std::string_view::npos) {
                taken_ = end;
                *chunk = held.substr(0, taken_);
                return true;
            }
        }
    }

    bool Failed() const { return failed_ || !opened_; }

private:
    // Just past the last line end, npos when there is none.
    std::size_t LastLineEnd(std::string_view held) const
    {
        if (lineEnd_ == LineEnd::Byte) {
            const std::size_t at = held.rfind('\n');
            return at == std::string_view::npos ? at : at + 1;
        }
        // Chunks start at even offsets of the file: units are pairs from
        // the buffer's start.
        const char low = lineEnd_ == LineEnd::Utf16Le ? '\n' : '\0';
        const char high = lineEnd_ == LineEnd::Utf16Le ? '\0' : '\n';
        for (std::size_t at = held.size() & ~std::size_t(1); at >= 2; at -= 2)
            if (held[at - 2] == low && held[at - 1] == high)
                return at;
        return std::string_view::npos;
    }

    void Grow()
    {
        const std::size_t size = size_ == 0 ? block_ : size_ * 2;
        auto grown = std::make_unique_for_overwrite<char[]>(size);
        if (filled_ > 0)
            std::memcpy(grown.get(), buffer_.get(), filled_);
        buffer_ = std::move(grown);
        size_ = size;
    }

    std::ifstream in_;
    bool opened_ = in_.is_open();
    std::size_t block_;
    LineEnd lineEnd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::size_t filled_ = 0;
    std::size_t taken_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
};

// What a first pass over a file's chunks tells of its encoding.
struct SourceLook {
    enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be, Gbk, Latin } encoding = Encoding::Unknown;
    // A zero byte (or, in UTF-16, a zero character) somewhere.
    bool zero = false;
    bool unreadable = false;
};

// Runs `each` over the file's chunks; false when it stopped the walk.
template <typename Each>
bool EachChunk(const std::filesystem::path& path, std::size_t block, LineEnd lineEnd, SourceLook& look, Each&& each)
{
    LineChunks chunks(path, block, lineEnd);
    std::string_view chunk;
    for (bool first = true; chunks.Next(&chunk); first = false)
        if (!each(chunk, first))
            return false;
    look.unreadable = chunks.Failed();
    return true;
}

// The encoding DecodeSource would take for the whole file, found a chunk at
// a time: a byte-order mark, else valid UTF-8, else GBK or Windows-1252 by
// the same weights (chunks end at line ends, where no word or character
// runs on).
SourceLook LookAtSource(const std::filesystem::path& path, std::size_t block)
{
    using Encoding = SourceLook::Encoding;
    SourceLook look;
    bool utf8 = true;
    bool utf8Mark = false;
    bool utf16 = false;
    bool plain = EachChunk(path, block, LineEnd::Byte, look, [&](std::string_view chunk, bool first) {
        if (first && (chunk.starts_with("\xFF\xFE") || chunk.starts_with("\xFE\xFF"))) {
            look.encoding = chunk.starts_with("\xFF\xFE") ? Encoding::Utf16Le : Encoding::Utf16Be;
            utf16 = true;
            return false;
        }
        if (chunk.find('\0') != std::string_view::npos) {
            look.zero = true;
            return false;
        }
        if (first && chunk.starts_with("\xEF\xBB\xBF")) {
            chunk.remove_prefix(3);
            utf8Mark = true;
        }
        utf8 = utf8 && Platform::IsValidUtf8(chunk);
        return true;
    });
    if (look.unreadable || look.zero)
        return look;
    if (utf16) {
        const bool little = look.encoding == Encoding::Utf16Le;
        const char* charset = little ? "UTF-16LE" : "UTF-16BE";
        const bool valid = EachChunk(path, block, little ? LineEnd::Utf16Le : LineEnd::Utf16Be, look,
                                     [&](std::string_view chunk, bool first) {
                                         if (first)
                                             chunk.remove_prefix(2);
                                         const std::optional<std::string> text = Platform::ToUtf8(chunk, charset);
                                         look.zero = text && text->find('\0') != std::string::npos;
                                         return text && !look.zero;
                                     });
        if (!valid && !look.zero)
            look.encoding = Encoding::Unknown;
        return look;
    }
    if (plain && utf8) {
        look.encoding = Encoding::Utf8;
        return look;
    }
    // A UTF-8 mark over bytes that are no UTF-8: no guess.
    if (utf8Mark)
        return look;
    bool gbk = true;
    bool latin = true;
    std::size_t latinWeight = 0;
    std::size_t chineseWeight = 0;
    EachChunk(path, block, LineEnd::Byte, look, [&](std::string_view chunk, bool) {
        gbk = gbk && Platform::ToUtf8(chunk, "GBK");
        latin = latin && Platform::ToUtf8(chunk, "WINDOWS-1252");
        latinWeight += LatinWeight(chunk);
        chineseWeight += ChineseWeight(chunk);
        return gbk || latin;
    });
    if (latin && latinWeight > chineseWeight)
        look.encoding = Encoding::Latin;
    else if (gbk)
        look.encoding = Encoding::Gbk;
    return look;
}

constexpr const char* kGbkGuess = "文件没有标明文字编码，已按简体中文（GBK）读取";
constexpr const char* kLatinGuess = "文件没有标明文字编码，已按西欧文字（Windows-1252）读取";

} // namespace

bool FeedTextSource(const std::filesystem::path& path, ImportResult& result,
                    const std::function<void(std::string_view)>& feed, std::size_t block)
{
    using Encoding = SourceLook::Encoding;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        result.Fail(0, "找不到要导入的文件“" + path.string() + "”");
        return true;
    }
    const auto unreadable = [&] {
        result.Fail(0, "无法读取要导入的文件“" + path.string() + "”");
        return true;
    };
    block = std::max<std::size_t>(block, 2);
    // The encoding is known only once every byte was seen: a first pass
    // looks, the second reads.
    const SourceLook look = LookAtSource(path, block);
    if (look.unreadable)
        return unreadable();
    if (look.zero || look.encoding == Encoding::Unknown)
        return false;
    const char* charset = nullptr;
    LineEnd lineEnd = LineEnd::Byte;
    switch (look.encoding) {
    case Encoding::Utf16Le:
        charset = "UTF-16LE";
        lineEnd = LineEnd::Utf16Le;
        break;
    case Encoding::Utf16Be:
        charset = "UTF-16BE";
        lineEnd = LineEnd::Utf16Be;
        break;
    case Encoding::Gbk:
        charset = "GBK";
        result.warnings.push_back({0, ImportLoss::Corrected, kGbkGuess, true});
        break;
    case Encoding::Latin:
        charset = "WINDOWS-1252";
        result.warnings.push_back({0, ImportLoss::Corrected, kLatinGuess, true});
        break;
    default:
        break;
    }
    LineChunks chunks(path, block, lineEnd);
    std::string_view chunk;
    for (bool first = true; chunks.Next(&chunk); first = false) {
        if (!charset) {
            feed(chunk);
            continue;
        }
        if (first && lineEnd != LineEnd::Byte)
            chunk.remove_prefix(2);
        // The first pass read every chunk so; a file changed since reads
        // as it is now.
        const std::optional<std::string> text = Platform::ToUtf8(chunk, charset);
        if (!text) {
            result.Fail(0, kUnknownEncoding);
            return true;
        }
        if (!text->empty())
            feed(*text);
    }
    if (chunks.Failed())
        return unreadable();
    return true;
}

std::optional<std::string> ReadSourceFile(const std::filesystem::path& path, ImportResult& result)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        result.Fail(0, "找不到要导入的文件“" + path.string() + "”");
        return std::nullopt;
    }
    // Read a block at a time into room reserved for the whole file: a
    // character-by-character copy cost a tenth of a large import's time,
    // and a string sized up front is filled with zeros first.
    std::ifstream in(path, std::ios::binary);
    const auto size = std::filesystem::file_size(path, error);
    std::string bytes;
    if (!error)
        bytes.reserve(static_cast<std::size_t>(size));
    const auto block = std::make_unique_for_overwrite<char[]>(kReadBlock);
    while (in && !error) {
        in.read(block.get(), static_cast<std::streamsize>(kReadBlock));
        bytes.append(block.get(), static_cast<std::size_t>(in.gcount()));
    }
    if (error || !in.eof()) {
        result.Fail(0, "无法读取要导入的文件“" + path.string() + "”");
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> DecodeSource(std::string_view bytes, ImportResult& result)
{
    std::optional<std::string> text;
    if (HasByteOrderMark(bytes) || Platform::IsValidUtf8(bytes)) {
        text = Platform::DecodeTextFile(bytes);
    } else {
        // No mark and no UTF-8: the Windows code page of the program that
        // wrote it, guessed from the bytes.
        // Chinese text with a broken byte is no GBK, but Windows-1252 reads
        // nearly any bytes: it is taken only where it reads as Latin words.
        std::optional<std::string> gbk = Platform::ToUtf8(bytes, "GBK");
        std::optional<std::string> latin = Platform::ToUtf8(bytes, "WINDOWS-1252");
        if (latin && LatinWeight(bytes) > ChineseWeight(bytes)) {
            text = std::move(latin);
            result.warnings.push_back({0, ImportLoss::Corrected, kLatinGuess, true});
        } else if (gbk) {
            text = std::move(gbk);
            result.warnings.push_back({0, ImportLoss::Corrected, kGbkGuess, true});
        }
    }
    if (!text) {
        result.Fail(0, kUnknownEncoding);
        return std::nullopt;
    }
    const std::size_t zero = text->find('\0');
    if (zero != std::string::npos) {
        std::size_t line = 1;
        for (std::size_t i = 0; i < zero; ++i)
            line += (*text)[i] == '\n';
        result.Fail(line, "文件不是文本文件");
        return std::nullopt;
    }
    return text;
}

bool LineReader::Next(std::string_view* line)
{
    if (position_ >= text_.size())
        return false;
    const std::size_t end = text_.find_first_of("\r\n", position_);
    if (end == std::string_view::npos) {
        *line = text_.substr(position_);
        position_ = text_.size();
    } else {
        *line = text_.substr(position_, end - position_);
        position_ = end + (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n' ? 2 : 1);
    }
    ++number_;
    return true;
}

std::string_view Trim(std::string_view text)
{
    // Chinese exports pad with no-break and ideographic spaces as well.
    constexpr std::string_view kBlanks[] = {" ", "\t", "\r", "\n", "\xC2\xA0", "\xE3\x80\x80"};
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        for (std::string_view blank : kBlanks) {
            if (text.starts_with(blank)) {
                text.remove_prefix(blank.size());
                trimmed = true;
            }
            if (text.ends_with(blank)) {
                text.remove_suffix(blank.size());
                trimmed = true;
            }
        }
    }
    return text;
}

} // namespace FolIO
