// The import road of the browser search: what the sites' import buttons
// start. PubMed, CNKI and Google Scholar hand a text naming the chosen
// records to the site's search plug-in; Web of Science lets the site's own
// "save to reference software" form run, takes its post over, fetches the
// export itself and imports it through the text filter.

#include "Folivex/onlinesearch/search/LIBrowserSearchView.h"

#include <atomic>
#include <chrono>
#include <string>
#include <utility>

#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/weakref.h>

#include <json/json.h>
#include <webkit2/webkit2.h>

#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/import/ImportResult.h"
#include "FolIO/import/TextInput.h"
#include "FolIO/plugin/IOnlineSearch.h"
#include "FolIO/plugin/IPlugin.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/TaskValues.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Folivex/core/RecordsUpdated.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/folders/ImportReport.h"
#include "Folivex/onlinesearch/search/BrowserCookies.h"
#include "Folivex/onlinesearch/search/BrowserImportText.h"
#include "Folivex/onlinesearch/search/LIBrowserSearchFrmWnd.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Folivex/ui/EventPump.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/MessageBoxLogic.h"
#include "Folivex/ui/WaitBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"
#include "Platform/WindowMessages.h"
#include "Platform/TextCodec.h"
#include "SRC/BackgroundTasks.h"
#include "SRC/CatchSite.h"
#include "SRC/Download.h"
#include "SRC/DownloadErrorText.h"
#include "SRC/PageScript.h"
#include "SRC/TraceLog.h"
#include "SRC/UrlForLog.h"

