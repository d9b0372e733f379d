#pragma once
// The databases and search fields the search form offers, read from
// "PluginConfig.xml" in the program folder: the network databases with the
// id "PERIOSCAN" under Config/PluginConfig/NetSearch, each with its
// DBList/DB entries and their field lists (FieldList elements whose id is
// the database's, else every FieldList of the network database).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CXmlDocument;

namespace Perioscan {

inline constexpr const char* kPluginConfigFile = "PluginConfig.xml";
inline constexpr const char* kPerioscanNetDb = "PERIOSCAN";

struct DatabaseEntry {
    std::string netDbId;
    std::string netDbName;
    std::string dbId;
    std::string dbName;
    bool favour = false;
};

struct SearchField {
    std::string name; // the caption the form shows
    std::string id;   // the site's field code
};

// A "favor" text as a truth value: what the VARIANT conversion reads as a
// boolean (numbers, "true", "false"), else true only for "true", "1", "T",
// "yes" and "Y" in any letter case; a missing value is false.
bool FavourValue(std::string_view text);

class PerioscanConfig {
public:
    // False when the file cannot be read or parsed.
    bool Load(const std::filesystem::path& path);
    bool LoadXml(std::string_view text);

    // The database entries of every "PERIOSCAN" network database, in file
    // order.
    const std::vector<DatabaseEntry>& Databases() const { return databases_; }
    // The fields of a database, in file order.
    std::vector<SearchField> Fields(const DatabaseEntry& entry) const;

private:
    bool Read(const CXmlDocument& document);

    struct FieldList {
        std::string netDbId;
        std::string id;
        std::vector<SearchField> fields;
    };

    std::vector<DatabaseEntry> databases_;
    std::vector<FieldList> fieldLists_;
};

} // namespace Perioscan
