// The capture commands on a database of the template: the clip record and
// its attachments, the remembered folders, the failures that store nothing,
// and the library's registration.

#include "FolIE/MenuIE.h"
#include "FolIE/NetSaveDlg.h"
#include "FolIE/ParsedPage.h"
#include "FolIE/SaveHelpers.h"
#include "FolIE/SerializedPage.h"
#include "FolIE/tests/PackReader.h"
#include "FolIO/DatabaseFile.h"
#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ISharedSettings.h"
#include "FolIO/IUserTable.h"
#include "FolIO/importmanage/ui/ImportConfirmDlg.h"
#include "Platform/ClassRegistrationFile.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"
#include "Platform/Profile.h"
#include "Platform/TextCodec.h"
#include "tests/support/FileChooserUser.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>
#include <fstream>
#include <httplib.h>
#include <json/json.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

namespace {

using Folivex::Test::FileChooserUser;
using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);

// A click on the dialog's button, as the user makes it.
void Click(wxDialog& dialog, int id) {
  auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
  ASSERT_TRUE(button);
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

class MenuIETest : public ::testing::Test {
 protected:
  MenuIETest()
      : settingsEnv_("FOLIVEX_SHARED_SETTINGS", (home_.Path() / "SharedSettings.json").c_str()),
        classesEnv_("FOLIVEX_CLASS_REGISTRY", (home_.Path() / "classes.reg").c_str()) {
    server_.Get("/logo.gif", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(kGif, "image/gif");
    });
    server_.Start();
  }

  std::string MakeDatabase() {
    const auto path = home_.Path() / "clips.fvd";
    FolIO::CreateDatabaseFromTemplate((Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt").string(), path.string());
    ThrowIfFailed(CreateInstance(CLSID_SharedSettings, &settings_));
    ThrowIfFailed(settings_->SetOpenDatabase(path.string()));
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database_));
    ThrowIfFailed(database_->Open(path.string(), ""));
    return path.string();
  }

  CComPtr<ILIFolder> Folder(std::int32_t id) {
    CComPtr<ILIFolder> folder;
    EXPECT_EQ(database_->GetFolder(id, &folder), S_OK);
    return folder;
  }

  std::int32_t Count(std::int32_t folder) {
    CComPtr<ILIRecordCollection> records;
    EXPECT_EQ(Folder(folder)->GetRecords("", -1, &records), S_OK);
    std::int32_t count = 0;
    records->GetCount(&count);
    return count;
  }

  CParsedPage Page(const std::string& title) {
    return CParsedPage("<html><head><title>" + title + "</title></head><body><img src=\"logo.gif\">clip</body></html>",
                       server_.BaseUrl() + "/news/item.htm");
  }

  TempProgramFolder home_;
  ScopedEnv settingsEnv_;
  ScopedEnv classesEnv_;
  Folivex::Test::LoopbackHttpServer server_;
  CComPtr<ISharedSettings> settings_;
  CComPtr<IUserTable> database_;
};

// The clip's attachments are refused at the second, after the record and
// the pack were written.
class FailingMenuIE : public CMenuIE {
 protected:
  void AddAttachment(ILIRecord* record, int number, const std::string& title, const Variant& data,
                     const std::string& fileName, std::int32_t kind) override {
    if (number == 2) ThrowIfFailed(E_FAIL, "planted failure", "test");
    CMenuIE::AddAttachment(record, number, title, data, fileName, kind);
  }
};

