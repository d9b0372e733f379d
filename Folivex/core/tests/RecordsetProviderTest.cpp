// The export provider against a folder tree and a literature list that
// answer as the real windows do.
#include "Folivex/core/RecordsetProvider.h"

#include "FolIO/Collections.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/core/tests/FakeWindow.h"
#include "SRC/DomDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using FvTest::FakeWindow;
using FvTest::Pointer;

// Makes a collection from bare ids; the tests ask it for nothing but its count.
CComPtr<ILIRecordCollection> Records(std::vector<std::int32_t> ids)
{
    return CComPtr<ILIRecordCollection>(MakeComObject<CLIRecordCollection>(nullptr, std::move(ids)).Get());
}

// A tree and a list whose selections a test sets; an empty text or node 0
// stands for nothing selected, and the window then writes nothing.
class RecordsetProviderTest : public FvTest::MessageWindowTest {
protected:
    RecordsetProviderTest()
    {
        // The answers capture this and read the members when a message arrives, so a test can
        // change the selection after construction and the windows follow.
        list_->answers[WM_GET_SELECTED_IDS] = [this](WPARAM w, LPARAM l) { return WriteIds(selected_, w, l); };
        list_->answers[WM_GET_LISTED_IDS] = [this](WPARAM w, LPARAM l) { return WriteIds(listed_, w, l); };
        tree_->answers[WM_GET_SELECTED_FOLDER_NAME] = [this](WPARAM w, LPARAM) -> LRESULT {
            // Refusal is reported by the return value, before anything is written to the caller's
            // text.
            if (refused_)
                return kFolderPathRefused;
            if (!folderPath_.empty())
                *Pointer<std::string>(w) = folderPath_;
            return 0;
        };
        tree_->answers[WM_GET_SELECTED_FOLDER_ID] = [this](WPARAM w, LPARAM) {
            if (node_ != 0)
                *Pointer<std::int32_t>(w) = node_;
            return 0;
        };
        // The folder texts come back through lParam, whereas the folder name and the node id are
        // written through wParam.
        tree_->answers[WM_GET_SELECTED_FOLDER_INFO] = [this](WPARAM, LPARAM l) -> LRESULT {
            if (refused_)
                return kFolderPathRefused;
            if (l)
                *Pointer<std::string>(l) = "Count=2;\\综述:3,5;";
            return 0;
        };
        tree_->answers[WM_GET_ALL_FOLDERS_INFO] = [this](WPARAM, LPARAM l) -> LRESULT {
            if (refused_)
                return kFolderPathRefused;
            if (l)
                *Pointer<std::string>(l) = "Count=3;\\:3,5,9;";
            return 0;
        };
    }

    // Writes {3, 5, 9} as "3,5,9" with a count of 3. The return value is 0 with or without ids, so
    // the provider can recognise an empty selection only by its text being left alone. The count
    // pointer may be null.
    static LRESULT WriteIds(const std::vector<std::int32_t>& ids, WPARAM text, LPARAM count)
    {
        if (ids.empty())
            return 0;
        std::string joined;
        for (const std::int32_t id : ids)
            joined += (joined.empty() ? "" : ",") + std::to_string(id);
        *Pointer<std::string>(text) = joined;
        if (count)
            *Pointer<int>(count) = static_cast<int>(ids.size());
        return 0;
    }

    // Held by pointer so that a test can destroy a window and see how the provider does without
    // it.
    std::unique_ptr<FakeWindow> tree_ = std::make_unique<FakeWindow>(WindowNumbers::LIFolderView);
    std::unique_ptr<FakeWindow> list_ = std::make_unique<FakeWindow>(WindowNumbers::LIReportWnd);
    std::vector<std::int32_t> selected_{3, 5, 9};
    std::vector<std::int32_t> listed_{1, 2};
    std::string folderPath_;
    std::int32_t node_ = 0;
    // The tree cannot write a folder's name into the path.
    bool refused_ = false;
    RecordsetProvider provider_;
};

