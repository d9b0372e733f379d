// The record page's list menus over real record data and a real database:
// a stand-in control writes down what reaches the page, a stand-in host
// answers the dialogs, and a launcher stands in for the desktop.
#include "Folivex/recordview/commands/EditorMenus.h"

#include <filesystem>
#include <fstream>

#include <dlfcn.h>

#include <gtest/gtest.h>
#include <wx/init.h>

#include "FolIO/tests/UserTableFixture.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/commands/EditorMenuRules.h"
#include "Folivex/recordview/commands/tests/FakeEditorControl.h"
#include "Folivex/ui/ExternalOpener.h"
#include "Folivex/ui/tests/RecordingLauncher.h"
#include "Platform/WindowMessages.h"

namespace {

using namespace EditorMenuRules;
using Folivex::Test::FakeEditorControl;
using Folivex::Test::FakeEditorHost;

using Folivex::Test::RecordingLauncher;

// The folder tree: writes down the folders it is sent to.
class FolderTree final : public Platform::MessageTarget {
 public:
  // Registering the handle under the folder view's window number lets code that looks up that
  // window reach this object instead.
  FolderTree() { RegisterWindow(WindowNumbers::LIFolderView, GetSafeHwnd()); }
  std::vector<FolderSelectRequest> requests;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override {
    // wParam carries a pointer to the sender's request. The request is copied here, so the test
    // can read it after the send has returned.
    if (message == WM_SELECT_FOLDER) requests.push_back(*reinterpret_cast<FolderSelectRequest*>(wParam));
    return 0;
  }
};

// Joins the menus under test to a control, a host and a launcher that record what they are given.
// A test builds record data in the control, sets the host's answers, calls the menus and then
// compares the recorded calls with the changed record data.
class EditorMenusTest : public FolIO::Test::UserTableFixture {
 protected:
  void SetUp() override {
    UserTableFixture::SetUp();
    // The launcher is set globally and the setter returns the one it replaces. That one has to be
    // put back in TearDown, because launcher_ goes away with the fixture.
    previous_ = SetExternalLauncher(&launcher_);
  }
  void TearDown() override { SetExternalLauncher(previous_); }

  // A list field with children "<id>.1", "<id>.2", ... from `links`.
  CComPtr<CEditorItem> AddList(const std::string& id, int uid, const std::vector<std::string>& links) {
    CComPtr<CEditorItem> field = control_.GetDataObject()->AddItem(id);
    field->SetValue("UID", Variant(std::int32_t{uid}));
    int n = 0;
    for (const std::string& link : links) {
      // The counter is raised before use, so ids start at ".1" while Child() counts from 0:
      // "f82.2" is Child(field, 1).
      CComPtr<CEditorItem> child = field->AddChild(id + "." + std::to_string(++n));
      child->SetValue("Link", Variant(link));
      child->SetValue("Title", Variant("标题" + std::to_string(n)));
      child->SetValue("Describe", Variant(std::string("备注")));
      child->SetValue("Delete", Variant(false));
    }
    return field;
  }
  // Like AddList, but each child carries a folder object instead of a link. "New" is false, which
  // marks the folder as one the record is already in.
  CComPtr<CEditorItem> AddFolders(const std::string& id, const std::vector<std::int32_t>& folders) {
    CComPtr<CEditorItem> field = control_.GetDataObject()->AddItem(id);
    field->SetValue("UID", Variant(std::int32_t{kFolders}));
    int n = 0;
    for (const std::int32_t folder : folders) {
      CComPtr<CEditorItem> child = field->AddChild(id + "." + std::to_string(++n));
      child->SetValue("FolderObject", Variant::Dispatch(CComPtr<IUnknown>(Folder(folder).Get())));
      child->SetValue("Delete", Variant(false));
      child->SetValue("New", Variant(false));
    }
    return field;
  }
  static Variant Value(CEditorItem& item, const char* name) {
    Variant value;
    item.GetValue(name, &value);
    return value;
  }
  // Fetches a child by its zero-based place in the record data. Entries deleted through the menus
  // are only marked, so they keep their place and later indexes do not shift.
  CComPtr<CEditorItem> Child(CEditorItem& field, int index) {
    CComPtr<IEditorItemList> children;
    field.Children(&children);
    CComPtr<IEditorItem> child;
    children->Item(index, &child);
    return CComPtr<CEditorItem>(dynamic_cast<CEditorItem*>(child.Get()));
  }
  // The enabled flags of the latest menu, in menu order. At least one menu must have been shown
  // before, since back() needs an element.
  std::vector<bool> Enabled() const {
    std::vector<bool> enabled;
    for (const auto& entry : host_.menus.back()) enabled.push_back(entry.enabled);
    return enabled;
  }

