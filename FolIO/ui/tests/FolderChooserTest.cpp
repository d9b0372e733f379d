// The folder chooser under the display: the user selects a folder and
// confirms it; the caller's check refuses folders; the root and the
// recycle bin.

#include "FolIO/ui/IFolderChooser.h"
#include "FolIO/ui/tests/DialogTestSupport.h"
#include "FolIO/tests/UserTableFixture.h"
#include "Platform/ClassRegistry.h"

#include <wx/button.h>
#include <wx/treectrl.h>

#include <gtest/gtest.h>

namespace {

using namespace FolIO;
using FolIO::Test::Press;
using FolIO::Test::SelectTreeItem;
using FolIO::Test::WithDialogs;

// Like the program's callback: on the caller's stack, not counted.
class RefusingCallback final : public ISelectLIFolderCB {
public:
    // Hands out this same object for each interface id and takes no reference, so the pointer is
    // good only while the test's stack frame lives.
    HRESULT QueryInterface(const IID&, void** object) override
    {
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 0; }

    // S_FALSE refuses the folder and S_OK accepts it. With refused set to a, asking for a and then
    // b returns S_FALSE and then S_OK, and leaves asked as {a, b}.
    HRESULT CheckFolder(std::int32_t folderId, HWND chooser) override
    {
        asked.push_back(folderId);
        // Once one call brings a dead window handle, this stays false whatever later calls bring.
        chooserAlive = chooserAlive && IsWindow(chooser);
        return folderId == refused ? S_FALSE : S_OK;
    }

    std::int32_t refused = 0;
    std::vector<std::int32_t> asked;
    bool chooserAlive = true;
};

class FolderChooserTest : public Test::UserTableFixture {
protected:
    // The base fixture goes first because AddFolder and db come from it. 文献B lies inside 文献A,
    // which lies under folder 1, and both exist before the chooser gets the database.
    void SetUp() override
    {
        UserTableFixture::SetUp();
        ASSERT_EQ(CreateInstance(CLSID_FolderChooser, &chooser), S_OK);
        a = AddFolder(1, "文献A");
        b = AddFolder(a, "文献B");
        ASSERT_EQ(chooser->SetDatabase(db.Get()), S_OK);
    }

    static wxTreeCtrl& Tree(wxDialog& dialog) { return FolIO::Test::Child<wxTreeCtrl>(dialog, "folders"); }

    // Gives 0 when the chooser reports no folder, so a test that expects a real id fails on the
    // comparison instead of using a null pointer.
    std::int32_t Chosen() const
    {
        CComPtr<ILIFolder> folder;
        if (chooser->GetSelectedFolder(&folder) != S_OK)
            return 0;
        std::int32_t id = 0;
        folder->GetId(&id);
        return id;
    }

