#include "Folivex/onlinesearch/journal/JourFirstDlg.h"

#include <atomic>
#include <filesystem>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>

#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/TaskValues.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordsUpdated.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/onlinesearch/journal/ArticleListPage.h"
#include "Folivex/onlinesearch/journal/JournalMessages.h"
#include "Folivex/onlinesearch/journal/JournalService.h"
#include "Folivex/onlinesearch/journal/PageFunctions.h"
#include "Folivex/onlinesearch/journal/RalRewrite.h"
#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/ExternalOpener.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/WaitBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "SRC/CatchSite.h"
#include "SRC/DHTMLCtrl.h"
#include "SRC/TraceLog.h"
#include "SRC/Utility.h"
#include "SRC/WebPagePolicy.h"

namespace {

// The chooser's option the article import asks for.
constexpr std::int32_t kArticleChooserOptions = 8;
// "更多" keeps this distance from the right edge once the page is wide enough.
constexpr int kMoreRightMargin = 40;
constexpr int kMoreMinWidth = 290;

}  // namespace

CJourFirstDlg::CJourFirstDlg(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      messages_(this, WindowNumbers::JourFirstDlg, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  Hide();
  date_ = new wxStaticText(this, kDateId, "", wxPoint(10, 8), wxSize(220, 18));
  checkAll_ = new wxCheckBox(this, kCheckAllId, "全选", wxPoint(240, 5), wxSize(70, 20));
  more_ = new wxButton(this, kMoreId, "更多", wxPoint(320, 3), wxSize(60, 24));
  new wxStaticText(this, kViewId, "", wxPoint(0, kBandHeight), wxSize(400, 300));
  checkAll_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    Json::Value arguments(Json::arrayValue);
    arguments.append(checkAll_->GetValue());
    CallPageFunction(view_, "checkAll", nullptr, arguments);
  });
  more_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenMore(); });
  more_->Disable();
  Bind(wxEVT_SIZE, &CJourFirstDlg::OnSize, this);
  Bind(wxEVT_CHILD_FOCUS, [](wxChildFocusEvent& event) {
    CommandRouting::NoteActiveView(WindowNumbers::JourFirstDlg);
    event.Skip();
  });
  OnInitDialog();
}

bool CJourFirstDlg::OnInitDialog() {
  view_ = new CDHTMLCtrl();
  view_->SetPolicy(CWebPagePolicy::ProgramPages().WithoutBridge());
  if (!view_->CreateFromStatic(kViewId, this)) {
    delete view_;
    view_ = nullptr;
    return false;
  }
  // The page is made with the main window, before it shows: a box here
  // would stand in front of the start, so the missing sheet goes to the
  // trace log and the page stays blank.
  const std::filesystem::path sheet = GetXsltFolder() / kArticleListSheet;
  std::error_code error;
  if (GetXsltFolder().empty() || !std::filesystem::exists(sheet, error)) {
    TRACE_LOG(TraceLevel::Error, "配置文件%s不存在！", sheet.c_str());
    return false;
  }
  ready_ = true;
  return true;
}

LRESULT CJourFirstDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_JOURNAL_RELOAD && lParam) return Reload(*reinterpret_cast<const std::string*>(lParam)) ? 1 : 0;
  if (message == WM_JOURNAL_NOTICE && lParam) {
    ShowNotice(*reinterpret_cast<const std::string*>(lParam));
    return 1;
  }
  if (message == WM_UPDATE_COMMAND_UI && static_cast<int>(wParam) == kSaveArticlesCommand)
    return hasArticles_ ? kCommandEnabled : kCommandDisabled;
  if (message == WM_COMMAND && static_cast<int>(wParam) == kSaveArticlesCommand) {
    SaveToLiter();
    return 1;
  }
  return 0;
}

void CJourFirstDlg::OnSize(wxSizeEvent& event) {
  const wxSize size = GetClientSize();
  if (view_) view_->SetSize(0, kBandHeight, size.x, std::max(0, size.y - kBandHeight));
  if (size.x > kMoreMinWidth) {
    const wxRect rect = more_->GetRect();
    more_->SetSize(size.x - kMoreRightMargin - rect.width, rect.y, rect.width, rect.height);
  }
  event.Skip();
}

bool CJourFirstDlg::Reload(const std::string& xml) {
  checkAll_->SetValue(false);
  if (!ready_ || !view_) return false;
  std::string fault;
  const std::optional<ArticleListPage> page = RenderArticleList(xml, &fault);
  // The page must not keep another journal's articles under this one's
  // name.
  if (!page) {
    ShowNotice(fault.empty() ? std::string("期刊服务返回的文章列表无法显示。") : "无法显示文章列表：" + fault + "。");
    return false;
  }
  date_->SetLabel(wxString::FromUTF8("发布日期：" + page->pubdate));
  SetQuilletUrl(page->quilletUrl);
  hasArticles_ = true;
  CommandRouting::StatesChanged();
  view_->ShowPage(page->html, kArticleListBaseUrl);
  return true;
}

