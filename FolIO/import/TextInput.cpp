#include "FolIO/import/TextInput.h"

#include "Platform/TextCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <memory>

namespace FolIO {

namespace {

constexpr std::size_t kReadBlock = std::size_t(1) << 20;
// The longest line a line format is read with; the rest of a longer one is
// dropped (a field's own limit, shorter, says so in the report).
constexpr std::size_t kLineLimit = std::size_t(4) << 20;
constexpr const char* kUnknownEncoding = "文件的文字编码无法识别（可读的编码为UTF-8、UTF-16、GBK和Windows-1252）";
constexpr const char* kCutCharacter = "文件在一个字符的中间结束（文件不完整），最后这个不完整的字符没有导入";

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

// A byte at `i` that Windows-1252 reads as a sign of Western text and that
// is no part of a GB2312 character: the typographic quotes and dashes
// (0x91-0x97, never a byte of GB2312, and taken only where no lead byte
// stands before), and "°" and "µ" before a byte that cannot follow them in
// a GB2312 character ("10 µg", "37 °C"; as lead bytes they begin "啊" and
// "的").
bool IsLatinSign(std::string_view bytes, std::size_t i)
{
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x91 && c <= 0x97)
        return i == 0 || static_cast<unsigned char>(bytes[i - 1]) < 0x81;
    if (c == 0xB0 || c == 0xB5)
        return i + 1 == bytes.size() || static_cast<unsigned char>(bytes[i + 1]) < 0xA1;
    return false;
}

// A byte that Windows-1252 reads as a symbol and that Western text never
// sets between the letters of a word ("¨", "ª", "¢", "©" and the like; the
// soft hyphen, "´" used as an apostrophe and the Catalan "·" are set there).
bool IsLatinSymbol(unsigned char c)
{
    return c >= 0xA1 && c <= 0xBF && c != 0xAD && c != 0xB4 && c != 0xB7;
}

// How much of the text reads as Latin words under Windows-1252: the
// accented letters of words made mostly of plain letters ("Müller",
// "nävus"), and the signs of Western text (IsLatinSign), less the symbols
// standing inside a word (IsLatinSymbol: "Bol¨ªvar" is GBK's "Bolívar"). A
// run of accented letters without plain ones ("Ö×Ê") is no word.
std::ptrdiff_t LatinWeight(std::string_view bytes)
{
    std::ptrdiff_t weight = 0;
    std::size_t plain = 0;
    std::size_t accented = 0;
    const auto endWord = [&] {
        if (plain > accented)
            weight += static_cast<std::ptrdiff_t>(accented);
        plain = accented = 0;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (IsAsciiLetter(c)) {
            ++plain;
        } else if (IsLatinLetter(c)) {
            ++accented;
        } else {
            endWord();
            weight += IsLatinSign(bytes, i);
        }
    }
    endWord();
    // Each run of bytes from 0x80 once, with the plain letters around it.
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        std::ptrdiff_t symbols = 0;
        for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x80; ++i)
            symbols += IsLatinSymbol(static_cast<unsigned char>(bytes[i]));
        if (start > 0 && i < bytes.size() && IsAsciiLetter(static_cast<unsigned char>(bytes[start - 1])) &&
            IsAsciiLetter(static_cast<unsigned char>(bytes[i])))
            weight -= symbols;
    }
    return weight;
}

// How much of the text reads as Chinese under GBK: the bytes of the
// characters of GB2312 (common ideographs and full-width punctuation,
// both bytes from 0xA1), which Chinese text is made of. Latin-1 letters
// followed by a plain letter fall into GBK's rarer extension instead, and a
// pair between two plain letters ("Größe") is part of a Latin word: Chinese
// text does not set a single character inside an English word. GBK's own
// accented Latin letters (A8A1-A8C0: "á", "í", "ü", ...) are the exception:
// inside a word they are how GBK writes "Bolívar".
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
        const bool gbkLatin = lead == 0xA8 && trail >= 0xA1 && trail <= 0xC0;
        if (lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE && (!inWord || gbkLatin))
            weight += 2;
    }
    return weight;
}

// Windows-1252 where it reads the bytes and they weigh at least as much as
// Latin as they do as Chinese: a tie, and bytes GBK cannot read at all, are
// Western text (Western programs write these files far more often than
// Chinese ones write text without Chinese characters). Chinese text with a
// broken character still weighs as Chinese: it is no text in either.
bool ReadsAsLatin(bool latinReads, std::ptrdiff_t latinWeight, std::size_t chineseWeight)
{
    return latinReads && latinWeight >= static_cast<std::ptrdiff_t>(chineseWeight);
}

// How a file's lines end in its bytes: "\n", or its UTF-16 code unit in
// either byte order.
enum class LineEnd { Byte, Utf16Le, Utf16Be };

