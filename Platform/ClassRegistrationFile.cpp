#include "Platform/ClassRegistrationFile.h"
#include "Platform/AtomicFile.h"

#include "Platform/AsciiCase.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/UserFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A section and the lines under it, kept as read so that nothing this code
// does not understand is lost when the file is written back.
struct Section {
    std::string header;
    std::optional<CLSID> clsid;
    std::vector<std::string> lines;
};

struct RegistrationText {
    std::vector<std::string> preamble;
    std::vector<Section> sections;
};

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

RegistrationText ParseText(const std::string& text)
{
    RegistrationText result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string_view trimmed = Trim(line);
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            Section section;
            section.header = line;
            section.clsid = TryParseGuid(trimmed.substr(1, trimmed.size() - 2));
            result.sections.push_back(std::move(section));
        } else if (result.sections.empty()) {
            result.preamble.push_back(line);
        } else {
            result.sections.back().lines.push_back(line);
        }
    }
    return result;
}

std::string SerializeText(const RegistrationText& text)
{
    std::string out;
    for (const auto& line : text.preamble)
        out += line + '\n';
    for (const auto& section : text.sections) {
        out += section.header + '\n';
        for (const auto& line : section.lines)
            out += line + '\n';
    }
    return out;
}

ClassEntry EntryOf(const Section& section)
{
    ClassEntry entry;
    entry.clsid = *section.clsid;
    const std::pair<const char*, std::string ClassEntry::*> keys[] = {
        {"Name", &ClassEntry::name},
        {"ProgID", &ClassEntry::progId},
        {"VersionIndependentProgID", &ClassEntry::versionIndependentProgId},
        {"InprocServer", &ClassEntry::inprocServer},
        {"LocalServer", &ClassEntry::localServer},
        {"ThreadingModel", &ClassEntry::threadingModel},
    };
    for (const auto& line : section.lines) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string_view key = Trim(std::string_view(line).substr(0, equals));
        for (const auto& [name, member] : keys)
            if (EqualsNoCase(key, name))
                entry.*member = line.substr(equals + 1);
    }
    return entry;
}

std::vector<std::string> LinesOf(const ClassEntry& entry)
{
    std::vector<std::string> lines;
    auto add = [&lines](const char* key, const std::string& value) {
        if (!value.empty())
            lines.push_back(std::string(key) + "=" + value);
    };
    add("Name", entry.name);
    add("ProgID", entry.progId);
    add("VersionIndependentProgID", entry.versionIndependentProgId);
    add("InprocServer", entry.inprocServer);
    add("LocalServer", entry.localServer);
    add("ThreadingModel", entry.threadingModel);
    return lines;
}

// The file's text; empty when it does not exist yet. nullopt when it exists
// but cannot be read.
std::optional<std::string> ReadRegistration(const fs::path& path)
{
    if (path.empty())
        return std::nullopt;
    std::error_code ec;
    if (!fs::exists(path, ec))
        return ec ? std::nullopt : std::optional<std::string>(std::string());
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

HRESULT WriteFailure(const std::string& reason)
{
    SetErrorInfo("cannot write the class registration file " + ClassRegistrationFilePath().string() + ": " + reason);
    return REGDB_E_WRITEREGDB;
}

// Holds an exclusive lock on "<file>.lock" for one read-modify-write.
class RegistrationLock {
public:
    explicit RegistrationLock(const fs::path& path)
    {
        const std::string lockPath = path.string() + ".lock";
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RegistrationLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RegistrationLock(const RegistrationLock&) = delete;
    RegistrationLock& operator=(const RegistrationLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Writes the text beside the file, flushes it to disk and renames it over
// the file. Returns an empty text on success, else the reason.
std::string ReplaceFile(const fs::path& path, const std::string& text)
{
    errno = 0;
    if (Platform::ReplaceFileAtomically(path, text))
        return {};
    return std::strerror(errno ? errno : EIO);
}

template<class Change>
HRESULT ChangeRegistration(Change change)
{
    const fs::path path = ClassRegistrationFilePath();
    if (path.empty())
        return WriteFailure("the user has no home folder");
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec)
        return WriteFailure(ec.message());
    RegistrationLock lock(path);
    if (!lock.Held())
        return WriteFailure(std::string("cannot lock it: ") + std::strerror(errno));
    const auto current = ReadRegistration(path);
    if (!current)
        return WriteFailure("the file cannot be read");
    RegistrationText text = ParseText(*current);
    change(text);
    const std::string reason = ReplaceFile(path, SerializeText(text));
    return reason.empty() ? S_OK : WriteFailure(reason);
}

void RemoveSections(RegistrationText& text, const CLSID& clsid)
{
    std::erase_if(text.sections, [&clsid](const Section& s) { return s.clsid && *s.clsid == clsid; });
}

bool HasLineBreak(const std::string& value)
{
    return value.find_first_of("\r\n") != std::string::npos;
}

} // namespace

fs::path ClassRegistrationFilePath()
{
    if (const char* overridden = std::getenv("FOLIVEX_CLASS_REGISTRY"); overridden && *overridden)
        return overridden;
    // The user's own folder, never a shared one such as /tmp: whoever can
    // write the file decides which library this program loads.
    return Platform::BaseFolder(Platform::UserFolder::kSettings) / "folivex" / "classes.reg";
}

HRESULT RegisterClassEntry(const ClassEntry& entry)
{
    for (const std::string* value : {&entry.name, &entry.progId, &entry.versionIndependentProgId, &entry.inprocServer,
                                     &entry.localServer, &entry.threadingModel})
        if (HasLineBreak(*value)) {
            SetErrorInfo("a class registration value holds a line break: " + FormatGuid(entry.clsid));
            return E_INVALIDARG;
        }
    return ChangeRegistration([&entry](RegistrationText& text) {
        RemoveSections(text, entry.clsid);
        text.sections.push_back(Section{"[" + FormatGuid(entry.clsid) + "]", entry.clsid, LinesOf(entry)});
    });
}

HRESULT UnregisterClassEntry(const CLSID& clsid)
{
    return ChangeRegistration([&clsid](RegistrationText& text) { RemoveSections(text, clsid); });
}

std::optional<ClassEntry> FindClassEntry(const CLSID& clsid)
{
    const auto current = ReadRegistration(ClassRegistrationFilePath());
    if (!current)
        return std::nullopt;
    const RegistrationText text = ParseText(*current);
    for (auto it = text.sections.rbegin(); it != text.sections.rend(); ++it)
        if (it->clsid && *it->clsid == clsid)
            return EntryOf(*it);
    return std::nullopt;
}

std::optional<ClassEntry> FindClassEntryByProgId(std::string_view progId)
{
    if (progId.empty())
        return std::nullopt;
    const auto current = ReadRegistration(ClassRegistrationFilePath());
    if (!current)
        return std::nullopt;
    const RegistrationText text = ParseText(*current);
    for (auto it = text.sections.rbegin(); it != text.sections.rend(); ++it) {
        if (!it->clsid)
            continue;
        ClassEntry entry = EntryOf(*it);
        if (EqualsNoCase(entry.progId, progId) || EqualsNoCase(entry.versionIndependentProgId, progId))
            return entry;
    }
    return std::nullopt;
}
