#include "Folivex/recordview/notes/RtfReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <iconv.h>
#include <map>

#include "SRC/Utf8Append.h"

namespace {

// Groups nested deeper than this are read as skipped: real documents stay
// far below it, and it bounds the state kept per group.
constexpr size_t kMaxDepth = 200;
// \uc counts above this are no real writer's.
constexpr int kMaxUc = 8;

enum class Destination { kBody, kFontTable, kColorTable, kFieldInstruction, kPicture, kSkip, kKeep };

struct Frame {
  Destination destination = Destination::kBody;
  size_t start = 0;  // offset of the group's "{"
  bool bold = false, italic = false, underline = false;
  RtfScript script = RtfScript::kNormal;
  int font = -1;  // -1: the default font
  int color = 0;
  int halfPoints = 0;
  int uc = 1;
  int field = -1;      // index into the fields
  bool fieldResult = false;
  int picture = -1;    // index into the pictures
  bool starred = false;  // the group began with \*
  bool sawWord = false;  // a control word came in this group already
};

struct FontEntry {
  int number = 0;
  int charset = -1;
  std::string name;
};

struct Field {
  std::string instruction;
};

struct PictureState {
  std::optional<RtfPicture::Kind> kind;
  std::string bytes;
  int pendingNibble = -1;
  bool broken = false;
};

const char* CharsetCodePage(int charset) {
  switch (charset) {
    case 2: return "CP1252";
    case 77: return "MACINTOSH";
    case 128: return "CP932";
    case 129: return "CP949";
    case 130: return "JOHAB";
    case 134: return "GBK";
    case 136: return "BIG5";
    case 161: return "CP1253";
    case 162: return "CP1254";
    case 163: return "CP1258";
    case 177: return "CP1255";
    case 178: return "CP1256";
    case 186: return "CP1257";
    case 204: return "CP1251";
    case 222: return "CP874";
    case 238: return "CP1250";
    case 254: return "CP437";
    default: return nullptr;
  }
}

std::string CodePageName(long codePage) {
  switch (codePage) {
    case 936: return "GBK";
    case 950: return "BIG5";
    case 65001: return "UTF-8";
    case 10000: return "MACINTOSH";
    default: return "CP" + std::to_string(codePage);
  }
}

// Bytes of a code page as UTF-8, one converter per code page kept for the
// whole document (a note changes code page with every font). What the code
// page does not take is read byte by byte: a pair when it makes a
// character, else the Western code page's character, so a stray byte never
// loses the text around it.
class Decoder {
 public:
  std::string Decode(const std::string& bytes, const std::string& codePage) {
    std::string out;
    iconv_t cd = Converter(codePage);
    if (Convert(cd, bytes, out)) return out;
    out.clear();
    iconv_t western = Converter("CP1252");
    for (size_t i = 0; i < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte < 0x80) {
        out += static_cast<char>(byte);
        ++i;
      } else if (i + 1 < bytes.size() && Convert(cd, bytes.substr(i, 2), out)) {
        i += 2;
      } else {
        if (!Convert(western, bytes.substr(i, 1), out)) AppendUtf8(out, 0xFFFD);
        ++i;
      }
    }
    return out;
  }

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

  // Converters live as long as their thread: opening one costs more than
  // reading a note. Code page names come from the notes, so their number
  // is bounded.
  static iconv_t Converter(const std::string& codePage) {
    static constexpr size_t kMaxConverters = 64;
    thread_local std::map<std::string, iconv_t> converters;
    auto found = converters.find(codePage);
    if (found != converters.end()) return found->second;
    const iconv_t cd = iconv_open("UTF-8", codePage.c_str());
    if (converters.size() < kMaxConverters) converters.emplace(codePage, cd);
    else if (cd != kNone) {
      iconv_close(cd);
      return kNone;
    }
    return cd;
  }

