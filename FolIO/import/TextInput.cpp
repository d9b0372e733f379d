#include "FolIO/import/TextInput.h"

#include "Platform/TextCodec.h"

#include <fstream>

namespace FolIO {

std::optional<std::string> ReadSourceFile(const std::filesystem::path& path, ImportResult& result)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        result.Fail(0, "找不到要导入的文件“" + path.string() + "”");
        return std::nullopt;
    }
    // One read of the whole file: a character-by-character copy cost a tenth
    // of a large import's time.
    std::ifstream in(path, std::ios::binary);
    const auto size = std::filesystem::file_size(path, error);
    std::string bytes(error ? 0 : static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || error) {
        result.Fail(0, "无法读取要导入的文件“" + path.string() + "”");
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> DecodeSource(std::string_view bytes, ImportResult& result)
{
    std::optional<std::string> text = Platform::DecodeTextFile(bytes);
    if (!text) {
        result.Fail(0, "文件的文字编码无法识别（可读的编码为UTF-8、UTF-16和GBK）");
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
