#include "Folivex/library/views/tests/LibraryViewsFixture.h"

#include "tests/support/EventWait.h"
#include "tests/support/WindowScreenshot.h"

#include "FolIO/IExportManage.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/ITemplates.h"
#include "FolIO/export/ExportPluginIds.h"
#include "FolIO/export/IExportDialog.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/tests/SqlFixtures.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/LibraryPage.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComObject.h"
#include "Platform/OleDate.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <chrono>

namespace LibraryViewsTest {
namespace {

constexpr const char* kGeneralType = "{041D4F77-279E-4405-0001-4388361B9CFF}";
constexpr const char* kJournalType = "{041D4F77-279E-4405-0002-4388361B9CFF}";

const char* const kSubjects[] = {"肺癌", "2型糖尿病", "冠心病", "高血压", "乳腺癌", "慢性肾病", "脑卒中", "哮喘"};
const char* const kStudies[] = {"靶向治疗的随机对照试验", "危险因素的队列研究", "早期诊断的荟萃分析",
                                "患者生活质量调查",     "药物不良反应监测",   "免疫治疗的临床观察"};
const char* const kAuthors[] = {"王建国; 李明", "张晓燕; 刘伟; 陈静", "Smith J; Brown A", "赵磊; 孙丽",
                                "周涛; 吴芳",   "Zhang Y; Li X; Wang H"};
const char* const kJournals[] = {"中华内科杂志", "中华医学杂志", "The Lancet", "中国循环杂志",
                                 "New England Journal of Medicine", "中华肿瘤杂志"};

SqlConnection Connection(IUserTable* database) {
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database->GetConnection(&connection));
  return SqlConnection(connection.Get());
}

// The engine's export dialog as the test answers it.
class ChosenExport final : public CComObjectRoot<IExportDialog> {
 public:
  ChosenExport(std::string path, bool withFiles) : path_(std::move(path)), withFiles_(withFiles) {}
  HRESULT ShowDialog(IUnknownCollection*, std::int32_t, const std::string&, ExportChoice* choice) override {
    choice->plugin = FolIO::kRalExportId;
    choice->path = path_;
    choice->withFiles = withFiles_;
    return S_OK;
  }

 private:
  std::string path_;
  bool withFiles_;
};

class ExportDialogFactory final : public CComObjectRoot<IClassFactory> {
 public:
  ExportDialogFactory(std::string path, bool withFiles) : path_(std::move(path)), withFiles_(withFiles) {}
  HRESULT CreateInstance(IUnknown*, const IID& iid, void** object) override {
    return MakeComObject<ChosenExport>(path_, withFiles_)->QueryInterface(iid, object);
  }
  HRESULT LockServer(bool) override { return S_OK; }

 private:
  std::string path_;
  bool withFiles_;
};

}  // namespace

RalExportChoice::RalExportChoice(const std::string& path, bool withFiles) {
  CClassRegistry::Instance().RegisterClassObject(CLSID_ExportDialog,
                                                 MakeComObject<ExportDialogFactory>(path, withFiles));
}

RalExportChoice::~RalExportChoice() { CClassRegistry::Instance().RevokeClassObject(CLSID_ExportDialog); }

FakeWindow::FakeWindow(int number) { RegisterWindow(number, GetSafeHwnd()); }
FakeWindow::~FakeWindow() = default;

std::vector<Received> FakeWindow::Of(UINT message) const {
  std::vector<Received> found;
  for (const Received& r : received)
    if (r.message == message) found.push_back(r);
  return found;
}

LRESULT FakeWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  Received r{message, wParam, lParam, std::nullopt, std::nullopt};
  if (message == LibraryMessages::WM_RECORD_CHANGED && wParam > 0xFFFF)
    r.change = *reinterpret_cast<const RecordChangeRequest*>(wParam);
  if (message == WM_SHOW_RECORDS && wParam) r.show = *reinterpret_cast<const ListShowRequest*>(wParam);
  received.push_back(r);
  return answer;
}

