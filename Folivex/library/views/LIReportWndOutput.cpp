// The literature list's work handed outside: full-text requests and
// downloads, the plug-ins' record updates, citations for the word
// processor, printing and the export service's record requests.
#include "FolIO/ICitManager.h"
#include "FolIO/IExportManage.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "FolIO/IdList.h"
#include "FolIO/export/IExportPlugin.h"
#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/IPlugin.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/TaskValues.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/UseHabit.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/library/views/PrintHtmlCtrl.h"
#include "Folivex/services/AppealWindowHooks.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/controls/FmtPrintDialog.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/Variant.h"
#include "SRC/BackgroundTasks.h"
#include "SRC/CatchSite.h"
#include "SRC/WordAddinChannel.h"

#include <cstdlib>

#include <libxml/tree.h>

using namespace LibraryMessages;
using namespace RecordViewMessages;
using namespace ListCommandIds;

namespace {

constexpr const char* kPdfUpdatePlugin = "{A6203201-D0A3-45c0-81A9-D9B87A2AA514}";
constexpr const char* kPubMedPlugin = "{1B1599E9-53A9-49fa-923A-090C190123F1}";
constexpr const char* kCnkiPlugin = "{1913AA3D-DF03-4c40-AC26-CFC0EA7F19A4}";
constexpr const char* kWanfangPlugin = "{B875E263-B966-4ce1-AA8F-1BF17DDF898D}";
constexpr const char* kPerioscanPlugin = "{B875E263-B966-4ce1-AA8F-1BF17DDF898E}";
constexpr int kMaxAppeal = 100;
constexpr std::int32_t kRunModeUpdate = 5;
constexpr std::int32_t kExportIdList = 103;

// The built-in print formats and the export plug-ins that make them.
struct BuiltInFormat {
  const char* format;
  const char* plugin;
};
constexpr BuiltInFormat kBuiltInFormats[] = {
    {"{71518EA1-C6B2-4c8d-B4B3-E78B3740F9B3}", "{79472292-0761-4bfa-A7F6-74C676CA0684}"},
    {"{AB2BF8F7-0C7F-4abd-8B5D-EFB377605BB0}", "{CA063721-792D-4719-96A3-10ADBF60C6B1}"},
    {"{1479F4F7-728B-4d58-8219-4F0830AD6CC1}", "{7DF1EA44-900B-4031-943E-40E6E23563D2}"},
};

CComPtr<IUserTable> DatabaseToOutput() {
  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  if (!database) ThrowIfFailed(E_POINTER, "no database is open");
  return database;
}

void Inform(wxWindow* owner, const std::string& text, const char* caption = kCaptionMessage) {
  ShowMessageBox("", text, "", owner, caption, MB_OK | MB_ICONINFORMATION);
}

CComPtr<IPluginTask> CreateTask(const char* plugin) {
  CSysManager* manager = GetSysManager();
  if (!manager->m_pImportManage) ThrowIfFailed(E_POINTER, "no plug-in manager");
  CComPtr<IPluginTask> task;
  ThrowIfFailed(manager->m_pImportManage->CreateTask(Variant(std::string(plugin)), DatabaseToOutput(), &task));
  if (!task) ThrowIfFailed(E_POINTER, "no plug-in task");
  return task;
}

std::string JoinInts(const std::vector<std::int32_t>& ids) {
  std::string text;
  for (const std::int32_t id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
  return text;
}

// The usage record's name of a command that hands records to work outside
// the list; null for the others.
const char* OutputCommandUse(int id) {
  switch (id) {
    case kFulltextRequest:
    case kMenuFulltextRequest:
      return "FullAppeal";
    case kDownloadFulltext:
      return "DownFreeFile";
    case kAutoUpdate:
      return "AUTO_UPDATE";
    case kPdfUpdate:
      return "PDF_UPDATE";
    case kPubMedUpdate:
      return "PUBMED_UPDATE";
    case kCnkiUpdate:
      return "CNKI_UPDATE";
    case kWanfangUpdate:
      return "WANFANG_UPDATE";
    case kPerioscanUpdate:
      return "PERIOSCAN_UPDATE";
    default:
      return nullptr;
  }
}

}  // namespace

bool CLIReportWnd::OnOutputCommand(int id) {
  if (const char* use = OutputCommandUse(id)) CUseHabit::Instance().RecordUse(use);
  switch (id) {
    case kFulltextRequest:
    case kMenuFulltextRequest:
      OnFullAppeal();
      return true;
    case kDownloadFulltext:
      OnDownFreeFile();
      return true;
    case kAutoUpdate:
      StartRecordTask(kTaskRecordUpdate);
      return true;
    case kPdfUpdate:
      OnListPdfUpdate();
      return true;
    case kPubMedUpdate:
      UpdateItemByNet(kPubMedPlugin);
      return true;
    case kCnkiUpdate:
      UpdateItemByNet(kCnkiPlugin);
      return true;
    case kWanfangUpdate:
      UpdateItemByNet(kWanfangPlugin);
      return true;
    case kPerioscanUpdate:
      UpdateItemByNet(kPerioscanPlugin);
      return true;
    case kInsertCitations:
      OnInsertCitations();
      return true;
    case kPrint:
      OnFilePrint();
      return true;
    default:
      return false;
  }
}

// --- full texts --------------------------------------------------------------------

std::vector<std::int32_t> CLIReportWnd::CollectAppeal(const std::vector<int>& rows) {
  const CComPtr<IUserTable> database = DatabaseToOutput();
  CComPtr<IUnknown> handle;
  ThrowIfFailed(database->GetConnection(&handle), IUserTable::kIID);
  const SqlConnection connection(handle.Get());
  std::vector<std::int32_t> collected;
  bool askedRequested = false;
  bool askedDuplicate = false;
  for (std::size_t i = 0; i < rows.size() && collected.size() < kMaxAppeal; ++i) {
    const std::int32_t liid = GetRecordId(rows[i]);
    VARIANT_BOOL requested = VARIANT_FALSE;
    ThrowIfFailed(database->HasFullTextRequest(liid, &requested), IUserTable::kIID);
    if (requested != VARIANT_FALSE) {
      if (!askedRequested) {
        askedRequested = true;
        if (ShowMessageBox("",
                           "当前需要提交的求助文献中，含有已经提交的文献。\n点击“是”将自动排除这些文献\n点击“否”将取消本次求助",
                           "", this, kCaptionQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
          return {};
      }
      continue;
    }
    if (!collected.empty()) {
      // The ids are bound, and IS lets two records without a journal match.
      std::vector<std::int32_t> bound = collected;
      bound.insert(bound.end(), 3, liid);
      const SqlParams params(bound.begin(), bound.end());
      const std::string sql =
          "SELECT COUNT(*) FROM(SELECT Title,Magazine,PubYear From Literature WHERE LIID IN (" +
          FolIO::Placeholders(collected.size()) +
          ")) WHERE (Title IS (SELECT Title From Literature WHERE LIID=?) AND Magazine IS (SELECT Magazine From "
          "Literature WHERE LIID=?) AND PubYear IS (SELECT PubYear From Literature WHERE LIID=?));";
      if (std::atoll(connection.Scalar(sql, params).c_str()) != 0) {
        if (!askedDuplicate) {
          askedDuplicate = true;
          if (ShowMessageBox("",
                             "当前需要提交的求助文献中，含有重复的的文献。\n点击“是”将自动排除这些文献\n点击“否”将取消本次求助",
                             "", this, kCaptionQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return {};
        }
        continue;
      }
    }
    collected.push_back(liid);
  }
  if (collected.empty())
    Inform(this, "当前选择的文献都已经求助过，没有需要进行全文求助的新文献");
  return collected;
}

void CLIReportWnd::OnFullAppeal() {
  CatchAtSite(CATCH_SITE(this), [&] {
    if (GetOperateConfig().GetAppealHost().empty()) {
      ShowMessageBox("", "配置文件错误，无法获取全文求助的服务器地址", "", this, kCaptionError, MB_OK | MB_ICONERROR);
      return;
    }
    const std::vector<std::int32_t> collected = CollectAppeal(GetSelectedRows());
    if (collected.empty()) return;
    CComPtr<ILIRecordCollection> records;
    ThrowIfFailed(DatabaseToOutput()->QueryRecords("", " WHERE Literature.LIID IN (" + JoinInts(collected) + ")", 0,
                                               &records),
                  IUserTable::kIID);
    std::int32_t count = 0;
    if (records) ThrowIfFailed(records->GetCount(&count));
    if (count == 0) {
      Inform(this, "当前没有文献需要进行全文求助");
      return;
    }
    std::vector<std::int32_t> liids;
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t liid = 0;
      ThrowIfFailed(records->GetItemId(i, &liid));
      liids.push_back(liid);
    }
    if (const auto& run = GetAppealWindowHooks().runFullReferDlg) {
      run(this, liids);
      return;
    }
    ShowMessageBox("", "全文求助服务尚未接入本程序，无法提交 " + std::to_string(count) + " 篇文献的求助。", "", this,
                   kCaptionNotice, MB_OK | MB_ICONWARNING);
  });
}

void CLIReportWnd::StartRecordTask(int kind) {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) return;
    std::vector<std::int32_t> ids;
    CollectRows(rows, ids);
    const HWND frame = GetRegisteredWindow(WindowNumbers::MainFrame);
    if (SendMessage(frame, WM_TASK_STARTED, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(&ids)) == 0)
      ShowMessageBox("", kind == kTaskFulltextDownload ? "全文下载任务尚未接入本程序，无法下载全文。"
                                                       : "题录自动更新任务尚未接入本程序，无法更新题录。",
                     "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
  });
}

void CLIReportWnd::OnDownFreeFile() {
  const std::vector<int> rows = GetSelectedRows();
  if (rows.empty()) return;
  const HWND editor = GetRegisteredWindow(WindowNumbers::EditHtmView);
  const auto shown = static_cast<std::int32_t>(SendMessage(editor, WM_GET_SHOWN_RECORD_ID));
  if (shown != 0 && SelectionContains(rows, shown) && SendMessage(editor, WM_CAN_LEAVE_RECORD) == 0) return;
  StartRecordTask(kTaskFulltextDownload);
}

// --- plug-ins ----------------------------------------------------------------------

void CLIReportWnd::ShowUpdatedRecords(const std::vector<int>& rows) {
  for (const int row : rows) {
    RecordChangeRequest request;
    request.kind = RecordChangeRequest::kRecordId;
    request.recordId = GetRecordId(row);
    request.force = 1;
    request.show = 1;
    request.askSave = 1;
    SendMessage(GetRegisteredWindow(WindowNumbers::LIFrameWnd), WM_RECORD_CHANGED, reinterpret_cast<WPARAM>(&request));
  }
}

void CLIReportWnd::OnListPdfUpdate() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) return;
    const CComPtr<IPluginTask> task = CreateTask(kPdfUpdatePlugin);
    CComPtr<IPlugin> plugin;
    task->GetPlugin(&plugin);
    ThrowIfFailed(task->PutValue("__Preview_For_Update__", Variant::Integer(VT_I2, -1)));
    ThrowIfFailed(task->PutValue("__PDF_UPDATE_ID__", Variant(GetIdListText(rows))));
    ThrowIfFailed(task->RunPdfUpdate());
    for (const int row : rows) ReloadRecord(GetRecordId(row));
    RefreshReadStatus(rows);
    Refresh();
    ShowUpdatedRecords(rows);
  });
}

