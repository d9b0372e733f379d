/*
 * Builds the element list in reading order and flattens it to plain text; paragraph elements act
 * as separators there, so a trailing one gives a final "\n".
 */
#include "Folivex/recordview/notes/RtfDocument.h"

std::string RtfDocument::PlainText() const {
  std::string text;
  for (const RtfElement& element : elements) {
    if (element.kind == RtfElement::Kind::kText) text += element.text;
    if (element.kind == RtfElement::Kind::kParagraph) text += '\n';
  }
  return text;
}

void RtfDocument::AddText(const std::string& text, const RtfCharFormat& format, const std::string& link) {
  if (text.empty()) return;
  if (!elements.empty()) {
    RtfElement& last = elements.back();
    // Only the last element is compared, so a paragraph end or picture in between starts a new run
    // even when format and link match.
    if (last.kind == RtfElement::Kind::kText && last.format == format && last.link == link) {
      last.text += text;
      return;
    }
  }
  RtfElement element;
  element.text = text;
  element.format = format;
  element.link = link;
  elements.push_back(std::move(element));
}

void RtfDocument::AddParagraph() {
  RtfElement element;
  element.kind = RtfElement::Kind::kParagraph;
  elements.push_back(std::move(element));
}
