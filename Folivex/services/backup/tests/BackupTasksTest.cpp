// The work of the two backup tasks on a real database against the fake
// backup service: the export that is uploaded reads back through the RAL
// import, and a restore imports what it downloaded, or nothing at all.
#include "Folivex/services/backup/BackupTasks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/ITemplates.h"
#include "FolIO/export/RecordSnapshot.h"
#include "FolIO/tests/SqlFixtures.h"
#include "FolIO/tests/UserTableFixture.h"
#include "Folivex/library/views/FolderTreeRequests.h"
#include "Folivex/services/backup/tests/FakeBackupService.h"
#include "Platform/ClassRegistry.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

namespace {

using Folivex::Test::FakeBackupService;
using Folivex::Test::ScopedEnv;

// Every record of the database, and how many there are.
CComPtr<ILIRecordCollection> AllRecords(IUserTable* database, std::int32_t* count) {
  // The count is set to zero before the collection is looked at, so a library that hands back a
  // null collection reads as zero records and callers that loop up to the count never touch the
  // null pointer.
  CComPtr<ILIFolder> root;
  database->GetRootFolder(&root);
  CComPtr<ILIRecordCollection> records;
  root->GetRecords("", 1, &records);
  *count = 0;
  if (records) records->GetCount(count);
  return records;
}

// Each test gets its own fake service, scratch folder and pair of export and import managers.
// Upload and Restore only build a request; the test may still change it and then passes it to
// RunBackupUpload or RunBackupRestore itself.
class BackupTasksTest : public FolIO::Test::UserTableFixture {
 protected:
  void SetUp() override {
    UserTableFixture::SetUp();
    // The ini carries the fake service's settings and has to be written before a test calls Upload
    // or Restore, because both read the settings anew through BackupSettings::Read().
    home.WriteFile("folivexcfg.ini", service_.IniText());
    // The member temp_ is only a path. The directory must exist before a task, or a test that
    // writes into temp_ itself, opens a file there.
    std::filesystem::create_directories(temp_);
    CComPtr<ITemplates> templates;
    ASSERT_EQ(CreateInstance(CLSID_Templates, &templates), S_OK);
    ASSERT_EQ(templates->Load(Variant((Folivex::Test::BuildProgramFolder() / "Template.xml").string())), S_OK);
    ASSERT_EQ(CreateInstance(CLSID_ExportManage, &exportManage_), S_OK);
    // The export and the import manager share one template object, so what one writes and what the
    // other reads follow the same definitions.
    ASSERT_EQ(exportManage_->SetTemplates(templates), S_OK);
    ASSERT_EQ(exportManage_->SetProgramFolder(home.Path().string()), S_OK);
    ASSERT_EQ(CreateInstance(CLSID_ImportManage, &importManage_), S_OK);
    ASSERT_EQ(importManage_->SetProgramFolder(home.Path().string()), S_OK);
    ASSERT_EQ(importManage_->SetTemplates(templates), S_OK);
  }

  // The record list picks the scope: empty means the whole folder, otherwise just the listed
  // records. The user "reader" must stay the same as in Restore, which looks the backup up in that
  // user's list.
  std::shared_ptr<BackupUploadRequest> Upload(std::uint32_t folder, std::vector<std::int32_t> records = {}) {
    auto request = std::make_shared<BackupUploadRequest>();
    request->settings = BackupSettings::Read();
    request->userId = "reader";
    request->memo = "周一";
    request->database = db;
    request->exportManage = exportManage_;
    request->folderId = folder;
    if (records.empty()) {
      request->scope = kBackupFolder;
      request->name = "备份夹";
      // This is a description without any paths. Tests that check the restored folders replace it
      // with a real one before running the upload.
      request->folderDescription = "Count=0;";
    } else {
      request->scope = kBackupSelected;
      request->name = "选中";
      // The comma goes in front of an id only once the text holds something, so ids 5 and 9 give
      // "5,9" with no comma at either end, and recordCount becomes 2.
      for (std::int32_t id : records)
        request->recordIds += (request->recordIds.empty() ? "" : ",") + std::to_string(id);
      request->recordCount = static_cast<int>(records.size());
    }
    return request;
  }

  // A second database that the restores go into.
  CComPtr<IUserTable> OtherDatabase() {
    // The file lies under the test's home folder, next to nothing the backup was made from, so
    // whatever is found in it later must have come through the restore.
    const std::filesystem::path path = home.Path() / "DB" / "其他.fvd";
    FolIO::Test::MakeTemplateDatabase(path);
    CComPtr<IUserTable> other = NewDatabaseObject();
    // These checks are EXPECT and not ASSERT because a fatal assertion returns without a value,
    // which does not compile in a function that returns a pointer.
    EXPECT_EQ(other->Open(path.string(), ""), S_OK);
    CComPtr<ILIFolder> root, target;
    EXPECT_EQ(other->GetFolder(1, &root), S_OK);
    EXPECT_EQ(root->AddChildFolder("恢复", &target), S_OK);
    // The target's id is kept in otherFolder_ for the later Restore call. Until OtherDatabase has
    // run, otherFolder_ is 0, so the database has to be made first.
    std::int32_t id = 0;
    target->GetId(&id);
    otherFolder_ = static_cast<std::uint32_t>(id);
    return other;
  }

