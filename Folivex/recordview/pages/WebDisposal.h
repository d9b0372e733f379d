#pragma once
// The request machinery of the "folivex" scheme: the handler table, the
// choice of a handler by the first path segment, and one request from the
// address to the response bytes.
//
//   CComPtr<IStream> page;
//   std::string mimeType;
//   if (SUCCEEDED(StartDisposal(url, page, mimeType))) ... serve page ...
//
// The table has five fixed rows tried in order: "Literature", "Rss", the
// snapshot prefix "|NETID:" (a leading "|" marks a prefix), "GetIcon" and
// "ThumbnailImage". A row's handler class may live in a library above this
// one (window-bound pictures, the record page): start-up installs it with
// SetDisposalCreator. An address that matches no row is a plain file of the
// Xslt folder.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Folivex/recordview/pages/WebDisposalBase.h"

// Results handed to the browser; each ends the request with status 404.
inline constexpr HRESULT INET_E_DATA_NOT_AVAILABLE = MakeHResult(0x800C0007);
inline constexpr HRESULT INET_E_INVALID_REQUEST = MakeHResult(0x800C000C);
inline constexpr HRESULT INET_E_CANNOT_LOAD_DATA = MakeHResult(0x800C000F);

using DisposalCreateFn = std::unique_ptr<CWebDisposalBase> (*)(std::unique_ptr<CDisposalRequest> request);
using DisposalMatchFn = bool (*)(const CDisposalRequest& request, const char* name, int length);

template <class Handler>
std::unique_ptr<CWebDisposalBase> MakeDisposal(std::unique_ptr<CDisposalRequest> request) {
  return std::make_unique<Handler>(std::move(request));
}

struct DisposalEntry {
  DisposalCreateFn create = nullptr;  // null until its library installs it
  DisposalMatchFn match = nullptr;
  const char* name = nullptr;
  int length = 0;
};

// The first segment of UrlPath ("/", "\" and "?" delimit; leading ones are
// skipped) equals `name` ignoring case, or, for a name beginning with "|",
// begins with the rest of it.
bool MatchDisposalName(const CDisposalRequest& request, const char* name, int length);

std::span<const DisposalEntry> GetDisposalTable();
// Installs the handler class of the row named `name` ("GetIcon"); false for
// a name the table does not have.
bool SetDisposalCreator(std::string_view name, DisposalCreateFn create);

// The handler for the address: null when the address does not split, or
// when its row's handler is not installed; the plain-file handler when no
// row matches.
std::unique_ptr<CWebDisposalBase> CreateDisposal(std::string_view url);

// S_OK with the response (positioned anywhere) and its MIME type (empty when
// the browser is to decide); INET_E_INVALID_REQUEST for an address without a
// handler, INET_E_CANNOT_LOAD_DATA when the handler produced nothing,
// INET_E_DATA_NOT_AVAILABLE when a failure escaped the handler (logged, and
// its text passed to the failure handler below).
HRESULT StartDisposal(std::string_view url, CComPtr<IStream>& response, std::string& mimeType);

// Receives the texts of failures that escaped a handler. Requests run inside
// the browser's own call, where no dialog may open: the window layer shows
// the text later. Empty: the failure is only logged.
void SetDisposalFailureHandler(std::function<void(const std::string& text)> handler);
