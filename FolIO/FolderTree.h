#pragma once
// The rows of `Folder`: reading a folder, walking the tree up and down, and
// the changes that only touch folder rows (add, move, into and out of the
// recycle bin). What happens to the records of folders is RecordFiling's.
//
// The tree is walked with guards against loops and orphans, so a damaged
// file (a parent that points below itself, a parent that is gone) gives
// finite answers instead of hanging the program.

#include "FolIO/ISqlDatabase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace FolIO {

using Ids = std::vector<std::int32_t>;

struct FolderRow {
    std::int32_t id = 0;
    std::string name;
    std::int32_t parentId = 0;
    std::int32_t order = 0;
    double createTime = 0;
    double modifyTime = 0;
    std::string remark;
    std::string sortText;
    std::int32_t formerParentId = 0;
    std::int32_t formerOrder = 0;
};

class FolderTree {
public:
    explicit FolderTree(const SqlConnection& sql) : sql_(sql) {}

    std::optional<FolderRow> Read(std::int32_t id) const;
    bool Exists(std::int32_t id) const;
    // Throws E_INVALIDARG naming the id when there is no such folder.
    void Require(std::int32_t id) const;

    // Children in sibling order (OrderNum, then id).
    Ids Children(std::int32_t id) const;
    // Every folder below `id`, parents before their children.
    Ids Below(std::int32_t id) const;
    // `id` followed by Below(id).
    Ids Subtree(std::int32_t id) const;
    // The chain of parents from `id` up to the root (without `id`).
    Ids Ancestors(std::int32_t id) const;
    bool IsBelow(std::int32_t id, std::int32_t ancestor) const;
    // The recycle bin or a folder below it.
    bool InRecycleBin(std::int32_t id) const;
    // One of the alert folders 6 to 10 or a folder below one.
    bool InAlertFolder(std::int32_t id) const;
    // Every folder but the recycle bin and what lies in it.
    Ids LiveFolders() const;

    // A new child, last among its siblings; its id.
    std::int32_t Add(std::int32_t parent, const std::string& name) const;
    // Makes `id` the last child of `parent`.
    void MoveUnder(std::int32_t id, std::int32_t parent) const;
    // Into the recycle bin, remembering the place to come back to.
    void MoveToRecycleBin(std::int32_t id) const;
    // Back to the remembered place.
    void Restore(std::int32_t id) const;
    // Deletes the rows of these folders (their records are not touched).
    void DeleteRows(const Ids& ids) const;
    void Touch(std::int32_t id) const;

private:
    const SqlConnection& sql_;
};

// The JSON array text "[1,2,3]" that binds an id list to one "?" of
// "IN (SELECT value FROM json_each(?))": any length, never spliced into SQL.
Variant IdArray(const Ids& ids);

// The longest folder name, in characters.
inline constexpr int kFolderNameLimit = 64;

// Why a folder cannot be named `name`, in the words of the folder tree;
// nothing when it can. Empty and blank-only names (any blank, the
// ideographic and no-break spaces too), names over the limit, names that
// are no valid UTF-8, names with control characters or ";" or "\\", which
// a RAL file's folder paths cannot carry, and "." and "..", which a path
// reads as the folder itself and its parent, are refused.
std::optional<std::string> FolderNameRefusal(std::string_view name);

// The name a folder that an older database or a file names `name` is kept
// under: the name itself when the tree takes it; otherwise control
// characters become blanks, ";" and "\\" their full-width forms, text that
// is no UTF-8 is read as GBK (or its odd bytes become "?"), a name over the
// limit is cut, one that shows nothing becomes kUnnamedFolderName, and "."
// and ".." become their full-width "．" and "．．". The export and the
// import both go by it, and say when they changed a name.
std::string CleanFolderName(std::string_view name);
inline constexpr std::string_view kUnnamedFolderName = "未命名目录";
// The `n`th name (2, 3, ...) for a folder whose cleaned name `base` a
// sibling already holds: "base (n)", the base cut at a character so that
// the whole stays within the limit.
std::string NumberedFolderName(const std::string& base, int n);
// A name for a message: control characters as "\t", "\x01" and so on.
std::string VisibleFolderName(std::string_view name);

// The deepest level an import makes a folder at, counted from the
// library's root (its top folders are level 1), and the most names a path
// of a RAL file's folder list holds. Libraries are a few levels deep; a
// deeper path is a damaged or hostile file, and every level costs: a tree
// 3,000 levels deep lists 4.5 million names in an export's folder list
// (each folder's whole path), past what the RAL reader takes in one
// attribute, while 100 levels of the longest names keep one path within
// 6,500 characters.
inline constexpr int kFolderDepthLimit = 100;

// A sub-query for the ids of the recycle bin and of every folder below it
// (the folders deleted into it): the one test of "outside the recycle bin"
// for statements that take a whole library's live records.
std::string RecycleBinTreeSql();
// A sub-query for the ids of the library's live records: those filed in a
// folder outside the recycle bin's tree. What a search, the duplicate search
// or the statistics take for "the whole library".
std::string LiveRecordsSql();

} // namespace FolIO
