#pragma once
// A feed item's description is HTML from whoever runs the feed. The item
// page shows it as markup, so it is rebuilt from a short list of harmless
// elements and attributes first:
//
//   const std::string safe = SanitizeFeedDescription(description, showPictures);
//
// Kept: text, p, br, div, span, b, i, u, em, strong, sup, sub, ul, ol, li,
// blockquote, pre, code, the parts of a table, a[href] and img[src] where
// the address is http(s) (pictures only when the user lets them in). Gone
// with their content: script, style, frames, objects, forms, meta, link,
// base and the like. Any other element goes, its content stays. The result
// is well-formed HTML with every text and attribute escaped.

#include <string>

std::string SanitizeFeedDescription(const std::string& html, bool showPictures);
