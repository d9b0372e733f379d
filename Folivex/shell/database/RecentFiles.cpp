#include "Folivex/shell/database/RecentFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

const std::string kEmpty;

std::string FullPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

} // namespace

CRecentFileList::CRecentFileList(std::string section, std::string entryFormat, int size)
    : section_(std::move(section)), entryFormat_(std::move(entryFormat)), names_(static_cast<std::size_t>(size))
{
}

const std::string& CRecentFileList::operator[](int index) const
{
    return index >= 0 && index < GetSize() ? names_[static_cast<std::size_t>(index)] : kEmpty;
}

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty() || names_.empty())
        return;
    const std::string full = FullPath(path);
    auto same = std::find(names_.begin(), names_.end(), full);
    if (same == names_.end())
        same = names_.end() - 1;
    std::rotate(names_.begin(), same, same + 1);
    names_.front() = full;
    Changed();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    names_.erase(names_.begin() + index);
    names_.emplace_back();
    Changed();
}

void CRecentFileList::Changed() const
{
    if (changed_)
        changed_();
}

std::string CRecentFileList::EntryName(int index) const
{
    char name[64];
    std::snprintf(name, sizeof name, entryFormat_.c_str(), index + 1);
    return name;
}

void CRecentFileList::ReadList(const Platform::Profile& profile)
{
    for (int i = 0; i < GetSize(); ++i)
        names_[static_cast<std::size_t>(i)] = profile.GetProfileString(section_, EntryName(i));
}

void CRecentFileList::WriteList(Platform::Profile& profile) const
{
    profile.DeleteProfileSection(section_);
    for (int i = 0; i < GetSize(); ++i) {
        if (!names_[static_cast<std::size_t>(i)].empty())
            profile.WriteProfileString(section_, EntryName(i), names_[static_cast<std::size_t>(i)]);
    }
}

CRecentDatabases::CRecentDatabases()
    : opened_("Opened DB List", "File%d", 1),
      recent_("Recent File List", "File%d", kRecentFileCount)
{
}

void CRecentDatabases::Read(const Platform::Profile& profile)
{
    opened_.ReadList(profile);
    recent_.ReadList(profile);
}

void CRecentDatabases::Write(Platform::Profile& profile) const
{
    opened_.WriteList(profile);
    recent_.WriteList(profile);
}

void CRecentDatabases::KeepWritten(Platform::Profile profile)
{
    store_.emplace(std::move(profile));
    const auto write = [this] { Write(*store_); };
    opened_.OnChange(write);
    recent_.OnChange(write);
}

CRecentDatabases& GetRecentDatabases()
{
    static CRecentDatabases lists;
    return lists;
}