  // The order of these three members matters: the host takes the control's address and the menus
  // take the host, so each must be constructed before the one that uses it.
  FakeEditorControl control_;
  FakeEditorHost host_{&control_};
  CEditorMenus menus_{host_};
  RecordingLauncher launcher_;
  IExternalLauncher* previous_ = nullptr;
};

TEST_F(EditorMenusTest, MenusOfferWhatTheClickAllows) {
  AddFolders("f84", {AddFolder(2, "A")});
  AddList("f82", kWebLinks, {"https://a.example/1", "https://a.example/2"});
  AddList("f83", kPictures, {});

  menus_.PopMenu("f84", "f84.1");
  ASSERT_EQ(host_.menus.size(), 1u);
  // The record's only folder cannot go: open and link to a new folder only.
  EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, false}));
  // An empty child id stands for a click on the list beside its entries. Inserting and deleting
  // all remain, because neither needs a clicked entry and two links are visible.
  menus_.PopMenu("f82", "");
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, true, false, true, false}));
  menus_.PopMenu("f82", "f82.2");
  EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, true, true, true}));
  // With no entries at all, deleting all is disabled too and only inserting is left.
  menus_.PopMenu("f83", "");
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(host_.menus.back()[2].text, "插入新图片(&I)");

  // Ids the record data does not hold, or a field without a menu, show none.
  control_.GetDataObject()->AddItem("f1")->SetValue("UID", Variant(std::int32_t{1}));
  for (const auto& [field, child] : std::vector<std::pair<std::string, std::string>>{
           {"gone", ""}, {"f82", "gone"}, {"f1", ""}, {"", ""}})
    menus_.PopMenu(field, child);
  // Still the four menus from above, so none of the four calls in the loop showed one.
  EXPECT_EQ(host_.menus.size(), 4u);
  EXPECT_TRUE(control_.calls.empty());
  EXPECT_FALSE(control_.modified);
}

TEST_F(EditorMenusTest, DeletingAFolderEntryRecyclesUnlessShiftIsDown) {
  // Three folders are needed here: the two deletions run with 3 and then 2 visible, and the last
  // attempt meets the single one left.
  CComPtr<CEditorItem> folders = AddFolders("f84", {AddFolder(2, "A"), AddFolder(2, "B"), AddFolder(2, "C")});
  host_.menuChoice = kDeleteEntry;
  for (const bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "with Shift" : "without Shift");
    control_.calls.clear();
    control_.modified = false;
    host_.shift = shift;
    const std::string child = shift ? "f84.2" : "f84.1";
    menus_.PopMenu("f84", child);
    CComPtr<CEditorItem> entry = Child(*folders, shift ? 1 : 0);
    EXPECT_EQ(Value(*entry, "Delete"), Variant(true));
    // Shift only switches off "Recycle". The entry is marked deleted and removed from the page in
    // both rounds.
    EXPECT_EQ(Value(*entry, "Recycle"), Variant(!shift));
    EXPECT_EQ(control_.calls, (std::vector<std::string>{"DeleteItem(\"" + child + "\")"}));
    EXPECT_TRUE(control_.modified);
  }
  // Two folders gone from the page: the last one stays.
  control_.calls.clear();
  // The record data still holds three children, but the two marked deleted do not count as
  // visible. That leaves 1, so the same menu choice must now have no effect.
  menus_.PopMenu("f84", "f84.3");
  EXPECT_TRUE(control_.calls.empty());
  EXPECT_EQ(Value(*Child(*folders, 2), "Delete"), Variant(false));
}

