#include "Folivex/shell/startup/HandedFile.h"

#include "FolIO/import/ImportFilterIds.h"

#include <cctype>

namespace {

constexpr std::size_t kExtensionLength = 4;

std::size_t CharacterCount(const std::string& text)
{
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

bool EndsWithIgnoringCase(const std::string& text, std::string_view ending)
{
    if (text.size() < ending.size())
        return false;
    const std::string_view tail = std::string_view(text).substr(text.size() - ending.size());
    for (std::size_t i = 0; i < ending.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i])) != ending[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string_view> HandedFileFilter(const std::string& fileName)
{
    if (CharacterCount(fileName) <= kExtensionLength)
        return std::nullopt;
    if (EndsWithIgnoringCase(fileName, ".ris"))
        return FolIO::kRisFilterId;
    if (EndsWithIgnoringCase(fileName, ".ral"))
        return FolIO::kRalFilterId;
    return std::nullopt;
}

void OnOpenHandedFile(const CSingleInstance& instance, IHandedFileTarget& target)
{
    const std::string fileName = instance.ReadHandedFile();
    if (const auto filter = HandedFileFilter(fileName))
        target.ImportHandedFile(fileName, *filter);
    else
        target.RefuseHandedFile(kHandedFileRefused);
}