TEST_F(MenuIETest, AClipIsStoredWithItsPackAndAddress) {
  MakeDatabase();
  // A remembered folder that was deleted since: the clip goes to folder 4.
  ASSERT_EQ(settings_->SetValue("_IE_NetSave_Folder_", Variant(std::uint32_t{987})), S_OK);
  const std::int32_t before = Count(4);
  ModalWatchdog watchdog;
  OnModal<CNetSaveDlg> user([](CNetSaveDlg& dialog) {
    auto* title = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CNetSaveDlg::IDC_TITLE));
    EXPECT_EQ(title->GetValue().utf8_string(), "a/b: c?");
    auto* folder = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CNetSaveDlg::IDC_FOLDER));
    EXPECT_FALSE(folder->GetValue().empty());
    Click(dialog, wxID_OK);
  });
  auto menu = MakeComObject<CMenuIE>();
  const CParsedPage page = Page("a/b: c?");
  ASSERT_EQ(menu->SaveAllToDB(&page), S_OK) << menu->ErrorText();
  EXPECT_FALSE(watchdog.Fired());
  ASSERT_EQ(Count(4), before + 1);

  std::string lastImport;
  ASSERT_EQ(database_->GetNamedValue("LastImportIDs", &lastImport), S_OK);
  CComPtr<ILIRecord> record;
  ASSERT_EQ(database_->GetRecord(std::stoi(lastImport), Folder(4).Get(), &record), S_OK);
  Variant type, title;
  record->GetField(Variant::Integer(VT_INT, 6), &type);
  record->GetField(Variant::Integer(VT_INT, 7), &title);
  EXPECT_EQ(type.StringValue(), CMenuIE::kWebClipType);
  EXPECT_EQ(title.StringValue(), "a/b: c?");
  CComPtr<IUnknownCollection> adjuncts;
  ASSERT_EQ(record->GetAdjuncts(&adjuncts), S_OK);
  std::int32_t count = 0;
  adjuncts->get_Count(&count);
  ASSERT_EQ(count, 2);
  std::vector<std::pair<std::string, std::int32_t>> seen;
  std::string packPath;
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IUnknown> item;
    adjuncts->get_Item(i, &item);
    CComPtr<ILIAdjunct> adjunct;
    item->QueryInterface(ILIAdjunct::kIID, reinterpret_cast<void**>(&adjunct));
    std::string text, link;
    std::int32_t kind = 0;
    adjunct->GetTitle(&text);
    adjunct->GetLink(&link);
    adjunct->GetKind(&kind);
    seen.emplace_back(text, kind);
    if (kind == 0x8001) packPath = link;
  }
  EXPECT_EQ(seen[0], std::make_pair(std::string("a/b: c?"), std::int32_t{0x8001}));
  EXPECT_EQ(seen[1], std::make_pair(server_.BaseUrl() + "/news/item.htm", std::int32_t{3}));
  EXPECT_TRUE(packPath.ends_with("AB C.kni")) << packPath;

  Variant folder;
  ASSERT_EQ(settings_->GetValue("_IE_NetSave_Folder_", &folder), S_OK);
  EXPECT_EQ(IntOfVariant(folder), 4);
}

TEST_F(MenuIETest, NoDatabaseStoresNothingAndSaysSo) {
  auto menu = MakeComObject<CMenuIE>();
  const CParsedPage page = Page("t");
  EXPECT_EQ(menu->SaveAllToDB(&page), E_FAIL);
  EXPECT_EQ(menu->ErrorText(), CMenuIE::kNoDatabaseText);
  EXPECT_EQ(menu->SaveAllToDB(nullptr), E_INVALIDARG);
}

TEST_F(MenuIETest, AFailureAtTheSecondAttachmentLeavesNoRecord) {
  MakeDatabase();
  const std::int32_t before = Count(4);
  std::string lastBefore;
  database_->GetNamedValue("LastImportIDs", &lastBefore);
  ModalWatchdog watchdog;
  OnModal<CNetSaveDlg> user([](CNetSaveDlg& dialog) { Click(dialog, wxID_OK); });
  auto menu = MakeComObject<FailingMenuIE>();
  const CParsedPage page = Page("clip");
  EXPECT_EQ(menu->SaveAllToDB(&page), E_FAIL);
  EXPECT_NE(menu->ErrorText().find("planted failure"), std::string::npos) << menu->ErrorText();
  EXPECT_EQ(Count(4), before);
  std::string lastAfter;
  database_->GetNamedValue("LastImportIDs", &lastAfter);
  EXPECT_EQ(lastAfter, lastBefore);
  // No pack file of the clip is left in the attachment folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.Path()))
    EXPECT_FALSE(entry.path().filename().string().ends_with(".kni")) << entry.path();
}

