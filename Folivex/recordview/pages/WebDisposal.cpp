/*
 * Turns an address into a response by picking a handler from a table and running it. StartDisposal
 * drives one request: CreateDisposal parses the address and walks the rows, MatchDisposalName
 * tests the first path segment against each, and the chosen handler's Run supplies the stream and
 * MIME type. The table and the failure callback are shared by the whole process, so both have to
 * be installed before the requests that rely on them.
 */
#include "Folivex/recordview/pages/WebDisposal.h"
#include "Folivex/recordview/pages/UrlText.h"

#include <array>
#include <cctype>

#include "Folivex/recordview/pages/NetDisposal.h"
#include "Folivex/recordview/pages/RssDisposal.h"
#include "SRC/CatchSite.h"

namespace {

// Built on the first call and then shared, so SetDisposalCreator changes the same rows that
// CreateDisposal walks. A length counts the whole name including the bar: "|NETID:" has 7.
std::array<DisposalEntry, 5>& Table() {
  static std::array<DisposalEntry, 5> table = {{
      {nullptr, MatchDisposalName, "Literature", 10},
      {MakeDisposal<CRssDisposal>, MatchDisposalName, "Rss", 3},
      {MakeDisposal<CNetDisposal>, MatchDisposalName, "|NETID:", 7},
      {nullptr, MatchDisposalName, "GetIcon", 7},
      {nullptr, MatchDisposalName, "ThumbnailImage", 14},
  }};
  return table;
}

std::function<void(const std::string&)>& FailureHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

// Returns a view into the argument, valid only as long as the caller's text. "/Rss?x=1" gives
// "Rss"; a path of nothing but delimiters gives an empty view.
std::string_view FirstPathSegment(std::string_view path) {
  constexpr std::string_view kDelimiters = "/\\?";
  const size_t start = path.find_first_not_of(kDelimiters);
  if (start == std::string_view::npos) return {};
  path.remove_prefix(start);
  return path.substr(0, path.find_first_of(kDelimiters));
}

// The request's failures outside the handler are logged under this name.
const CatchSite kStartSite{TraceLogLocation{"WebDisposal", 175, "WebDisposal", TraceLevel::Exception}, nullptr, true};

}  // namespace

bool MatchDisposalName(const CDisposalRequest& request, const char* name, int length) {
  if (!name || length <= 0) return false;
  const std::string_view wanted(name, static_cast<size_t>(length));
  const std::string_view segment = FirstPathSegment(request.UrlPath);
  // The bar itself is not compared: "|NETID:" accepts the segment "netid:42", whereas "Rss"
  // accepts "RSS" but not "Rss2".
  if (wanted.front() == '|') {
    const std::string_view prefix = wanted.substr(1);
    return segment.size() >= prefix.size() && EqualsNoCase(segment.substr(0, prefix.size()), prefix);
  }
  return EqualsNoCase(segment, wanted);
}

std::span<const DisposalEntry> GetDisposalTable() { return Table(); }

bool SetDisposalCreator(std::string_view name, DisposalCreateFn create) {
  for (DisposalEntry& entry : Table()) {
    // Compared exactly, with case and any leading bar, unlike the matching of addresses.
    if (name == entry.name) {
      entry.create = create;
      return true;
    }
  }
  return false;
}

std::unique_ptr<CWebDisposalBase> CreateDisposal(std::string_view url) {
  auto request = std::make_unique<CDisposalRequest>();
  if (!request->Parse(url)) return nullptr;
  for (const DisposalEntry& entry : Table()) {
    if (!entry.match(*request, entry.name, entry.length)) continue;
    // The first matching row decides. One without a creator yields null and does not fall through
    // to the plain-file handler.
    return entry.create ? entry.create(std::move(request)) : nullptr;
  }
  return std::make_unique<CWebDisposalBase>(std::move(request));
}

HRESULT StartDisposal(std::string_view url, CComPtr<IStream>& response, std::string& mimeType) {
  std::string failure;
  int clause = 0;
  // Run already turns what Process throws into an error page, so these clauses serve failures in
  // creating the handler or in building that page. `response` is assigned only when Run succeeds.
  try {
    std::unique_ptr<CWebDisposalBase> handler = CreateDisposal(url);
    if (!handler) return INET_E_INVALID_REQUEST;
    return handler->Run(response, mimeType) ? S_OK : INET_E_CANNOT_LOAD_DATA;
  } catch (const CComError& error) {
    failure = FormatComErrorText(error);
    clause = kComErrorClause;
  } catch (const std::exception& error) {
    failure = FormatStdExceptionMessage(error);
    clause = kStdExceptionClause;
  }
  ReportCaughtFailure(kStartSite, failure, clause);
  if (FailureHandler()) FailureHandler()(failure);
  return INET_E_DATA_NOT_AVAILABLE;
}

void SetDisposalFailureHandler(std::function<void(const std::string& text)> handler) {
  FailureHandler() = std::move(handler);
}