namespace {

constexpr const char* kPubmedPlugin = "{1B1599E9-53A9-49fa-923A-090C190123F1}";
constexpr const char* kCnkiPlugin = "{1913AA3D-DF03-4c40-AC26-CFC0EA7F19A4}";
constexpr const char* kGooglePlugin = "{FE125530-24A4-499F-A471-E9202C669B34}";

const char* PluginOf(int site) {
  switch (site) {
    case BrowserSites::kPubMed: return kPubmedPlugin;
    case BrowserSites::kCnki: return kCnkiPlugin;
    case BrowserSites::kGoogleScholar: return kGooglePlugin;
    default: return nullptr;
  }
}

// The hidden input that marks a form post as the program's own; MARK is
// the click's random mark, which the page never posts.
constexpr const char* kFormMarker = R"(<input name="fromby" type="hidden" value="self" data-folivex-export="MARK"/>)";
constexpr const char* kDetailScript =
    "document.records_form.fields_selection[1].checked = true;document.records_form.fullrec_fields_option.checked = "
    "true;";
constexpr const char* kListSelectScript = "document.output_form.record_select_type[0].checked = true;";
constexpr const char* kListFieldsScript =
    "document.output_form.fields_selection[1].checked = true;document.output_form.fullrec_fields_option.checked = "
    "true;";
constexpr const char* kListFallbackScript = "document.output_form.bib_fields_option.checked = true;";

constexpr const char* kExportStartPath = "/OutboundService.do?action=go";
constexpr const char* kExportPath = "/ETS/saveDataToRef.do";
// Both requests of an export together, and what one reply may hold.
constexpr auto kExportDeadline = std::chrono::seconds(90);
constexpr std::uint64_t kExportBodyLimit = std::uint64_t{16} << 20;
// What the user reads when the export brought no records.
constexpr const char* kWebOfScienceFailedText = "无法从Web of Science下载题录";
constexpr const char* kWebOfScienceEmptyText = "Web of Science没有返回任何题录，没有导入。";
constexpr const char* kWebOfScienceWebPageText = "服务器返回的是网页，不是导出的题录（可能需要重新登录），没有导入";
constexpr const char* kWebOfScienceUnreadableText = "导出的题录无法识别，没有导入";

// The question's yes, and how long it stays greyed once the box is up: a
// double click's second click comes within about half a second of the
// first, which may have opened the box under the pointer.
constexpr const char* kImportButton = "导入(&I)";
constexpr int kImportButtonHoldMilliseconds = 600;

// How long a click that posted nothing itself may take to start the
// browser's navigation of the form.
constexpr auto kFormNavigationWait = std::chrono::seconds(3);

Json::Value Arguments(std::initializer_list<Json::Value> values) {
  Json::Value arguments(Json::arrayValue);
  for (const Json::Value& value : values) arguments.append(value);
  return arguments;
}

// Runs one of the site's option scripts; false when the page lacks a field
// it sets. That is an answer here (the fallback follows), so the script
// catches its own error: the toolkit would put it up as a warning box.
bool SetExportOptions(wxWebView* view, const char* script) {
  wxString outcome;
  return RunScriptAndWait(view, std::string("try { ") + script + " 'set'; } catch (e) { 'missing'; }", &outcome) &&
         outcome == "set";
}

bool ElementChecked(wxWebView* view, PageNode element) {
  if (!element) return false;
  const std::optional<Json::Value> checked = CallPageHelper(view, "ElementChecked", Arguments({element.handle}));
  return checked && checked->isBool() && checked->asBool();
}

std::optional<std::string> ElementAttribute(wxWebView* view, PageNode element, const char* name) {
  const std::optional<Json::Value> value = CallPageHelper(view, "ElementAttribute", Arguments({element.handle, name}));
  if (!value || !value->isString()) return std::nullopt;
  return value->asString();
}

CComPtr<IUserTable> CurrentDatabase() { return GetSysManager()->GetDatabase(); }

CComPtr<ILIFolder> ImportFolderOf(IUserTable* database, std::int32_t id) {
  CComPtr<ILIFolder> folder;
  if (database && id > 0) database->GetFolder(id, &folder);
  return folder;
}

void ShowNotice(IPluginTask* task) {
  std::int32_t count = 0;
  task->GetImportedCount(&count);
  std::string ids;
  task->GetResultText(&ids);
  CPluginContainView::ShowImportNotice(count, ids);
}

// An import that stored its records but left something out or cut it (a
// page or a field longer than a field holds) answers S_FALSE with the
// engine's account as the call's error info; the empty text for any other
// answer, and for an S_FALSE that stored nothing.
std::string LossAccount(HRESULT ran) {
  std::optional<ErrorInfo> info = TakeErrorInfo();
  return ran == S_FALSE && info ? std::move(info->description) : std::string();
}

void ShowLossAccount(wxWindow* owner, const std::string& account) {
  if (!account.empty()) ShowMessageBox("", account, "", owner, kImportReportCaption, MB_OK | MB_ICONWARNING);
}

// Why an export text that was downloaded imported nothing: a web page (a
// session that ran out, a sign-in page) in place of the tagged text, or
// text of no record at all (the filter's account of it is in the log).
const char* ExportFailureCause(const std::string& exportText) {
  const std::size_t first = exportText.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  return first != std::string::npos && exportText[first] == '<' ? kWebOfScienceWebPageText
                                                                  : kWebOfScienceUnreadableText;
}

// "scheme://host[:port]" of a configured address followed by the path;
// empty when the installation names no web address.
std::string AddressOn(const std::string& configured, const char* path) {
  const std::string origin = BrowserSites::OriginOf(configured);
  return origin.empty() ? std::string() : origin + path;
}

// One post of the export road, off the user-interface thread; the reply
// bytes, or nullopt with the address and the cause in the trace log and
// the cause in the user's words in `failure`.
std::optional<std::string> PostForExport(CDownload& download, const std::string& url, const std::string& headers,
                                         const std::string& body, EventClock::time_point deadline,
                                         std::string* charset, std::string& failure) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - EventClock::now());
  if (left.count() <= 0) {
    TRACE_LOG(TraceLevel::Warning, "Web of Science export %s: out of time", UrlForLog(url).c_str());
    failure = kDownloadDeadlineText;
    return std::nullopt;
  }
  download.SetDeadline(left);
  download.SetMaxBodyBytes(kExportBodyLimit);
  // A reply that sends the post elsewhere is no answer of the configured host.
  download.SetFollowRedirects(false);
  CComPtr<CMemoryStream> reply = CMemoryStream::Create();
  std::string replyHeaders;
  if (!download.DownloadWithHeaders(url, headers, body.empty() ? nullptr : body.data(), static_cast<int>(body.size()),
                                    reply.Get(), replyHeaders)) {
    const std::string redirect = download.GetRedirectUrl();
    // The download's own text: a refusing status is no transfer error.
    TRACE_LOG(TraceLevel::Warning, "Web of Science export %s failed: %s%s%s", UrlForLog(url).c_str(),
              download.GetErrorText().c_str(), redirect.empty() ? "" : ", sent on to ", redirect.c_str());
    failure = redirect.empty() ? download.GetErrorText() : std::string("服务器把请求转到了另一个网址，没有跟随");
    return std::nullopt;
  }
  if (charset) *charset = download.GetCharset();
  const std::vector<std::uint8_t>& bytes = reply->Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// The export text: by the reply's charset, else UTF-8 when it is that, else