  // The url, digest and size are taken from the service's list, as a user's choice in a list would
  // supply them. An id that is not in the list leaves all three as the request was constructed.
  std::shared_ptr<BackupDownloadRequest> Restore(IUserTable* database, std::uint32_t folder, std::uint32_t backup) {
    auto request = std::make_shared<BackupDownloadRequest>();
    request->settings = BackupSettings::Read();
    // The deadline from the settings is replaced by the test support's own, so how long a transfer
    // may take is decided by the tests and not by the ini.
    request->settings.fileDeadline = Folivex::Test::WaitDeadline();
    request->database = database;
    request->importManage = importManage_;
    request->folderId = folder;
    // The list is a temporary. Binding the loop to its entries member keeps the whole object alive
    // until the loop ends; going through a function that returns a reference would not promise
    // that.
    for (const auto& entry : GetBackupFileList(request->settings, "reader").entries)
      if (entry.id == backup) {
        request->url = entry.url;
        request->md5 = entry.md5;
        request->size = entry.size;
      }
    return request;
  }

  static std::string Count(IUserTable* database) {
    std::int32_t count = 0;
    AllRecords(database, &count);
    return std::to_string(count);
  }

  // A failed assertion here leaves only this helper, not the test that called it. The smart
  // pointer holds the connection for as long as the wrapper works on the raw pointer.
  void Execute(const std::string& sql) const {
    CComPtr<IUnknown> connection;
    ASSERT_EQ(db->GetConnection(&connection), S_OK);
    SqlConnection(connection.Get()).Execute(sql);
  }

  // The records of a folder as one text: each record's fields and note, in
  // title order.
  static std::string RecordsOf(IUserTable* database, std::int32_t folder) {
    CComPtr<IUnknown> connection;
    EXPECT_EQ(database->GetConnection(&connection), S_OK);
    // In SQL, joining text with NULL gives NULL, and group_concat skips NULL rows, so a record
    // without an author or note would vanish from the text if ifnull did not turn the gap into an
    // empty string. The left join likewise keeps records without a note. Notes are found through
    // Literature.NOID, not through Note.LIID. No ids appear in the result, which lets two
    // databases be compared.
    return SqlConnection(connection.Get())
        .Scalar("SELECT group_concat(row, ' | ') FROM (SELECT L.Title || '; ' || ifnull(L.Author, '') || '; ' || "
                "ifnull(L.Abstract, '') || '; ' || ifnull(L.Keyword, '') || '; ' || ifnull(N.Content, '') AS row "
                "FROM Literature L JOIN FolderNexus F ON F.LIID = L.LIID LEFT JOIN Note N ON N.NOID = L.NOID "
                "WHERE F.FOID = ? ORDER BY L.Title)",
                {Variant(folder)});
  }

  bool TempIsEmpty() const { return Folivex::Test::LeftNoTaskFiles(temp_); }