TEST_F(EditorMenusTest, DeleteAllMarksEveryEntry) {
  CComPtr<CEditorItem> links = AddList("f81", kRelatedFiles, {"/a", "/b"});
  host_.menuChoice = kDeleteAll;
  menus_.PopMenu("f81", "");
  EXPECT_EQ(Value(*Child(*links, 0), "Delete"), Variant(true));
  EXPECT_EQ(Value(*Child(*links, 1), "Delete"), Variant(true));
  // The page is told once for the whole field, not entry by entry, while the record data marks
  // each child.
  EXPECT_EQ(control_.calls, (std::vector<std::string>{"DeleteContent(\"f81\")"}));
  EXPECT_TRUE(control_.modified);
  // Nothing visible is left to delete.
  control_.calls.clear();
  menus_.PopMenu("f81", "");
  // Index 4 is the delete-all entry in the menu for related files.
  EXPECT_FALSE(host_.menus.back()[4].enabled);
  EXPECT_TRUE(control_.calls.empty());
}

TEST_F(EditorMenusTest, InsertedFilesReachThePageJoinedBySemicolons) {
  struct Case {
    const char* label;
    int uid;
    bool pictures;
    // The flag as the page script receives it, a bare true or false. The same value is expected in
    // each new child's "SaveToDB".
    const char* store;
  };
  const Case cases[] = {{"pictures", kPictures, true, "true"},
                        {"full texts", kFullTexts, false, "true"},
                        {"related files", kRelatedFiles, false, "false"}};
  host_.files = {"/p/a.png", "/p/b c.jpg", "/p/图.gif"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    control_.calls.clear();
    // Building the id from the list's number gives each round its own field, so children from an
    // earlier round cannot be counted.
    const std::string id = "f" + std::to_string(c.uid);
    CComPtr<CEditorItem> field = AddList(id, c.uid, {});
    menus_.InsertItem(id);
    // The host is told whether it is choosing pictures, which is so for the picture list alone.
    EXPECT_EQ(host_.askedPictures, c.pictures);
    ASSERT_EQ(control_.calls.size(), 1u);
    CComPtr<IEditorItemList> children;
    field->Children(&children);
    std::int32_t count = 0;
    children->Count(&count);
    // One child per chosen path has been added to the record data, in the order of the paths.
    ASSERT_EQ(count, 3);
    CComPtr<CEditorItem> third = Child(*field, 2);
    EXPECT_EQ(Value(*third, "Link"), Variant("/p/图.gif"));
    EXPECT_EQ(Value(*third, "Title"), Variant("图")) << "the name without its extension, as the attachments tab titles it";
    EXPECT_EQ(Value(*third, "SaveToDB"), Variant(std::string(c.store) == "true"));
    // The page gets the children the record data now holds, by id.
    std::string shown;
    for (int i = 0; i < 3; ++i) {
      // The new children's ids are read back rather than assumed, because the page must use the
      // very ids the record data gave out.
      std::string childId;
      Child(*field, i)->GetId(&childId);
      const std::string link = host_.files[static_cast<std::size_t>(i)];
      // Cuts the title out of the link: 3 skips "/p/", and the length runs up to the last dot. For
      // "/p/b c.jpg" the dot is at 6, so 3 characters remain: "b c".
      shown += std::string(i ? "," : "") + "{\"id\":\"" + childId + "\",\"link\":\"" + link + "\",\"title\":\"" +
               link.substr(3, link.rfind('.') - 3) + "\"}";
    }
    EXPECT_EQ(control_.calls[0], "InsertFiles2(\"" + id + "\",\"/p/a.png;/p/b c.jpg;/p/图.gif\"," + c.store + ",[" +
                                     shown + "])");
  }
  // Cancelled: nothing changes.
  host_.files.clear();
  control_.calls.clear();
  control_.modified = false;
  // An empty path list is how the host reports a cancelled dialog.
  menus_.InsertItem("f83");
  EXPECT_TRUE(control_.calls.empty());
  EXPECT_FALSE(control_.modified);
}