// the tagged readers' guess (GBK or Windows-1252).
std::string DecodeExport(const std::string& bytes, const std::string& charset) {
  if (!charset.empty())
    if (std::optional<std::string> text = Platform::ToUtf8(bytes, charset.c_str())) return *text;
  FolIO::ImportResult result;
  return FolIO::DecodeSource(bytes, result).value_or(std::string());
}

}  // namespace

void CLIBrowserSearchView::RunImport(const std::string& method, bool selected, const std::string& text) {
  // The page's click: what the page drew decides nothing, the user does.
  struct Asking {
    bool& flag;
    bool before;
    ~Asking() { flag = before; }
  } asking{askFirst_, std::exchange(askFirst_, true)};
  if (method == "ImportPubmedResult")
    ImportPubmedResult(selected, text);
  else if (method == "ImportCnkiResult")
    ImportCnkiResult(selected, text);
  else if (method == "ImportGoogleResult")
    ImportGoogleResult(selected, text);
  else if (method == "ImportWebOfScienceResult")
    ImportWebOfScienceResult(selected, text);
}

bool CLIBrowserSearchView::UserImports(std::size_t count, ILIFolder* folder) {
  std::string name;
  if (!folder || FAILED(folder->GetName(&name))) return false;
  CMessageBox box(wxGetTopLevelParent(this), BrowserImportText::ImportQuestion(count, name), kCaptionQuestion,
                  MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
  box.SetButtonText(IDOK, kImportButton);
  box.HoldButton(IDOK, kImportButtonHoldMilliseconds);
  if (box.DoModal() == IDOK) return true;
  TRACE_LOG(TraceLevel::Info, "the user imported nothing of %s", UrlForLog(CurrentUrl()).c_str());
  return false;
}

CComPtr<ILIFolder> CLIBrowserSearchView::ChooseFolder(IUserTable* database) {
  CComPtr<IFolderChooser> chooser;
  CreateInstance(CLSID_FolderChooser, &chooser);
  if (!chooser) return nullptr;
  ThrowIfFailed(chooser->SetDatabase(database));
  if (chooser->ShowDialog(Platform::MessageWindow::FromWindow(this)) != S_OK) return nullptr;
  CComPtr<ILIFolder> folder;
  chooser->GetSelectedFolder(&folder);
  return folder;
}

void CLIBrowserSearchView::WarnNothingChosen(const char* text) {
  ShowMessageBox("", text, "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
}

std::map<std::string, std::string> CLIBrowserSearchView::ParsePostedForm(std::string_view form) {
  return BrowserImportText::ParsePostedForm(form);
}

void CLIBrowserSearchView::StartFulltextDownload(IPluginTask* task) {
  std::string resultText;
  task->GetResultText(&resultText);
  std::vector<std::int32_t> ids = BrowserImportText::ResultIds(resultText);
  SendMessage(GetRegisteredWindow(WindowNumbers::MainFrame), WM_TASK_STARTED, kTaskFulltextDownload,
              reinterpret_cast<LPARAM>(&ids));
}

void CLIBrowserSearchView::ImportThroughPlugin(int site, const std::string& text, std::size_t count,
                                               PageNode fulltextDocument) {
  const CComPtr<IUserTable> database = CurrentDatabase();
  IImportManage* manage = GetSysManager()->m_pImportManage.Get();
  CComPtr<IPluginTask> task;
  if (manage && database) manage->CreateTask(Variant(std::string(PluginOf(site))), database.Get(), &task);
  CComPtr<IPlugin> plugin;
  if (task) task->GetPlugin(&plugin);
  const CComQIPtr<IOnlineSearchSupport> support(plugin.Get());
  CComPtr<IOnlineSearch> search;
  if (support) support->CreateOnlineSearch(&search);
  if (!search)
    ThrowIfFailed(E_POINTER, std::string("没有可用的“") + BrowserSites::CaptionOf(site) + "”检索插件，无法导入题录。");
  ThrowIfFailed(search->putref_Setting(task.Get()));

  if (CLIBrowserSearchFrmWnd* frame = GetFrame()) {
    const CComPtr<ILIFolder> folder = ImportFolderOf(database.Get(), frame->m_nTargetFolderId);
    ThrowIfFailed(task->SetTargetFolder(folder.Get()), IPluginTask::kIID);
    // The folder went after the page was opened, or the page has none: the
    // plug-in asks the user.
    if (!folder &&
        search->ImportSelected(Platform::MessageWindow::FromWindow(this), BrowserSites::FolderKeyOf(site)) != S_OK)
      return;
  }
  if (askFirst_) {
    CComPtr<ILIFolder> target;
    task->GetTargetFolder(&target);
    if (!UserImports(count, target.Get())) return;
  }

  std::string account;
  {
    wxBusyCursor wait;
    // An account of an earlier call must not pass for this import's.
    TakeErrorInfo();
    const HRESULT imported = search->ImportFromText(text);
    ThrowIfFailed(imported);
    account = LossAccount(imported);
    if (imported != S_OK && account.empty()) return;
  }
  NotifyRecordsImported(task.Get());
  ShowNotice(task.Get());
  ShowLossAccount(this, account);
  if (fulltextDocument &&
      ElementChecked(GetWebView(), QueryHtmlElementPath(GetWebView(), fulltextDocument, "Id=downloadfulltext")))
    StartFulltextDownload(task.Get());
}

Variant CLIBrowserSearchView::ImportPubmedResult(bool selected, const std::string& text) {
  CatchAtSite(CATCH_SITE(this), [&] {
    // A choice of nothing but commas chose nothing either.
    const std::string ids = selected ? BrowserImportText::TrimTrailingCommas(text) : text;
    if (ids.empty()) {
      if (selected) WarnNothingChosen("请选择要导入的PubMed检索结果记录。");
      return;
    }
    ImportThroughPlugin(BrowserSites::kPubMed, ids, selected ? BrowserImportText::ChosenCount(ids) : 1,
                        PageNode::Document());
  });
  return Variant();
}

Variant CLIBrowserSearchView::ImportCnkiResult(bool selected, const std::string& text) {
  CatchAtSite(CATCH_SITE(this), [&] {
    if (!selected && text.empty()) return;
    wxWebView* view = GetWebView();
    const PageNode frame = GetFrameDocumentAtPath(view, PageNode::Document(), "Id=iframeResult");
    if (!frame) return;
    const PageNode body = QueryHtmlElementPath(view, frame, "TagName=body");
    const PageNode table = body ? FindElementByClass(view, body, "GridTableContent") : PageNode{};
    const PageNode rows = table ? GetChildElement(view, table, 0) : PageNode{};
    if (!rows) return;
    // A row number that is no positive number takes no row.
    long wanted = 0;
    if (!selected) {
      char* end = nullptr;
      wanted = std::strtol(text.c_str(), &end, 10);
      if (end == text.c_str() || *end != '\0' || wanted < 1) wanted = 0;
    }
    std::vector<std::optional<std::string>> links;
    bool anyLink = false;
    for (int row = 1;; ++row) {
      if (!selected && row > wanted) break;
      const PageNode line = GetChildElement(view, rows, row);
      if (!line) break;
      const bool taken = selected ? ElementChecked(view, QueryHtmlElementPathFrom(view, GetChildElement(view, line, 0),
                                                                                  "TagName=input"))
                                  : row == wanted;
      if (!taken) continue;
      const PageNode link = QueryHtmlElementPathFrom(view, GetChildElement(view, line, 1), "TagName=a");
      std::optional<std::string> href = link ? ElementAttribute(view, link, "href") : std::nullopt;
      if (link && !href) href = std::string();
      anyLink = anyLink || href.has_value();
      links.push_back(std::move(href));
    }
    if (anyLink)
      ImportThroughPlugin(BrowserSites::kCnki, BrowserImportText::CnkiRecordsXml(links), links.size(), frame);
    if (selected && links.empty()) WarnNothingChosen("请选择要导入的Cnki检索结果记录。");
  });
  return Variant();
}

Variant CLIBrowserSearchView::ImportGoogleResult(bool selected, const std::string& text) {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::string items = selected ? BrowserImportText::TrimTrailingCommas(text) : text;
    if (items.empty()) {
      if (selected) WarnNothingChosen("请选择要导入的项目。");
      return;
    }
    const std::optional<Json::Value> page =
        CallPageHelper(GetWebView(), "InsertImportIds", Arguments({PageNode::Document().handle, items}));
    if (!page || !page->isString()) return;
    ImportThroughPlugin(BrowserSites::kGoogleScholar, page->asString(),
                        selected ? BrowserImportText::ChosenCount(items) : 1, PageNode{});
  });
  return Variant();
}

