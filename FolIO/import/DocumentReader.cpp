/*
 * Turns one document into one record with the file attached as its full text. ReadFileInto starts
 * from the file name as title, and only for content that begins as a PDF does it ask poppler for
 * something better. FindDoi picks the DOI out of whatever metadata text is found. An unreadable
 * PDF costs a warning, not the record.
 */
#include "FolIO/import/DocumentReader.h"

#include "FolIO/import/AsciiClasses.h"
#include "FolIO/import/TextInput.h"
#include "FolIO/import/TypeMap.h"

#include <poppler-document.h>
#include <poppler-global.h>

#include <fstream>
#include <memory>
#include <mutex>

namespace FolIO {

namespace {

// Poppler writes every complaint about a damaged file to the standard error
// stream; a damaged file only means a record without metadata here.
void QuietPoppler()
{
    // The handler is global to poppler, so it is installed once even when several threads read
    // files.
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

std::string ToUtf8(const poppler::ustring& text)
{
    const poppler::byte_array bytes = text.to_utf8();
    return std::string(Trim(std::string_view(bytes.data(), bytes.size())));
}

bool IsPdf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[5] = {};
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && std::string_view(head, sizeof head) == "%PDF-";
}

// Title and DOI from the document information and the XMP metadata; false
// when poppler cannot open the file.
bool ReadPdfMetadata(const std::filesystem::path& path, std::string* title, std::string* doi)
{
    QuietPoppler();
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path.string()));
    // A locked document still needs its password, so it counts as unreadable and both outputs stay
    // untouched.
    if (!document || document->is_locked())
        return false;
    *title = ToUtf8(document->info_key("Title"));
    // Entries meant for a DOI come first; the looser texts below are searched only when these hold
    // none.
    for (const char* key : {"doi", "DOI", "prism:doi"}) {
        *doi = FindDoi(ToUtf8(document->info_key(key)));
        if (!doi->empty())
            return true;
    }
    for (const std::string& text : {ToUtf8(document->metadata()), ToUtf8(document->info_key("Subject")),
                                    ToUtf8(document->info_key("Keywords"))}) {
        *doi = FindDoi(text);
        if (!doi->empty())
            break;
    }
    return true;
}

} // namespace

// The result is a view into the given text and is valid only as long as that text is.
std::string_view FindDoi(std::string_view text)
{
    for (std::size_t start = text.find("10."); start != std::string_view::npos; start = text.find("10.", start + 1)) {
        // A digit in front means this is the tail of a longer number, as in "210.1000/x".
        if (start > 0 && IsDigit(text[start - 1]))
            continue;
        std::size_t end = start + 3;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        // Seven characters are "10." plus at least four digits, so "10.12/x" is passed over.
        if (end - start < 7 || end >= text.size() || text[end] != '/')
            continue;
        ++end;
        while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ' && text[end] != '<' && text[end] != '"')
            ++end;
        // Punctuation of the surrounding sentence is dropped: "10.1000/abc)." gives "10.1000/abc".
        // The slash is not in the set, so trimming stops there at the latest.
        while (end > start && std::string_view(".,;:)]}'").find(text[end - 1]) != std::string_view::npos)
            --end;
        // A slash at the end means no suffix was left, as with "10.1000/).", and the search goes
        // on.
        if (text[end - 1] != '/')
            return text.substr(start, end - start);
    }
    return {};
}

void DocumentReader::ReadTextInto(std::string_view, ImportResult& result) const
{
    result.Fail(0, "文档只能作为文件导入");
}

void DocumentReader::ReadFileInto(const std::filesystem::path& path, ImportResult& result) const
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        result.Fail(0, "找不到要导入的文件“" + path.string() + "”");
        return;
    }
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    ImportRecord record;
    record.type.assign(kGeneralType);
    std::string title = path.stem().string();
    if (IsPdf(path)) {
        std::string pdfTitle, doi;
        if (!ReadPdfMetadata(path, &pdfTitle, &doi))
            result.Warn(0, ImportLoss::None, "无法读取PDF文件的文档信息，以文件名作为标题");
        if (!pdfTitle.empty())
            title = std::move(pdfTitle);
        record.Set("DOI", std::move(doi));
    }
    record.Set("Title", std::move(title));
    ImportAttachment attachment;
    attachment.tag = kAdjunctFullText | kAdjunctSaveToDB;
    attachment.title = path.filename().string();
    // If the absolute path could not be formed, the path is used as it was given.
    attachment.link = (error ? path : absolute).string();
    record.attachments.push_back(std::move(attachment));
    result.Add(std::move(record));
}

} // namespace FolIO
