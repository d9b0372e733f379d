#pragma once
// The CNKI record page as the free full-text download reads it: the page's
// PDF link is the text from "download.aspx?filename=" to the end of the
// "dflag=pdfdown" that follows it, below the site's "/kcms/" path.
//
// The page is outside content: an address that would leave "/kcms/" (a
// "../", a "//other.host/", a user part) or carries characters no address
// holds gives none, so a page can only name a file of the site it came from.

#include <optional>
#include <string>
#include <string_view>

// The PDF address of a record page in the site's code page (GBK), with
// "&amp;" decoded, under `site` (e.g. "https://kns.example"; a trailing "/"
// is dropped) followed by "/kcms/". None when the page holds no such link.
std::optional<std::string> FindCnkiPdfAddress(std::string_view page, std::string_view site);