Variant CLIBrowserSearchView::ImportWebOfScienceResult(bool selected, const std::string& text) {
  CatchAtSite(CATCH_SITE(this), [&] {
    if (text.empty()) {
      if (selected) WarnNothingChosen("请选择要导入的项目。");
      return;
    }
    // The folder is known before the user is asked: a tab without one
    // lets the user pick it first.
    struct Confirmed {
      CComPtr<ILIFolder>& folder;
      ~Confirmed() { folder = nullptr; }
    } confirmed{confirmedFolder_};
    if (askFirst_) {
      const CComPtr<IUserTable> database = CurrentDatabase();
      const CLIBrowserSearchFrmWnd* frame = GetFrame();
      CComPtr<ILIFolder> folder = ImportFolderOf(database.Get(), frame ? frame->m_nTargetFolderId : 0);
      if (!folder && database) folder = ChooseFolder(database.Get());
      const unsigned page = pageNumber_;
      if (!folder || !UserImports(selected ? BrowserImportText::ChosenCount(text) : 1, folder.Get())) return;
      // The page went on meanwhile: its forms are not what the user said
      // 导入 to.
      if (pageNumber_ != page) {
        TRACE_LOG(TraceLevel::Warning, "Web of Science export: the page changed while the user was asked");
        return;
      }
      confirmedFolder_ = folder;
    }
    wxWebView* view = GetWebView();
    const bool detail = text == "detail";
    const PageNode form = QueryHtmlElementPath(view, PageNode::Document(), detail ? "Id=records_form" : "Id=output_form");
    if (!form) return;
    // The mark lives for this click only and is taken once: a form the page
    // submits at any other time, or one without this mark, is the browser's.
    const std::string mark = exportMark_.Issue();
    struct VoidMark {
      OneTimeMark& mark;
      ~VoidMark() { mark.Void(); }
    } voidMark{exportMark_};
    std::string marker = kFormMarker;
    marker.replace(marker.find("MARK"), 4, mark);
    CallPageHelper(view, "InsertHtml", Arguments({form.handle, "afterbegin", marker}));
    const PageNode markerNode = GetChildElement(view, form, 0);
    if (!markerNode) return;
    // The site's own export options; the page's script may lack the fields.
    if (detail) {
      SetExportOptions(view, kDetailScript);
    } else {
      SetExportOptions(view, kListSelectScript);
      if (!SetExportOptions(view, kListFieldsScript)) SetExportOptions(view, kListFallbackScript);
    }
    const PageNode save = QueryHtmlElementPath(view, PageNode::Document(), "Id=saveToRef");
    if (!save) return;
    const unsigned formNavigations = formNavigations_;
    const std::optional<Json::Value> posted =
        CallPageHelper(view, "ClickCatchingSubmit", Arguments({save.handle, mark}));
    // The site's script may have submitted the form itself: the browser's
    // navigation comes after the click, and needs the marker to be known.
    if (!posted || !posted->isObject()) {
      const PageScriptWait held;
      DispatchEventsUntil([&] { return formNavigations_ != formNavigations; },
                          EventClock::now() + kFormNavigationWait);
    }
    const std::optional<std::string> text = OwnExportFormText(posted, mark);
    // A later export from the site's own buttons is the site's again.
    CallPageHelper(view, "RemoveElement", Arguments({markerNode.handle}));
    exportMark_.Void();
    if (!text) return;
    bool cancel = false;
    DisposalWebOfScienceBeforeNavigate(*text, std::string(), &cancel);
  });
  return Variant();
}