TEST_F(RecordsetProviderTest, RecordIdsOfEachSourceKind)
{
    folderPath_.clear();
    node_ = 5;
    // The result's type depends on the kind: the number 1 for the whole database, the node's id
    // for a tree node, and a text of ids for rows. The extra text for rows is put together as
    // count, folder path and ids, with a single backslash when no path is given. The texts of the
    // tree are passed on as they are, including their closing semicolon.
    struct Case {
        const char* label;
        std::int32_t kind;
        HRESULT hr;
        Variant result;
        std::string extra;
    } cases[] = {
        {"whole database", kExportWholeDatabase, S_OK, Variant(std::int32_t{1}), "Count=3;\\:3,5,9;"},
        {"selected rows, no folder path", kExportSelectedRecords, S_OK, Variant("3,5,9"), "Count=3;\\:3,5,9"},
        {"listed rows", kExportListedRecords, S_OK, Variant("1,2"), "Count=2;\\:1,2"},
        {"tree node", kExportTreeNode, S_OK, Variant(std::int32_t{5}), "Count=2;\\综述:3,5;"},
        {"a kind of 3", 3, E_FAIL, Variant(), "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Variant result;
        // Set afresh for each case, so that the unknown kind can be seen to leave it alone.
        std::string extra = "untouched";
        EXPECT_EQ(provider_.GetRecordIds(c.kind, &result, &extra), c.hr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(extra, c.extra);
    }

    folderPath_ = "文献\\综述";
    std::string extra;
    Variant result;
    EXPECT_EQ(provider_.GetRecordIds(kExportListedRecords, &result, &extra), S_OK);
    EXPECT_EQ(extra, "Count=2;文献\\综述:1,2");
    EXPECT_EQ(provider_.GetRecordIds(kExportSelectedRecords, &result, nullptr), S_OK) << "extra is optional";
    // Unlike extra, the result is required.
    EXPECT_EQ(provider_.GetRecordIds(kExportWholeDatabase, nullptr, &extra), E_FAIL);
}

TEST_F(RecordsetProviderTest, NothingSelectedGivesFalseAndLeavesTheResult)
{
    selected_.clear();
    node_ = 0;
    for (const std::int32_t kind : {kExportSelectedRecords, kExportTreeNode}) {
        SCOPED_TRACE(kind);
        Variant result("before");
        std::string extra = "before";
        EXPECT_EQ(provider_.GetRecordIds(kind, &result, &extra), S_FALSE);
        EXPECT_EQ(result, Variant("before"));
        EXPECT_EQ(extra, "before");
    }
    // This covers both passes of the loop: the selected rows send the tree nothing, and the tree
    // node asks for its id and stops at 0.
    EXPECT_EQ(tree_->Messages(), std::vector<UINT>{WM_GET_SELECTED_FOLDER_ID})
        << "no path is asked for when there are no records";
}

TEST_F(RecordsetProviderTest, AFolderPathTheTreeCannotWriteStopsTheExport)
{
    refused_ = true;
    node_ = 5;
    // For the selected rows the list does supply "3,5,9", but the path is refused afterwards. The
    // result must therefore not be written until the path is known, or the caller would be left
    // with ids next to S_FALSE.
    for (const std::int32_t kind : {kExportWholeDatabase, kExportSelectedRecords, kExportTreeNode}) {
        SCOPED_TRACE(kind);
        Variant result("before");
        std::string extra = "before";
        EXPECT_EQ(provider_.GetRecordIds(kind, &result, &extra), S_FALSE);
        EXPECT_EQ(result, Variant("before"));
    }
}

TEST_F(RecordsetProviderTest, MissingWindowsLeaveTheAnswersEmpty)
{
    list_.reset();
    Variant result;
    EXPECT_EQ(provider_.GetRecordIds(kExportSelectedRecords, &result, nullptr), S_FALSE);
    tree_.reset();
    std::string extra = "untouched";
    // The whole database needs no window for its result, so it succeeds without the tree and
    // merely leaves extra as it was. A tree node cannot be named without the tree and gives
    // S_FALSE.
    EXPECT_EQ(provider_.GetRecordIds(kExportWholeDatabase, &result, &extra), S_OK);
    EXPECT_EQ(extra, "untouched");
    EXPECT_EQ(provider_.GetRecordIds(kExportTreeNode, &result, &extra), S_FALSE);

    CDomDocument xml;
    CComPtr<ILIRecordCollection> records;
    // Here a missing list is no failure: the caller gets S_OK, a null collection and a root with a
    // count of 0, so it has to check the pointer itself.
    EXPECT_EQ(provider_.GetRecordset(kExportListedRecords, &records, &xml), S_OK);
    EXPECT_FALSE(records);
    EXPECT_EQ(xml.GetRoot().GetXml(), "<root count=\"0\"/>");
}

TEST_F(RecordsetProviderTest, RecordsetComesFromTheWindowOfTheKind)
{
    // The tree answers its kinds with the node's records and nests its
    // folders, moving the block's node down as it goes; the list answers
    // its kinds with the records of its rows.
    tree_->answers[WM_GET_EXPORT_RECORDSET] = [](WPARAM w, LPARAM) {
        // The window fills in the caller's request block in place, and its return value carries no
        // result.
        auto* request = Pointer<RecordsetRequest>(w);
        if (request->sourceKind != kExportTreeNode && request->sourceKind != kExportWholeDatabase)
            return LRESULT(0);
        if (request->wantsRecords)
            request->records = Records({3, 5});
        if (request->wantsXml) {
            CDomNode folder = request->xmlParent.AppendElement("folder");
            folder.SetAttributeString("name", "综述");
            folder.SetAttributeString("recordid", "3,5");
            // After this the block no longer points at the root, yet the count is expected on the
            // root element below. The provider must keep its own hold on the root and not write
            // through xmlParent.
            request->xmlParent = folder;
        }
        return LRESULT(0);
    };
    list_->answers[WM_GET_EXPORT_RECORDSET] = [](WPARAM w, LPARAM) {
        auto* request = Pointer<RecordsetRequest>(w);
        if (request->sourceKind == kExportSelectedRecords && request->wantsRecords)
            request->records = Records({3, 5, 9});
        return LRESULT(0);
    };

    CDomDocument xml;
    CComPtr<ILIRecordCollection> records;
    ASSERT_EQ(provider_.GetRecordset(kExportTreeNode, &records, &xml), S_OK);
    ASSERT_TRUE(records);
    std::int32_t count = 0;
    records->GetCount(&count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(xml.GetRoot().GetXml(), "<root count=\"2\"><folder name=\"综述\" recordid=\"3,5\"/></root>");
    EXPECT_EQ(list_->received.size(), 0u) << "the list has no part in a tree node";

    CComPtr<ILIRecordCollection> selected;
    ASSERT_EQ(provider_.GetRecordset(kExportSelectedRecords, &selected, nullptr), S_OK);
    ASSERT_TRUE(selected);
    selected->GetCount(&count);
    EXPECT_EQ(count, 3);

    // The count is that of the collection received. With null for the records none are requested,
    // so it is 0 although the list would have three.
    CDomDocument only;
    EXPECT_EQ(provider_.GetRecordset(kExportSelectedRecords, nullptr, &only), S_OK);
    EXPECT_EQ(only.GetRoot().GetXml(), "<root count=\"0\"/>") << "without records wanted none arrive";

    // Asking for neither records nor XML is refused.
    EXPECT_EQ(provider_.GetRecordset(kExportTreeNode, nullptr, nullptr), E_POINTER);
}

TEST_F(RecordsetProviderTest, CallerSetsTypeAndKindAndTheObjectIsNotCounted)
{
    Variant type;
    // A start value that no kind in these tests uses, so a getter that wrote nothing would be
    // noticed.
    std::int32_t kind = -5;
    EXPECT_EQ(provider_.GetExportType(&type), S_OK);
    EXPECT_EQ(type, Variant(std::int32_t{0}));
    // Both fields are set directly by the caller; the getters just report them, the type as a
    // Variant and the kind as a plain integer.
    provider_.m_nExportType = kExportFromStrategy;
    provider_.m_nSourceKind = kExportListedRecords;
    EXPECT_EQ(provider_.GetExportType(&type), S_OK);
    EXPECT_EQ(type, Variant(std::int32_t{7}));
    EXPECT_EQ(provider_.GetSourceKind(&kind), S_OK);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(provider_.GetExportType(nullptr), E_FAIL);
    EXPECT_EQ(provider_.GetSourceKind(nullptr), E_FAIL);

    IClientConnector* connector = nullptr;
    EXPECT_EQ(provider_.QueryInterface(&connector), S_OK);
    EXPECT_EQ(connector, &provider_);
    // The provider is an ordinary member of the fixture, so counting must not control its life:
    // Release reports 1 and does not delete it, and the reference from QueryInterface needs no
    // matching Release.
    EXPECT_EQ(connector->AddRef(), 1u);
    EXPECT_EQ(connector->Release(), 1u);
    // A non-null start value that is never dereferenced; it shows that a refused QueryInterface
    // sets the pointer to null instead of leaving it as it was.
    IDispatch* dispatch = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(provider_.QueryInterface(&dispatch), E_NOINTERFACE)
        << "an interface it lacks is refused, not answered with the wrong object";
    EXPECT_EQ(dispatch, nullptr);
}

} // namespace
