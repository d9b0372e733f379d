/*
 * Drives the folder tree through its COM-style interfaces: which folders may be changed, which
 * names are taken, and what deleting, restoring, moving, merging and copying do to folders and the
 * records in them. Tests build a small tree with AddFolder and NewRecord, act on it through
 * Folder(id) or db, then look the ids up again to see the outcome. The fixture's helpers turn
 * out-parameters into plain values, so whole child lists can be compared, order included. The last
 * test covers the virtual nodes, which hold no folders of the tree but choose their records from
 * stored ids or a stored query.
 */
#include "FolIO/tests/UserTableFixture.h"

#include "FolIO/FolderTree.h"
#include "FolIO/IdList.h"
#include "Platform/OleDate.h"

namespace FolIO::Test {
namespace {

class FolderTest : public UserTableFixture {
protected:
    // Takes the query as a pointer to member, so one helper serves the four Can... methods. The
    // result is compared with VARIANT_FALSE because VARIANT_TRUE is -1, not 1.
    bool Can(std::int32_t id, HRESULT (ILIFolder::*test)(VARIANT_BOOL*)) const
    {
        VARIANT_BOOL can = VARIANT_FALSE;
        EXPECT_EQ((Folder(id).Get()->*test)(&can), S_OK);
        return can != VARIANT_FALSE;
    }
    // Gives the ids in the order the collection hands them out, which lets a test check the
    // sorting of siblings and not just their presence.
    IdVector Children(std::int32_t id) const
    {
        CComPtr<IUnknownCollection> children;
        EXPECT_EQ(Folder(id)->GetChildFolders(&children), S_OK);
        IdVector ids;
        for (const auto& child : Elements<ILIFolder>(children)) {
            std::int32_t childId = 0;
            child->GetId(&childId);
            ids.push_back(childId);
        }
        return ids;
    }
    // Gives 0 when no parent is handed out. The HRESULT is not looked at, so 0 covers a failed
    // call as well as a folder without a parent.
    std::int32_t ParentOf(std::int32_t id) const
    {
        CComPtr<ILIFolder> parent;
        Folder(id)->GetParent(&parent);
        std::int32_t parentId = 0;
        if (parent)
            parent->GetId(&parentId);
        return parentId;
    }
};

TEST_F(FolderTest, BuiltInFoldersKeepTheirNamesAndPlaces)
{
    // Three folders made the same way but lying in different places: below built-in folder 2,
    // below alert folder 6, and in the recycle bin. Only the place explains their different rights
    // in the table.
    const std::int32_t user = AddFolder(2, "综述");
    const std::int32_t underAlert = AddFolder(6, "速递子目录");
    const std::int32_t binned = AddFolder(2, "旧目录");
    // VARIANT_TRUE sends the folder to the recycle bin. It keeps its id, so the table can still
    // ask about it.
    ASSERT_EQ(Folder(binned)->Delete(VARIANT_TRUE), S_OK);
    // The four flags are the expected answers of CanRename, CanMove, CanDelete and CanRestore. A
    // folder below an alert folder loses all four rights although it was added like any other, and
    // one in the recycle bin can only be deleted or restored.
    struct Case {
        const char* label;
        std::int32_t id;
        bool rename, move, remove, restore;
    } cases[] = {
        {"root", 1, false, false, false, false},
        {"built-in 2", 2, false, false, false, false},
        {"favourites", 5, false, false, false, false},
        {"alert folder", 6, false, false, false, false},
        {"recycle bin", 99, false, false, false, false},
        {"user folder", user, true, true, true, false},
        {"under an alert folder", underAlert, false, false, false, false},
        {"in the recycle bin", binned, false, false, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Can(c.id, &ILIFolder::CanRename), c.rename) << c.label;
        EXPECT_EQ(Can(c.id, &ILIFolder::CanMove), c.move) << c.label;
        EXPECT_EQ(Can(c.id, &ILIFolder::CanDelete), c.remove) << c.label;
        EXPECT_EQ(Can(c.id, &ILIFolder::CanRestore), c.restore) << c.label;
    }
    // The operations themselves must refuse too, since a caller need not ask the Can... methods
    // first. Reading the name back shows that the refused rename wrote nothing.
    EXPECT_EQ(Folder(5)->PutName("改名"), E_ACCESSDENIED);
    EXPECT_EQ(Folder(99)->Delete(VARIANT_FALSE), E_ACCESSDENIED);
    std::string name;
    Folder(5)->GetName(&name);
    EXPECT_EQ(name, "收藏夹");
}

TEST_F(FolderTest, ChildrenOrderRemarkSortTextAndPath)
{
    const std::int32_t a = AddFolder(2, "甲");
    const std::int32_t b = AddFolder(2, "乙");
    const std::int32_t c = AddFolder(a, "丙");
    EXPECT_GE(a, kFirstUserFolder) << "user folders never take a virtual-node code";
    EXPECT_EQ(Children(2), (IdVector{a, b}));
    // b was added second and so holds order 2, as the deletion test asserts for the same setup.
    // Order 3 therefore puts a behind it, and the list turns from a, b into b, a.
    ASSERT_EQ(Folder(a)->PutOrder(3), S_OK);
    EXPECT_EQ(Children(2), (IdVector{b, a}));

    auto folder = Folder(c);
    ASSERT_EQ(folder->PutRemark("备注：第一季度"), S_OK);
    ASSERT_EQ(folder->PutSortText("Title__1"), S_OK);
    ASSERT_EQ(folder->PutName("丁"), S_OK);
    // Reads through a second object fetched after the writes, not through the one that made them.
    auto fresh = Folder(c);
    std::string text;
    fresh->GetRemark(&text);
    EXPECT_EQ(text, "备注：第一季度");
    fresh->GetSortText(&text);
    EXPECT_EQ(text, "Title__1");
    // The path begins with the name of folder 2, leaves the root out, and already carries the new
    // name of c.
    fresh->GetPath(&text);
    EXPECT_EQ(text, "我的题录\\甲\\丁");
    double created = 0;
    fresh->GetCreateTime(&created);
    // OLE dates count in days, so 0.01 allows a difference of about 14 minutes.
    EXPECT_NEAR(created, OleDateNow(), 0.01);

    CComPtr<ILIFolder> found;
    EXPECT_EQ(Folder(a)->FindChildFolder("丁", &found), S_OK);
    EXPECT_TRUE(found);
    // Emptied so that the next search starts from a null pointer and cannot seem to succeed with
    // the earlier result.
    found = nullptr;
    // A missing child is S_FALSE, not an error, so SUCCEEDED alone does not tell a caller that a
    // folder was found.
    EXPECT_EQ(Folder(a)->FindChildFolder("戊", &found), S_FALSE);

    // The list reaches all depths: c is a child of a, not of 2, and still appears. It is sorted
    // first because the test does not fix the order of this list.
    Folder(2)->GetSubFolderIds(&text);
    std::vector<std::int32_t> below = ParseIdList(text);
    std::sort(below.begin(), below.end());
    EXPECT_EQ(below, (IdVector{a, b, c}));
    Folder(c)->GetSubFolderIds(&text);
    EXPECT_EQ(text, "");

    VARIANT_BOOL isBelow = VARIANT_FALSE;
    // The ancestor may be given as a signed or an unsigned integer or as a folder object, and may
    // lie several levels up: c is below a, a below 2, and 2 below root 1. A string is refused even
    // when it holds a number.
    EXPECT_EQ(Folder(c)->IsChildOf(Variant(2), &isBelow), S_OK);
    EXPECT_EQ(isBelow, VARIANT_TRUE);
    EXPECT_EQ(Folder(c)->IsChildOf(Variant::Integer(VT_UI4, 1), &isBelow), S_OK);
    EXPECT_EQ(isBelow, VARIANT_TRUE);
    EXPECT_EQ(Folder(c)->IsChildOf(Variant(c), &isBelow), S_OK);
    EXPECT_EQ(isBelow, VARIANT_FALSE) << "a folder does not lie below itself";
    EXPECT_EQ(Folder(c)->IsChildOf(Variant(CComPtr<IUnknown>(Folder(a).Get())), &isBelow), S_OK);
    EXPECT_EQ(isBelow, VARIANT_TRUE);
    EXPECT_EQ(Folder(c)->IsChildOf(Variant("2"), &isBelow), E_INVALIDARG);

    CComPtr<ILIFolder> none;
    EXPECT_EQ(Folder(a)->AddChildFolder("", &none), E_INVALIDARG);
}

TEST_F(FolderTest, NamesTheTreeWouldRefuseAreRefusedByTheEngineToo)
{
    // An import or an automation client reaches the engine without the
    // tree's edit box: the engine refuses what the box refuses, and what a
    // RAL file's folder paths cannot carry.
    const std::int32_t a = AddFolder(2, "甲");
    // Takes the name that the duplicate row of the table tries to use again.
    AddFolder(a, "乙");
    // Each of these characters is three bytes in UTF-8, so the accepted name is 192 bytes long.
    // That shows the limit of 64 counts characters, not bytes.
    std::string sixtyFour;
    for (int i = 0; i < 64; ++i)
        sixtyFour += "题";
    // Accepted names stay behind as children of a, so a row must not repeat an earlier accepted
    // one. Blankness is judged before control characters: the row of wide and zero-width spaces
    // ending in a tab gets the message for an empty name. Of the names that are not UTF-8, D5 EB
    // lacks a continuation byte, a lone C3 is cut short, and C0 BB is an overlong spelling of the
    // semicolon (BB & 3F = 3B), which must not slip past the separator check.
    const struct {
        // A std::string rather than a pointer, because one name holds a NUL. Its row gives the
        // length 3, or the name would end after the A.
        std::string name;
        std::string message; // empty: accepted
    } cases[] = {
        {"", "目录名不能为空，请重新输入！"},
        {"   ", "目录名不能为空，请重新输入！"},
        {"A;B", "目录名不能包含“;”和“\\”，请重新输入！"},
        {"X\\Y", "目录名不能包含“;”和“\\”，请重新输入！"},
        {"\u3000", "目录名不能为空，请重新输入！"},
        {"\u00A0", "目录名不能为空，请重新输入！"},
        {"\u3000 \u2003\u200B\t", "目录名不能为空，请重新输入！"},
        {"A\nB", "目录名不能包含换行符等控制字符，请重新输入！"},
        {"A\tB", "目录名不能包含换行符等控制字符，请重新输入！"},
        {std::string("A\0B", 3), "目录名不能包含换行符等控制字符，请重新输入！"},
        {"A\x7F", "目录名不能包含换行符等控制字符，请重新输入！"},
        {"A\u0085", "目录名不能包含换行符等控制字符，请重新输入！"},
        {"\xD5\xEB", "目录名含有无法识别的文字，请重新输入！"},
        {"A\xC3", "目录名含有无法识别的文字，请重新输入！"},
        {"\xC0\xBB", "目录名含有无法识别的文字，请重新输入！"},
        {"针\u3000灸", ""},
        {"Müller 组", ""},
        {sixtyFour + "x", "目录名不能超过64个字符，请重新输入！"},
        {"..", "目录名不能是“.”或“..”，请重新输入！"},
        {".", "目录名不能是“.”或“..”，请重新输入！"},
        {"...", ""},
        {"乙", "目录中已经存在乙,请重新指定名称！"},
        {sixtyFour, ""},
        {"Z", ""},
        {"z", ""}, // letter case makes another name
    };
    for (const auto& c : cases) {
        CComPtr<ILIFolder> child;
        const HRESULT hr = Folder(a)->AddChildFolder(c.name, &child);
        if (c.message.empty()) {
            EXPECT_EQ(hr, S_OK) << c.name;
            continue;
        }
        EXPECT_EQ(hr, E_INVALIDARG) << c.name;
        // Turns the HRESULT into an exception to get at the message. It comes before the rename
        // below, which fails as well and could leave an error text of its own.
        try {
            ThrowIfFailed(hr, ILIFolder::kIID);
        } catch (const CComError& e) {
            EXPECT_EQ(e.Description(), c.message) << c.name;
        }
        // The duplicate is left out because the other 乙 is a child of a, not a sibling, so it says
        // nothing about renaming a itself.
        if (c.name != "乙") {
            EXPECT_EQ(Folder(a)->PutName(c.name), E_INVALIDARG) << "renamed to " << c.name;
        }
    }
    std::string name;
    // After a whole series of refused renames the folder must still have its first name.
    ASSERT_EQ(Folder(a)->GetName(&name), S_OK);
    EXPECT_EQ(name, "甲");
}

TEST_F(FolderTest, EveryNameCleansToOneTheTreeTakes)
{
    std::string sixtyFour;
    for (int i = 0; i < 64; ++i)
        sixtyFour += "题";
    // Each control character becomes one space, and a space at the end stays: "A\nB\r" gives "A B
    // ". Names that are blank as a whole get a stock name, separators and the names "." and ".."
    // turn into their full-width forms, and 65 characters are cut to 64. Bytes that are not UTF-8
    // are tried as GBK, and what still cannot be read becomes a question mark. The literal "A\x01"
    // "B" is split because the hex escape would otherwise take in the B and mean 1B.
    const struct {
        std::string name;
        std::string cleaned;
    } cases[] = {
        {"甲\t乙", "甲 乙"},
        {"A\nB\r", "A B "},
        {std::string("A\0B", 3), "A B"},
        {"A\x01" "B", "A B"},
        {"A\u0085B\x7F", "A B "},
        {"", "未命名目录"},
        {"   ", "未命名目录"},
        {"\u3000", "未命名目录"},
        {"\t\u3000\x01", "未命名目录"},
        {"A;B\\C", "A\uFF1BB\uFF3CC"},
        {"\xD5\xEB", "针"}, // an older version's GBK
        {"A\xC3", "A?"},
        {sixtyFour + "尾", sixtyFour},
        {"..", "\uFF0E\uFF0E"},
        {".", "\uFF0E"},
        {"针\u3000灸", "针\u3000灸"}, // taken as it is
    };
    for (const auto& c : cases) {
        const std::string cleaned = FolIO::CleanFolderName(c.name);
        // The name goes through VisibleFolderName because a raw NUL or line break would garble the
        // failure message.
        EXPECT_EQ(cleaned, c.cleaned) << FolIO::VisibleFolderName(c.name);
        // Ties the cleaner to the check behind the refusals: nullopt means that nothing is wrong
        // with the name. A rule added to one side must be met by the other, or this fails.
        EXPECT_EQ(FolIO::FolderNameRefusal(cleaned), std::nullopt) << FolIO::VisibleFolderName(c.name);
    }
    EXPECT_EQ(FolIO::VisibleFolderName("甲\t乙\x01\n"), "甲\\t乙\\x01\\n");
}

TEST_F(FolderTest, DeletedFolderComesBackToItsPlaceWithItsRecords)
{
    const std::int32_t a = AddFolder(2, "甲");
    const std::int32_t b = AddFolder(2, "乙");
    const std::int32_t sub = AddFolder(b, "乙下");
    const std::int32_t record = NewRecord(sub, "深处的题录");
    std::int32_t order = 0;
    Folder(b)->GetOrder(&order);
    // Fixes the starting point, since the order is compared with 2 again after the restore.
    ASSERT_EQ(order, 2);

    ASSERT_EQ(Folder(b)->Delete(VARIANT_TRUE), S_OK);
    // Only b gets a new parent. Its subfolder stays below it with its record, and so lies in the
    // recycle bin through b.
    EXPECT_EQ(ParentOf(b), kRecycleBinFolder);
    EXPECT_EQ(Children(2), (IdVector{a}));
    VARIANT_BOOL inBin = VARIANT_FALSE;
    Folder(sub)->IsChildOf(Variant(kRecycleBinFolder), &inBin);
    EXPECT_EQ(inBin, VARIANT_TRUE);
    EXPECT_EQ(RecordsIn(sub), (IdVector{record}));
    CComPtr<ILIRecordCollection> live;
    // Asked at the root, the list covers subfolders too. After the restore the same call finds the
    // record two levels further down.
    ASSERT_EQ(Folder(kRootFolder)->GetRecords("", -1, &live), S_OK);
    EXPECT_EQ(Ids(live), IdVector{}) << "a folder in the recycle bin is out of the library";

    // Restore is told no target: the folder itself must have kept its former parent while it lay
    // in the bin.
    ASSERT_EQ(Folder(b)->Restore(), S_OK);
    EXPECT_EQ(ParentOf(b), 2);
    Folder(b)->GetOrder(&order);
    EXPECT_EQ(order, 2);
    live = nullptr;
    ASSERT_EQ(Folder(kRootFolder)->GetRecords("", -1, &live), S_OK);
    EXPECT_EQ(Ids(live), IdVector{record});
    EXPECT_EQ(Folder(b)->Restore(), E_FAIL) << "only a folder of the recycle bin is restored";
}

TEST_F(FolderTest, DeletingForGoodKeepsRecordsThatLieElsewhere)
{
    const std::int32_t doomed = AddFolder(2, "删除");
    const std::int32_t sub = AddFolder(doomed, "子");
    const std::int32_t only = NewRecord(sub, "只在这里");
    const std::int32_t linked = NewRecord(doomed, "也在别处");
    // Files the record in folder 3 as well, so the deletion below meets one record with another
    // home and one without.
    ASSERT_EQ(db->LinkRecords(std::to_string(linked), 3), S_OK);

    // VARIANT_FALSE bypasses the recycle bin. The branch goes with its subfolder, a record filed
    // nowhere else goes with it, and a record filed elsewhere loses just its place in the branch.
    ASSERT_EQ(Folder(doomed)->Delete(VARIANT_FALSE), S_OK);
    CComPtr<ILIFolder> gone;
    EXPECT_EQ(db->GetFolder(doomed, &gone), S_FALSE);
    EXPECT_EQ(db->GetFolder(sub, &gone), S_FALSE);
    EXPECT_FALSE(RecordExists(only));
    EXPECT_TRUE(RecordExists(linked));
    EXPECT_EQ(FoldersOf(linked), IdVector{3});
}

TEST_F(FolderTest, MovingAFolderRefusesItsOwnBranch)
{
    const std::int32_t a = AddFolder(2, "甲");
    const std::int32_t b = AddFolder(a, "乙");
    // b lies below a, so this move would close a loop and cut both off from the root. A bad target
    // gives E_INVALIDARG, while a folder that may not be moved at all gives E_ACCESSDENIED.
    EXPECT_EQ(Folder(a)->MoveTo(Folder(b)), E_INVALIDARG);
    EXPECT_EQ(Folder(a)->MoveTo(Folder(a)), E_INVALIDARG);
    EXPECT_EQ(Folder(2)->MoveTo(Folder(3)), E_ACCESSDENIED);
    EXPECT_EQ(ParentOf(a), 2);
    ASSERT_EQ(Folder(b)->MoveTo(Folder(3)), S_OK);
    EXPECT_EQ(ParentOf(b), 3);
    EXPECT_EQ(Children(a), IdVector{});
}

TEST_F(FolderTest, MergeAndCopyCarryRecordsAndSubfolders)
{
    // Both trees have a subfolder of the same name, so copying and merging must join the two and
    // not set a second one beside the first.
    const std::int32_t source = AddFolder(2, "来源");
    const std::int32_t sourceSub = AddFolder(source, "同名");
    const std::int32_t target = AddFolder(3, "目标");
    const std::int32_t targetSub = AddFolder(target, "同名");
    const std::int32_t r1 = NewRecord(source, "一");
    const std::int32_t r2 = NewRecord(sourceSub, "二");

    ASSERT_EQ(db->CopyFolder(source, target, 1), S_OK);
    EXPECT_EQ(RecordsIn(source), IdVector{r1}) << "a copy leaves the source as it was";
    // One record, although the subfolder has received one too: RecordsIn sees only the folder's
    // own records. The copy of r1 thus lies directly in the target, not in a new folder named
    // after the source.
    const IdVector copied = RecordsIn(target);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NE(copied.front(), r1) << "copied records are new records";
    EXPECT_EQ(RecordsIn(targetSub).size(), 1u) << "subfolders merge by name";
    EXPECT_EQ(db->CopyFolder(target, targetSub, 1), E_INVALIDARG) << "not into its own branch";

    // Unlike the copy, the merge carries over the records themselves, with their ids, and removes
    // the source branch. The target still holds the earlier copies, so r1 and r2 are searched for
    // and the lists are not compared whole.
    ASSERT_EQ(db->MergeFolder(source, target), S_OK);
    CComPtr<ILIFolder> gone;
    EXPECT_EQ(db->GetFolder(source, &gone), S_FALSE);
    EXPECT_EQ(db->GetFolder(sourceSub, &gone), S_FALSE);
    IdVector merged = RecordsIn(target);
    EXPECT_NE(std::find(merged.begin(), merged.end(), r1), merged.end());
    IdVector mergedSub = RecordsIn(targetSub);
    EXPECT_NE(std::find(mergedSub.begin(), mergedSub.end(), r2), mergedSub.end());
    EXPECT_EQ(db->MergeFolder(2, target), E_ACCESSDENIED);
}

TEST_F(FolderTest, VirtualNodesNestAndChooseTheirRecords)
{
    CComPtr<IUnknownCollection> top;
    ASSERT_EQ(db->GetSpecialFolders(&top), S_OK);
    IdVector codes;
    std::vector<CComPtr<ILISpecialFolder>> nodes = Elements<ILISpecialFolder>(top);
    for (const auto& node : nodes) {
        std::int32_t code = 0;
        node->GetCode(&code);
        codes.push_back(code);
    }
    // An ASSERT, because the rest of the test reaches nodes 50 and 55 by their position.
    ASSERT_EQ(codes, (IdVector{50, 55}));
    std::string name;
    nodes[0]->GetName(&name);
    EXPECT_EQ(name, "常用文件夹");
    CComPtr<ILISpecialFolder> parent;
    EXPECT_EQ(nodes[0]->GetParent(&parent), S_FALSE);

    CComPtr<IUnknownCollection> children;
    ASSERT_EQ(nodes[1]->GetChildren(&children), S_OK);
    auto lastSearch = Elements<ILISpecialFolder>(children).at(0);
    children = nullptr;
    ASSERT_EQ(lastSearch->GetChildren(&children), S_OK);
    auto slots = Elements<ILISpecialFolder>(children);
    ASSERT_EQ(slots.size(), 4u);
    VARIANT_BOOL below = VARIANT_FALSE;
    // The slot lies two levels below 55, with the last-search node between them, so the check must
    // climb further than the direct parent.
    EXPECT_EQ(slots[0]->IsChildOf(Variant(55), &below), S_OK);
    EXPECT_EQ(below, VARIANT_TRUE);

    const std::int32_t r1 = NewRecord(2, "一");
    const std::int32_t r2 = NewRecord(2, "二");
    // The larger id comes first, so a node that sorted by id would not match the order expected
    // below.
    ASSERT_EQ(db->SetNamedValue("LastImportIDs", std::to_string(r2) + "," + std::to_string(r1)), S_OK);
    ASSERT_EQ(db->SetNamedValue("LastSearch", std::to_string(r1)), S_OK);
    // The text is a WHERE clause, then "___" and a readable description. Number 1 feeds the first
    // slot. The clause selects r2 while the id list stored under the same name one line above
    // selects r1, so mixing up the two sources would show.
    ASSERT_EQ(db->SetSysinfoText("LastSearch", 1, "WHERE Literature.Title='二'___标题是二"), S_OK);

    // A node that hands out no collection counts as empty here, which lets a pure group be
    // compared like the others.
    const auto recordsOf = [&](ILISpecialFolder* node) {
        CComPtr<ILIRecordCollection> records;
        EXPECT_EQ(node->GetRecords(&records), S_OK);
        return records ? Ids(records) : IdVector{};
    };
    CComPtr<IUnknownCollection> groupChildren;
    ASSERT_EQ(nodes[0]->GetChildren(&groupChildren), S_OK);
    auto group = Elements<ILISpecialFolder>(groupChildren);
    ASSERT_EQ(group.size(), 4u);
    EXPECT_EQ(recordsOf(group[0]), (IdVector{r2, r1})) << "51: the last import in its order";
    EXPECT_EQ(recordsOf(group[1]), (IdVector{r1, r2})) << "52: modified in the last 7 days";
    EXPECT_EQ(recordsOf(group[2]), IdVector{}) << "53: nothing read yet";
    EXPECT_EQ(recordsOf(lastSearch), IdVector{r1}) << "56: the last search";
    EXPECT_EQ(recordsOf(slots[0]), IdVector{r2}) << "57: the kept query";
    EXPECT_EQ(recordsOf(slots[1]), IdVector{}) << "58: nothing kept";
    EXPECT_EQ(recordsOf(nodes[0]), IdVector{}) << "50 only groups";

    // A kept text that would write is refused before it runs.
    ASSERT_EQ(db->SetSysinfoText("LastSearch", 1, "WHERE 1; DELETE FROM Literature___x"), S_OK);
    CComPtr<ILIRecordCollection> refused;
    // Only the failure matters here, not its code. That both records survive shows that the DELETE
    // after the semicolon did not run.
    EXPECT_TRUE(FAILED(slots[0]->GetRecords(&refused)));
    EXPECT_TRUE(RecordExists(r1));
    EXPECT_TRUE(RecordExists(r2));
}

} // namespace
} // namespace FolIO::Test