TEST_F(MenuIETest, CancellingTheDialogStoresNothing) {
  MakeDatabase();
  const std::int32_t before = Count(4);
  ModalWatchdog watchdog;
  OnModal<CNetSaveDlg> user([](CNetSaveDlg& dialog) { Click(dialog, wxID_CANCEL); });
  auto menu = MakeComObject<CMenuIE>();
  const CParsedPage page = Page("clip");
  EXPECT_EQ(menu->SaveSelectToDB(&page), S_FALSE);
  EXPECT_EQ(Count(4), before);
}

TEST_F(MenuIETest, ImportingWithoutTextSaysWhatIsMissing) {
  MakeDatabase();
  auto menu = MakeComObject<CMenuIE>();
  const CParsedPage page("<html><body></body></html>", server_.BaseUrl() + "/p.htm");
  EXPECT_EQ(menu->SaveContent(&page), E_FAIL);
  EXPECT_EQ(menu->ErrorText(), CMenuIE::kNoSelectionText);
  EXPECT_EQ(menu->SaveAllContent(&page), E_FAIL);
  EXPECT_EQ(menu->ErrorText(), CMenuIE::kNoContentText);
}

// The user closes the file dialog without choosing; what it offered is kept.
class CancellingChooser : public wxModalDialogHook {
 public:
  CancellingChooser() { Register(); }
  ~CancellingChooser() override { Unregister(); }
  int count = 0;
  std::string name, wildcard;
  bool overwritePrompt = false;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* files = dynamic_cast<wxFileDialog*>(dialog);
    if (!files) return wxID_NONE;
    ++count;
    name = files->GetFilename().utf8_string();
    wildcard = files->GetWildcard().utf8_string();
    overwritePrompt = files->HasFlag(wxFD_OVERWRITE_PROMPT);
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}
};

TEST_F(MenuIETest, SavingAPageAsAZipAsksForTheFileAndPacksIt) {
  const CParsedPage page = Page("a/b: c?");
  auto menu = MakeComObject<CMenuIE>();
  {
    CancellingChooser chooser;
    EXPECT_EQ(menu->SaveSelect(&page), S_OK);
    EXPECT_EQ(chooser.count, 1);
    EXPECT_EQ(chooser.name, "AB C.zip");
    EXPECT_EQ(chooser.wildcard, "Zip文件 (*.zip)|*.zip|所有文件 (*.*)|*.*");
    EXPECT_TRUE(chooser.overwritePrompt);
    // A title of dropped characters only: the host names the file.
    const CParsedPage untitled("<html><body>x</body></html>", server_.BaseUrl() + "/p.htm");
    EXPECT_EQ(menu->SaveAll(&untitled), S_OK);
    EXPECT_EQ(chooser.name, "127.0.0.1.zip");
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.Path()))
    EXPECT_FALSE(entry.path().extension() == ".zip") << "a cancelled dialog wrote " << entry.path();

  const auto path = home_.Path() / "saved page.zip";
  FileChooserUser user({path}, FileChooserUser::Mode::kSave);
  ModalWatchdog watchdog;
  ASSERT_EQ(menu->SaveAll(&page), S_OK) << menu->ErrorText();
  EXPECT_EQ(user.Count(), 1);
  EXPECT_FALSE(watchdog.Fired());
  const Folivex::Test::PackEntries pack = Folivex::Test::ReadPack(path);
  ASSERT_TRUE(pack.contains("Content.htm"));
  EXPECT_NE(pack.at("Content.htm").find("clip</BODY>"), std::string::npos) << pack.at("Content.htm");
}

