/*
 * Converts between RtfDocument elements and the objects inside a rich text control. Writing walks
 * the elements in order and adds styled text, paragraph breaks and images at the insertion point.
 * Reading walks the buffer's paragraphs and their children and rebuilds elements from them. A
 * piece of RTF the control cannot show travels as a property on a placeholder image, so writing
 * and reading must agree on kKeptProperty. DIB pictures gain a file header on the way in and lose
 * it on the way out.
 */
#include "Folivex/recordview/notes/RichTextNote.h"

#include <cstring>

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextctrl.h>

namespace {

// The property of a placeholder picture that holds its RTF piece.
const char* const kKeptProperty = "folivex-kept-rtf";
// A BMP file header before a DIB makes it a file the image reader takes.
constexpr size_t kBmpFileHeader = 14;

// Weight, style, underline and effects are set even when off, which makes a plain run explicitly
// plain. Colour, face, size and link are set only when the element has them; otherwise the
// control's defaults show.
wxRichTextAttr AttrOf(const RtfElement& element) {
  const RtfCharFormat& format = element.format;
  wxRichTextAttr attr;
  attr.SetFontWeight(format.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
  attr.SetFontStyle(format.italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
  attr.SetFontUnderlined(format.underline);
  attr.SetTextEffectFlags(wxTEXT_ATTR_EFFECT_SUPERSCRIPT | wxTEXT_ATTR_EFFECT_SUBSCRIPT);
  attr.SetTextEffects(format.script == RtfScript::kSuperscript ? wxTEXT_ATTR_EFFECT_SUPERSCRIPT
                      : format.script == RtfScript::kSubscript ? wxTEXT_ATTR_EFFECT_SUBSCRIPT
                                                               : 0);
  if (format.color) attr.SetTextColour(wxColour((*format.color >> 16) & 0xFF, (*format.color >> 8) & 0xFF, *format.color & 0xFF));
  if (!format.face.empty()) attr.SetFontFaceName(wxString::FromUTF8(format.face));
  // The control gets whole points: 23 half-points become 11, and 1 would become 0, so it is raised
  // to 1.
  if (format.halfPoints > 0) attr.SetFontPointSize(std::max(1, format.halfPoints / 2));
  if (!element.link.empty()) attr.SetURL(wxString::FromUTF8(element.link));
  return attr;
}

// An attribute the run does not set keeps the RtfCharFormat default, such as an empty face or no
// colour. Weights above bold count as bold.
RtfCharFormat FormatOf(const wxRichTextAttr& attr) {
  RtfCharFormat format;
  format.bold = attr.HasFontWeight() && attr.GetFontWeight() >= wxFONTWEIGHT_BOLD;
  format.italic = attr.HasFontItalic() && attr.GetFontStyle() == wxFONTSTYLE_ITALIC;
  format.underline = attr.HasFontUnderlined() && attr.GetFontUnderlined();
  if (attr.HasTextEffects()) {
    if (attr.GetTextEffects() & wxTEXT_ATTR_EFFECT_SUPERSCRIPT) format.script = RtfScript::kSuperscript;
    if (attr.GetTextEffects() & wxTEXT_ATTR_EFFECT_SUBSCRIPT) format.script = RtfScript::kSubscript;
  }
  if (attr.HasTextColour() && attr.GetTextColour().IsOk()) {
    const wxColour colour = attr.GetTextColour();
    // Packed as 0xRRGGBB: red 255, green 128, blue 0 give 0xFF8000.
    format.color = (static_cast<std::uint32_t>(colour.Red()) << 16) | (colour.Green() << 8) | colour.Blue();
  }
  if (attr.HasFontFaceName()) format.face = attr.GetFontFaceName().utf8_string();
  if (attr.HasFontPointSize()) format.halfPoints = attr.GetFontSize() * 2;
  return format;
}

wxRichTextImageBlock BlockOf(const std::string& bytes, wxBitmapType type) {
  wxRichTextImageBlock block;
  // The block takes ownership of this array and frees it with delete[], so it must come from
  // new[]. The picture stays encoded; nothing is decoded here.
  auto* data = new unsigned char[bytes.size()];
  std::memcpy(data, bytes.data(), bytes.size());
  block.SetData(data);
  block.SetDataSize(bytes.size());
  block.SetImageType(type);
  return block;
}

// The header is 14 bytes: "BM", the file size, four reserved bytes and the offset of the pixels.
// PictureElement later cuts off exactly these 14 bytes, which gives the original DIB back.
std::string WithBmpHeader(const std::string& dib) {
  std::string file = "BM";
  auto put32 = [&file](std::uint32_t value) {
    // Lowest byte first, as BMP requires: 54 is written as 36 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) file += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put32(static_cast<std::uint32_t>(kBmpFileHeader + dib.size()));
  put32(0);
  // Pixels follow the header and the colour table.
  std::uint32_t offset = kBmpFileHeader + 40;
  // The last byte read below is at index 35. A shorter DIB keeps the offset for a 40-byte header
  // without colour table, 14 + 40 = 54.
  if (dib.size() >= 36) {
    const auto byteAt = [&dib](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(dib[i])); };
    const std::uint32_t headerSize = byteAt(0) | (byteAt(1) << 8) | (byteAt(2) << 16) | (byteAt(3) << 24);
    const std::uint32_t bits = byteAt(14) | (byteAt(15) << 8);
    std::uint32_t colours = byteAt(32) | (byteAt(33) << 8) | (byteAt(34) << 16) | (byteAt(35) << 24);
    // A count of 0 means a full table at up to 8 bits per pixel: 8 bits give 256 colours, 1 bit
    // gives 2. Deeper pictures get no table.
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    // Each table entry takes 4 bytes, so an 8-bit picture with a 40-byte header has its pixels at
    // 14 + 40 + 1024 = 1078. The limits keep a damaged header from overflowing the sum.
    offset = static_cast<std::uint32_t>(kBmpFileHeader) + std::min<std::uint32_t>(headerSize, 1024) + 4 * std::min<std::uint32_t>(colours, 256);
  }
  put32(offset);
  return file + dib;
}

// A grey box with a frame: where a piece the editor cannot show stands.
wxRichTextImageBlock PlaceholderBlock() {
  wxImage image(32, 32);
  image.SetRGB(wxRect(0, 0, 32, 32), 0x80, 0x80, 0x80);
  // Inset by 2 pixels on each side, which leaves the darker grey as the frame.
  image.SetRGB(wxRect(2, 2, 28, 28), 0xE0, 0xE0, 0xE0);
  wxRichTextImageBlock block;
  block.MakeImageBlockDefaultQuality(image, wxBITMAP_TYPE_PNG);
  return block;
}

void WritePicture(wxRichTextCtrl& control, const RtfPicture& picture) {
  switch (picture.kind) {
    case RtfPicture::Kind::kPng:
      control.WriteImage(BlockOf(picture.bytes, wxBITMAP_TYPE_PNG));
      break;
    case RtfPicture::Kind::kJpeg:
      control.WriteImage(BlockOf(picture.bytes, wxBITMAP_TYPE_JPEG));
      break;
    case RtfPicture::Kind::kDib:
      control.WriteImage(BlockOf(WithBmpHeader(picture.bytes), wxBITMAP_TYPE_BMP));
      break;
  }
}

void WriteKept(wxRichTextCtrl& control, const std::string& rtf) {
  control.WriteImage(PlaceholderBlock());
  // An image takes one position and the insertion point now stands behind it, so the new image is
  // one back.
  const long at = control.GetInsertionPoint() - 1;
  if (wxRichTextObject* object = control.GetFocusObject()->GetLeafObjectAtPosition(at))
    object->GetProperties().SetProperty(kKeptProperty, wxString::From8BitData(rtf.data(), rtf.size()));
}

RtfElement PictureElement(const wxRichTextImage& image) {
  RtfElement element;
  // This test comes first: a placeholder is itself a PNG image, and without it the grey box would
  // be saved in place of the kept RTF.
  if (image.GetProperties().HasProperty(kKeptProperty)) {
    element.kind = RtfElement::Kind::kKept;
    // The reverse of From8BitData in WriteKept, one character per byte, so binary data inside the
    // piece survives unchanged.
    const wxCharBuffer bytes = image.GetProperties().GetPropertyString(kKeptProperty).To8BitData();
    element.text.assign(bytes.data(), bytes.length());
    return element;
  }
  element.kind = RtfElement::Kind::kPicture;
  const wxRichTextImageBlock& block = const_cast<wxRichTextImage&>(image).GetImageBlock();
  std::string bytes(reinterpret_cast<const char*>(block.GetData()), block.GetDataSize());
  switch (block.GetImageType()) {
    case wxBITMAP_TYPE_PNG:
      element.picture = {RtfPicture::Kind::kPng, std::move(bytes)};
      return element;
    case wxBITMAP_TYPE_JPEG:
      element.picture = {RtfPicture::Kind::kJpeg, std::move(bytes)};
      return element;
    case wxBITMAP_TYPE_BMP:
      if (bytes.size() > kBmpFileHeader) {
        element.picture = {RtfPicture::Kind::kDib, bytes.substr(kBmpFileHeader)};
        return element;
      }
      break;
    default:
      break;
  }
  // Any other kind is stored as PNG.
  wxImage picture;
  // Load is not const, so it works on a copy. If decoding or encoding fails, the element is still
  // returned, as a PNG picture without bytes.
  wxRichTextImageBlock copy(block);
  wxMemoryOutputStream out;
  if (copy.Load(picture) && picture.SaveFile(out, wxBITMAP_TYPE_PNG)) {
    std::string png(out.GetSize(), '\0');
    out.CopyTo(png.data(), png.size());
    element.picture = {RtfPicture::Kind::kPng, std::move(png)};
  }
  return element;
}

}  // namespace

void WriteNoteDocument(wxRichTextCtrl& control, const RtfDocument& document) {
  const wxRichTextAttr before = control.GetDefaultStyleEx();
  // BeginStyle builds on the default style, so a format left over from typing would otherwise leak
  // into runs that set no colour, face or size. The old style is restored at the end.
  control.SetDefaultStyle(wxRichTextAttr());
  for (const RtfElement& element : document.elements) {
    switch (element.kind) {
      case RtfElement::Kind::kText:
        control.BeginStyle(AttrOf(element));
        control.WriteText(wxString::FromUTF8(element.text));
        control.EndStyle();
        break;
      case RtfElement::Kind::kParagraph:
        control.Newline();
        break;
      case RtfElement::Kind::kPicture:
        WritePicture(control, element.picture);
        break;
      case RtfElement::Kind::kKept:
        WriteKept(control, element.text);
        break;
    }
  }
  control.SetDefaultStyle(before);
}

RtfDocument ReadNoteDocument(const wxRichTextCtrl& control) {
  RtfDocument document;
  const wxRichTextObjectList& paragraphs = const_cast<wxRichTextCtrl&>(control).GetBuffer().GetChildren();
  bool first = true;
  for (wxRichTextObject* node : paragraphs) {
    auto* paragraph = wxDynamicCast(node, wxRichTextParagraph);
    if (!paragraph) continue;
    // The mark goes before every paragraph but the first, so two paragraphs give one mark and an
    // empty control gives no elements.
    if (!first) document.AddParagraph();
    first = false;
    for (wxRichTextObject* child : paragraph->GetChildren()) {
      if (auto* text = wxDynamicCast(child, wxRichTextPlainText)) {
        const RtfCharFormat format = FormatOf(text->GetAttributes());
        const std::string link = text->GetAttributes().HasURL() ? text->GetAttributes().GetURL().utf8_string() : "";
        const wxString value = text->GetText();
        // A line break inside a paragraph is stored as a paragraph end.
        size_t start = 0;
        // Runs one step past the end so that the last piece is written too. For "a", a break and
        // "b", i = 1 adds "a" and a paragraph end, and i = 3 adds "b".
        for (size_t i = 0; i <= value.length(); ++i) {
          if (i < value.length() && value[i] != wxRichTextLineBreakChar) continue;
          // Empty pieces are dropped and neighbours with equal format and link are joined, so runs
          // the control had split come out as one.
          document.AddText(value.Mid(start, i - start).utf8_string(), format, link);
          if (i < value.length()) document.AddParagraph();
          start = i + 1;
        }
      } else if (auto* image = wxDynamicCast(child, wxRichTextImage)) {
        document.elements.push_back(PictureElement(*image));
      }
    }
  }
  return document;
}
