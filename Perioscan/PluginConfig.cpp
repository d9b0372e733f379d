/*
 * Flattens the configuration XML into two lists, databases and field lists, which are tied
 * together by id strings rather than pointers. Load and LoadXml differ only in where the text
 * comes from; both end in Read, which empties the lists and refills them in document order. Fields
 * joins the two lists on demand for one database entry. A parse failure stops before Read, so the
 * lists of an earlier load stay as they were.
 */
#include "Perioscan/PluginConfig.h"

#include "Platform/Variant.h"
#include "SRC/XmlDocument.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Perioscan {

namespace {

bool SameLetters(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal takes no end for `b`. The casts matter too:
    // tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Children of `parent` named `name`, in document order.
template <typename Visit>
void ForEachChild(const CElement& parent, std::string_view name, Visit visit)
{
    for (CElement child = parent.GetFirstChild(); child; child = child.GetNextSibling())
        if (child.GetName() == name)
            visit(child);
}

} // namespace

bool FavourValue(std::string_view text)
{
    if (text.empty())
        return false;
    // A text that converts is settled here, so "0" is false; the word list below sees just what
    // the conversion refused.
    if (const std::optional<bool> converted = Variant(std::string(text)).ToBool())
        return *converted;
    static constexpr std::array<std::string_view, 5> kTrueWords = {"true", "1", "T", "yes", "Y"};
    return std::any_of(kTrueWords.begin(), kTrueWords.end(), [&](std::string_view word) { return SameLetters(word, text); });
}

bool PerioscanConfig::Load(const std::filesystem::path& path)
{
    CXmlDocument document;
    return document.Load(path) && Read(document);
}

bool PerioscanConfig::LoadXml(std::string_view text)
{
    CXmlDocument document;
    return document.LoadXml(text) && Read(document);
}

bool PerioscanConfig::Read(const CXmlDocument& document)
{
    databases_.clear();
    fieldLists_.clear();
    const CElement root = document.GetRoot();
    // A well-formed document with another root still counts as loaded, with both lists empty.
    if (!root || root.GetName() != "Config")
        return true;
    // The ids are compared here rather than put into a path query: they are
    // the file's own text.
    ForEachChild(root, "PluginConfig", [&](const CElement& plugin) {
        ForEachChild(plugin, "NetSearch", [&](const CElement& search) {
            ForEachChild(search, "NetDB", [&](const CElement& netDb) {
                const std::string netDbId = netDb.GetAttribute("id");
                // Leaves the lambda for this element only; the walk goes on with the next NetDB.
                if (netDbId != kPerioscanNetDb)
                    return;
                const std::string netDbName = netDb.GetAttribute("name");
                ForEachChild(netDb, "DBList", [&](const CElement& list) {
                    ForEachChild(list, "DB", [&](const CElement& db) {
                        databases_.push_back({netDbId, netDbName, db.GetAttribute("id"), db.GetAttribute("name"),
                                              FavourValue(db.GetAttribute("favor"))});
                    });
                });
                ForEachChild(netDb, "FieldList", [&](const CElement& list) {
                    FieldList fields{netDbId, list.GetAttribute("id"), {}};
                    ForEachChild(list, "Field", [&](const CElement& field) {
                        fields.fields.push_back({field.GetAttribute("name"), field.GetAttribute("id")});
                    });
                    fieldLists_.push_back(std::move(fields));
                });
            });
        });
    });
    return true;
}

std::vector<SearchField> PerioscanConfig::Fields(const DatabaseEntry& entry) const
{
    std::vector<SearchField> own;
    std::vector<SearchField> all;
    for (const FieldList& list : fieldLists_) {
        if (list.netDbId != entry.netDbId)
            continue;
        if (list.id == entry.dbId)
            own.insert(own.end(), list.fields.begin(), list.fields.end());
        all.insert(all.end(), list.fields.begin(), list.fields.end());
    }
    // With lists "A" of 2 fields and "B" of 3, database "A" gets its 2 and database "C" gets all
    // 5. A list of its own that holds no fields counts as none.
    return own.empty() ? all : own;
}

} // namespace Perioscan
