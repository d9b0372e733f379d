#include "FolIO/import/TextInput.h"

#include "Platform/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

namespace FolIO {

namespace {

constexpr std::size_t kReadBlock = std::size_t(1) << 20;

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

// A file read a block at a time and handed on in chunks that end at a
// line end, the last at the file's end. A line longer than a block grows
// the buffer.
class LineChunks {
public:
    LineChunks(const std::filesystem::path& path, std::size_t block) : in_(path, std::ios::binary), block_(block) {}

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
            const std::size_t end = atEnd_ ? filled_ - 1 : held.rfind('\n');
            if (end != std::string_view::npos) {
                taken_ = end + 1;
                *chunk = held.substr(0, taken_);
                return true;
            }
        }
    }

    bool Failed() const { return failed_ || !opened_; }

private:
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
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::size_t filled_ = 0;
    std::size_t taken_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
};

} // namespace

bool FeedUtf8Source(const std::filesystem::path& path, ImportResult& result,
                    const std::function<void(std::string_view)>& feed, std::size_t block)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        result.Fail(0, "找不到要导入的文件“" + path.string() + "”");
        return true;
    }
    const auto unreadable = [&] {
        result.Fail(0, "无法读取要导入的文件“" + path.string() + "”");
        return true;
    };
    // The encoding is known only once every byte was seen: a first pass
    // looks, the second reads.
    {
        LineChunks chunks(path, std::max<std::size_t>(block, 1));
        std::string_view chunk;
        for (bool first = true; chunks.Next(&chunk); first = false) {
            if (first && (chunk.starts_with("\xFF\xFE") || chunk.starts_with("\xFE\xFF")))
                return false;
            if (first && chunk.starts_with("\xEF\xBB\xBF"))
                chunk.remove_prefix(3);
            if (chunk.find('\0') != std::string_view::npos || !Platform::IsValidUtf8(chunk))
                return false;
        }
        if (chunks.Failed())
            return unreadable();
    }
    LineChunks chunks(path, std::max<std::size_t>(block, 1));
    std::string_view chunk;
    while (chunks.Next(&chunk))
        feed(chunk);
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
            result.warnings.push_back({0, ImportLoss::Corrected, "文件没有标明文字编码，已按西欧文字（Windows-1252）读取", true});
        } else if (gbk) {
            text = std::move(gbk);
            result.warnings.push_back({0, ImportLoss::Corrected, "文件没有标明文字编码，已按简体中文（GBK）读取", true});
        }
    }
    if (!text) {
        result.Fail(0, "文件的文字编码无法识别（可读的编码为UTF-8、UTF-16、GBK和Windows-1252）");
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
