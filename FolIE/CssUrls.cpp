/*
 * Finds addresses in style text by scanning characters, without a regular expression engine.
 * ReplaceCssUrls asks UrlScanner for one match after another, copies the text between them
 * unchanged and lets the callback supply each new URL. The scanner remembers the last stretch that
 * failed, so its calls must move forward through the text, as ReplaceCssUrls does. FindCssImports
 * is independent of the scanner and follows simpler rules of its own.
 */
#include "FolIE/CssUrls.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsBlankOrQuote(char c) { return IsBlank(c) || c == '"' || c == '\''; }

// Offsets into the text. For " url( 'a.png' )" they are 7, 12 and 15: the URL without its blanks
// and quotes, then the position after the parenthesis.
struct UrlMatch {
  std::size_t urlStart;  // group 2
  std::size_t urlEnd;
  std::size_t end;  // after the closing parenthesis
};

class UrlScanner {
 public:
  explicit UrlScanner(std::string_view text) : text_(text) {}

  // The first reference whose leading colon or blank is at `from` or later.
  bool Next(std::size_t from, UrlMatch& match) {
    for (std::size_t at = from; at < text_.size(); ++at) {
      if (text_[at] != ':' && !IsBlank(text_[at])) continue;
      std::size_t i = at + 1;
      while (i < text_.size() && IsBlank(text_[i])) ++i;
      // i is at most the text's size here, where substr returns an empty view instead of throwing.
      if (text_.substr(i, 3) != "url") continue;
      i += 3;
      while (i < text_.size() && IsBlank(text_[i])) ++i;
      if (i >= text_.size() || text_[i] != '(') continue;
      ++i;
      while (i < text_.size() && IsBlankOrQuote(text_[i])) ++i;
      if (Close(i, match)) return true;
    }
    return false;
  }

 private:
  // The shortest URL from `start` (no line end in it) after which blanks
  // and quotes, taken all, are followed by ")".
  bool Close(std::size_t start, UrlMatch& match) {
    // A scan that already ran from an earlier start to a line end without
    // a match fails from here as well.
    if (start < failedUpTo_ && start >= failedFrom_) return false;
    std::size_t q = start;
    while (q < text_.size()) {
      const char c = text_[q];
      if (c == ')') {
        match = {start, q, q + 1};
        return true;
      }
      if (IsBlankOrQuote(c)) {
        std::size_t run = q;
        bool lineEnd = false;
        while (run < text_.size() && IsBlankOrQuote(text_[run])) lineEnd |= text_[run++] == '\n';
        if (run < text_.size() && text_[run] == ')') {
          match = {start, q, run + 1};
          return true;
        }
        // A line end inside blanks and quotes is allowed only directly before the closing
        // parenthesis; anywhere else it ends the attempt.
        if (lineEnd) break;
        // Blanks or quotes followed by other text belong to the URL, so "a b.png" stays in one
        // piece.
        q = run;
        continue;
      }
      ++q;
    }
    // Every start in this range would run into the same line end or end of text, so Close can
    // refuse it without scanning again.
    failedFrom_ = start;
    failedUpTo_ = q;
    return false;
  }

  std::string_view text_;
  // Equal bounds make an empty range, so the first scan is never skipped.
  std::size_t failedFrom_ = 0;
  std::size_t failedUpTo_ = 0;
};

}  // namespace

std::string ReplaceCssUrls(std::string_view text, const std::function<std::string(std::string_view url)>& replace) {
  std::string out;
  out.reserve(text.size());
  UrlScanner scanner(text);
  std::size_t copied = 0;
  UrlMatch match{};
  while (scanner.Next(copied, match)) {
    out.append(text.substr(copied, match.urlStart - copied));
    const std::string_view url = text.substr(match.urlStart, match.urlEnd - match.urlStart);
    // An empty URL or a pure fragment such as "#shape" names no other resource, so it is copied
    // without calling replace.
    if (url.empty() || url.front() == '#')
      out.append(url);
    else
      out += replace(url);
    out.append(text.substr(match.urlEnd, match.end - match.urlEnd));
    copied = match.end;
  }
  out.append(text.substr(copied));
  return out;
}

std::vector<std::string> FindCssImports(std::string_view text) {
  std::vector<std::string> imports;
  constexpr std::string_view kImport = "@import";
  for (std::size_t at = text.find(kImport); at != std::string_view::npos; at = text.find(kImport, at + 1)) {
    std::size_t i = at + kImport.size();
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) break;
    if (text[i] == '"' || text[i] == '\'') {
      const std::size_t close = text.find(text[i], i + 1);
      // A quoted address without its closing quote is left out, and the search goes on after this
      // rule's "@".
      if (close != std::string_view::npos) imports.emplace_back(text.substr(i + 1, close - i - 1));
      continue;
    }
    if (text.substr(i, 4) != "url(") continue;
    i += 4;
    while (i < text.size() && IsBlankOrQuote(text[i])) ++i;
    std::size_t end = i;
    while (end < text.size() && text[end] != ')' && !IsBlankOrQuote(text[end])) ++end;
    // Nothing is added when the address is empty or the text ends before a blank, quote or
    // parenthesis closes it.
    if (end < text.size() && end > i) imports.emplace_back(text.substr(i, end - i));
  }
  return imports;
}