  // Appends the conversion of `bytes` to `out`; false (out unchanged) when
  // the code page does not take them all.
  static bool Convert(iconv_t cd, const std::string& bytes, std::string& out) {
    if (cd == kNone) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string converted(bytes.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = converted.data();
    size_t outLeft = converted.size();
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
    converted.resize(converted.size() - outLeft);
    out += converted;
    return true;
  }
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// The target of a HYPERLINK field's instruction: its first argument that is
// not a switch, quoted or not. Empty for other fields.
std::string HyperlinkTarget(std::string_view instruction) {
  size_t pos = instruction.find_first_not_of(" \t\r\n");
  if (pos == std::string_view::npos) return {};
  instruction.remove_prefix(pos);
  if (!StartsWithNoCase(instruction, "HYPERLINK")) return {};
  instruction.remove_prefix(9);
  while (!instruction.empty()) {
    pos = instruction.find_first_not_of(" \t\r\n");
    if (pos == std::string_view::npos) return {};
    instruction.remove_prefix(pos);
    if (instruction.front() == '"') {
      const size_t end = instruction.find('"', 1);
      return std::string(instruction.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    }
    const size_t end = instruction.find_first_of(" \t\r\n\"");
    const std::string_view token = instruction.substr(0, end);
    if (token.front() != '\\') return std::string(token);
    // A switch; \l, \m, \n, \o, \t take no argument that names the target.
    instruction.remove_prefix(token.size());
  }
  return {};
}

class Reader {
 public:
  explicit Reader(std::string_view rtf) : in_(rtf) { frames_.push_back(Frame{}); }

  RtfDocument Run() {
    while (pos_ < in_.size()) Step();
    if (highSurrogate_) AddCodePoint(0xFFFD);
    EmitText();
    while (frames_.size() > 1) CloseGroup(false);
    if (!document_.elements.empty() && document_.elements.back().kind == RtfElement::Kind::kParagraph)
      document_.elements.pop_back();
    return std::move(document_);
  }

 private:
  Frame& Top() { return frames_.back(); }

  void Step() {
    const char c = in_[pos_];
    if (overflow_ > 0 && c != '{' && c != '}') {
      SkipTooDeep();
      return;
    }
    if (skip_ > 0 && c != '{' && c != '}') {
      SkipOneFallback();
      return;
    }
    if (highSurrogate_ && !NextIsUnicodeWord()) {
      // A high half without its low half.
      highSurrogate_.reset();
      AddCodePoint(0xFFFD);
    }
    switch (c) {
      case '{':
        skip_ = 0;
        ++pos_;
        OpenGroup();
        return;
      case '}':
        skip_ = 0;
        ++pos_;
        CloseGroup(true);
        return;
      case '\\':
        ControlWord();
        return;
      case '\r':
      case '\n':
        ++pos_;
        return;
      default:
        ++pos_;
        Literal(c);
    }
  }

  // Content of a group nested too deep: read over, \bin data included.
  void SkipTooDeep() {
    if (in_[pos_++] != '\\' || pos_ >= in_.size()) return;
    if (!std::isalpha(static_cast<unsigned char>(in_[pos_]))) {
      ++pos_;
      return;
    }
    if (ReadWord() == "bin") SkipBinary(nullptr);
  }

  bool NextIsUnicodeWord() const {
    return pos_ + 2 < in_.size() && in_[pos_] == '\\' && in_[pos_ + 1] == 'u' &&
           (std::isdigit(static_cast<unsigned char>(in_[pos_ + 2])) || in_[pos_ + 2] == '-');
  }

  // One character that stands in for the \uN just read.
  void SkipOneFallback() {
    --skip_;
    if (in_[pos_] != '\\') {
      if (in_[pos_] == '\r' || in_[pos_] == '\n') ++skip_;
      ++pos_;
      return;
    }
    if (pos_ + 1 < in_.size() && in_[pos_ + 1] == '\'') {
      pos_ = std::min(in_.size(), pos_ + 4);
      return;
    }
    // A control word or symbol counts as one.
    ++pos_;
    if (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) {
      ReadWord();
    } else if (pos_ < in_.size()) {
      ++pos_;
    }
  }

  void OpenGroup() {
    EmitText();
    if (overflow_ > 0 || frames_.size() >= kMaxDepth) {
      ++overflow_;
      return;
    }
    // A group inside makes a later word no destination of this one.
    Top().sawWord = true;
    Frame frame = Top();
    frame.start = pos_ - 1;
    frame.starred = false;
    frame.sawWord = false;
    if (frame.destination == Destination::kKeep) frame.destination = Destination::kSkip;
    frames_.push_back(frame);
  }

  // `closed`: by its "}"; false when the input ended inside the group.
  void CloseGroup(bool closed) {
    EmitText();
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    if (frames_.size() <= 1) return;  // an extra closing brace
    const Frame frame = Top();
    frames_.pop_back();
    const Destination outer = Top().destination;
    if (frame.destination == Destination::kPicture && outer != Destination::kPicture && outer != Destination::kSkip)
      FinishPicture(frame, closed);
    // A piece cut off by the end of the input is not kept: written back it
    // would take what follows it into itself.
    if (frame.destination == Destination::kKeep && closed) Keep(frame);
  }

  void Keep(const Frame& closed) {
    RtfElement element;
    element.kind = RtfElement::Kind::kKept;
    element.text = std::string(in_.substr(closed.start, pos_ - closed.start));
    document_.elements.push_back(std::move(element));
  }

  void FinishPicture(const Frame& closed, bool complete) {
    PictureState& state = pictures_[static_cast<size_t>(closed.picture)];
    if (state.kind && !state.broken && state.pendingNibble < 0 && !state.bytes.empty()) {
      RtfElement element;
      element.kind = RtfElement::Kind::kPicture;
      element.picture.kind = *state.kind;
      element.picture.bytes = std::move(state.bytes);
      document_.elements.push_back(std::move(element));
      return;
    }
    if (complete) Keep(closed);
  }

  void Literal(char c) {
    // Text first in a group: a destination word after it is no destination.
    Top().sawWord = true;
    switch (Top().destination) {
      case Destination::kPicture: {
        PictureState& state = pictures_[static_cast<size_t>(Top().picture)];
        if (c == ' ' || c == '\t') return;
        const int value = HexValue(c);
        if (value < 0) {
          state.broken = true;
        } else if (state.pendingNibble < 0) {
          state.pendingNibble = value;
        } else {
          state.bytes += static_cast<char>(state.pendingNibble * 16 + value);
          state.pendingNibble = -1;
        }
        return;
      }
      case Destination::kSkip:
      case Destination::kKeep:
        return;
      case Destination::kColorTable:
        if (c == ';') {
          colors_.push_back(colorSet_ ? std::optional<std::uint32_t>((red_ << 16) | (green_ << 8) | blue_) : std::nullopt);
          red_ = green_ = blue_ = 0;
          colorSet_ = false;
        }
        return;
      case Destination::kFontTable:
        if (c == ';') {
          EmitText();
          currentFont_ = -1;
          return;
        }
        break;
      default:
        break;
    }
    if (c == '\t') {
      EmitBytes();
      pendingText_ += '\t';
      return;
    }
    if (static_cast<unsigned char>(c) < 0x20) return;
    pendingBytes_ += c;
  }

  // The name of the control word at pos_ (letters only).
  std::string_view ReadWord() {
    const size_t begin = pos_;
    while (pos_ < in_.size() && pos_ - begin < 32 && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
    const std::string_view word = in_.substr(begin, pos_ - begin);
    hasParam_ = false;
    param_ = 0;
    const size_t paramBegin = pos_;
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    std::int64_t value = 0;
    size_t digits = 0;
    while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
      if (digits < 10) value = value * 10 + (in_[pos_] - '0');
      ++digits;
      ++pos_;
    }
    if (digits > 0) {
      hasParam_ = true;
      value = std::clamp<std::int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX);
      param_ = static_cast<std::int32_t>(value);
    } else if (negative) {
      pos_ = paramBegin;
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    return word;
  }

  void ControlWord() {
    ++pos_;
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      Symbol(c);
      return;
    }
    const std::string word(ReadWord());
    Word(word);
  }

  void Symbol(char c) {
    // A symbol is text (or a mark before a destination's word): a
    // destination word after text would take that text into a kept piece
    // as well, and a save would give it twice.
    if (c != '*') Top().sawWord = true;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Literal(c);
        return;
      case '\'': {
        if (pos_ + 2 > in_.size()) {
          pos_ = in_.size();
          return;
        }
        const int high = HexValue(in_[pos_]), low = HexValue(in_[pos_ + 1]);
        if (high < 0 || low < 0) return;  // broken: the two characters are read as text
        pos_ += 2;
        const char byte = static_cast<char>(high * 16 + low);
        if (Top().destination == Destination::kPicture) return;
        if (Top().destination == Destination::kColorTable || Top().destination == Destination::kSkip ||
            Top().destination == Destination::kKeep)
          return;
        pendingBytes_ += byte;
        return;
      }
      case '*':
        Top().starred = true;
        return;
      case '~':
        AddCodePoint(0x00A0);
        return;
      case '_':
        AddCodePoint(0x2011);
        return;
      case '\n':
      case '\r':
        Word("par");
        return;
      default:
        return;  // \- and the rest: nothing to show
    }
  }

  void AddCodePoint(char32_t cp) {
    // Control characters are no text of a note (the tab aside).
    if (cp < 0x20 && cp != '\t') return;
    const Destination d = Top().destination;
    if (d == Destination::kPicture || d == Destination::kSkip || d == Destination::kKeep || d == Destination::kColorTable)
      return;
    EmitBytes();
    AppendUtf8(pendingText_, cp);
  }

  void Unicode() {
    int value = param_;
    if (value < 0) value += 65536;
    // Pictures and skipped or kept groups hold no text, so nothing stands in
    // for the character there: a kept piece then reads the same wherever it
    // is written back, whatever \uc is in force around it.
    const Destination d = Top().destination;
    skip_ = d == Destination::kPicture || d == Destination::kSkip || d == Destination::kKeep ? 0 : Top().uc;
    if (!hasParam_ || param_ < -32768 || value > 0xFFFF) {
      AddCodePoint(0xFFFD);
      return;
    }
    const auto unit = static_cast<char32_t>(value);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (highSurrogate_) AddCodePoint(0xFFFD);
      highSurrogate_ = unit;
      return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (!highSurrogate_) {
        AddCodePoint(0xFFFD);
        return;
      }
      const char32_t cp = 0x10000 + ((*highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
      highSurrogate_.reset();
      AddCodePoint(cp);
      return;
    }
    if (unit == 0) return;
    AddCodePoint(unit);
  }

  void Word(const std::string& word) {
    if (word == "u") {
      Top().sawWord = true;
      Unicode();
      return;
    }
    EmitText();
    Frame& frame = Top();
    const bool first = !frame.sawWord;
    frame.sawWord = true;
    if (frame.destination == Destination::kSkip || frame.destination == Destination::kKeep) {
      if (word == "bin") SkipBinary(nullptr);
      return;
    }
    if (word == "uc") {
      frame.uc = std::clamp(param_, 0, kMaxUc);
      return;
    }
    // Destinations open only in the text itself: inside a picture, a table
    // or a field's instruction the words are theirs.
    if (first && frame.destination == Destination::kBody && StartDestination(word)) return;
    if (frame.starred && first) {
      frame.destination = Destination::kSkip;
      return;
    }
    const int on = hasParam_ ? param_ != 0 : 1;
    if (frame.destination == Destination::kPicture) {
      PictureState& state = pictures_[static_cast<size_t>(frame.picture)];
      if (word == "pngblip") state.kind = RtfPicture::Kind::kPng;
      else if (word == "jpegblip") state.kind = RtfPicture::Kind::kJpeg;
      else if (word == "dibitmap") state.kind = RtfPicture::Kind::kDib;
      else if (word == "wmetafile" || word == "emfblip" || word == "macpict" || word == "pmmetafile" || word == "wbitmap")
        state.broken = true;  // a kind this editor cannot draw: kept as written
      else if (word == "bin") SkipBinary(&state.bytes);
      return;
    }
    if (frame.destination == Destination::kFontTable) {
      if (word == "f") {
        currentFont_ = static_cast<int>(fonts_.size());
        fonts_.push_back(FontEntry{param_, -1, {}});
      } else if (word == "fcharset" && currentFont_ >= 0) {
        fonts_[static_cast<size_t>(currentFont_)].charset = param_;
      }
      return;
    }
    if (frame.destination == Destination::kColorTable) {
      const auto component = static_cast<std::uint32_t>(std::clamp(param_, 0, 255));
      if (word == "red") { red_ = component; colorSet_ = true; }
      else if (word == "green") { green_ = component; colorSet_ = true; }
      else if (word == "blue") { blue_ = component; colorSet_ = true; }
      return;
    }
    if (word == "b") frame.bold = on;
    else if (word == "i") frame.italic = on;
    else if (word == "ul" || word == "uld" || word == "uldb" || word == "uldash" || word == "ulw" || word == "ulwave" ||
             word == "ulth" || word == "uldashd" || word == "uldashdd" || word == "ulhair")
      frame.underline = on;
    else if (word == "ulnone") frame.underline = false;
    else if (word == "super") frame.script = RtfScript::kSuperscript;
    else if (word == "sub") frame.script = RtfScript::kSubscript;
    else if (word == "nosupersub") frame.script = RtfScript::kNormal;
    else if (word == "cf") frame.color = std::max(param_, 0);
    else if (word == "f") frame.font = param_;
    else if (word == "fs") frame.halfPoints = std::clamp(hasParam_ ? param_ : 24, 0, 3276);
    else if (word == "plain") {
      frame.bold = frame.italic = frame.underline = false;
      frame.script = RtfScript::kNormal;
      frame.font = -1;
      frame.color = 0;
      frame.halfPoints = 0;
    } else if (word == "par" || word == "line") {
      if (frame.destination == Destination::kBody) document_.AddParagraph();
    } else if (word == "tab") AddCodePoint('\t');
    else if (word == "emdash") AddCodePoint(0x2014);
    else if (word == "endash") AddCodePoint(0x2013);
    else if (word == "lquote") AddCodePoint(0x2018);
    else if (word == "rquote") AddCodePoint(0x2019);
    else if (word == "ldblquote") AddCodePoint(0x201C);
    else if (word == "rdblquote") AddCodePoint(0x201D);
    else if (word == "bullet") AddCodePoint(0x2022);
    else if (word == "ansicpg" && hasParam_) codePage_ = CodePageName(param_);
    else if (word == "mac") codePage_ = "MACINTOSH";
    else if (word == "pc") codePage_ = "CP437";
    else if (word == "pca") codePage_ = "CP850";
    else if (word == "deff") defaultFont_ = param_;
    else if (word == "bin") SkipBinary(nullptr);
  }

  // Words that open a destination when they come first in their group.
  bool StartDestination(const std::string& word) {
    Frame& frame = Top();
    if (word == "fonttbl") {
      frame.destination = Destination::kFontTable;
    } else if (word == "colortbl") {
      frame.destination = Destination::kColorTable;
    } else if (word == "field") {
      frame.field = static_cast<int>(fields_.size());
      fields_.emplace_back();
      frame.fieldResult = false;
    } else if (word == "fldinst") {
      frame.destination = frame.field >= 0 ? Destination::kFieldInstruction : Destination::kSkip;
    } else if (word == "fldrslt") {
      frame.fieldResult = true;
    } else if (word == "pict") {
      frame.destination = Destination::kPicture;
      frame.picture = static_cast<int>(pictures_.size());
      pictures_.emplace_back();
    } else if (word == "object") {
      frame.destination = Destination::kKeep;
    } else if (word == "shppict") {
      // The picture inside is the one to show.
    } else if (word == "nonshppict" || word == "info" || word == "stylesheet" || word == "header" ||
               word == "footer" || word == "headerl" || word == "headerr" || word == "headerf" ||
               word == "footerl" || word == "footerr" || word == "footerf" || word == "footnote" ||
               word == "annotation" || word == "xe" || word == "tc" || word == "txe" || word == "rxe" ||
               word == "private") {
      frame.destination = Destination::kSkip;
    } else {
      return false;
    }
    return true;
  }

  void SkipBinary(std::string* into) {
    const size_t count = std::min(static_cast<size_t>(std::max(param_, 0)), in_.size() - pos_);
    if (into) into->append(in_.substr(pos_, count));
    pos_ += count;
  }

  std::string CurrentCodePage() const {
    const Frame& frame = frames_.back();
    int number = frame.font;
    if (frame.destination == Destination::kFontTable) {
      if (currentFont_ >= 0)
        if (const char* cp = CharsetCodePage(fonts_[static_cast<size_t>(currentFont_)].charset)) return cp;
      return codePage_;
    }
    if (number < 0) number = defaultFont_;
    if (const FontEntry* font = FindFont(number))
      if (const char* cp = CharsetCodePage(font->charset)) return cp;
    return codePage_;
  }

  const FontEntry* FindFont(int number) const {
    for (const FontEntry& font : fonts_)
      if (font.number == number) return &font;
    return nullptr;
  }

  void EmitBytes() {
    if (pendingBytes_.empty()) return;
    // Control characters of odd code pages are no text of a note.
    for (char c : decoder_.Decode(pendingBytes_, CurrentCodePage()))
      if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') pendingText_ += c;
    pendingBytes_.clear();
  }

  void EmitText() {
    EmitBytes();
    if (pendingText_.empty()) return;
    const Frame& frame = Top();
    switch (frame.destination) {
      case Destination::kBody: {
        RtfCharFormat format;
        format.bold = frame.bold;
        format.italic = frame.italic;
        format.underline = frame.underline;
        format.script = frame.script;
        format.halfPoints = frame.halfPoints;
        if (frame.color > 0 && static_cast<size_t>(frame.color) < colors_.size())
          format.color = colors_[static_cast<size_t>(frame.color)];
        if (frame.font >= 0 && frame.font != defaultFont_)
          if (const FontEntry* font = FindFont(frame.font)) format.face = font->name;
        std::string link;
        if (frame.fieldResult && frame.field >= 0)
          link = HyperlinkTarget(fields_[static_cast<size_t>(frame.field)].instruction);
        document_.AddText(pendingText_, format, link);
        break;
      }
      case Destination::kFontTable:
        // A tab is no part of a face name.
        if (currentFont_ >= 0)
          for (char c : pendingText_)
            if (c != '\t') fonts_[static_cast<size_t>(currentFont_)].name += c;
        break;
      case Destination::kFieldInstruction:
        fields_[static_cast<size_t>(frame.field)].instruction += pendingText_;
        break;
      default:
        break;
    }
    pendingText_.clear();
  }

  std::string_view in_;
  Decoder decoder_;
  size_t pos_ = 0;
  std::vector<Frame> frames_;
  size_t overflow_ = 0;
  int skip_ = 0;
  bool hasParam_ = false;
  std::int32_t param_ = 0;
  std::optional<char32_t> highSurrogate_;
  std::string pendingBytes_;
  std::string pendingText_;
  std::string codePage_ = "CP1252";
  int defaultFont_ = 0;
  std::vector<FontEntry> fonts_;
  int currentFont_ = -1;
  std::vector<std::optional<std::uint32_t>> colors_;
  std::uint32_t red_ = 0, green_ = 0, blue_ = 0;
  bool colorSet_ = false;
  std::vector<Field> fields_;
  std::vector<PictureState> pictures_;
  RtfDocument document_;
};

}  // namespace

RtfDocument ReadRtf(std::string_view rtf) { return Reader(rtf).Run(); }