TEST_F(EditorMenusTest, LinksAreAddedAndEditedThroughTheDialog) {
  CComPtr<CEditorItem> links = AddList("f82", kWebLinks, {"https://old.example/"});
  host_.menuChoice = kEditLink;
  host_.linkAnswer = IEditorCommandsHost::LinkFields{"新", "https://new.example/", "注"};
  menus_.PopMenu("f82", "f82.1");
  // The dialog opens with the entry's present values: title as display text, link as address,
  // description as remark.
  ASSERT_EQ(host_.shownLinks.size(), 1u);
  EXPECT_EQ(host_.shownLinks[0].displayText, "标题1");
  EXPECT_EQ(host_.shownLinks[0].address, "https://old.example/");
  EXPECT_EQ(host_.shownLinks[0].remark, "备注");
  // Editing changes the existing child in place, so it keeps its id and the page is sent an update
  // for "f82.1" rather than a new entry.
  CComPtr<CEditorItem> edited = Child(*links, 0);
  EXPECT_EQ(Value(*edited, "Link"), Variant("https://new.example/"));
  EXPECT_EQ(Value(*edited, "Title"), Variant("新"));
  EXPECT_EQ(Value(*edited, "Describe"), Variant("注"));
  EXPECT_EQ(control_.calls,
            (std::vector<std::string>{"UpdateItem(\"f82.1\",\"新\",\"https://new.example/\",\"注\")"}));

  control_.calls.clear();
  host_.menuChoice = kInsert;
  host_.linkAnswer = IEditorCommandsHost::LinkFields{"PubMed", "https://pubmed.example/1", ""};
  menus_.PopMenu("f82", "");
  // Inserting starts from a blank dialog, even though the list already has an entry.
  EXPECT_TRUE(host_.shownLinks.back().address.empty());
  ASSERT_EQ(control_.calls.size(), 1u);
  std::string added;
  // The id is asked from the record data because the page must be given the same one, as the last
  // argument of the call.
  Child(*links, 1)->GetId(&added);
  EXPECT_EQ(control_.calls[0],
            "InsertItem(\"f82\",\"https://pubmed.example/1\",\"PubMed\",\"\",false,\"" + added + "\")");
  // A link added in the page has no stored attachment behind it until the record is saved. The
  // full-text download depends on this object.
  EXPECT_EQ(Value(*Child(*links, 1), "AdjunctObject").Type(), VT_EMPTY);

  // Cancel changes nothing.
  control_.calls.clear();
  control_.modified = false;
  // An empty optional is the host's answer for a cancelled link dialog.
  host_.linkAnswer.reset();
  menus_.PopMenu("f82", "f82.1");
  EXPECT_EQ(Value(*Child(*links, 0), "Link"), Variant("https://new.example/"));
  EXPECT_TRUE(control_.calls.empty());
  EXPECT_FALSE(control_.modified);
}