std::optional<std::string> CLIBrowserSearchView::OwnExportFormText(const std::optional<Json::Value>& form,
                                                                    const std::string& mark) {
  if (exportMark_.Open().empty() || mark != exportMark_.Open() || !form || !form->isObject()) return std::nullopt;
  const Json::Value& text = (*form)["text"];
  const Json::Value& action = (*form)["action"];
  if (!text.isString() || !action.isString()) return std::nullopt;
  const std::string startUrl = AddressOn(addresses_.webOfScienceApp, kExportStartPath);
  const std::string site = BrowserSites::OriginOf(addresses_.webOfScienceApp);
  if (startUrl.empty() || action.asString() != startUrl || !BrowserSites::OnOrigin(CurrentUrl(), site)) {
    TRACE_LOG(TraceLevel::Warning, "Web of Science export: the form of %s posts to %s; left to the browser",
              UrlForLog(CurrentUrl()).c_str(), UrlForLog(action.asString()).c_str());
    return std::nullopt;
  }
  if (!exportMark_.Take(mark)) return std::nullopt;
  return text.asString();
}

void CLIBrowserSearchView::OnFormNavigation(void* held, ExportAddresses::TopNavigation navigation) {
  auto* decision = static_cast<WebKitPolicyDecision*>(held);
  ++formNavigations_;
  // Only while the program's own import click runs, and only the top
  // page's form carrying that click's mark, posting where the browser is
  // about to go: every other form posts as in any browser.
  std::optional<std::string> text;
  if (const std::string mark = exportMark_.Open(); !mark.empty()) {
    const std::optional<Json::Value> form = CallPageHelper(GetWebView(), "MarkedForm", Arguments({mark}));
    if (form && form->isObject() && (*form)["action"].isString() && (*form)["action"].asString() == navigation.url)
      text = OwnExportFormText(form, mark);
  }
  if (!text) {
    // The export start and the export host take the user's session on the
    // site: only the site's own page posts there in the user's name.
    navigation.shown = CurrentUrl();
    if (!ExportAddresses::TopNavigationAllowed(navigation, addresses_)) {
      TRACE_LOG(TraceLevel::Warning, "Web of Science export: refused the form post of %s to %s",
                UrlForLog(navigation.shown).c_str(), UrlForLog(navigation.url).c_str());
      webkit_policy_decision_ignore(decision);
      return;
    }
    webkit_policy_decision_use(decision);
    return;
  }
  bool cancel = false;
  DisposalWebOfScienceBeforeNavigate(*text, std::string(), &cancel);
  if (cancel)
    webkit_policy_decision_ignore(decision);
  else
    webkit_policy_decision_use(decision);
}

