#pragma once
// The url() references of a style text, found as the pattern
//   ((?::|\s)\s*url\s*\([\s"']*)(.*?)([\s"']*+\))
// finds them (case-sensitive, "." not crossing a line end), by a scanner
// that stays linear on any text: a long line of "url(" without a closing
// parenthesis is passed once, not once per "url(".

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Copies `text`, putting replace(url) in place of each reference's URL; the
// blanks and quotes around it stay.
std::string ReplaceCssUrls(std::string_view text, const std::function<std::string(std::string_view url)>& replace);

// The addresses of the @import rules of a style text, in order:
// @import url(x), @import "x" and @import 'x'.
std::vector<std::string> FindCssImports(std::string_view text);
