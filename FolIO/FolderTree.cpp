/*
 * Decides which folder names are acceptable and repairs the others, and reads and changes the rows
 * of `Folder` through one SqlConnection. FolderTree keeps no copy of the tree, so its answers come
 * from fresh queries. Downward walks build on Children, upward ones on Ancestors. The changing
 * methods check neither ids nor names; a caller does that first with Require, IsBelow or
 * FolderNameRefusal. The recycle bin is an ordinary folder: deleting into it is a move that notes
 * the former place, which Restore reads back.
 */
#include "FolIO/FolderTree.h"

#include <algorithm>

#include "FolIO/IUserTable.h"
#include "FolIO/SqlRows_p.h"
#include "Platform/OleDate.h"
#include "Platform/TextCodec.h"
#include "SRC/Utf8Append.h"

#include <set>
#include <vector>

namespace FolIO {

namespace {

// No real tree is deeper; a walk that goes on longer runs in a loop.
constexpr int kMaxDepth = 10000;

// The characters of valid UTF-8 text.
std::vector<char32_t> CodePoints(std::string_view text)
{
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length, and the mask keeps its payload bits. For E7 9B AE the
        // length is 3 and the mask 0x0F, so the point grows 0x7, 0x1DB, 0x76EE. The continuation
        // bytes are read without a bounds check, so callers must validate the text first.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

// A character that shows as nothing: the blanks and line ends, the
// no-break, typographic and ideographic spaces, and the zero-width ones.
bool IsBlank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200D) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

// C0 and C1 control characters and DEL: a name holding one does not come
// back from an exported file as it went.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

} // namespace

std::optional<std::string> FolderNameRefusal(std::string_view name)
{
    // Has to come first, because CodePoints relies on valid UTF-8.
    if (!Platform::IsValidUtf8(name))
        return "目录名含有无法识别的文字，请重新输入！";
    const std::vector<char32_t> characters = CodePoints(name);
    // all_of is true for an empty list, so this also catches the empty name. Standing before the
    // control check, it reports a name of line breaks alone as empty.
    if (std::all_of(characters.begin(), characters.end(), IsBlank))
        return "目录名不能为空，请重新输入！";
    if (std::any_of(characters.begin(), characters.end(), IsControl))
        return "目录名不能包含换行符等控制字符，请重新输入！";
    // Searching bytes is enough: in UTF-8 an ASCII byte never occurs inside a longer character.
    if (name.find_first_of(";\\") != std::string_view::npos)
        return "目录名不能包含“;”和“\\”，请重新输入！";
    // The limit counts code points, not bytes: 64 Chinese characters of three bytes each take 192
    // bytes and still pass.
    if (characters.size() > static_cast<std::size_t>(kFolderNameLimit))
        return "目录名不能超过" + std::to_string(kFolderNameLimit) + "个字符，请重新输入！";
    // A path names the folder itself or its parent with these: a folder so
    // named makes the paths that list it read as other folders.
    if (name == "." || name == "..")
        return "目录名不能是“.”或“..”，请重新输入！";
    return std::nullopt;
}

std::string CleanFolderName(std::string_view name)
{
    if (!FolderNameRefusal(name))
        return std::string(name);
    std::string text(name);
    if (!Platform::IsValidUtf8(text)) {
        // Older versions wrote the names in the Chinese code page.
        if (auto decoded = Platform::ToUtf8(text, "GBK"); decoded && Platform::IsValidUtf8(*decoded)) {
            text = std::move(*decoded);
        } else {
            // Every byte of 0x80 and above becomes "?", which leaves pure ASCII, so CodePoints
            // below gets valid input on this branch too.
            for (char& c : text)
                if (static_cast<unsigned char>(c) >= 0x80)
                    c = '?';
        }
    }
    std::vector<char32_t> characters = CodePoints(text);
    std::u32string cleaned;
    for (const char32_t c : characters) {
        if (IsControl(c))
            cleaned += U' ';
        else if (c == U';')
            cleaned += U'\uFF1B';
        else if (c == U'\\')
            cleaned += U'\uFF3C';
        else
            cleaned += c;
    }
    // Control characters are already blanks here, so a name made of line breaks alone also ends up
    // as kUnnamedFolderName.
    if (std::all_of(cleaned.begin(), cleaned.end(), IsBlank))
        return std::string(kUnnamedFolderName);
    if (cleaned == U"." || cleaned == U"..")
        std::fill(cleaned.begin(), cleaned.end(), U'\uFF0E');
    // The replacements above are one for one, so the cut counts the characters of the decoded
    // name.
    if (cleaned.size() > static_cast<std::size_t>(kFolderNameLimit))
        cleaned.resize(static_cast<std::size_t>(kFolderNameLimit));
    std::string result;
    for (const char32_t c : cleaned)
        AppendUtf8(result, c);
    return result;
}

// Drops one character per pass until the tree accepts the base with its suffix. A base of 64
// characters with n = 2 gets the four-character suffix " (2)" and is cut to 60; with n = 12 it is
// cut to 59. The loop ends at an empty base, which leaves the suffix alone.
std::string NumberedFolderName(const std::string& base, int n)
{
    const std::string suffix = " (" + std::to_string(n) + ")";
    std::string cut = base;
    while (!cut.empty() && FolderNameRefusal(cut + suffix)) {
        // Strips the continuation bytes (10xxxxxx) first; the pop after it removes the lead byte,
        // so no character is left half cut.
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80)
            cut.pop_back();
        if (!cut.empty())
            cut.pop_back();
    }
    return cut + suffix;
}