void CLIBrowserSearchView::DisposalWebOfScienceBeforeNavigate(const std::string& postData, const std::string& headers,
                                                              bool* cancel) {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::map<std::string, std::string> form = ParsePostedForm(postData);
    const auto fromby = form.find("fromby");
    if (fromby == form.end() || fromby->second != "self") return;
    if (cancel) *cancel = true;
    SetBusy(false);

    const std::string startUrl = AddressOn(addresses_.webOfScienceApp, kExportStartPath);
    const std::string exportUrl = AddressOn(addresses_.webOfScienceExport, kExportPath);
    if (startUrl.empty() || exportUrl.empty()) {
      TRACE_LOG(TraceLevel::Warning, "Web of Science export: the installation names no site addresses");
      return;
    }
    // The session the user has with each host goes to that host only.
    const std::string startHeaders = headers + CookieHeaderFor(GetWebView(), startUrl);
    const std::string exportHeaders = headers + CookieHeaderFor(GetWebView(), exportUrl);
    const CComPtr<IUserTable> database = CurrentDatabase();

    auto stop = std::make_shared<std::atomic<bool>>(false);
    wxWeakRef<CLIBrowserSearchView> alive(this);
    std::optional<std::string> exportText;
    std::string failure;
    {
      CWaitBox wait(wxGetTopLevelParent(this), true, 0);
      wait.SetText("正在从Web of Science下载题录……");
      wait.SetCancel([stop] { *stop = true; });
      exportText = wait.Run([&]() -> std::optional<std::string> {
        CDownload download(stop);
        const EventClock::time_point deadline = EventClock::now() + kExportDeadline;
        const std::optional<std::string> first =
            PostForExport(download, startUrl, startHeaders, postData, deadline, nullptr, failure);
        if (!first) return std::nullopt;
        const std::string exportForm = BrowserImportText::PersContainerFormText(*first);
        std::string charset;
        const std::optional<std::string> reply =
            PostForExport(download, exportUrl, exportHeaders, exportForm, deadline, &charset, failure);
        if (!reply) return std::nullopt;
        return DecodeExport(*reply, charset);
      });
      wait.Close();
    }
    if (!alive) return;
    if (*stop) {
      TRACE_LOG(TraceLevel::Info, "Web of Science export cancelled by the user");
      return;
    }
    if (!exportText) {
      ShowMessageBox("", std::string(kWebOfScienceFailedText) + (failure.empty() ? "" : "：" + failure), "", this,
                     kCaptionNotice, MB_OK | MB_ICONWARNING);
      return;
    }
    if (exportText->empty()) {
      TRACE_LOG(TraceLevel::Warning, "Web of Science export %s: the reply holds no text", UrlForLog(exportUrl).c_str());
      ShowMessageBox("", kWebOfScienceEmptyText, "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
      return;
    }
    // Another database opened meanwhile: its folders are not the page's.
    if (CurrentDatabase() != database) {
      TRACE_LOG(TraceLevel::Warning, "Web of Science export: the database changed during the download");
      return;
    }
    ImportWebOfScienceExport(*exportText);
  });
}