  FakeBackupService service_;
  // Members are initialised in the order they are declared: temp_ needs the inherited home, and
  // tmpdir_ takes its text from temp_. Moving tmpdir_ above temp_ would read a path that is not
  // constructed yet.
  std::filesystem::path temp_ = home.Path() / "tmp";
  ScopedEnv tmpdir_{"TMPDIR", temp_.c_str()};
  std::uint32_t otherFolder_ = 0;
  CComPtr<IExportManage> exportManage_;
  CComPtr<IImportManage> importManage_;
};

TEST_F(BackupTasksTest, AFolderIsUploadedAndRestoredIntoAnotherDatabase) {
  const std::int32_t folder = AddFolder(1, "备份夹");
  for (int i = 0; i < 3; ++i) NewRecord(folder, "题录 " + std::to_string(i));
  // This record lies beside the exported folder. The expected count of 4 is the three numbered
  // records plus the full one, so it also proves that this one stayed out.
  NewRecord(1, "不在文件夹里");
  // Fields and a note beside the title, with text that needs escaping.
  const std::int32_t full = NewRecord(folder, "题录 全");
  Execute("UPDATE Literature SET Author = '张三;李四', Abstract = '目的 <b>探讨</b> & 比较', Keyword = '心衰;依从性' "
          "WHERE LIID = " + std::to_string(full));
  Execute("INSERT INTO Note(LIID, Content) VALUES(" + std::to_string(full) + ", '笔记：第二段 \"引文\"')");
  // last_insert_rowid() belongs to a connection and gives its latest insert, so this has to follow
  // the note's INSERT directly and on the same connection. Without it the record does not point at
  // its note and RecordsOf would not show one.
  Execute("UPDATE Literature SET NOID = last_insert_rowid() WHERE LIID = " + std::to_string(full));
  const std::string backedUp = RecordsOf(db, folder);
  // This guards the comparison further down: if the note were missing already here, both sides
  // would lack it and still be equal.
  ASSERT_NE(backedUp.find("笔记：第二段"), std::string::npos) << backedUp;
  const auto upload = Upload(static_cast<std::uint32_t>(folder));
  ASSERT_EQ(RunBackupUpload(*upload), 0) << upload->GetError();
  EXPECT_EQ(upload->backedUpCount, 4);
  ASSERT_EQ(service_.Backups().size(), 1u);
  EXPECT_EQ(service_.Backups()[0].name, "备份夹");
  EXPECT_EQ(service_.Backups()[0].memo, "周一");
  EXPECT_NE(service_.Backups()[0].bytes.find("题录 2"), std::string::npos);
  EXPECT_TRUE(TempIsEmpty());

  CComPtr<IUserTable> other = OtherDatabase();
  const auto restore = Restore(other, otherFolder_, service_.Backups()[0].id);
  ASSERT_EQ(RunBackupRestore(*restore), 0) << restore->GetError();
  EXPECT_EQ(restore->importedCount, 4);
  // The count covers the whole second database while RecordsOf looks at one folder. Together they
  // show that the four records arrived there and that no extra ones landed elsewhere.
  EXPECT_EQ(Count(other), "4");
  EXPECT_EQ(RecordsOf(other, static_cast<std::int32_t>(otherFolder_)), backedUp) << "into the chosen folder, whole";
  EXPECT_TRUE(TempIsEmpty());
}

// A record as a restore has to give it back: its fields, its note, its
// attachments with the bytes of the kept files, and the paths of the
// folders that hold it, below `base`.
struct RecordContent {
  FolIO::ImportRecord snapshot;
  std::set<std::string> folders;
};

// The map is keyed by title, so a test that uses it has to give its records distinct titles; of
// two records with the same title only the later one would remain.
std::map<std::string, RecordContent> Contents(IUserTable* database, const std::string& base) {
  std::map<std::string, RecordContent> contents;
  std::int32_t count = 0;
  const CComPtr<ILIRecordCollection> records = AllRecords(database, &count);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ILIRecord> record;
    records->GetItem(i, &record);
    RecordContent content{FolIO::SnapshotRecord(record.Get(), {true, true}), {}};
    content.snapshot.sourceId = 0;
    CComPtr<IUnknownCollection> folders;
    record->GetFolders(&folders);
    std::int32_t folderCount = 0;
    if (folders) folders->get_Count(&folderCount);
    for (std::int32_t j = 0; j < folderCount; ++j) {
      CComPtr<IUnknown> item;
      folders->get_Item(j, &item);
      const CComPtr<ILIFolder> folder = item.QueryInterface<ILIFolder>();
      std::string path;
      if (folder) folder->GetPath(&path);
      // Cutting off the base makes paths of two databases comparable: with the base "恢复\", the
      // path "恢复\备份夹\子目录" becomes "备份夹\子目录". The folder "恢复" itself lacks the trailing backslash
      // and is left out, as is any folder outside it. An empty base keeps every path whole.
      if (path.starts_with(base)) content.folders.insert(path.substr(base.size()));
    }
    // std::move is only a cast here. The title is copied into the key before the assignment
    // empties the content, so reading it in the same statement is well defined.
    contents[std::string(content.snapshot.Get("Title"))] = std::move(content);
  }
  return contents;
}