// A file read a block at a time and handed on in chunks that end at a
// line end ("\n", or "\r" of a file whose lines end so), the last at the
// file's end. A line longer than a block grows the buffer up to
// kLineLimit; the rest of a longer line is skipped, so that no file shape
// holds more than a block and a line in memory. A chunk never ends inside a
// character: a byte 0x0A or 0x0D is never part of one in UTF-8 or GBK, nor
// the code units 0x000A and 0x000D inside a UTF-16 surrogate pair.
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
            if (failed_)
                return false;
            if (skip_ != Skip::None)
                SkipCutLine();
            if (filled_ == 0) {
                if (atEnd_)
                    return false;
                continue;
            }
            const std::string_view held(buffer_.get(), filled_);
            const std::size_t end = atEnd_ ? filled_ : LastLineEnd(held);
            if (end != std::string_view::npos) {
                taken_ = end;
                *chunk = held.substr(0, taken_);
                return true;
            }
            if (filled_ >= kLineLimit) {
                *chunk = CutLine();
                return true;
            }
        }
    }

    bool Failed() const { return failed_ || !opened_; }

private:
    std::size_t Unit() const { return lineEnd_ == LineEnd::Byte ? 1 : 2; }

    // The line end character at `at` of the held bytes: '\n', '\r' or 0.
    char LineEndAt(std::string_view held, std::size_t at) const
    {
        if (lineEnd_ == LineEnd::Byte)
            return held[at] == '\n' || held[at] == '\r' ? held[at] : 0;
        const char low = held[at], high = held[at + 1];
        const char unit = lineEnd_ == LineEnd::Utf16Le ? (high == 0 ? low : 0) : (low == 0 ? high : 0);
        return unit == '\n' || unit == '\r' ? unit : 0;
    }

    // Just past the last line end, npos when there is none. A "\r" at the
    // very end of what is held may be the first half of "\r\n": the chunk
    // ends at an earlier line end then.
    std::size_t LastLineEnd(std::string_view held) const
    {
        // Chunks start at even offsets of the file: units are pairs from
        // the buffer's start.
        const std::size_t unit = Unit();
        for (std::size_t at = held.size() / unit * unit; at >= unit; at -= unit) {
            const char end = LineEndAt(held, at - unit);
            if (end == '\n' || (end == '\r' && at < held.size() / unit * unit))
                return at;
        }
        return std::string_view::npos;
    }

    // The first kLineLimit bytes of the held line (which starts the
    // buffer), ending at a whole character, with a line end put after
    // them; the rest of the line is skipped as it comes. Bytes that are
    // UTF-8 are cut at a character's start, others after a whole GBK
    // character counted from the line's start (any cut suits
    // Windows-1252).
    std::string_view CutLine()
    {
        const std::size_t unit = Unit();
        std::size_t cut = kLineLimit / unit * unit - unit;
        if (lineEnd_ == LineEnd::Byte) {
            const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(buffer_[at]); };
            std::size_t start = cut;
            while (start > 0 && (byte(start) & 0xC0) == 0x80)
                --start;
            if (Platform::IsValidUtf8(std::string_view(buffer_.get(), start))) {
                cut = start;
            } else {
                std::size_t whole = 0;
                for (std::size_t next = 0; next <= cut; next = whole + (byte(whole) >= 0x81 ? 2 : 1))
                    whole = next;
                cut = whole;
            }
        } else if (lineEnd_ == LineEnd::Utf16Le ? (buffer_[cut + 1] & 0xFC) == 0xDC : (buffer_[cut] & 0xFC) == 0xDC) {
            cut -= 2; // not between the halves of a surrogate pair
        }
        const std::size_t ended = cut + unit;
        buffer_[cut] = lineEnd_ == LineEnd::Utf16Be ? '\0' : '\n';
        if (unit == 2)
            buffer_[cut + 1] = lineEnd_ == LineEnd::Utf16Be ? '\n' : '\0';
        // The held bytes after the cut go with the rest of the line; a
        // "\r" last among them ended it already.
        skip_ = LineEndAt(std::string_view(buffer_.get(), filled_), filled_ / unit * unit - unit) == '\r' ? Skip::Lf
                                                                                                        : Skip::Line;
        taken_ = filled_;
        return std::string_view(buffer_.get(), ended);
    }

    // Drops held bytes up to the end of the cut line, and the line end
    // too ("\r\n" as one).
    void SkipCutLine()
    {
        const std::string_view held(buffer_.get(), filled_);
        const std::size_t unit = Unit();
        std::size_t at = 0;
        while (skip_ == Skip::Line && at + unit <= held.size()) {
            const char end = LineEndAt(held, at);
            at += unit;
            if (end)
                skip_ = end == '\r' ? Skip::Lf : Skip::None;
        }
        if (skip_ == Skip::Lf && at + unit <= held.size()) {
            if (LineEndAt(held, at) == '\n')
                at += unit;
            skip_ = Skip::None;
        } else if (skip_ == Skip::Lf && atEnd_) {
            skip_ = Skip::None;
        }
        at = std::min(at, held.size());
        std::memmove(buffer_.get(), buffer_.get() + at, filled_ - at);
        filled_ -= at;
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
    // Where a cut line stands: its rest to drop, or just the "\n" of its
    // "\r\n".
    enum class Skip { None, Line, Lf } skip_ = Skip::None;
};