void CLIReportWnd::UpdateItemByNet(const char* plugin) {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::vector<int> rows = GetSelectedRows();
    if (rows.size() != 1) return;
    const std::int32_t liid = GetRecordId(rows.front());
    const CComPtr<IPluginTask> task = CreateTask(plugin);
    ThrowIfFailed(task->PutValue("__Search_Type__", Variant::Integer(VT_INT, 3)));
    ThrowIfFailed(task->PutValue("__Preview_For_Update__", Variant::Integer(VT_I2, -1)));
    ThrowIfFailed(task->PutValue("__PDF_UPDATE_ID__", Variant(std::to_string(liid))));
    ThrowIfFailed(task->PutValue("__DefField_Title__", Variant(GetRecordFieldText(liid, 7))));
    ThrowIfFailed(task->PutValue("__DefField_Magazine__", Variant(GetRecordFieldText(liid, 23))));
    ThrowIfFailed(task->PutValue("__DefField_PubYear__", Variant(GetRecordFieldText(liid, 27))));
    ThrowIfFailed(task->Run(kRunModeUpdate));
    // The engine hands a record update's findings back instead of storing
    // them, and the list alone merges: the first one goes into the record
    // (the best match, or the one candidate the user chose where the
    // plug-in let the user choose).
    CComPtr<IIORecordset> found;
    ThrowIfFailed(task->GetResultRecords(-1, &found));
    std::int32_t count = 0;
    if (found) ThrowIfFailed(found->get_Count(&count));
    if (count == 0) {
      // A plug-in that told the user how its update ended (its failure, a
      // stop) leaves nothing more to say.
      Variant said;
      task->GetValue(std::string(TaskValue::kUpdateSaid), &said);
      if (said.IsEmpty()) Inform(this, "没有检索到题录信息");
      return;
    }
    CComPtr<IUnknown> best;
    ThrowIfFailed(found->get_Item(0, &best));
    CComPtr<ILIRecord> record;
    ThrowIfFailed(DatabaseToOutput()->GetRecord(liid, nullptr, &record), IUserTable::kIID);
    if (!record) ThrowIfFailed(E_POINTER, "the record is gone");
    std::int32_t changed = 0;
    ThrowIfFailed(record->UpdateFrom(best, &changed), ILIRecord::kIID);
    if (changed > 0) ThrowIfFailed(record->Save(), ILIRecord::kIID);
    ReloadRecord(liid);
    Refresh();
    ShowUpdatedRecords(rows);
  });
}

