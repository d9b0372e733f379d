#pragma once
// The program's own download function, used when no search plug-in offers
// one: pass 0 is a GET of the link, pass 1 the same with the link as its
// Referer (sites that refuse a first request without one). Only http and
// https links are fetched, with a body of at most kDirectPdfMaxBytes and a
// deadline; the target is written only when the whole reply arrived. What
// arrived is the caller's to check (CheckPdfFile).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "SRC/Download.h"

inline constexpr std::uint64_t kDirectPdfMaxBytes = std::uint64_t{200} << 20;
// A large PDF on a slow line still arrives; a server that drips is cut.
inline constexpr std::chrono::minutes kDirectPdfDeadline{10};

// How long a full-text download waits for its server to connect and to
// answer before it gives up (the HTTP client's time-out, 30 s unless set).
std::chrono::milliseconds FullTextReplyTimeout();
void SetFullTextReplyTimeout(std::chrono::milliseconds timeout);

// The direct download, telling why it wrote nothing: true when it wrote the
// target, else `failure` holds the reason in Chinese (the download's error
// text, or that the link is no web address) and `kind`, when given, what
// the failure says of the server.
bool FetchPdfDirect(const char* targetPath, const char* link, const std::atomic<bool>* stop, int pass,
                    std::string& failure, CDownload::FailureKind* kind = nullptr);

// The same as the download function of the plain C contract.
extern "C" int DownloadPdfDirect(const char* targetPath, const char* link, const char* linkTitle,
                                 const std::atomic<bool>* stop, int pass);