std::string VisibleFolderName(std::string_view name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Bytes from 0x80 up are kept only if the whole name is valid UTF-8. Otherwise each one is
    // spelled out, 0xC4 as "\xC4", so the message itself stays valid text.
    const bool utf8 = Platform::IsValidUtf8(name);
    std::string shown;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\t')
            shown += "\\t";
        else if (byte == '\n')
            shown += "\\n";
        else if (byte == '\r')
            shown += "\\r";
        else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !utf8))
            shown += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
        else
            shown += c;
    }
    return shown;
}

std::string RecycleBinTreeSql()
{
    // UNION, unlike UNION ALL, drops ids already found, so the recursion ends even when parents
    // form a loop.
    return "WITH RECURSIVE BinTree(FOID) AS (SELECT " + std::to_string(static_cast<int>(kRecycleBinFolder)) +
           " UNION SELECT Folder.FOID FROM Folder JOIN BinTree ON Folder.ParentID=BinTree.FOID) "
           "SELECT FOID FROM BinTree";
}

std::string LiveRecordsSql()
{
    // A record filed both in the bin and in a live folder counts as live. Its id may come back
    // once per live folder, which makes no difference inside IN.
    return "SELECT LIID FROM FolderNexus WHERE FOID NOT IN (" + RecycleBinTreeSql() + ")";
}

Variant IdArray(const Ids& ids)
{
    // An empty list gives "[]", from which json_each yields no rows, so the statement matches
    // nothing.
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
    // The column numbers below follow the order of this list; change both together.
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
    // "FOID<>?" leaves out a folder that is recorded as its own parent.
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
    // Holds `id` from the start, so a loop that leads back to it never lists it, and a folder is
    // stacked only once.
    std::set<std::int32_t> seen{id};
    // Depth-first, children in sibling order, so parents come first.
    std::vector<std::int32_t> stack;
    const auto pushChildren = [&](std::int32_t parent) {
        const Ids children = Children(parent);
        // Pushed in reverse so that the first sibling is popped first: for children 101 and 102
        // the stack gets 102, then 101, and everything below 101 is listed before 102.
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
        // An empty answer counts as parent 0 and ends the walk. A parent id is added to the chain
        // before its own row is looked up, so the last entry may be a folder that no longer
        // exists.
        const std::int32_t parentId = parent.empty() ? 0 : std::stoi(parent);
        if (parentId <= 0 || !seen.insert(parentId).second)
            break;
        chain.push_back(parentId);
        current = parentId;
    }
    return chain;
}

// False for the folder itself, even within a loop, because Ancestors never lists the id it starts
// from.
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
    // Starts from all rows rather than from the root, so folders whose parent is gone are
    // included. The result is in id order, not tree order.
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
    // The position is the number of siblings plus one: with three children present the new folder
    // gets 4.
    sql_.Execute("INSERT INTO Folder(Name,ParentID,OrderNum,CreateTime,ModifyTime) "
                 "VALUES(?,?,(SELECT COUNT(*)+1 FROM Folder WHERE ParentID=?),?,?)",
                 {Variant(name), Variant(parent), Variant(parent), Variant::Date(now), Variant::Date(now)});
    return static_cast<std::int32_t>(sql_.LastInsertId());
}

// Changes this one row; the folders below follow because they point to `id`. `parent` must be
// neither `id` nor a folder below it, or the branch becomes a loop cut off from the root.
// "FOID<>?" keeps the folder from counting itself: the move of one of three children within the
// same parent gives 3, not 4.
void FolderTree::MoveUnder(std::int32_t id, std::int32_t parent) const
{
    sql_.Execute("UPDATE Folder SET ParentID=?,OrderNum=(SELECT COUNT(*)+1 FROM Folder WHERE ParentID=? AND FOID<>?),"
                 "ModifyTime=? WHERE FOID=?",
                 {Variant(parent), Variant(parent), Variant(id), Variant::Date(OleDateNow()), Variant(id)});
}

void FolderTree::MoveToRecycleBin(std::int32_t id) const
{
    // Must run before MoveUnder, which overwrites both values. For a folder already directly in
    // the bin it would record the bin itself as the former place.
    sql_.Execute("UPDATE Folder SET FormerParentID=ParentID,FormerOrder=OrderNum WHERE FOID=?", {Variant(id)});
    MoveUnder(id, kRecycleBinFolder);
}

void FolderTree::Restore(std::int32_t id) const
{
    // SQL takes the right-hand sides from the old row, so the former place can be copied and
    // cleared in one statement. A folder with no former parent matches nothing and stays put.
    // Siblings are not renumbered; where two then share an OrderNum, Children orders them by id.
    sql_.Execute("UPDATE Folder SET ParentID=FormerParentID,OrderNum=FormerOrder,FormerParentID=NULL,"
                 "FormerOrder=NULL,ModifyTime=? WHERE FOID=? AND FormerParentID IS NOT NULL",
                 {Variant::Date(OleDateNow()), Variant(id)});
}

void FolderTree::DeleteRows(const Ids& ids) const
{
    // Covers just the ids given, so to remove a whole branch pass the result of Subtree, collected
    // while the rows still exist.
    sql_.Execute("DELETE FROM Folder WHERE FOID IN (SELECT value FROM json_each(?))", {IdArray(ids)});
}

void FolderTree::Touch(std::int32_t id) const
{
    sql_.Execute("UPDATE Folder SET ModifyTime=? WHERE FOID=?", {Variant::Date(OleDateNow()), Variant(id)});
}

} // namespace FolIO