void CLIReportWnd::OnInsertCitations() {
  // The add-in reads the selection through the automation object; the list
  // only tells it to insert.
  switch (WordAddinChannel::Call(WordAddinChannel::kInsertCitations, Variant(std::int32_t{0}), false)) {
    case WordAddinChannel::CallResult::kDone:
      return;
    case WordAddinChannel::CallResult::kNoChannel:
      ShowMessageBox("", "没有检测到打开的Word！", "", this, "警告", MB_OK | MB_ICONWARNING);
      return;
    case WordAddinChannel::CallResult::kFailed:
      ShowMessageBox("", "对不起，在Word里插入引文失败！", "", this, "插入失败", MB_OK | MB_ICONWARNING);
      return;
  }
}

// --- printing and export --------------------------------------------------------

std::string CLIReportWnd::BuildPrintPage(const GUID& format, const std::string& ids) {
  CSysManager* manager = GetSysManager();
  const CComPtr<IUserTable> database = DatabaseToOutput();
  for (const BuiltInFormat& builtIn : kBuiltInFormats) {
    if (ParseGuidText(builtIn.format) != format) continue;
    if (!manager->m_pExportManage) ThrowIfFailed(E_POINTER, "no export manager");
    CComPtr<IUnknownCollection> plugins;
    ThrowIfFailed(manager->m_pExportManage->GetFormats(&plugins));
    std::int32_t count = 0;
    if (plugins) ThrowIfFailed(plugins->get_Count(&count));
    const GUID wanted = ParseGuidText(builtIn.plugin);
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<IUnknown> item;
      ThrowIfFailed(plugins->get_Item(i, &item));
      CComPtr<IExportPlugin> plugin;
      if (!item || FAILED(item->QueryInterface(IExportPlugin::kIID, reinterpret_cast<void**>(&plugin)))) continue;
      GUID id{};
      if (FAILED(plugin->get_ID(&id)) || id != wanted) continue;
      ThrowIfFailed(plugin->SetParam(Variant(kExportIdList), Variant(ids)));
      Variant result;
      ThrowIfFailed(plugin->Export(database, Variant(std::int32_t{0}), &result));
      return result.Type() == VT_BSTR ? result.StringValue() : std::string();
    }
    ShowMessageBox("", "没有找到输出格式的插件，无法打印。", "", this, kCaptionError, MB_OK | MB_ICONERROR);
    return {};
  }
  CComPtr<ILIFolder> root;
  ThrowIfFailed(database->GetRootFolder(&root), IUserTable::kIID);
  CComPtr<ILIRecordCollection> records;
  ThrowIfFailed(root->GetRecords("WHERE Literature.LIID IN (" + ids + ")", 1, &records), ILIFolder::kIID);
  if (!records) return {};
  if (!manager->m_pCitManager) ThrowIfFailed(E_POINTER, "no citation manager");
  Variant text;
  ThrowIfFailed(manager->m_pCitManager->FormatRecords(records, format, 6, &text));
  return text.Type() == VT_BSTR ? text.StringValue() : std::string();
}