TEST_F(MenuIETest, SelectedCitationsAreImportedAndACopyIsKeptWhenTheUserAsks) {
  // The user's profile asks for a copy of imported texts; it is read once
  // for the whole process, so a later change is not seen.
  ScopedEnv profileEnv("FOLIVEX_PROFILE_DIR", (home_.Path() / "profile").c_str());
  ScopedEnv tempEnv("TMPDIR", (home_.Path() / "tmp").c_str());
  std::filesystem::create_directories(home_.Path() / "tmp");
  Platform::Profile profile("Brambly", "Folivex 4.0");
  ASSERT_TRUE(profile.WriteProfileString("SaveTemp", "Default", "1"));
  ASSERT_EQ(ReadSaveTempSetting(), 1);
  ASSERT_TRUE(profile.WriteProfileString("SaveTemp", "Default", "0"));
  EXPECT_EQ(ReadSaveTempSetting(), 1);
  EXPECT_EQ(ReadSaveTempSetting("Other"), 1);

  MakeDatabase();
  const std::int32_t before = Count(2);
  const std::string selected = "TY  - JOUR\nTI  - 心衰的治疗\nAU  - Smith, John\nER  - \nTY  - BOOK\nTI  - Second\nER  - \n";
  Json::Value json;
  json["location"] = server_.BaseUrl() + "/list.htm";
  json["title"] = "list";
  json["charset"] = "utf-8";
  json["text"] = "whole page";
  json["selection"] = selected;
  json["nodes"] = Json::Value(Json::arrayValue);
  std::string error;
  const auto page = CSerializedPage::Read(Json::FastWriter().write(json), error);
  ASSERT_TRUE(page) << error;
  auto menu = MakeComObject<CMenuIE>();
  // The engine shows the two citations; the user imports them.
  OnModal<FolIO::ImportConfirmDlg> user([](FolIO::ImportConfirmDlg& dialog) { Click(dialog, FolIO::ImportConfirmDlg::kImportId); });
  ASSERT_EQ(menu->SaveContent(page.get()), S_OK) << menu->ErrorText();
  EXPECT_EQ(user.Count(), 1);
  EXPECT_EQ(Count(2), before + 2);
  Variant folder;
  ASSERT_EQ(settings_->GetValue("_IE_NetImport_Folder_", &folder), S_OK);
  EXPECT_EQ(IntOfVariant(folder), 2);

  // The copy: the text as the engine got it, in the user's own folder.
  std::vector<std::filesystem::path> copies;
  for (const auto& entry : std::filesystem::directory_iterator(home_.Path() / "tmp" / "Folivex"))
    copies.push_back(entry.path());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(copies[0].filename().string().starts_with("~sm"));
  const std::string bytes = Folivex::Test::ReadBytes(copies[0]);
  std::string expected = "\xFF\xFE";
  for (const char16_t c : Platform::Utf8ToUtf16(selected)) {
    expected += static_cast<char>(c & 0xFF);
    expected += static_cast<char>(c >> 8);
  }
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(std::filesystem::status(home_.Path() / "tmp" / "Folivex").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(MenuIETest, PackNamesFallBackToTheHost) {
  EXPECT_EQ(PackFileName("a/b: c?", "http://h/p"), "AB C");
  EXPECT_EQ(PackFileName("...", "http://news.example.org/p"), "NEWSEXAMPLEORG");
  EXPECT_EQ(PackFileName("", "about:blank"), "page");
}

TEST_F(MenuIETest, RegistrationIsWrittenOnceAndRemoved) {
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(CClassRegistry::Instance().RegisterServerLibrary(FOLIE_LIBRARY), S_OK);
    ASSERT_EQ(CClassRegistry::Instance().RegisterServerLibrary(FOLIE_LIBRARY), S_OK);
    const auto entry = FindClassEntryByProgId("FolIE.MenuIE");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->clsid, CLSID_MenuIE);
    EXPECT_EQ(entry->progId, "FolIE.MenuIE.2");
    EXPECT_EQ(entry->inprocServer, std::filesystem::canonical(FOLIE_LIBRARY).string());
    CComPtr<IMenuIE> menu;
    ASSERT_EQ(CreateInstance("FolIE.MenuIE", &menu), S_OK);
    EXPECT_EQ(menu->SaveAll(nullptr), E_INVALIDARG);
    // One entry, however often it was written.
    std::ifstream file(home_.Path() / "classes.reg");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("FolIE.MenuIE.2"), text.rfind("FolIE.MenuIE.2"));

    ASSERT_EQ(CClassRegistry::Instance().UnregisterServerLibrary(FOLIE_LIBRARY), S_OK);
    EXPECT_FALSE(FindClassEntry(CLSID_MenuIE));
    CComPtr<IMenuIE> gone;
    EXPECT_TRUE(FAILED(CreateInstance("FolIE.MenuIE.2", &gone)));
  }
}

}  // namespace