TEST_F(BackupTasksTest, ARestoreGivesBackTheRecordsWithTheirNotesFilesAndFolders) {
  const std::int32_t top = AddFolder(1, "备份夹");
  const std::int32_t below = AddFolder(top, "子目录");
  const std::int32_t first = NewRecord(top, "甲");
  const std::int32_t second = NewRecord(below, "乙");
  // The second record now lies in two folders. It has to come back as one record with two paths,
  // which the later check for exactly two restored records relies on.
  Record(second)->AddToFolder(Folder(top));
  {
    const CComPtr<ILIRecord> record = Record(first);
    ASSERT_EQ(record->PutField(Variant("Author"), Variant("张三;李四")), S_OK);
    ASSERT_EQ(record->PutField(Variant("PubYear"), Variant("2024")), S_OK);
    ASSERT_EQ(record->Save(), S_OK);
    CComPtr<ILINote> note;
    ASSERT_EQ(record->GetRecordNote(&note), S_OK);
    // An XML parser turns a literal carriage return and line feed into a line feed alone, so this
    // line end shows whether the export protects it on the way.
    ASSERT_EQ(note->SetContent("笔记\r\n第二行"), S_OK);
    const std::filesystem::path pdf = home.Path() / "scratch" / "全文.pdf";
    std::filesystem::create_directories(pdf.parent_path());
    // The length is given because the bytes contain a zero; without it the string would end after
    // the four characters "%PDF". The count is 4 + 3 + 6 = 13. The stream is a temporary and
    // closes at the end of the statement, so the file is complete before it is attached.
    std::ofstream(pdf, std::ios::binary) << std::string("%PDF\0\x01\xff bytes", 13);
    CComPtr<ILIAdjunct> kept, outside;
    ASSERT_EQ(record->AddAdjunct("全文", Variant(pdf.string()), "全文.pdf", kAdjunctFullText | kAdjunctSaveToDB, &kept),
              S_OK);
    // A link to a file elsewhere on this machine, as an imported "L1" holds it.
    const std::filesystem::path secret = home.Path() / "private" / "secret.txt";
    std::filesystem::create_directories(secret.parent_path());
    std::ofstream(secret, std::ios::binary) << "TOP-SECRET-7f3a9c";
    // Without kAdjunctSaveToDB this attachment is a link to the file where it lies. The marker
    // text in the file is what the check on the uploaded bytes searches for.
    ASSERT_EQ(record->AddAdjunct("secret.txt", Variant(secret.string()), {}, kAdjunctFullText, &outside), S_OK);
  }
  const auto upload = Upload(static_cast<std::uint32_t>(top));
  upload->fullTextFlag = 1;
  // Count is the number of places, not of records: two in the first folder and one in the folder
  // below it make 3, although there are two records. Each path starts with a backslash and is
  // followed by a colon, the ids separated by commas, and a semicolon.
  upload->folderDescription = "Count=3;\\备份夹:" + std::to_string(first) + "," + std::to_string(second) +
                              ";\\备份夹\\子目录:" + std::to_string(second) + ";";
  ASSERT_EQ(RunBackupUpload(*upload), 0) << upload->GetError();
  ASSERT_EQ(service_.Backups().size(), 1u);
  EXPECT_EQ(service_.Backups()[0].bytes.find("TOP-SECRET"), std::string::npos) << "a file outside the attachment folder";

  CComPtr<IUserTable> other = OtherDatabase();
  const auto restore = Restore(other, otherFolder_, service_.Backups()[0].id);
  ASSERT_EQ(RunBackupRestore(*restore), 0) << restore->GetError();

  const auto before = Contents(db, "");
  // The restore went into "恢复", so that part is taken off the paths here, while the source paths
  // are kept whole. Both sides then start at "备份夹".
  const auto after = Contents(other, "恢复\\");
  ASSERT_EQ(after.size(), 2u);
  for (const auto& [title, want] : before) {
    if (title != "甲" && title != "乙") continue;
    SCOPED_TRACE(title);
    ASSERT_TRUE(after.contains(title));
    const RecordContent& got = after.at(title);
    for (const FolIO::ImportField& field : want.snapshot.fields) {
      SCOPED_TRACE(std::string(field.column));
      EXPECT_EQ(got.snapshot.Get(field.column), field.value);
    }
    // The loop above visits only the fields of the source. Equal sizes rule out that the restored
    // record has gained one.
    EXPECT_EQ(got.snapshot.fields.size(), want.snapshot.fields.size());
    EXPECT_EQ(got.snapshot.note.content, want.snapshot.note.content);
    // The sizes have to be equal before the loop, which uses one index for both lists; going on
    // after a mismatch could read past the end of the restored one.
    ASSERT_EQ(got.snapshot.attachments.size(), want.snapshot.attachments.size());
    for (std::size_t i = 0; i < want.snapshot.attachments.size(); ++i) {
      const FolIO::ImportAttachment& a = want.snapshot.attachments[i];
      const FolIO::ImportAttachment& b = got.snapshot.attachments[i];
      EXPECT_EQ(b.title, a.title);
      EXPECT_EQ(b.Kind(), a.Kind());
      EXPECT_EQ(b.hasData, a.hasData);
      EXPECT_EQ(b.data, a.data);
      EXPECT_EQ(b.link, a.link);
    }
    EXPECT_EQ(got.folders, want.folders);
  }
}

// Names an older database holds and the tree takes no more, each with the
// name the restore files its records under.
struct OldName {
  const char* name;
  const char* restored;
};