TEST_F(EditorMenusTest, OpeningGoesThroughTheOneOpener) {
  home.WriteFile("papers/a paper.pdf", "%PDF-1.4");
  home.WriteFile("papers/run.sh", "#!/bin/sh\n");
  const std::string pdf = (home.Path() / "papers/a paper.pdf").string();
  // Three kinds of target: a document that may be opened, a script file and a script address. The
  // last two must be refused even though the script file exists.
  AddList("f80", kFullTexts, {pdf, (home.Path() / "papers/run.sh").string(), "javascript:alert(1)"});
  struct Case {
    const char* child;
    int command;
    std::string opened;  // empty: refused with a message
  };
  const Case cases[] = {{"f80.1", kOpen, pdf},
                        {"f80.1", kOpenContainingFolder, (home.Path() / "papers").string()},
                        {"f80.2", kOpen, ""},
                        {"f80.3", kOpen, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.child) + " " + std::to_string(c.command));
    // Both records are emptied for each case, so the expected counts concern this one command
    // only.
    launcher_.opened.clear();
    host_.warnings.clear();
    host_.menuChoice = c.command;
    menus_.PopMenu("f80", c.child);
    // A refusal must be visible to the user: nothing reaches the launcher and exactly one warning
    // is shown. A success is the reverse, one launch and no warning.
    if (c.opened.empty()) {
      EXPECT_TRUE(launcher_.opened.empty());
      EXPECT_EQ(host_.warnings.size(), 1u);
    } else {
      EXPECT_EQ(launcher_.opened, std::vector<std::string>{c.opened});
      EXPECT_TRUE(host_.warnings.empty());
    }
  }
}

TEST_F(EditorMenusTest, SaveAsCopiesTheLinkedFile) {
  const std::filesystem::path source = home.WriteFile("papers/全文.pdf", "%PDF-1.4 text");
  AddList("f80", kFullTexts, {source.string()});
  host_.menuChoice = kSaveAs;
  host_.savePath = (home.Path() / "copy.pdf").string();
  // The target already exists with other content, so the copy has to replace it rather than fail
  // or append.
  home.WriteFile("copy.pdf", "old");
  menus_.PopMenu("f80", "f80.1");
  EXPECT_EQ(host_.offeredName, "全文.pdf");
  std::ifstream copy(host_.savePath);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "%PDF-1.4 text");
  // A copy that cannot be written says so.
  host_.savePath = (home.Path() / "no such folder" / "copy.pdf").string();
  menus_.PopMenu("f80", "f80.1");
  // The warnings are not cleared in between, so a count of 1 also shows that the first copy
  // succeeded without a message.
  ASSERT_EQ(host_.warnings.size(), 1u);
  EXPECT_NE(host_.warnings[0].find("no such folder"), std::string::npos);
}

TEST_F(EditorMenusTest, FolderEntriesShowTheFolderInTheTree) {
  // Declared before the tree so that it is destroyed after it, which keeps wxWidgets initialised
  // for as long as the tree exists.
  wxInitializer messages;
  ASSERT_TRUE(messages.IsOk());
  FolderTree tree;
  const std::int32_t folder = AddFolder(2, "A");
  const std::int32_t liid = NewRecord(folder, "Heart");
  host_.record = Record(liid);
  AddFolders("f84", {folder});
  host_.menuChoice = kOpen;
  menus_.PopMenu("f84", "f84.1");
  // The same request can come without a menu, by the entry's id. An id the record data does not
  // hold sends nothing, so three calls leave two requests.
  menus_.OpenFolder("f84.1");
  menus_.OpenFolder("gone");
  ASSERT_EQ(tree.requests.size(), 2u);
  for (const FolderSelectRequest& request : tree.requests) {
    EXPECT_EQ(request.force, 1);
    // The request names the record as well as the folder, taken from the host's current record.
    EXPECT_EQ(request.recordId, liid);
    EXPECT_EQ(request.folderId, folder);
  }
}

TEST_F(EditorMenusTest, ANewFolderIsAddedToTheRecordData) {
  CComPtr<CEditorItem> folders = AddFolders("f84", {AddFolder(2, "A")});
  // The host hands this folder out as the answer of its folder chooser.
  host_.folder = Folder(AddFolder(2, "综述"));
  menus_.InsertItem("f84");
  CComPtr<CEditorItem> added = Child(*folders, 1);
  ASSERT_TRUE(added);
  EXPECT_EQ(Value(*added, "Title"), Variant("综述"));
  // "New" separates this entry from the folders that were loaded with the record, where AddFolders
  // sets it to false.
  EXPECT_EQ(Value(*added, "New"), Variant(true));
  EXPECT_EQ(Value(*added, "Delete"), Variant(false));
  std::string id;
  added->GetId(&id);
  // Here the new entry's id comes first and the list's id second, the other way round from
  // InsertItem for links.
  EXPECT_EQ(control_.calls, (std::vector<std::string>{"InsertFolder(\"" + id + "\",\"f84\",\"综述\")"}));
  EXPECT_TRUE(control_.modified);
}

