#include "Folivex/services/freefile/DownFreeFile.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "FolIO/ILIRecord.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "FolIO/IdList.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/services/backup/BackupThread.h"
#include "Folivex/services/freefile/CnkiPage.h"
#include "Folivex/services/freefile/DownloadPdfDirect.h"
#include "Folivex/services/freefile/FreeFileRules.h"
#include "Folivex/services/freefile/WholePdf.h"
#include "Platform/MemoryStream.h"
#include "SRC/CatchSite.h"
#include "SRC/Download.h"
#include "SRC/ServiceAddress.h"

namespace {

constexpr char kFullTextCaption[] = "全文文件";
// Kept in the database's attachment folder, as a full text.
constexpr std::int32_t kStoredFullTextTag = kAdjunctSaveToDB | kAdjunctFullText;
constexpr std::int32_t kRecordTable = 1;
// A record page is a few hundred kB; anything far larger is no record page.
constexpr std::uint64_t kCnkiPageMaxBytes = std::uint64_t{8} << 20;
constexpr std::chrono::seconds kCnkiPageDeadline{120};
constexpr std::string_view kCnkiLoginBody = "username=&password=&iplogin=";
// Why a record got no full text, beside the download's own error texts.
constexpr char kNoLinkText[] = "没有全文链接";
constexpr char kNotPdfText[] = "链接下载到的不是PDF文件";
constexpr char kBrokenPdfText[] = "链接下载到的PDF文件不完整或已损坏";
constexpr char kPluginFailedText[] = "全文下载插件没有下载到文件";
// A failure line names its record by this many characters of the title.
constexpr std::size_t kFailureTitleChars = 30;
constexpr char kTitleSql[] = "SELECT LIID,Title FROM Literature WHERE LIID IN (%s)";
// A full text a download kept before: its caption and kind.
constexpr char kKeptFullTextSql[] =
    "SELECT COUNT(*) FROM Adjunct WHERE LIID=? AND TableID=1 AND (Tag&15)=1 AND Title=?";

constexpr char kListSql[] =
    "SELECT Adjunct.Title,Adjunct.Link, Adjunct.LIID,Literature.Title,Literature.AccessNum,Adjunct.Tag"
    " FROM Adjunct LEFT JOIN Literature ON Literature.LIID=Adjunct.LIID"
    // A link marked as a full text, or (when `?` is 1) a full text that is a
    // web address rather than a file, as an imported RIS "L1" leaves it.
    " WHERE Adjunct.TableID=1 AND ((Adjunct.Tag&?) != 0 OR (? AND (Adjunct.Tag&15)=1"
    " AND (Adjunct.Link LIKE 'http://%' OR Adjunct.Link LIKE 'https://%'))) AND Adjunct.LIID IN (%s)"
    // A record's rows together and its links in the order they were stored.
    " ORDER BY Adjunct.LIID,Adjunct.ADID";
constexpr char kCnkiSql[] =
    "SELECT Adjunct.LIID,Adjunct.Link,Adjunct.Title,Literature.Title"
    " FROM Adjunct LEFT JOIN Literature ON Literature.LIID=Adjunct.LIID"
    " WHERE Adjunct.LIID IN (%s) ORDER BY Adjunct.LIID,Adjunct.ADID";

// One link of the list run: the plain form of the link, title and target
// triple the run queues for its second pass.
struct StringTriple {
  std::string link;
  std::string title;
  std::string target;
};

struct LinkRow {
  std::string linkTitle;
  std::string link;
  std::int32_t liid = 0;
  std::string recordTitle;
  std::uint32_t accessNumber = 0;
  std::int32_t tag = 0;
};

enum class TryResult { kNothing, kNotPdf, kStoredPdf };

bool IsHttpLink(std::string_view link) { return link.starts_with("http://") || link.starts_with("https://"); }

std::string Text(const char* value, int length) { return value ? std::string(value, length) : std::string(); }

template <class T>
T Number(const char* value, int length) {
  T number = 0;
  if (value) std::from_chars(value, value + length, number);
  return number;
}

// The SQL text with one bound mark per id of the list.
std::string WithIdMarks(const char* sql, std::size_t count) {
  std::string text(sql);
  text.replace(text.find("%s"), 2, FolIO::Placeholders(count));
  return text;
}

void RemoveFile(const std::string& path) {
  if (!path.empty()) ::unlink(path.c_str());
}

// The first `count` characters of UTF-8 text, with "…" when it was longer.
std::string Shortened(const std::string& text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t chars = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (chars++ == count) return text.substr(0, at) + "…";
  }
  return text;
}


}  // namespace