TEST_F(BackupTasksTest, FoldersWithNamesTheTreeRefusesAndAMissingFileComeBackWhole) {
  // The order matters. The first entry is the parent of the U+3000 folder, and the second is the
  // folder that the record "甲" is added to as folders[1].
  const OldName names[] = {
      {"甲\t乙", "甲 乙"},                // a tab: XML carries it, the tree does not
      {"   ", "未命名目录"},              // blanks only
      {"丙\x01丁", "丙 丁"},              // a control character XML cannot carry
      {"\xe3\x80\x80", "未命名目录"},     // U+3000 alone, below the tab's folder
      {"戊\n己", "戊 己"},                // a line end
  };
  const std::int32_t top = AddFolder(1, "备份夹");
  std::map<std::string, std::string> restoredPath{{"备份夹", "备份夹"}};
  std::vector<std::int32_t> folders;
  for (const OldName& old : names) {
    const bool belowTab = std::string(old.name) == "\xe3\x80\x80";
    const std::int32_t parent = belowTab ? folders.front() : top;
    // The folder is made under a plain name and renamed by SQL afterwards, since the tree would
    // not take the name. The name is bound as a parameter, so its control characters reach the row
    // unchanged.
    const std::int32_t folder = AddFolder(parent, "临时" + std::to_string(folders.size()));
    CComPtr<IUnknown> connection;
    ASSERT_EQ(db->GetConnection(&connection), S_OK);
    SqlConnection(connection.Get()).Execute("UPDATE Folder SET Name = ? WHERE FOID = ?",
                                            {Variant(std::string(old.name)), Variant(folder)});
    const std::string parentPath = belowTab ? std::string("备份夹\\") + names[0].name : "备份夹";
    const std::string parentRestored = belowTab ? std::string("备份夹\\") + names[0].restored : "备份夹";
    // This maps each source path to the one expected after the restore. The U+3000 folder goes
    // from below "备份夹\甲<tab>乙" to "备份夹\甲 乙\未命名目录", while the blanks-only one becomes "备份夹\未命名目录".
    // They share a name but not a parent, so the two stay apart.
    restoredPath[parentPath + "\\" + old.name] = parentRestored + "\\" + old.restored;
    // The number keeps the titles distinct: both nameless folders would otherwise give "在 未命名目录",
    // but they give "在 未命名目录 1" and "在 未命名目录 3". Contents needs that, since it is keyed by title.
    NewRecord(folder, std::string("在 ") + old.restored + " " + std::to_string(folders.size()));
    folders.push_back(folder);
  }
  const std::int32_t first = NewRecord(top, "甲");
  Record(first)->AddToFolder(Folder(folders[1]));
  {
    // One kept file whole, one whose file is gone from the attachment folder.
    const CComPtr<ILIRecord> record = Record(first);
    const std::filesystem::path scratch = home.Path() / "scratch";
    std::filesystem::create_directories(scratch);
    std::ofstream(scratch / "全文.pdf", std::ios::binary) << std::string("%PDF\0\x01\xff bytes", 13);
    std::ofstream(scratch / "缺失.pdf", std::ios::binary) << "soon gone";
    CComPtr<ILIAdjunct> kept, missing;
    ASSERT_EQ(record->AddAdjunct("全文", Variant((scratch / "全文.pdf").string()), "全文.pdf",
                                 kAdjunctFullText | kAdjunctSaveToDB, &kept),
              S_OK);
    ASSERT_EQ(record->AddAdjunct("缺失", Variant((scratch / "缺失.pdf").string()), "缺失.pdf",
                                 kAdjunctRelatedFile | kAdjunctSaveToDB, &missing),
              S_OK);
    std::string keptPath;
    // The link of the attached file leads to the kept copy, and that copy is deleted, not the one
    // in scratch. remove returns false when there was nothing to delete, so the assertion also
    // proves that the copy had existed.
    ASSERT_EQ(missing->GetLink(&keptPath), S_OK);
    ASSERT_TRUE(std::filesystem::remove(keptPath));
  }
  // The description the folder tree hands the backup dialog.
  std::string text;
  int count = 0;
  // The call appends to the text and raises the count, so both start out empty. The "Count=" part
  // is put in front afterwards, when the number is known.
  AppendFolderRecordPaths("", Folder(top).Get(), text, count);
  const auto upload = Upload(static_cast<std::uint32_t>(top));
  upload->fullTextFlag = 1;
  upload->folderDescription = "Count=" + std::to_string(count) + ";" + text;
  ASSERT_EQ(RunBackupUpload(*upload), 0) << upload->GetError();
  // Five records come from the named folders and one is "甲", which counts once although it lies in
  // two folders.
  EXPECT_EQ(upload->backedUpCount, 6);
  // The finish notice names what the backup holds otherwise.
  const std::string sent = upload->GetNotes();
  EXPECT_NE(sent.find("缺失.pdf"), std::string::npos) << sent;
  // The notice shows the control character as the four visible characters \x01, and the next check
  // makes sure that the raw byte is nowhere in it.
  EXPECT_NE(sent.find("丙\\x01丁"), std::string::npos) << sent;
  EXPECT_EQ(sent.find('\x01'), std::string::npos) << sent;

  CComPtr<IUserTable> other = OtherDatabase();
  const auto restore = Restore(other, otherFolder_, service_.Backups().at(0).id);
  ASSERT_EQ(RunBackupRestore(*restore), 0) << restore->GetError();
  EXPECT_EQ(restore->importedCount, 6);
  const std::string stored = restore->GetNotes();
  for (const char* told : {"甲\\t乙", "未命名目录", "缺失"}) EXPECT_NE(stored.find(told), std::string::npos) << stored;

  // Every record with its fields, note and files, in the folders it was in
  // under their restored names.
  const auto before = Contents(db, "");
  const auto after = Contents(other, "恢复\\");
  ASSERT_EQ(after.size(), 6u);
  for (const auto& [title, want] : before) {
    SCOPED_TRACE(title);
    ASSERT_TRUE(after.contains(title));
    const RecordContent& got = after.at(title);
    for (const FolIO::ImportField& field : want.snapshot.fields) {
      SCOPED_TRACE(std::string(field.column));
      EXPECT_EQ(got.snapshot.Get(field.column), field.value);
    }
    EXPECT_EQ(got.snapshot.fields.size(), want.snapshot.fields.size());
    EXPECT_EQ(got.snapshot.note.content, want.snapshot.note.content);
    ASSERT_EQ(got.snapshot.attachments.size(), want.snapshot.attachments.size());
    for (std::size_t i = 0; i < want.snapshot.attachments.size(); ++i) {
      const FolIO::ImportAttachment& a = want.snapshot.attachments[i];
      const FolIO::ImportAttachment& b = got.snapshot.attachments[i];
      EXPECT_EQ(b.title, a.title);
      EXPECT_EQ(b.tag, a.tag);
      EXPECT_EQ(b.hasData, a.hasData);
      EXPECT_EQ(b.data, a.data);
      EXPECT_EQ(b.link, a.link);
    }
    std::set<std::string> wantFolders;
    // at() throws for a path that is not in the map, so a source folder nobody expected fails the
    // test instead of being compared under an empty name.
    for (const std::string& path : want.folders) wantFolders.insert(restoredPath.at(path));
    EXPECT_EQ(got.folders, wantFolders);
  }
  // The missing file is the restored database's own kept file, missing
  // there too, and no path of the machine the backup came from.
  CComPtr<IUnknown> connection;
  ASSERT_EQ(other->GetConnection(&connection), S_OK);
  // The parentheses are needed: in SQLite || binds tighter than &, so without them the texts would
  // be joined first and the mask applied to the result.
  EXPECT_EQ(SqlConnection(connection.Get()).Scalar("SELECT Link || ' ' || (Tag & 32768) FROM Adjunct WHERE Title = '缺失'"),
            "缺失.pdf 32768");
}