void CLIBrowserSearchView::ImportWebOfScienceExport(const std::string& exportText) {
  const CComPtr<IUserTable> database = CurrentDatabase();
  IImportManage* manage = GetSysManager()->m_pImportManage.Get();
  CComPtr<IPluginTask> task;
  if (manage && database)
    manage->CreateTask(Variant(std::string(FolIO::kWebOfScienceFilterId)), database.Get(), &task);
  if (!task) {
    TRACE_LOG(TraceLevel::Warning, "Web of Science export: no import task for the text filter");
    return;
  }
  if (CLIBrowserSearchFrmWnd* frame = GetFrame()) {
    // The folder the user said 导入 to, else the page's; when that went, or
    // the page never had one, the user picks.
    CComPtr<ILIFolder> folder =
        confirmedFolder_ ? confirmedFolder_ : ImportFolderOf(database.Get(), frame->m_nTargetFolderId);
    if (!folder) folder = ChooseFolder(database.Get());
    if (!folder) return;
    ThrowIfFailed(task->SetTargetFolder(folder.Get()), IPluginTask::kIID);
  }
  ThrowIfFailed(task->SetMode(kTaskModeImport), IPluginTask::kIID);
  ThrowIfFailed(task->PutValue(std::string(TaskValue::kSourceType), Variant::Integer(VT_INT, kSourceText)),
                IPluginTask::kIID);
  ThrowIfFailed(task->PutValue(std::string(TaskValue::kContent), Variant(exportText)), IPluginTask::kIID);
  std::string account;
  {
    wxBusyCursor wait;
    TakeErrorInfo();
    // What the filter could not read is in its report; the notice says how
    // many records came in.
    const HRESULT hr = task->Run(-1);
    if (FAILED(hr)) {
      const std::string engine = TakeErrorInfo().value_or(ErrorInfo{}).description;
      TRACE_LOG(TraceLevel::Warning, "Web of Science export: the text filter read no records (0x%08X): %s",
                static_cast<unsigned>(hr), engine.c_str());
      // A reply that read nothing is no import that found every record
      // there already: the user reads why nothing came in.
      ShowMessageBox("", std::string(kWebOfScienceFailedText) + "：" + ExportFailureCause(exportText), "",
                     this, kCaptionNotice, MB_OK | MB_ICONWARNING);
      return;
    }
    account = LossAccount(hr);
  }
  NotifyRecordsImported(task.Get());
  ShowNotice(task.Get());
  ShowLossAccount(this, account);
}