TEST_F(EditorMenusTest, FullTextDownloadTakesTheLoadedPluginsFunction) {
  const std::int32_t folder = AddFolder(2, "A");
  const std::int32_t liid = NewRecord(folder, "Heart");
  host_.record = Record(liid);
  // The value of field 51 reappears after the record id in each expected download line.
  ASSERT_EQ(host_.record->PutField(Variant(std::int32_t{51}), Variant(std::string("4711"))), S_OK);
  // The third link gets no attachment object below, which makes it the entry that was added but
  // not yet stored.
  CComPtr<CEditorItem> links = AddList("f82", kWebLinks, {"https://a.example/1", "https://a.example/2", "new"});
  const struct {
    const char* title;
    std::int32_t tag;
  } stored[] = {{"Heart failure (免费原文)", kAdjunctFreeFullTextLink}, {"Heart failure (原文)", kAdjunctFullTextLink}};
  // Stores an attachment for each of the first two links and ties it to its child. The address
  // ends in '1' + i, matching the links given to AddList.
  for (int i = 0; i < 2; ++i) {
    CComPtr<ILIAdjunct> adjunct;
    ASSERT_EQ(host_.record->AddAdjunct(stored[i].title, Variant(std::string("https://a.example/") + char('1' + i)), "",
                                       kAdjunctLink | stored[i].tag, &adjunct),
              S_OK);
    Child(*links, i)->SetValue("AdjunctObject", Variant::Dispatch(CComPtr<IUnknown>(adjunct.Get())));
    // Replaces the title from AddList with one that ends in a full-text mark, so that the download
    // can be seen to drop it: "Heart failure (原文)" arrives as "Heart failure".
    Child(*links, i)->SetValue("Title", Variant(std::string(stored[i].title)));
  }
  host_.menuChoice = kDownloadFullText;
  menus_.PopMenu("f82", "f82.1");
  // Without the plug-in the dialog gets no function and fetches directly.
  EXPECT_EQ(host_.leaveAsked, 1);
  EXPECT_EQ(host_.downloads, (std::vector<std::string>{"direct " + std::to_string(liid) + " 4711 https://a.example/1 Heart failure"}));
  host_.downloads.clear();

  // The stand-in search plug-in, loaded from the program folder as the
  // engine loads it.
  std::filesystem::create_directories(home.Path() / "Plugins");
  std::filesystem::copy_file(TEST_NCBISCAN, home.Path() / "Plugins/Ncbiscan.ipm");
  // Loading the library into the process is all the test does. The menus are not handed the
  // plug-in and have to find the loaded one themselves.
  void* plugin = ::dlopen((home.Path() / "Plugins/Ncbiscan.ipm").c_str(), RTLD_NOW);
  ASSERT_NE(plugin, nullptr);
  menus_.PopMenu("f82", "f82.1");
  menus_.PopMenu("f82", "f82.2");
  host_.leaveAnswer = false;  // Cancel in the save prompt stops it
  menus_.PopMenu("f82", "f82.1");
  host_.leaveAnswer = true;
  menus_.PopMenu("f82", "f82.3");  // added in the page, not stored yet: an error
  ::dlclose(plugin);
  // Two downloads from four calls: the cancelled prompt and the unstored link add none. The
  // missing "direct" shows that the plug-in's function was passed along.
  EXPECT_EQ(host_.downloads,
            (std::vector<std::string>{std::to_string(liid) + " 4711 https://a.example/1 Heart failure",
                                      std::to_string(liid) + " 4711 https://a.example/2 Heart failure"}));
  // One prompt before the plug-in was loaded and four after it. The unstored link is included, so
  // the prompt comes before that entry is turned down.
  EXPECT_EQ(host_.leaveAsked, 5);
}

}  // namespace