void CLIReportWnd::OnFilePrint() {
  CatchAtSite(CATCH_SITE(this), [&] {
    CFmtPrintDialog dialog(this);
    dialog.SetCitManager(GetSysManager()->m_pCitManager);
    const int result = dialog.DoModal();
    if (result != CFmtPrintDialog::kPreviewId && result != CFmtPrintDialog::kPrintId) return;
    std::vector<int> rows;
    if (dialog.Range() == 0) {
      rows = GetSelectedRows();
    } else if (dialog.Range() == 1) {
      rows.resize(static_cast<std::size_t>(GetShownCount()));
      for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
    }
    if (rows.empty()) return;
    // The page stays in UTF-8, as it declares.
    const std::string page = BuildPrintPage(dialog.FormatId(), GetIdListText(rows));
    if (page.empty()) return;
    PrintControl().LoadHtml(page);
    PostMessage(messages_.GetSafeHwnd(), WM_PRINT_LIST, result == CFmtPrintDialog::kPrintId ? 2 : 1);
  });
}

CPrintHtmlCtrl& CLIReportWnd::PrintControl() {
  if (!printControl_) printControl_ = std::make_unique<CPrintHtmlCtrl>(this);
  return *printControl_;
}

void CLIReportWnd::OnMsgPrint(WPARAM what) {
  CatchAtSite(CATCH_SITE(this), [&] {
    if (what == 1)
      PrintControl().PrintPreview();
    else if (what == 2)
      PrintControl().Print();
  });
}

void CLIReportWnd::OnMsgGetRecordset(RecordsetRequest* request) {
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
    if (!request || !request->wantsRecords) return;
    std::vector<int> rows;
    if (request->sourceKind == 4) {
      rows.resize(static_cast<std::size_t>(GetShownCount()));
      for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
    } else if (request->sourceKind == 2) {
      rows = GetSelectedRows();
    }
    if (rows.empty()) return;
    const std::string ids = GetIdListText(rows);
    CComPtr<ILIFolder> root;
    ThrowIfFailed(DatabaseToOutput()->GetRootFolder(&root), IUserTable::kIID);
    CComPtr<ILIRecordCollection> records;
    ThrowIfFailed(root->GetRecords("WHERE Literature.LIID IN (" + ids + ")", -1, &records), ILIFolder::kIID);
    request->records = records;
    if (request->wantsXml && request->xmlParent) {
      for (xmlNodePtr child = request->xmlParent.GetNode()->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, BAD_CAST "folder")) {
          xmlSetProp(child, BAD_CAST "recordid", BAD_CAST ids.c_str());
          break;
        }
    }
  });
}