// The folders of a library below its root, each with the titles of its
// records: "path=title,title | ...", in path order.
std::string TreeOf(IUserTable* database) {
  // The query starts at the children of folder 1, so the root itself is not listed, and follows
  // ParentID downwards while it builds each path. Only names and titles go into the text, as ids
  // may differ between libraries. A folder without records still appears, with nothing after its
  // equals sign, which is how a lost empty folder would be noticed.
  CComPtr<IUnknown> connection;
  EXPECT_EQ(database->GetConnection(&connection), S_OK);
  return SqlConnection(connection.Get())
      .Scalar("WITH RECURSIVE t(id, path) AS (SELECT FOID, Name FROM Folder WHERE ParentID = 1 UNION ALL "
              "SELECT f.FOID, t.path || '\\' || f.Name FROM Folder f JOIN t ON f.ParentID = t.id) "
              "SELECT group_concat(row, ' | ') FROM (SELECT t.path || '=' || ifnull((SELECT group_concat(Title) FROM "
              "(SELECT Title FROM Literature JOIN FolderNexus USING(LIID) WHERE FOID = t.id ORDER BY Title)), '') "
              "AS row FROM t ORDER BY t.path)");
}

// A backup of the whole library, restored into a new library's root, gives
// the same tree back: the folders below the root as they were, the
// favourites in the new library's 收藏夹, 临时题录 and the alert folders
// theirs, a folder deleted into the recycle bin in its recycle bin. No copy
// of the library is nested below a folder, no ordinary folder is named like
// a special one. The upload's notice says that the full text kept outside
// the attachment folder stayed out, and why.
TEST_F(BackupTasksTest, AWholeLibrarysBackupGivesTheLibraryBackIntoANewOne) {
  const std::int32_t diabetes = AddFolder(2, "糖尿病");
  AddFolder(diabetes, "空");
  const std::int32_t top = AddFolder(1, "课题");
  const std::int32_t old = AddFolder(2, "旧课题");
  const std::int32_t first = NewRecord(diabetes, "甲");
  // This record is in an ordinary folder and among the favourites, so it must show up under both
  // in the restored tree while being imported once.
  ASSERT_EQ(Record(first)->AddToFolder(Folder(kFavouritesFolder)), S_OK);
  NewRecord(3, "乙");
  NewRecord(kFirstAlertFolder, "丙");
  NewRecord(top, "丁");
  NewRecord(old, "戊");
  ASSERT_EQ(Folder(old)->Delete(VARIANT_TRUE), S_OK);
  const std::filesystem::path outside = home.Path() / "papers" / "外面的全文.pdf";
  std::filesystem::create_directories(outside.parent_path());
  std::ofstream(outside, std::ios::binary) << "%PDF";
  CComPtr<ILIAdjunct> linked;
  ASSERT_EQ(Record(first)->AddAdjunct("外面的全文", Variant(outside.string()), {}, kAdjunctFullText, &linked), S_OK);

  // As the backup dialog asks the tree for the whole library.
  std::string text;
  int count = 0;
  AppendFolderRecordPaths("", Folder(kRootFolder).Get(), text, count);
  const auto upload = Upload(kRootFolder);
  // Upload has set the folder scope because no records were listed. A backup of the whole library
  // needs its own scope besides the root folder's id.
  upload->scope = kBackupDatabase;
  upload->fullTextFlag = 1;
  upload->folderDescription = "Count=" + std::to_string(count) + ";" + text;
  ASSERT_EQ(RunBackupUpload(*upload), 0) << upload->GetError();
  EXPECT_NE(upload->GetNotes().find("1个全文或附件的文件存放在附件文件夹之外"), std::string::npos) << upload->GetNotes();

  // OtherDatabase is not used here because it adds the folder "恢复", which would stand in the
  // restored tree and make the comparison with the source fail.
  const std::filesystem::path path = home.Path() / "DB" / "新库.fvd";
  FolIO::Test::MakeTemplateDatabase(path);
  CComPtr<IUserTable> other = NewDatabaseObject();
  ASSERT_EQ(other->Open(path.string(), ""), S_OK);
  const auto restore = Restore(other, kRootFolder, service_.Backups().at(0).id);
  ASSERT_EQ(RunBackupRestore(*restore), 0) << restore->GetError();
  // Five records were made, but "戊" lies in the recycle bin with its folder, which leaves "甲",
  // "乙", "丙" and "丁".
  EXPECT_EQ(restore->importedCount, 4);
  EXPECT_EQ(restore->folderId, static_cast<std::uint32_t>(kRootFolder)) << "the tree is read again from its root";
  EXPECT_NE(restore->GetNotes().find("文件包含整个文献库的目录"), std::string::npos) << restore->GetNotes();

  // What lies in the recycle bin is no part of the library's records: the
  // deleted folder comes back without its record.
  std::string want = TreeOf(db);
  const std::string binned = "回收站\\旧课题=戊";
  // The text has to be found before it is replaced: replace throws when it is given the position
  // of a failed search. Only the title after the equals sign is dropped, the folder stays.
  ASSERT_NE(want.find(binned), std::string::npos) << want;
  want.replace(want.find(binned), binned.size(), "回收站\\旧课题=");
  EXPECT_EQ(TreeOf(other), want);
  CComPtr<IUnknown> connection;
  ASSERT_EQ(other->GetConnection(&connection), S_OK);
  // The tree comparison goes by names alone. This query goes by the favourites' id, so an ordinary
  // folder that merely has the same name would not satisfy it.
  EXPECT_EQ(SqlConnection(connection.Get())
                .Scalar("SELECT Title FROM Literature JOIN FolderNexus USING(LIID) WHERE FOID = " +
                        std::to_string(kFavouritesFolder)),
            "甲")
      << "the favourites are the new library's own";
}