void LibraryViewsFixture::SetUp() {
  profileDir.emplace("FOLIVEX_PROFILE_DIR", (home.Path() / "profile").c_str());
  sharedSettings.emplace("FOLIVEX_SHARED_SETTINGS", (home.Path() / "SharedSettings.json").c_str());
  home.CopyFromBuild("Config.xml");
  home.CopyFromBuild("Template.xml");
  ASSERT_TRUE(GetOperateConfig().Load(home.Path() / "Config.xml"));

  CSysManager* manager = GetSysManager();
  ASSERT_EQ(CreateInstance(CLSID_Templates, &manager->m_pTemplates), S_OK);
  ASSERT_EQ(manager->m_pTemplates->Load(Variant((home.Path() / "Template.xml").string())), S_OK);
  ASSERT_EQ(manager->m_pTemplates->GetTemplate(Variant(kGeneralType), &manager->m_pCurTemplate), S_OK);

  const auto path = home.Path() / "DB" / "文献库.fvd";
  std::filesystem::create_directories(path.parent_path());
  FolIO::Test::MakeTemplateDatabase(path);
  ASSERT_EQ(CreateInstance(CLSID_UserTable, &db), S_OK);
  ASSERT_EQ(db->Open(path.string(), ""), S_OK);
  ASSERT_EQ(db->PutName("我的文献库"), S_OK);
  manager->ReplaceDatabase(db);
  pageFrame.emplace(WindowNumbers::LIFrameWnd);
}

void LibraryViewsFixture::TearDown() {
  ClosePage();
  fakeList.reset();
  pageFrame.reset();
  Platform::DispatchPendingMessages();
  Platform::RestartMessageQueue();
  CSysManagerHolder::Reset();
  COperateConfigHolder::Reset();
  db = nullptr;
}

std::int32_t LibraryViewsFixture::AddFolder(std::int32_t parent, const std::string& name) const {
  CComPtr<ILIFolder> folder;
  ThrowIfFailed(db->GetFolder(parent, &folder));
  CComPtr<ILIFolder> child;
  ThrowIfFailed(folder->AddChildFolder(name, &child));
  std::int32_t id = 0;
  child->GetId(&id);
  return id;
}

Ids LibraryViewsFixture::AddRecords(std::int32_t folder, int count, int unreadEvery) const {
  const SqlConnection sql = Connection(db.Get());
  SqlTransaction transaction(sql);
  Ids ids;
  const double now = OleDateNow();
  for (int i = 0; i < count; ++i) {
    const std::string title = std::string(kSubjects[i % std::size(kSubjects)]) + kStudies[i % std::size(kStudies)];
    const bool unread = unreadEvery > 0 && i % unreadEvery == 0;
    const int readStatus = unread ? 0 : (i % 7 == 3 ? 2 : 1);
    const bool review = i % 9 == 4;
    sql.Execute(
        "INSERT INTO Literature(Type,Title,Author,Magazine,PubYear,Vol,Issue,Abstract,ReadStatus,PubType,"
        "CreateTime,ModifyTime) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)",
        {Variant(i % 5 == 0 ? kGeneralType : kJournalType), Variant(title),
         Variant(kAuthors[i % std::size(kAuthors)]), Variant(kJournals[i % std::size(kJournals)]),
         Variant(std::int32_t{2000 + i % 24}), Variant(std::to_string(10 + i % 30)),
         Variant(std::to_string(1 + i % 12)), i % 3 == 0 ? Variant::Null() : Variant("目的：探讨" + title + "。"),
         Variant(std::int32_t{readStatus}), review ? Variant("综述") : Variant::Null(), Variant(now - i),
         Variant(now - i / 2.0)});
    const auto liid = static_cast<std::int32_t>(sql.LastInsertId());
    sql.Execute("INSERT INTO FolderNexus(FOID,LIID) VALUES(?,?)", {Variant(folder), Variant(liid)});
    if (i % 11 == 5)
      sql.Execute("INSERT INTO Adjunct(TableID,LIID,Title,Tag) VALUES(1,?,'全文.pdf',1)", {Variant(liid)});
    ids.push_back(liid);
  }
  transaction.Commit();
  return ids;
}

void LibraryViewsFixture::Execute(const std::string& sql) const { Connection(db.Get()).Execute(sql); }

