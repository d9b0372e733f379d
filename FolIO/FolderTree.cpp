#include "FolIO/FolderTree.h"

#include <algorithm>

#include "FolIO/IUserTable.h"
#include "FolIO/SqlRows_p.h"
#include "Platform/OleDate.h"

#include <set>

namespace FolIO {

namespace {

// No real tree is deeper; a walk that goes on longer runs in a loop.
constexpr int kMaxDepth = 10000;

} // namespace

std::optional<std::string> FolderNameRefusal(std::string_view name)
{
    if (name.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return "目录名不能为空，请重新输入！";
    if (name.find_first_of(";\\") != std::string_view::npos)
        return "目录名不能包含“;”和“\\”，请重新输入！";
    const auto characters =
        std::count_if(name.begin(), name.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    if (characters > kFolderNameLimit)
        return "目录名不能超过" + std::to_string(kFolderNameLimit) + "个字符，请重新输入！";
    return std::nullopt;
}

std::string RecycleBinTreeSql()
{
    return "WITH RECURSIVE BinTree(FOID) AS (SELECT " + std::to_string(static_cast<int>(kRecycleBinFolder)) +
           " UNION SELECT Folder.FOID FROM Folder JOIN BinTree ON Folder.ParentID=BinTree.FOID) "
           "SELECT FOID FROM BinTree";
}

std::string LiveRecordsSql()
{
    return "SELECT LIID FROM FolderNexus WHERE FOID NOT IN (" + RecycleBinTreeSql() + ")";
}

Variant IdArray(const Ids& ids)
{
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i)
            text += ',';
        text += std::to_string(ids[i]);
    }
    return Variant(text + "]");
}

std::optional<FolderRow> FolderTree::Read(std::int32_t id) const
{
    auto rows = sql_.Query("SELECT FOID,Name,ParentID,OrderNum,CreateTime,ModifyTime,Remark,SortText,"
                           "FormerParentID,FormerOrder FROM Folder WHERE FOID=?",
                           {Variant(id)});
    if (AtEnd(rows))
        return std::nullopt;
    FolderRow row;
    row.id = IntColumn(rows, 0);
    row.name = TextColumn(rows, 1);
    row.parentId = IntColumn(rows, 2);
    row.order = IntColumn(rows, 3);
    row.createTime = Column(rows, 4).ToDouble().value_or(0);
    row.modifyTime = Column(rows, 5).ToDouble().value_or(0);
    row.remark = TextColumn(rows, 6);
    row.sortText = TextColumn(rows, 7);
    row.formerParentId = IntColumn(rows, 8);
    row.formerOrder = IntColumn(rows, 9);
    return row;
}

bool FolderTree::Exists(std::int32_t id) const
{
    return sql_.Scalar("SELECT EXISTS(SELECT 1 FROM Folder WHERE FOID=?)", {Variant(id)}) == "1";
}

void FolderTree::Require(std::int32_t id) const
{
    if (!Exists(id))
        throw CComError(E_INVALIDARG, "文件夹不存在：" + std::to_string(id));
}

Ids FolderTree::Children(std::int32_t id) const
{
    Ids ids;
    sql_.ForEach("SELECT FOID FROM Folder WHERE ParentID=? AND FOID<>? ORDER BY OrderNum,FOID",
                 {Variant(id), Variant(id)}, [&](int, const char* const* values, const int*) {
                     ids.push_back(std::stoi(values[0]));
                     return 1;
                 });
    return ids;
}

Ids FolderTree::Below(std::int32_t id) const
{
    Ids result;
    std::set<std::int32_t> seen{id};
    // Depth-first, children in sibling order, so parents come first.
    std::vector<std::int32_t> stack;
    const auto pushChildren = [&](std::int32_t parent) {
        const Ids children = Children(parent);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (seen.insert(*it).second)
                stack.push_back(*it);
    };
    pushChildren(id);
    while (!stack.empty()) {
        const std::int32_t next = stack.back();
        stack.pop_back();
        result.push_back(next);
        pushChildren(next);
    }
    return result;
}

Ids FolderTree::Subtree(std::int32_t id) const
{
    Ids ids{id};
    const Ids below = Below(id);
    ids.insert(ids.end(), below.begin(), below.end());
    return ids;
}

Ids FolderTree::Ancestors(std::int32_t id) const
{
    Ids chain;
    std::set<std::int32_t> seen{id};
    std::int32_t current = id;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        const std::string parent = sql_.Scalar("SELECT ParentID FROM Folder WHERE FOID=?", {Variant(current)});
        const std::int32_t parentId = parent.empty() ? 0 : std::stoi(parent);
        if (parentId <= 0 || !seen.insert(parentId).second)
            break;
        chain.push_back(parentId);
        current = parentId;
    }
    return chain;
}