struct FreeFileRun {
  DownloadPdfFunc download = nullptr;
  CDownFreeFile::Mode mode = CDownFreeFile::kListMode;
  std::string ids;
  bool freeOnly = false;
  std::int32_t recordId = 0;
  std::uint32_t accessNumber = 0;
  std::string link;
  std::string linkTitle;

  DownloadStopFlag stopEvent = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool> stopFlag{false};
  std::atomic<bool> skipFlag{false};
  std::atomic<int> stored{0};
  std::atomic<int> outcome{CDownFreeFile::kNoMessage};
  std::unique_ptr<CFreeFileTempFolder> files;

  // What each record met, for the failure lines: the records that got a
  // full text, and the distinct reasons of the others' tries in the order
  // met; the failure that ended the run. Written by the run, read once it
  // has ended.
  std::mutex outcomeLock;
  std::set<std::int32_t> storedRecords;
  std::map<std::int32_t, std::vector<std::string>> reasons;
  std::string runFailure;

  // What the run learnt of each link's server, by the run's own requests
  // (the CNKI pass and the direct download): a server that could not be
  // reached is not asked again, one that did not answer gets one more try
  // at most. A later try of such a link fails at once with the reason met.
  // Used by the run's thread only.
  struct LinkReach {
    bool unreachable = false;
    int unanswered = 0;
    std::string reason;
  };
  static constexpr int kUnansweredTries = 2;
  std::map<std::string, LinkReach> reach;

  bool GivenUp(const std::string& link, std::string& failure) const {
    const auto found = reach.find(link);
    if (found == reach.end() || (!found->second.unreachable && found->second.unanswered < kUnansweredTries))
      return false;
    failure = found->second.reason;
    return true;
  }
  void NoteReach(const std::string& link, CDownload::FailureKind kind, const std::string& reason) {
    if (kind != CDownload::FailureKind::kUnreachable && kind != CDownload::FailureKind::kNoAnswer) return;
    LinkReach& met = reach[link];
    if (kind == CDownload::FailureKind::kUnreachable)
      met.unreachable = true;
    else
      ++met.unanswered;
    met.reason = reason;
  }

  void NoteReason(std::int32_t liid, const std::string& reason) {
    std::lock_guard guard(outcomeLock);
    std::vector<std::string>& met = reasons[liid];
    if (std::find(met.begin(), met.end(), reason) == met.end()) met.push_back(reason);
  }

  std::mutex viewLock;
  IDownFreeFileView* view = nullptr;

  template <class F>
  void Report(F&& f) {
    std::lock_guard guard(viewLock);
    if (view) f(*view);
  }

  // Runs a step of the run; a failure ends it, logged under the step's name
  // and shown by the dialog when there is one. What was stored stays.
  template <class Body>
  void Caught(const char* function, Body&& body) {
    CatchFailure(body, [&](const std::string& text, int clause) {
      ReportCaughtFailure(CatchSite{TraceLogLocation{__FILE__, __LINE__, function, TraceLevel::Exception}, nullptr, true},
                          text, clause);
      {
        std::lock_guard guard(outcomeLock);
        runFailure = text;
      }
      Report([&](IDownFreeFileView& v) { v.ShowFailure(text); });
    });
  }

