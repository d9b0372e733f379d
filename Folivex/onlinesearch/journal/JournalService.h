#pragma once
// The requests of the journal service, whose addresses are the keys
// "Jour_AllBranch", "Jour_Detail" and "Jour_LiContent" of "folivexcfg.ini"
// [Quillet]: the list of journals, one journal's newest articles ("<value>=<id>")
// and the chosen articles as RAL records ("<value>=<ids>").
//
// Each request is a GET with a body bound that fits its reply and an
// overall deadline, stopped at once through the stop flag; zero bytes
// padding the end of a reply are dropped. A failure answers nullopt, keeps
// its cause in the user's words (LastError) and leaves a trace record with
// the address and the cause. Runs on any thread; one object serves one
// thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "SRC/Download.h"

class CJournalService {
 public:
  // The bounds of the replies: the lists (journals, articles) and the
  // records of the chosen articles.
  struct Bounds {
    std::uint64_t listBytes = std::uint64_t{8} << 20;
    std::uint64_t recordBytes = std::uint64_t{200} << 20;
    std::chrono::milliseconds listDeadline{60 * 1000};
    std::chrono::milliseconds recordDeadline{10 * 60 * 1000};
  };
  // Process-wide; the tests set tighter ones.
  static Bounds GetBounds();
  static void SetBounds(const Bounds& bounds);

  explicit CJournalService(DownloadStopFlag stop = nullptr) : stop_(std::move(stop)) {}

  std::optional<std::string> FetchJournalList();
  std::optional<std::string> FetchJournalArticles(std::int32_t journalId);
  // `ids` as CheckSelectIds gave them.
  std::optional<std::string> FetchArticleRecords(const std::string& ids);
  // Why the last request failed.
  const std::string& LastError() const { return error_; }

 private:
  std::optional<std::string> Get(const std::string& url, std::uint64_t limit, std::chrono::milliseconds deadline);

  DownloadStopFlag stop_;
  std::string error_;
};

// "<address>=<id>"; empty without an address.
std::string JournalDetailUrl(std::string_view address, std::int32_t journalId);
// "<address>=<ids>" with the ids percent-encoded; empty without an address.
std::string JournalContentUrl(std::string_view address, std::string_view ids);

// The page's answer of ticked article ids without its trailing commas, when
// it is ids of digits separated by single commas; nullopt for an answer of
// any other form. An empty text means nothing was ticked.
std::optional<std::string> CheckSelectIds(std::string_view answer);