// What a first pass over a file's chunks tells of its encoding.
struct SourceLook {
    enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be, Gbk, Latin } encoding = Encoding::Unknown;
    // A zero byte (or, in UTF-16, a zero character) somewhere.
    bool zero = false;
    bool unreadable = false;
    // UTF-8 whose last character was cut off.
    bool cutCharacter = false;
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
    // A chunk ends at a line end or at the file's end: only the last can
    // end inside a character.
    bool cutSeen = false;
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
        if (utf8 && !Platform::IsValidUtf8(chunk)) {
            utf8 = !cutSeen && Platform::CutUtf8Tail(chunk) > 0;
            cutSeen = true;
        } else if (cutSeen) {
            utf8 = false;
        }
        return true;
    });
    look.cutCharacter = utf8 && cutSeen;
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
    std::ptrdiff_t latinWeight = 0;
    std::size_t chineseWeight = 0;
    EachChunk(path, block, LineEnd::Byte, look, [&](std::string_view chunk, bool) {
        gbk = gbk && Platform::ToUtf8(chunk, "GBK");
        latin = latin && Platform::ToUtf8(chunk, "WINDOWS-1252");
        latinWeight += LatinWeight(chunk);
        chineseWeight += ChineseWeight(chunk);
        return gbk || latin;
    });
    if (ReadsAsLatin(latin, latinWeight, chineseWeight))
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
    if (look.cutCharacter) {
        result.Warn(0, ImportLoss::Lost, kCutCharacter);
        result.cutInCharacter = true;
    }
    LineChunks chunks(path, block, lineEnd);
    std::string_view chunk;
    for (bool first = true; chunks.Next(&chunk); first = false) {
        if (!charset) {
            if (look.cutCharacter && !Platform::IsValidUtf8(chunk))
                chunk.remove_suffix(Platform::CutUtf8Tail(chunk));
            if (!chunk.empty())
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
    const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    const std::string_view afterMark = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
    bool utf8 = !utf16 && Platform::IsValidUtf8(afterMark);
    if (!utf16 && !utf8)
        if (const std::size_t cut = Platform::CutUtf8Tail(afterMark)) {
            bytes.remove_suffix(cut);
            utf8 = true;
            result.Warn(0, ImportLoss::Lost, kCutCharacter);
            result.cutInCharacter = true;
        }
    if (utf16 || utf8 || HasByteOrderMark(bytes)) {
        text = Platform::DecodeTextFile(bytes);
    } else {
        // No mark and no UTF-8: the Windows code page of the program that
        // wrote it, guessed from the bytes.
        std::optional<std::string> gbk = Platform::ToUtf8(bytes, "GBK");
        std::optional<std::string> latin = Platform::ToUtf8(bytes, "WINDOWS-1252");
        if (ReadsAsLatin(latin.has_value(), LatinWeight(bytes), ChineseWeight(bytes))) {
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
    // The next "\n" is looked for once and kept: a "\r" before it ends the
    // line first, and a text of "\r" ends alone does not search on to its
    // end for every line.
    if (newline_ < position_ || newline_ == std::string_view::npos) {
        const void* found = std::memchr(text_.data() + position_, '\n', text_.size() - position_);
        newline_ = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_.data()) : text_.size();
    }
    const void* cr = std::memchr(text_.data() + position_, '\r', newline_ - position_);
    const std::size_t end = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text_.data()) : newline_;
    *line = text_.substr(position_, end - position_);
    unended_ = end == text_.size();
    if (end == text_.size())
        position_ = end;
    else
        position_ = end + (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n' ? 2 : 1);
    ++number_;
    return true;
}

std::string_view Trim(std::string_view text)
{
    // Chinese exports pad with no-break and ideographic spaces as well. Every
    // field of an import passes here: a blank is told by its first byte
    // before it is compared.
    const auto blankAt = [](std::string_view rest) -> std::size_t {
        switch (static_cast<unsigned char>(rest.front())) {
        case ' ':
        case '\t':
        case '\r':
        case '\n':
            return 1;
        case 0xC2:
            return rest.starts_with("\xC2\xA0") ? 2 : 0;
        case 0xE3:
            return rest.starts_with("\xE3\x80\x80") ? 3 : 0;
        default:
            return 0;
        }
    };
    while (!text.empty()) {
        const std::size_t blank = blankAt(text);
        if (!blank)
            break;
        text.remove_prefix(blank);
    }
    while (!text.empty()) {
        const unsigned char last = static_cast<unsigned char>(text.back());
        if (last == ' ' || last == '\t' || last == '\r' || last == '\n')
            text.remove_suffix(1);
        else if (last == 0xA0 && text.ends_with("\xC2\xA0"))
            text.remove_suffix(2);
        else if (last == 0x80 && text.ends_with("\xE3\x80\x80"))
            text.remove_suffix(3);
        else
            break;
    }
    return text;
}

} // namespace FolIO
