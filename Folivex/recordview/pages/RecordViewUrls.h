#pragma once
// The program's own page addresses and the folder their plain files and
// style sheets come from. Both are set once at start-up; every address the
// program builds begins with the base URL.
//
//   SetXsltFolder(programFolder / "Xslt");
//   view->LoadURL(BuildRssItemUrl(itemId));

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "Platform/ComBase.h"

inline constexpr const char* kBaseUrl = "folivex://local";

void SetXsltFolder(const std::filesystem::path& folder);
// Empty until set.
const std::filesystem::path& GetXsltFolder();

// "folivex://local/Literature?EdRecord=<token>" for the editor's record
// document and "...?LTRecord=<token>&Format=<GUID>" for a record shown in an
// output format. Each registers the object in the live-object table; the
// view revokes it when it shows something else.
std::string BuildEditRecordUrl(IUnknown* document);
std::string BuildFormatRecordUrl(IUnknown* record, std::string_view formatGuid);
std::string BuildRssItemUrl(std::uint32_t itemId);
// A file of the Xslt folder by its relative path ("blank.htm").
std::string BuildLocalUrl(std::string_view relativePath);

// "%XX" for every byte outside the unreserved URL characters; the braces of
// a GUID stay as they are.
std::string EscapeUrlComponent(std::string_view text);