TEST_F(BackupTasksTest, SelectedRecordsAreUploaded) {
  const std::int32_t first = NewRecord(1, "甲");
  NewRecord(1, "乙");
  const std::int32_t third = NewRecord(1, "丙");
  // All three records lie in folder 1, which is also the folder passed here. The missing "乙" in
  // the uploaded bytes shows that the list decides, not the folder.
  const auto upload = Upload(1, {first, third});
  ASSERT_EQ(RunBackupUpload(*upload), 0) << upload->GetError();
  EXPECT_EQ(upload->backedUpCount, 2);
  const std::string bytes = service_.Backups().at(0).bytes;
  EXPECT_NE(bytes.find("丙"), std::string::npos);
  EXPECT_EQ(bytes.find("乙"), std::string::npos);
}

TEST_F(BackupTasksTest, AnExportWithoutRecordsSendsNothing) {
  const auto upload = Upload(static_cast<std::uint32_t>(AddFolder(1, "空")));
  upload->name = "空";
  // An empty folder and one that does not exist are told apart by result and message. In both
  // cases the service's log stays empty, so the task gave up before it sent any request.
  EXPECT_EQ(RunBackupUpload(*upload), -4);
  EXPECT_EQ(upload->GetError(), "文件夹“空”中没有题录，没有备份");
  EXPECT_TRUE(service_.Log().empty());
  const auto missing = Upload(999999);
  EXPECT_EQ(RunBackupUpload(*missing), -5);
  EXPECT_EQ(missing->GetError(), "向服务器上传备份文件时产生异常");
  EXPECT_TRUE(service_.Log().empty());
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(BackupTasksTest, FiftyMillionBytesAreSentOneMoreIsRefused) {
  const std::filesystem::path path = temp_ / "big.ral";
  {
    std::ofstream out(path, std::ios::binary);
    // Writing one byte at offset limit - 1 makes the file exactly as long as the limit without
    // writing the bytes before it, which read as zeros. The block closes the stream, so the full
    // size is on disk before it is checked.
    out.seekp(kMaxBackupFileBytes - 1);
    out.put('\n');
  }
  BackupUploadRequest request;
  EXPECT_TRUE(CheckBackupFileSize(path.string(), request));
  std::string error;
  // The transfer function is called directly with a finished file, since an export of exactly this
  // size would be hard to arrange.
  ASSERT_EQ(UploadBackupFile(BackupSettings::Read(), "reader", "大", "", path.string(), nullptr, error), 0) << error;
  ASSERT_EQ(service_.Backups().size(), 1u);
  EXPECT_EQ(service_.Backups()[0].bytes.size(), kMaxBackupFileBytes);
  std::filesystem::resize_file(path, kMaxBackupFileBytes + 1);
  EXPECT_FALSE(CheckBackupFileSize(path.string(), request));
  EXPECT_EQ(request.GetError(), "一次备份文件不能大于50M");
}

// These tests start from one good backup of 40 records and an empty second database. They take the
// uploaded bytes, add damaged or misdirected variants to the service and try to restore those.
class BackupRestoreTest : public BackupTasksTest {
 protected:
  void SetUp() override {
    BackupTasksTest::SetUp();
    const std::int32_t folder = AddFolder(1, "备份夹");
    for (int i = 0; i < 40; ++i) NewRecord(folder, "题录 " + std::to_string(i));
    const auto upload = Upload(static_cast<std::uint32_t>(folder));
    ASSERT_EQ(RunBackupUpload(*upload), 0) << upload->GetError();
    ral_ = service_.Backups().at(0).bytes;
    other_ = OtherDatabase();
  }

  std::string ral_;
  CComPtr<IUserTable> other_;
};

TEST_F(BackupRestoreTest, ABackupThatFailsItsCheckOrLiesElsewhereImportsNothing) {
  // The digest has the length of an MD5 in hex but does not belong to the bytes, so the file can
  // be fetched and must then fail the comparison.
  const std::uint32_t wrongDigest = service_.AddBackup({0, "n", "m", ral_, "", std::string(32, 'a'), std::nullopt});
  const std::uint32_t foreign =
      service_.AddBackup({0, "n", "m", ral_, "", std::nullopt, "http://localhost:" + std::to_string(service_.Port()) +
                                                                   FakeBackupService::kFilePath + "/7001"});
  const std::uint32_t fileUrl = service_.AddBackup({0, "n", "m", ral_, "", std::nullopt, "file:///etc/passwd"});
  for (std::uint32_t id : {wrongDigest, foreign, fileUrl}) {
    const auto restore = Restore(other_, otherFolder_, id);
    EXPECT_EQ(RunBackupRestore(*restore), -2) << id;
    EXPECT_EQ(restore->importedCount, 0);
  }
  // This shows that the wrong digest really reached the request through the list, so the refusal
  // above is not due to an entry that was never found.
  EXPECT_EQ(Restore(other_, otherFolder_, wrongDigest)->md5, std::string(32, 'a'));
  EXPECT_EQ(Count(other_), "0");
  EXPECT_EQ(service_.LogOf(std::string(FakeBackupService::kFilePath) + "/" + std::to_string(foreign)).size(), 0u);
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(BackupRestoreTest, AFileBrokenHalfWayImportsNothing) {
  // The multiplication comes first, so 1000 bytes would be cut to 800. With 40 records in the
  // file, whole ones stand before the break, and the count of 0 shows that none of them is kept.
  const std::uint32_t broken = service_.AddBackup({0, "n", "m", ral_.substr(0, ral_.size() * 4 / 5), "", "", {}});
  const auto restore = Restore(other_, otherFolder_, broken);
  EXPECT_EQ(RunBackupRestore(*restore), -3);
  // The box says why, in the words of the import that failed.
  const std::string error = restore->GetError();
  EXPECT_TRUE(error.starts_with("从服务器下载备份文件时产生异常：")) << error;
  EXPECT_NE(error.find("没有导入任何题录"), std::string::npos) << error;
  EXPECT_EQ(error.find("Exception["), std::string::npos) << error;
  EXPECT_EQ(restore->importedCount, 0);
  EXPECT_EQ(Count(other_), "0");
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(BackupRestoreTest, AStopDuringTheTransferImportsNothingAndLeavesNoFile) {
  const auto restore = Restore(other_, otherFolder_, service_.Backups().at(0).id);
  // The hold is set before the worker starts; otherwise the small file could be through before the
  // stop is asked for.
  service_.HoldFilesAfter(1000);
  int result = 0;
  std::thread worker([&] { result = RunBackupRestore(*restore); });
  ASSERT_TRUE(service_.WaitUntilHeld());
  // The flag is set before the event is signalled, so a worker that the event wakes finds the stop
  // already asked for. The result is read only after the join, when the worker has finished
  // writing it.
  restore->stop = 1;
  restore->stopEvent.Set();
  worker.join();
  EXPECT_EQ(result, -2);
  EXPECT_EQ(Count(other_), "0");
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(BackupRestoreTest, ABackupWithoutRecordsRestoresNothingAndIsNoFailure) {
  const std::uint32_t none = service_.AddBackup(
      {0, "n", "m", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RAL><Records></Records></RAL>", "", {}, {}});
  const auto restore = Restore(other_, otherFolder_, none);
  // The frame shows neither a notice (nothing imported) nor an error box.
  EXPECT_EQ(RunBackupRestore(*restore), 0);
  EXPECT_EQ(restore->GetError(), "");
  EXPECT_EQ(restore->importedCount, 0);
  EXPECT_EQ(Count(other_), "0");
  EXPECT_TRUE(TempIsEmpty());

  // A file that is no RAL at all is still a failure.
  const std::uint32_t broken = service_.AddBackup({0, "n", "m", "<RAL><Records>", "", {}, {}});
  const auto failing = Restore(other_, otherFolder_, broken);
  EXPECT_LT(RunBackupRestore(*failing), 0);
  EXPECT_FALSE(failing->GetError().empty());
}

}  // namespace
