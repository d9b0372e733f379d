#include "x64Adaptor/WordAddinFile.h"

#include "Platform/ComError.h"
#include "Platform/PrivateProfile.h"
#include "Platform/UserFolders.h"
#include "x64Adaptor/WordBridgeInterfaces.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

fs::path WordAddinFilePath()
{
    return Platform::BaseFolder(Platform::UserFolder::kData) / "folivex" / "wordaddins" /
           (std::string(WordBridge::kWordAddin64IndependentProgId) + ".ini");
}

HRESULT WriteWordAddinFile()
{
    const fs::path path = WordAddinFilePath();
    std::error_code ec;
    if (path.empty() || (fs::create_directories(path.parent_path(), ec), ec)) {
        SetErrorInfo("cannot write the add-in file " + path.string());
        return REGDB_E_WRITEREGDB;
    }
    const std::string section = WordBridge::kWordAddin64IndependentProgId;
    const std::pair<const char*, const char*> values[] = {
        {"FriendlyName", "Brambly Folivex4 Addin64"},
        {"Description", "医学Folivex4 Word插件(64位)"},
        {"LoadBehavior", "3"},
        {"CommandLineSafe", "1"},
    };
    for (const auto& [key, value] : values)
        if (!WritePrivateProfileString(section, key, value, path)) {
            SetErrorInfo("cannot write the add-in file " + path.string());
            return REGDB_E_WRITEREGDB;
        }
    return S_OK;
}

HRESULT RemoveWordAddinFile()
{
    const fs::path path = WordAddinFilePath();
    std::error_code ec;
    if (path.empty() || (fs::remove(path, ec), !ec))
        return S_OK;
    SetErrorInfo("cannot remove the add-in file " + path.string() + ": " + ec.message());
    return REGDB_E_WRITEREGDB;
}