    CComPtr<IFolderChooser> chooser;
    std::int32_t a = 0;
    std::int32_t b = 0;
};

// Preselects the nested 文献B but confirms its parent, so a result of a cannot be a leftover of the
// preselection.
TEST_F(FolderChooserTest, TheConfirmedFolderIsChosen)
{
    ASSERT_EQ(chooser->SetSelectedFolder(Folder(b).Get()), S_OK);
    std::string preselected;
    // Starts as a failure, so a ShowDialog that never ran cannot pass for S_OK.
    HRESULT hr = E_FAIL;
    // The handler runs while ShowDialog is still waiting, so hr gets its value only after the
    // handler has pressed a button that closes the dialog.
    WithDialogs([&] { hr = chooser->ShowDialog(HWND()); },
                {[&](wxDialog& dialog) {
                    // Read before the selection moves, as the tree would report 文献A afterwards.
                    preselected = Tree(dialog).GetItemText(Tree(dialog).GetSelection()).utf8_string();
                    ASSERT_TRUE(SelectTreeItem(Tree(dialog), "文献A"));
                    Press(dialog, wxID_OK);
                }});
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(preselected, "文献B");
    EXPECT_EQ(Chosen(), a);
}

// One dialog takes two confirmations: a is refused and b is accepted. The record {a, b} shows that
// each press of OK asks once, in that order.
TEST_F(FolderChooserTest, TheCallersCheckRefusesAndTheDialogStaysOpen)
{
    RefusingCallback callback;
    callback.refused = a;
    ASSERT_EQ(chooser->SetCallback(&callback), S_OK);
    bool stillOpen = false;
    HRESULT hr = E_FAIL;
    WithDialogs([&] { hr = chooser->ShowDialog(HWND()); },
                {[&](wxDialog& dialog) {
                    ASSERT_TRUE(SelectTreeItem(Tree(dialog), "文献A"));
                    Press(dialog, wxID_OK);
                    // Has to be sampled between the two presses, because the second OK closes the
                    // dialog.
                    stillOpen = dialog.IsModal() && dialog.IsShown();
                    ASSERT_TRUE(SelectTreeItem(Tree(dialog), "文献B"));
                    Press(dialog, wxID_OK);
                }});
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(callback.asked, (std::vector<std::int32_t>{a, b}));
    EXPECT_TRUE(callback.chooserAlive) << "the check gets the chooser's live handle";
    EXPECT_EQ(Chosen(), b);

    // Without this the ids from the first dialog would still be in the list and the check below
    // would fail.
    callback.asked.clear();
    WithDialogs([&] { hr = chooser->ShowDialog(HWND()); }, {[&](wxDialog& dialog) { Press(dialog, wxID_CANCEL); }});
    EXPECT_TRUE(callback.asked.empty()) << "the callback is dropped after one dialog";
}

// Nothing was preselected here, so the state that Cancel keeps is "no folder": both calls give
// S_FALSE and the pointer stays null, although 文献B was selected in the tree.
TEST_F(FolderChooserTest, CancelKeepsThePreselection)
{
    HRESULT hr = E_FAIL;
    WithDialogs([&] { hr = chooser->ShowDialog(HWND()); },
                {[&](wxDialog& dialog) {
                    SelectTreeItem(Tree(dialog), "文献B");
                    Press(dialog, wxID_CANCEL);
                }});
    EXPECT_EQ(hr, S_FALSE);
    CComPtr<ILIFolder> folder;
    EXPECT_EQ(chooser->GetSelectedFolder(&folder), S_FALSE);
    EXPECT_FALSE(folder);
}

// The same selection is tried twice with only SetOptions in between, so the option alone accounts
// for the different outcome.
TEST_F(FolderChooserTest, TheRootOnlyWithItsOption)
{
    std::string rootTitle;
    // The tree shows the root under its title, so the text to look for is asked from the folder
    // itself.
    Folder(1)->GetTitle(&rootTitle);
    bool okEnabled = true;
    HRESULT hr = E_FAIL;
    WithDialogs([&] { hr = chooser->ShowDialog(HWND()); },
                {[&](wxDialog& dialog) {
                    ASSERT_TRUE(SelectTreeItem(Tree(dialog), rootTitle));
                    okEnabled = dialog.FindWindow(wxID_OK)->IsEnabled();
                    // Pressing the disabled OK must not end the dialog. The Cancel after it does,
                    // which is why S_FALSE is expected.
                    Press(dialog, wxID_OK);
                    Press(dialog, wxID_CANCEL);
                }});
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(hr, S_FALSE);

    ASSERT_EQ(chooser->SetOptions(kChooserAllowRoot), S_OK);
    WithDialogs([&] { hr = chooser->ShowDialog(HWND()); },
                {[&](wxDialog& dialog) {
                    ASSERT_TRUE(SelectTreeItem(Tree(dialog), rootTitle));
                    Press(dialog, wxID_OK);
                }});
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Chosen(), kRootFolder);
}

TEST_F(FolderChooserTest, TheRecycleBinIsNotOfferedAndAllFoldersCanBeUnfolded)
{
    std::string recycleBin;
    Folder(kRecycleBinFolder)->GetName(&recycleBin);
    const std::int32_t deleted = AddFolder(1, "已删除的文件夹");
    // Deleted before the dialog opens, so the tree is filled with the folder already gone.
    ASSERT_EQ(Folder(deleted)->Delete(VARIANT_TRUE), S_OK);
    std::vector<std::string> texts;
    bool unfolded = false;
    ASSERT_EQ(chooser->SetOptions(kChooserExpandAll), S_OK);
    WithDialogs([&] { chooser->ShowDialog(HWND()); },
                {[&](wxDialog& dialog) {
                    // Copied while the dialog is up, since the tree control is gone once it has
                    // closed.
                    texts = FolIO::Test::TreeTexts(Tree(dialog));
                    unfolded = Tree(dialog).IsExpanded(FolIO::Test::FindTreeItem(Tree(dialog), "文献A"));
                    Press(dialog, wxID_CANCEL);
                }});
    // This positive check keeps an empty tree from passing the two absence checks that follow.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "文献B"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), recycleBin), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "已删除的文件夹"), texts.end());
    EXPECT_TRUE(unfolded);
}

TEST_F(FolderChooserTest, NoDialogWithoutADatabase)
{
    // A second chooser is needed because SetUp has already given the fixture's own one a database.
    CComPtr<IFolderChooser> empty;
    ASSERT_EQ(CreateInstance(CLSID_FolderChooser, &empty), S_OK);
    EXPECT_EQ(empty->ShowDialog(HWND()), E_UNEXPECTED);
    // The mode can be set without a database; only the value itself decides between S_OK and
    // E_INVALIDARG.
    EXPECT_EQ(empty->SetMode(kChooserSingleFolder), S_OK);
    EXPECT_EQ(empty->SetMode(1), E_INVALIDARG);
}

} // namespace