  static CComPtr<IUserTable> Database() {
    CSysManager* manager = GetSysManager();
    CComPtr<IUserTable> database = manager ? manager->GetDatabase() : nullptr;
    if (!database) throw CComError(E_POINTER, "没有打开的数据库");
    return database;
  }

  static SqlConnection Connection() {
    CComPtr<IUnknown> connection;
    ThrowIfFailed(Database()->GetConnection(&connection), IUserTable::kIID);
    return SqlConnection(connection.Get());
  }

  CFreeFileTempFolder& Files() {
    if (!files) files = std::make_unique<CFreeFileTempFolder>();
    if (!files->IsOk()) throw CComError(E_FAIL, "无法建立临时文件夹");
    return *files;
  }

  // A record keeps one downloaded full text: a later download of it is
  // counted (the record has its full text) but not kept a second time.
  void StorePdf(std::int32_t liid, const std::string& path) {
    const std::string kept =
        Connection().Scalar(kKeptFullTextSql, {Variant(liid), Variant(std::string(kFullTextCaption))});
    if (kept.empty() || kept == "0") {
      CComPtr<ILIAdjunct> adjunct;
      ThrowIfFailed(Database()->AddAdjunct(liid, kRecordTable, kFullTextCaption, Variant(path), "",
                                           kStoredFullTextTag, &adjunct),
                    IUserTable::kIID);
    }
    ++stored;
    std::lock_guard guard(outcomeLock);
    storedRecords.insert(liid);
  }

  // One call of the download function. A skip ends with the call; in
  // single-link mode the event is consumed by the call it aborted.
  // `failure` says why when nothing was written; a plug-in tells no reason.
  int Call(const StringTriple& triple, int pass, std::string& failure) {
    int written = 0;
    if (download == &DownloadPdfDirect) {
      if (!GivenUp(triple.link, failure)) {
        CDownload::FailureKind kind = CDownload::FailureKind::kNone;
        written =
            FetchPdfDirect(triple.target.c_str(), triple.link.c_str(), stopEvent.get(), pass, failure, &kind) ? 1 : 0;
        if (!written) NoteReach(triple.link, kind, failure);
      }
    } else {
      written = download(triple.target.c_str(), triple.link.c_str(), triple.title.c_str(), stopEvent.get(), pass);
      failure = written ? std::string() : kPluginFailedText;
    }
    if (skipFlag.load()) {
      stopEvent->store(false);
      skipFlag = false;
    } else if (mode == CDownFreeFile::kLinkMode) {
      stopEvent->store(false);
    }
    return written;
  }

  TryResult TryLink(std::int32_t liid, const StringTriple& triple, int pass) {
    TryResult result = TryResult::kNothing;
    try {
      std::string failure;
      if (Call(triple, pass, failure) != 0) {
        result = TryResult::kNotPdf;
        switch (CheckPdfFile(triple.target)) {
          case PdfCheck::kWhole:
            StorePdf(liid, triple.target);
            result = TryResult::kStoredPdf;
            break;
          case PdfCheck::kNotPdf: NoteReason(liid, kNotPdfText); break;
          case PdfCheck::kBroken: NoteReason(liid, kBrokenPdfText); break;
        }
      } else {
        NoteReason(liid, failure);
      }
    } catch (...) {
      RemoveFile(triple.target);
      throw;
    }
    RemoveFile(triple.target);
    return result;
  }

  std::vector<std::int32_t> RecordIds() const { return FolIO::ParseIdList(ids); }