void CJourFirstDlg::SetQuilletUrl(const std::string& url) {
  quilletUrl_ = url;
  // "更多" opens a web address only: without one it is greyed.
  more_->Enable(!quilletUrl_.empty() && CWebPagePolicy::OpensOutside(quilletUrl_));
}

void CJourFirstDlg::ShowNotice(const std::string& text) {
  checkAll_->SetValue(false);
  date_->SetLabel("");
  SetQuilletUrl({});
  // A notice in place of the list has no articles to save.
  hasArticles_ = false;
  CommandRouting::StatesChanged();
  if (!view_) return;
  view_->ShowPage("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>" + EscapeHtmlText(text) +
                      "</p></body></html>",
                  kArticleListBaseUrl);
}

void CJourFirstDlg::OpenMore() {
  if (quilletUrl_.empty()) return;
  if (!CWebPagePolicy::OpensOutside(quilletUrl_)) {
    TRACE_LOG(TraceLevel::Warning, "期刊的“更多”地址不是网址，没有打开");
    return;
  }
  ExternalLauncher().OpenAddress(quilletUrl_);
}

void CJourFirstDlg::SaveToLiter() {
  CatchAtSite(CATCH_SITE(this), [&] {
    std::string answer;
    if (CallPageFunction(view_, "getSelectIds", &answer) != S_OK) return;
    const std::optional<std::string> ids = CheckSelectIds(answer);
    if (!ids) {
      TRACE_LOG(TraceLevel::Warning, "文章列表给出的编号不可用");
      ShowMessageBox("", "选中的文章中有编号无法识别的文章，没有保存。请刷新文章列表后重试。", "", this, kCaptionNotice,
                     MB_OK | MB_ICONWARNING);
      return;
    }
    if (ids->empty()) {
      ShowMessageBox("", "请选择要保存的项目", "", this, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
      return;
    }
    CSysManager* manager = GetSysManager();
    CComPtr<IUserTable> database = manager ? manager->GetDatabase() : nullptr;
    if (!database || !manager->m_pImportManage) return;

    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::optional<std::string> reply;
    CJournalService service(stop);
    {
      CWaitBox wait(wxGetTopLevelParent(this), true, 300);
      wait.SetText("正在下载文献，请稍候……");
      wait.SetCancel([stop] { *stop = true; });
      reply = wait.Run([&] { return service.FetchArticleRecords(*ids); });
    }
    if (*stop) return;
    if (!reply) {
      const std::string& cause = service.LastError();
      ShowMessageBox("", cause.empty() ? std::string("对不起，下载失败，请重试。") : "对不起，下载失败：" + cause + "。请重试。",
                     "", this, "下载失败", MB_OK | MB_ICONWARNING);
      return;
    }
    const RalRewriteResult records = RewriteRalRecords(*reply);
    if (records.status == RalRewriteResult::Status::kNotXml) {
      ShowMessageBox("", "对不起，导入失败：" + records.fault + "。", "", this, "导入", MB_OK | MB_ICONWARNING);
      return;
    }
    if (records.status == RalRewriteResult::Status::kNoRecords) {
      ShowMessageBox("", "对不起，导入失败！", "", this, "导入", MB_OK | MB_ICONWARNING);
      return;
    }

    CComPtr<IPluginTask> task;
    ThrowIfFailed(manager->m_pImportManage->CreateTask(Variant(std::string(FolIO::kRalFilterId)), database, &task),
                  IImportManage::kIID);
    ThrowIfFailed(task->SetMode(kTaskModeJournalArticles));
    CComPtr<IUserTable> taskDatabase;
    task->GetDatabase(&taskDatabase);
    CComPtr<IFolderChooser> chooser;
    ThrowIfFailed(CreateInstance(CLSID_FolderChooser, &chooser), IFolderChooser::kIID);
    ThrowIfFailed(chooser->SetDatabase(taskDatabase ? taskDatabase.Get() : database.Get()));
    chooser->SetOptions(kArticleChooserOptions);
    if (chooser->ShowDialog(Platform::MessageWindow::FromWindow(this)) != S_OK) return;
    CComPtr<ILIFolder> folder;
    ThrowIfFailed(chooser->GetSelectedFolder(&folder));
    if (!folder) return;
    ThrowIfFailed(task->SetTargetFolder(folder));
    ThrowIfFailed(task->PutValue(std::string(TaskValue::kContent), Variant(records.xml)));

    HRESULT result = S_OK;
    {
      CWaitBox wait(wxGetTopLevelParent(this), true, 300);
      wait.SetText("正在导入文献，请稍候……");
      wait.SetCancel([task] { task->Cancel(); });
      result = wait.Run([&] { return task->Run(kAllRecords); });
    }
    std::int32_t imported = 0;
    if (result != E_ABORT) task->GetImportedCount(&imported);
    if (result == E_ABORT) return;
    if (imported == 0) {
      ShowMessageBox("", "对不起，导入失败！", "", this, "导入", MB_OK | MB_ICONWARNING);
      return;
    }
    NotifyRecordsImported(task.Get());
    ShowMessageBox("", "成功导入 " + std::to_string(imported) + " 条数据！", "", this, "导入",
                   MB_OK | MB_ICONINFORMATION);
  });
}
