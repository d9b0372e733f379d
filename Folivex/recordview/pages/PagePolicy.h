#pragma once
// Pages from outside (saved web pages, feed items) show text and pictures,
// never run their scripts or plug-ins: each gets a Content-Security-Policy
// meta element that forbids both, placed before its first element so that
// it takes effect before any script the page holds.

#include <string>

inline constexpr const char* kScriptBlockingPolicy =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'; object-src 'none'\">";

// Inserts kScriptBlockingPolicy before the first element (after a byte-order
// mark, a declaration, a document type or comments), or at the start of a
// page without elements.
void InsertScriptBlockingPolicy(std::string& html);