  std::vector<LinkRow> ReadListRows(const std::vector<std::int32_t>& records) const {
    // A web full text is no free full text link: only the full run takes it.
    SqlParams params{Variant(std::int32_t{freeOnly ? kAdjunctFreeFullTextLink : kAdjunctFullTextLink}),
                     Variant(std::int32_t{freeOnly ? 0 : 1})};
    for (const std::int32_t id : records) params.emplace_back(id);
    std::vector<LinkRow> rows;
    Connection().ForEach(WithIdMarks(kListSql, records.size()), params,
                         [&](int columns, const char* const* v, const int* n) {
                           if (columns < 6) return 0;
                           rows.push_back({Text(v[0], n[0]), Text(v[1], n[1]), Number<std::int32_t>(v[2], n[2]),
                                           Text(v[3], n[3]), Number<std::uint32_t>(v[4], n[4]),
                                           Number<std::int32_t>(v[5], n[5])});
                           return 1;
                         });
    return rows;
  }

  // The queued links of a record get their second try, in order, up to the
  // first PDF.
  void FinishRecord(std::int32_t liid, std::vector<StringTriple>& queue) {
    for (const StringTriple& triple : queue) {
      if (stopFlag.load()) break;
      if (TryLink(liid, triple, 1) == TryResult::kStoredPdf) break;
    }
    queue.clear();
  }

  void ListRun(bool withView) {
    const std::vector<std::int32_t> records = RecordIds();
    if (records.empty()) return;
    const std::vector<LinkRow> rows = ReadListRows(records);
    if (rows.empty()) return;
    if (withView) Report([&](IDownFreeFileView& v) { v.ShowRowCount(static_cast<int>(rows.size())); });
    std::int32_t current = 0;
    bool currentDone = false;
    std::vector<StringTriple> queue;
    for (std::size_t i = 0; i < rows.size() && !stopFlag.load(); ++i) {
      const LinkRow& row = rows[i];
      if (withView) Report([&](IDownFreeFileView& v) { v.ShowRow(static_cast<int>(i) + 1); });
      if (row.liid != current) {
        FinishRecord(current, queue);
        current = row.liid;
        currentDone = false;
      }
      if (currentDone) continue;
      if (withView) Report([&](IDownFreeFileView& v) { v.ShowText("正在下载标题为:" + row.recordTitle + "的全文"); });
      StringTriple triple{row.link, StripLinkTitleSuffix(row.linkTitle, row.tag), Files().NewTarget(row.accessNumber)};
      switch (TryLink(current, triple, 0)) {
        case TryResult::kStoredPdf:
          currentDone = true;
          queue.clear();
          break;
        case TryResult::kNothing:
          queue.push_back(std::move(triple));
          break;
        case TryResult::kNotPdf:
          break;
      }
    }
    if (!stopFlag.load()) FinishRecord(current, queue);
  }

  void Download() {
    Caught("CDownFreeFileDlg::Download", [&] { ListRun(true); });
  }

  void DownloadWithOutUI() {
    Caught("CDownFreeFileDlg::DownloadWithOutUI", [&] {
      if (!DownloadByCnkiFirst()) ListRun(false);
    });
  }

  // The single link's two tries: the second only when the first stored
  // nothing.
  void LinkPasses() {
    const StringTriple triple{link, linkTitle, Files().NewTarget(accessNumber)};
    if (TryLink(recordId, triple, 0) != TryResult::kStoredPdf && !stopFlag.load()) TryLink(recordId, triple, 1);
  }

  void Download2() {
    Caught("CDownFreeFileDlg::Download2", [&] {
      ids = std::to_string(recordId);
      // Said from the start: the record-page pass is a try of the link too.
      Report([&](IDownFreeFileView& v) { v.ShowText("正在下载:" + linkTitle + "\n" + link); });
      if (DownloadByCnkiFirst() || stored.load() >= 1 || stopFlag.load()) return;
      LinkPasses();
      if (!stopFlag.load()) outcome = stored.load() > 0 ? CDownFreeFile::kStored : CDownFreeFile::kNotStored;
    });
  }

  void Download2WithOutUI() {
    Caught("CDownFreeFileDlg::Download2", [&] { LinkPasses(); });
  }