bool FolderTree::IsBelow(std::int32_t id, std::int32_t ancestor) const
{
    for (const std::int32_t parent : Ancestors(id))
        if (parent == ancestor)
            return true;
    return false;
}

bool FolderTree::InRecycleBin(std::int32_t id) const
{
    return id == kRecycleBinFolder || IsBelow(id, kRecycleBinFolder);
}

bool FolderTree::InAlertFolder(std::int32_t id) const
{
    const auto isAlert = [](std::int32_t f) { return f >= kFirstAlertFolder && f <= kLastAlertFolder; };
    if (isAlert(id))
        return true;
    for (const std::int32_t parent : Ancestors(id))
        if (isAlert(parent))
            return true;
    return false;
}

Ids FolderTree::LiveFolders() const
{
    Ids all;
    sql_.ForEach("SELECT FOID FROM Folder ORDER BY FOID", {}, [&](int, const char* const* values, const int*) {
        all.push_back(std::stoi(values[0]));
        return 1;
    });
    const Ids bin = Subtree(kRecycleBinFolder);
    const std::set<std::int32_t> excluded(bin.begin(), bin.end());
    Ids live;
    for (const std::int32_t id : all)
        if (!excluded.contains(id))
            live.push_back(id);
    return live;
}

std::int32_t FolderTree::Add(std::int32_t parent, const std::string& name) const
{
    const double now = OleDateNow();
    sql_.Execute("INSERT INTO Folder(Name,ParentID,OrderNum,CreateTime,ModifyTime) "
                 "VALUES(?,?,(SELECT COUNT(*)+1 FROM Folder WHERE ParentID=?),?,?)",
                 {Variant(name), Variant(parent), Variant(parent), Variant::Date(now), Variant::Date(now)});
    return static_cast<std::int32_t>(sql_.LastInsertId());
}

void FolderTree::MoveUnder(std::int32_t id, std::int32_t parent) const
{
    sql_.Execute("UPDATE Folder SET ParentID=?,OrderNum=(SELECT COUNT(*)+1 FROM Folder WHERE ParentID=? AND FOID<>?),"
                 "ModifyTime=? WHERE FOID=?",
                 {Variant(parent), Variant(parent), Variant(id), Variant::Date(OleDateNow()), Variant(id)});
}

void FolderTree::MoveToRecycleBin(std::int32_t id) const
{
    sql_.Execute("UPDATE Folder SET FormerParentID=ParentID,FormerOrder=OrderNum WHERE FOID=?", {Variant(id)});
    MoveUnder(id, kRecycleBinFolder);
}

void FolderTree::Restore(std::int32_t id) const
{
    sql_.Execute("UPDATE Folder SET ParentID=FormerParentID,OrderNum=FormerOrder,FormerParentID=NULL,"
                 "FormerOrder=NULL,ModifyTime=? WHERE FOID=? AND FormerParentID IS NOT NULL",
                 {Variant::Date(OleDateNow()), Variant(id)});
}

void FolderTree::DeleteRows(const Ids& ids) const
{
    sql_.Execute("DELETE FROM Folder WHERE FOID IN (SELECT value FROM json_each(?))", {IdArray(ids)});
}

void FolderTree::Touch(std::int32_t id) const
{
    sql_.Execute("UPDATE Folder SET ModifyTime=? WHERE FOID=?", {Variant::Date(OleDateNow()), Variant(id)});
}

} // namespace FolIO
