#pragma once
// CSerializedPage: a page as the browser's own serialiser (CLivePage) hands
// it over, as JSON. The text comes out of a page and is read as outside
// input: its size, depth and counts are limited, and a wrong type anywhere
// refuses the whole page.
//
// {"location": "...", "title": "...", "charset": "...", "text": inner text,
//  "selection": selected text,
//  "nodes": [ in document order, each with "p", the index of its parent
//             element before it (-1 at the top), and "k":
//     {"k": "t", "s": text}  {"k": "c", "s": comment}
//     {"k": "s"} the selection's start, {"k": "f"} its end
//     {"k": "e", "n": tag, "a": [[name, value], ...], "s": TITLE's text,
//      "v": INPUT's current value, "sheet": sheet, "frame": page} ]}
// sheet: {"href": "...", "text": "..." or null, "imports": [sheet, ...]}
//
// The nodes are a flat list so that a page of any depth stays flat JSON;
// only frames and style-sheet imports nest.

#include "FolIE/HtmlTreePage.h"

#include <memory>
#include <string>
#include <string_view>

class CSerializedPage final : public CHtmlTreePage {
 public:
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;
  static constexpr int kMaxNesting = 64;
  static constexpr std::size_t kMaxNodes = 1000000;

  // Null with `error` set when the text is no page.
  static std::shared_ptr<CSerializedPage> Read(std::string_view json, std::string& error);

 private:
  CSerializedPage() = default;
  friend class SerializedPageReader;
};