  // Fetches one record page and, when it names the PDF, the PDF; true when
  // it was stored.
  bool TryCnkiPage(CDownload& http, const std::string& site, std::int32_t liid, const std::string& page) {
    const CComPtr<CMemoryStream> body = CMemoryStream::Create();
    std::string replyHeaders;
    http.SetMaxBodyBytes(kCnkiPageMaxBytes);
    if (!http.DownloadWithHeaders(page, "Referer: " + page + "\r\n", nullptr, 0, body.Get(), replyHeaders)) {
      NoteReach(page, http.GetFailureKind(), http.GetErrorText());
      return false;
    }
    const std::vector<std::uint8_t>& bytes = body->Bytes();
    const std::optional<std::string> address =
        FindCnkiPdfAddress(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), site);
    if (!address) return false;
    const std::string target = Files().NewCnkiTarget();
    http.SetMaxBodyBytes(kDirectPdfMaxBytes);
    const bool posted = http.DownloadWithHeadersToFile(*address, "Referer: " + *address + "\r\n", kCnkiLoginBody.data(),
                                                       static_cast<int>(kCnkiLoginBody.size()), target);
    bool storedPdf = false;
    try {
      if (posted && CheckPdfFile(target) == PdfCheck::kWhole) {
        StorePdf(liid, target);
        storedPdf = true;
      }
    } catch (...) {
      RemoveFile(target);
      throw;
    }
    RemoveFile(target);
    return storedPdf;
  }

  bool DownloadByCnkiFirst() {
    bool any = false;
    bool nothingToFetch = false;
    Caught("CDownFreeFileDlg::_downloadByCnkiFirst", [&] {
      CDownload http(stopEvent);
      http.SetDeadline(kCnkiPageDeadline);
      http.SetTimeout(FullTextReplyTimeout());
      const std::vector<std::int32_t> records = RecordIds();
      SqlParams params(records.begin(), records.end());
      struct Page {
        std::int32_t liid;
        std::string link;
      };
      std::vector<Page> pages;
      if (!records.empty())
        Connection().ForEach(WithIdMarks(kCnkiSql, records.size()), params,
                             [&](int columns, const char* const* v, const int* n) {
                               if (columns < 2) return 0;
                               pages.push_back({Number<std::int32_t>(v[0], n[0]), Text(v[1], n[1])});
                               return 1;
                             });
      if (pages.empty()) {
        nothingToFetch = true;
        return;
      }
      const std::string site = GetServiceAddress("CnkiSite");
      std::set<std::int32_t> done;
      for (const Page& page : pages) {
        if (stopFlag.load()) break;
        if (done.contains(page.liid) || !IsHttpLink(page.link)) continue;
        if (TryCnkiPage(http, site, page.liid, page.link)) {
          done.insert(page.liid);
          any = true;
        }
      }
    });
    return any || nothingToFetch;
  }

  std::map<std::int32_t, std::string> Titles(const std::vector<std::int32_t>& records) const {
    std::map<std::int32_t, std::string> titles;
    SqlParams params(records.begin(), records.end());
    Connection().ForEach(WithIdMarks(kTitleSql, records.size()), params,
                         [&](int columns, const char* const* v, const int* n) {
                           if (columns < 2) return 0;
                           titles[Number<std::int32_t>(v[0], n[0])] = Text(v[1], n[1]);
                           return 1;
                         });
    return titles;
  }

  std::vector<std::string> FailureLines() {
    const std::vector<std::int32_t> records = mode == CDownFreeFile::kLinkMode ? std::vector{recordId} : RecordIds();
    std::lock_guard guard(outcomeLock);
    std::vector<std::int32_t> failed;
    for (const std::int32_t liid : records)
      if (!storedRecords.contains(liid) && std::find(failed.begin(), failed.end(), liid) == failed.end())
        failed.push_back(liid);
    if (failed.empty()) return {};
    std::map<std::int32_t, std::string> titles;
    // Without its titles a line still tells why.
    CatchFailure([&] { titles = Titles(failed); }, [](const std::string&, int) {});
    std::vector<std::string> lines;
    for (const std::int32_t liid : failed) {
      std::string why;
      if (const auto met = reasons.find(liid); met != reasons.end()) {
        for (const std::string& reason : met->second) why += (why.empty() ? "" : "；") + reason;
      } else {
        why = runFailure.empty() ? kNoLinkText : runFailure;
      }
      const auto title = titles.find(liid);
      lines.push_back("“" + (title != titles.end() ? Shortened(title->second, kFailureTitleChars) : std::to_string(liid)) +
                      "”：" + why);
    }
    return lines;
  }

  void WorkerThreadProc() {
    try {
      if (mode == CDownFreeFile::kLinkMode)
        Download2WithOutUI();
      else
        DownloadWithOutUI();
    } catch (...) {
    }
    files.reset();
  }

  void DialogThreadProc() {
    try {
      if (mode == CDownFreeFile::kLinkMode)
        Download2();
      else
        Download();
    } catch (...) {
    }
    files.reset();
    Report([](IDownFreeFileView& v) { v.ShowDone(); });
  }
};

