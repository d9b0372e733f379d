#pragma once
// A note's formatted text as the note editor keeps it between its stored
// form (RTF) and the text control: runs of text with their character
// format, paragraph ends, pictures, and pieces of RTF the editor cannot show
// (embedded objects, picture kinds it cannot draw), kept as written so that
// saving the note gives them back unchanged.
//
//   RtfDocument doc = ReadRtf(stored);      // RtfReader.h
//   std::string again = WriteRtf(doc);      // RtfWriter.h

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class RtfScript { kNormal, kSuperscript, kSubscript };

struct RtfCharFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  RtfScript script = RtfScript::kNormal;
  // 0xRRGGBB; none is the automatic colour.
  std::optional<std::uint32_t> color;
  // Empty: the document's default font.
  std::string face;
  // Size in half-points; 0: the default size.
  int halfPoints = 0;

  bool operator==(const RtfCharFormat&) const = default;
};

struct RtfPicture {
  enum class Kind { kPng, kJpeg, kDib };
  Kind kind = Kind::kPng;
  // The picture's bytes as the blip holds them (a DIB without file header).
  std::string bytes;
  bool operator==(const RtfPicture&) const = default;
};

struct RtfElement {
  enum class Kind {
    kText,       // `text` (UTF-8) in `format`, a link to `link` when not empty
    kParagraph,  // the end of a paragraph
    kPicture,    // `picture`
    kKept,       // `text` is an RTF group written back as it was read
  };
  Kind kind = Kind::kText;
  std::string text;
  RtfCharFormat format;
  std::string link;
  RtfPicture picture;

  bool operator==(const RtfElement&) const = default;
};

struct RtfDocument {
  std::vector<RtfElement> elements;

  // The text alone, paragraphs joined by "\n" (pictures and kept pieces
  // leave nothing).
  std::string PlainText() const;
  // Appends text in `format`, joined to the last run when that has the same
  // format and link.
  void AddText(const std::string& text, const RtfCharFormat& format, const std::string& link = {});
  void AddParagraph();

  bool operator==(const RtfDocument&) const = default;
};