void LibraryViewsFixture::InstallImportManage() {
  CSysManager* manager = GetSysManager();
  ASSERT_EQ(CreateInstance(CLSID_ImportManage, &manager->m_pImportManage), S_OK);
  ASSERT_EQ(manager->m_pImportManage->SetProgramFolder(home.Path().string()), S_OK);
  ASSERT_EQ(manager->m_pImportManage->SetTemplates(manager->m_pTemplates), S_OK);
}

void LibraryViewsFixture::InstallExportManage() {
  CSysManager* manager = GetSysManager();
  ASSERT_EQ(CreateInstance(CLSID_ExportManage, &manager->m_pExportManage), S_OK);
  ASSERT_EQ(manager->m_pExportManage->SetProgramFolder(home.Path().string()), S_OK);
  ASSERT_EQ(manager->m_pExportManage->SetTemplates(manager->m_pTemplates), S_OK);
}

void LibraryViewsFixture::ImportRal(const std::string& file, std::int32_t folder) const {
  CComPtr<IPluginTask> task;
  ASSERT_EQ(GetSysManager()->m_pImportManage->CreateTask(Variant(std::string(FolIO::kRalFilterId)), db, &task), S_OK);
  ASSERT_EQ(task->PutValue("__FS_FileName", Variant(file)), S_OK);
  CComPtr<ILIFolder> target;
  ASSERT_EQ(db->GetFolder(folder, &target), S_OK);
  ASSERT_EQ(task->SetTargetFolder(target), S_OK);
  ASSERT_EQ(task->Run(-1), S_OK);
}

void LibraryViewsFixture::ShowPage(bool activate, bool withList) {
  frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("文献管理"), wxPoint(0, 0), wxSize(1180, 720));
  auto* page = new wxSplitterWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
  tree = static_cast<CLIFolderView*>(CreateLiteratureFolderTree(page, 1064, profile));
  auto* right = new wxSplitterWindow(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
  wxWindow* upper = nullptr;
  if (withList) {
    list = static_cast<CLIReportWnd*>(CreateLiteratureList(right, 1101, profile));
    upper = list;
  } else {
    fakeList.emplace(WindowNumbers::LIReportWnd);
    upper = new wxPanel(right);
  }
  auto* recordPane = new wxPanel(right);
  new wxStaticText(recordPane, wxID_ANY, wxString::FromUTF8("题录内容"), wxPoint(12, 12));
  page->SplitVertically(tree, right, 230);
  right->SplitHorizontally(upper, recordPane, 470);
  frame->Show();
  ASSERT_TRUE(DispatchUntil([&] { return frame->IsShown() && upper->GetClientSize().y > 100; }));
  tree->SetFocus();
  if (activate) SendMessage(Platform::MessageWindow::FromWindow(tree), WM_ACTIVATE_PAGE, 1);
}

void LibraryViewsFixture::ClosePage() {
  if (!frame) return;
  frame->Destroy();
  frame = nullptr;
  tree = nullptr;
  list = nullptr;
  wxTheApp->ProcessIdle();
  Platform::DispatchPendingMessages();
}

bool LibraryViewsFixture::DispatchUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + Folivex::Test::WaitDeadline();
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    wxYield();
    Platform::DispatchPendingMessages();
    wxMilliSleep(2);
  }
  return true;
}

bool LibraryViewsFixture::Drain() {
  // A window that posts to itself on every idle pass never leaves the queue
  // empty: after a few hundred rounds what was queued before has run.
  int rounds = 0;
  return DispatchUntil([&rounds] {
    Platform::DispatchPendingMessages();
    return (!wxTheApp->Pending() && !wxTheApp->HasPendingEvents()) || ++rounds > 500;
  });
}

bool LibraryViewsFixture::WaitForList() {
  return DispatchUntil([&] { return list->IsLoaded() && list->GetItemCount() == list->GetShownCount(); });
}

Ids LibraryViewsFixture::ListedIds() const {
  Ids ids;
  for (int row = 0; row < list->GetItemCount(); ++row) ids.push_back(list->GetRecordId(row));
  return ids;
}

void LibraryViewsFixture::SaveScreenshot(wxWindow* window, const std::string& name) {
  EXPECT_FALSE(Folivex::Test::SaveWindowScreenshot(window, name).empty()) << name;
}

}  // namespace LibraryViewsTest