CDownFreeFile::CDownFreeFile(DownloadPdfFunc download, std::string ids, bool freeOnly)
    : run_(std::make_shared<FreeFileRun>()) {
  run_->download = download ? download : &DownloadPdfDirect;
  run_->mode = kListMode;
  run_->ids = std::move(ids);
  run_->freeOnly = freeOnly;
}

CDownFreeFile::CDownFreeFile(DownloadPdfFunc download, std::int32_t recordId, std::int32_t accessNumber,
                             std::string link, std::string linkTitle)
    : run_(std::make_shared<FreeFileRun>()) {
  run_->download = download ? download : &DownloadPdfDirect;
  run_->mode = kLinkMode;
  run_->recordId = recordId;
  run_->accessNumber = static_cast<std::uint32_t>(accessNumber);
  run_->link = std::move(link);
  run_->linkTitle = std::move(linkTitle);
}

CDownFreeFile::~CDownFreeFile() { DetachView(); }

void CDownFreeFile::Start(void (FreeFileRun::*body)()) {
  if (thread_) return;
  run_->stopFlag = false;
  run_->skipFlag = false;
  // The thread shares the run, so that it may outlive this object.
  thread_ = std::make_unique<CBackupThread>([run = run_, body] { ((*run).*body)(); });
  thread_->Resume();
}

void CDownFreeFile::StartThread() { Start(&FreeFileRun::WorkerThreadProc); }

void CDownFreeFile::StartDialogThread(IDownFreeFileView* view) {
  {
    std::lock_guard guard(run_->viewLock);
    run_->view = view;
  }
  Start(&FreeFileRun::DialogThreadProc);
}

void CDownFreeFile::WaitForThread() {
  if (thread_) thread_->Done().wait();
}

int CDownFreeFile::GetDownloadedCount() { return run_->stored.load(); }

std::vector<std::string> CDownFreeFile::GetFailures() { return run_->FailureLines(); }

void CDownFreeFile::Stop() { run_->stopEvent->store(true); }

void CDownFreeFile::DetachView() {
  std::lock_guard guard(run_->viewLock);
  run_->view = nullptr;
}

void CDownFreeFile::RequestStop() {
  run_->stopFlag = true;
  run_->stopEvent->store(true);
}

void CDownFreeFile::RequestSkip() {
  run_->skipFlag = true;
  run_->stopEvent->store(true);
}

std::shared_future<void> CDownFreeFile::Done() const {
  return thread_ ? thread_->Done() : std::shared_future<void>();
}

CDownFreeFile::Mode CDownFreeFile::GetMode() const { return run_->mode; }

bool CDownFreeFile::IsStopRequested() const { return run_->stopFlag.load(); }

CDownFreeFile::LinkOutcome CDownFreeFile::GetLinkOutcome() const {
  return static_cast<LinkOutcome>(run_->outcome.load());
}

std::int32_t CDownFreeFile::GetRecordId() const { return run_->recordId; }
