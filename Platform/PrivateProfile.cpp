#include "Platform/PrivateProfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <mutex>
#include <optional>

#include "Platform/AtomicFile.h"
#include "Platform/ProfileFile_p.h"
#include "Platform/TextCodec.h"

namespace {

using Platform::ProfileFile::ReadStatus;

enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, Gbk };

struct Line {
  std::string text;  // UTF-8
  // Set when the line's bytes fit the file's encoding nowhere: the line is
  // skipped by every lookup and written back byte for byte.
  std::optional<std::string> raw;
};

struct Document {
  Encoding encoding = Encoding::Utf8;
  // A UTF-16 file of an odd length, read up to its last whole unit: a
  // write would have to drop or shift the odd byte, so none is made.
  bool cut = false;
  std::string eol = "\r\n";  // the line end of new files, as other programs expect
  std::vector<Line> lines;
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

const char* Charset(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf16Le: return "UTF-16LE";
    case Encoding::Utf16Be: return "UTF-16BE";
    case Encoding::Gbk: return "GBK";
    default: return "UTF-8";
  }
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// The first `count` characters of UTF-8 text, never splitting a character.
std::string CutToCharacters(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t chars = 0; i < text.size() && chars < count; ++chars) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return std::string(text.substr(0, i));
}

std::string_view StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// --- Reading -----------------------------------------------------------------

Encoding DetectEncoding(std::string_view bytes) {
  if (StartsWith(bytes, kUtf8Bom)) return Encoding::Utf8Bom;
  if (StartsWith(bytes, kUtf16LeBom)) return Encoding::Utf16Le;
  if (StartsWith(bytes, kUtf16BeBom)) return Encoding::Utf16Be;
  return Platform::IsValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Gbk;
}

size_t BomSize(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8Bom: return kUtf8Bom.size();
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: return 2;
    default: return 0;
  }
}

// An ASCII character as one code unit of the encoding.
std::string Unit(Encoding encoding, char c) {
  switch (encoding) {
    case Encoding::Utf16Le: return {c, '\0'};
    case Encoding::Utf16Be: return {'\0', c};
    default: return {c};
  }
}

void SplitLines(std::string_view text, Document& doc) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    doc.lines.push_back({std::string(line), std::nullopt});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

std::vector<std::string_view> SplitByteLines(std::string_view body) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < body.size()) {
    const size_t end = std::min(body.find('\n', start), body.size());
    std::string_view line = body.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A file without a mark that is neither UTF-8 nor GBK as a whole: whichever
// of the two reads more of its non-ASCII lines is the file's encoding, GBK
// when they read as many. Deciding once, for every line and for the lines a
// write adds, keeps a line written in one from being read in the other.
Encoding VoteEncoding(std::string_view body) {
  int utf8 = 0;
  int gbk = 0;
  for (std::string_view line : SplitByteLines(body)) {
    if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) continue;
    utf8 += Platform::IsValidUtf8(line) ? 1 : 0;
    gbk += Platform::ToUtf8(line, "GBK") ? 1 : 0;
  }
  return utf8 > gbk ? Encoding::Utf8 : Encoding::Gbk;
}

// The slow road for a file that does not decode as a whole: each line on its
// own in the file's encoding, so that one damaged line costs that line only.
void DecodeLineByLine(std::string_view body, Document& doc) {
  const bool wide = doc.encoding == Encoding::Utf16Le || doc.encoding == Encoding::Utf16Be;
  const size_t unit = wide ? 2 : 1;
  const std::string newline = Unit(doc.encoding, '\n');
  const std::string cr = Unit(doc.encoding, '\r');
  size_t start = 0;
  while (start < body.size()) {
    size_t end = start;
    while (end + unit <= body.size() && body.substr(end, unit) != newline) end += unit;
    if (end + unit > body.size()) end = body.size();
    std::string_view raw = body.substr(start, end - start);
    if (raw.size() >= unit && raw.substr(raw.size() - unit) == cr) raw.remove_suffix(unit);
    std::optional<std::string> text;
    if (doc.encoding == Encoding::Gbk || wide) {
      text = Platform::ToUtf8(raw, Charset(doc.encoding));
    } else if (Platform::IsValidUtf8(raw)) {
      text = std::string(raw);
    }
    if (text) {
      doc.lines.push_back({std::move(*text), std::nullopt});
    } else {
      doc.lines.push_back({std::string(), std::string(raw)});
    }
    start = end + unit;
  }
}

Document Parse(std::string_view bytes) {
  Document doc;
  doc.encoding = DetectEncoding(bytes);
  if ((doc.encoding == Encoding::Utf16Le || doc.encoding == Encoding::Utf16Be) && bytes.size() % 2 != 0) {
    std::fprintf(stderr, "INI file of an odd length in UTF-16: its last byte (0x%02X) is not read\n",
                 static_cast<unsigned>(static_cast<unsigned char>(bytes.back())));
    bytes.remove_suffix(1);
    doc.cut = true;
  }
  if (auto text = Platform::DecodeTextFile(bytes)) {
    if (text->find("\r\n") == std::string::npos && text->find('\n') != std::string::npos) doc.eol = "\n";
    SplitLines(*text, doc);
  } else {
    const std::string_view body = bytes.substr(BomSize(doc.encoding));
    if (doc.encoding == Encoding::Gbk) doc.encoding = VoteEncoding(body);
    DecodeLineByLine(body, doc);
    if (bytes.find(Unit(doc.encoding, '\r') + Unit(doc.encoding, '\n')) == std::string::npos) doc.eol = "\n";
  }
  return doc;
}

enum class Kind { Section, Entry, Other };

struct Parsed {
  Kind kind = Kind::Other;
  std::string_view name;
  std::string_view value;  // trimmed, quotes kept
};

Parsed Classify(const Line& line) {
  if (line.raw) return {};
  std::string_view s = Trim(line.text);
  if (s.empty() || s.front() == ';') return {};
  if (s.front() == '[') {
    size_t close = s.rfind(']');
    if (close == std::string_view::npos) return {};  // a broken header starts no section
    return {Kind::Section, Trim(s.substr(1, close - 1)), {}};
  }
  size_t eq = s.find('=');
  if (eq == std::string_view::npos) return {};
  std::string_view key = Trim(s.substr(0, eq));
  if (key.empty()) return {};
  return {Kind::Entry, key, Trim(s.substr(eq + 1))};
}

struct SectionRange {
  size_t header;
  size_t end;  // the next header or the end of the file
};

std::optional<SectionRange> FindSection(const Document& doc, std::string_view section) {
  std::string_view wanted = Trim(section);
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    Parsed p = Classify(doc.lines[i]);
    if (p.kind != Kind::Section || !SameName(p.name, wanted)) continue;
    size_t end = i + 1;
    while (end < doc.lines.size() && Classify(doc.lines[end]).kind != Kind::Section) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const Document& doc, const SectionRange& range, std::string_view key) {
  std::string_view wanted = Trim(key);
  for (size_t i = range.header + 1; i < range.end; ++i) {
    Parsed p = Classify(doc.lines[i]);
    if (p.kind == Kind::Entry && SameName(p.name, wanted)) return i;
  }
  return std::nullopt;
}

// Empty optional for a missing file.
std::optional<Document> Load(const std::filesystem::path& file) {
  auto read = Platform::ProfileFile::ReadBytes(file);
  if (read.status != ReadStatus::Ok) return std::nullopt;
  return Parse(read.bytes);
}

std::optional<std::string> LookUp(std::string_view section, std::string_view key, const std::filesystem::path& file) {
  auto doc = Load(file);
  if (!doc) return std::nullopt;
  auto range = FindSection(*doc, section);
  if (!range) return std::nullopt;
  auto line = FindKey(*doc, *range, key);
  if (!line) return std::nullopt;
  return std::string(StripQuotes(Classify(doc->lines[*line]).value));
}

// What every read of the file sees: each section name (its first header)
// with the entries of that section, in file order.
struct SectionView {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;  // values trimmed, quotes kept
  friend bool operator==(const SectionView&, const SectionView&) = default;
};

std::vector<SectionView> View(const Document& doc) {
  std::vector<SectionView> view;
  std::optional<size_t> current;  // index into view of the section being read, if it is a first one
  for (const Line& line : doc.lines) {
    const Parsed p = Classify(line);
    if (p.kind == Kind::Section) {
      current.reset();
      const bool seen = std::any_of(view.begin(), view.end(), [&](const SectionView& s) { return SameName(s.name, p.name); });
      if (!seen) {
        view.push_back({std::string(p.name), {}});
        current = view.size() - 1;
      }
    } else if (p.kind == Kind::Entry && current) {
      view[*current].entries.emplace_back(std::string(p.name), std::string(p.value));
    }
  }
  return view;
}

// --- Writing -----------------------------------------------------------------

std::optional<std::string> Encode(const Document& doc, Encoding encoding) {
  std::string out;
  switch (encoding) {
    case Encoding::Utf8Bom: out = kUtf8Bom; break;
    case Encoding::Utf16Le: out = kUtf16LeBom; break;
    case Encoding::Utf16Be: out = kUtf16BeBom; break;
    default: break;
  }
  const bool utf8 = encoding == Encoding::Utf8 || encoding == Encoding::Utf8Bom;
  auto encode = [&](std::string_view text) -> std::optional<std::string> {
    if (utf8) return std::string(text);
    return Platform::FromUtf8(text, Charset(encoding));
  };
  auto eol = encode(doc.eol);
  if (!eol) return std::nullopt;
  for (const Line& line : doc.lines) {
    if (line.raw) {
      out += *line.raw;
    } else {
      auto bytes = encode(line.text);
      if (!bytes) return std::nullopt;
      out += *bytes;
    }
    out += *eol;
  }
  return out;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool ReadsBackAsWritten(std::string_view section, std::string_view key, std::string_view value) {
  if (Trim(section).empty() || HasLineBreak(section) || section.find(']') != std::string_view::npos) return false;
  std::string_view k = Trim(key);
  if (k.empty() || HasLineBreak(k) || k.find('=') != std::string_view::npos || k.front() == '[' || k.front() == ';')
    return false;
  return !HasLineBreak(value);
}

// Writers of one process take turns, so that two changes to the same file
// both arrive.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    std::size_t size, const std::filesystem::path& file) {
  if (size == 0) return std::string();
  auto value = LookUp(section, key, file);
  return CutToCharacters(value ? std::string_view(*value) : TrimRight(defaultValue), size - 1);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::filesystem::path& file) {
  auto value = LookUp(section, key, file);
  return value ? *value : std::string(TrimRight(defaultValue));
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& file) {
  auto value = LookUp(section, key, file);
  if (!value || value->empty()) return defaultValue;
  std::string_view s = *value;
  bool negative = false;
  if (s.front() == '-' || s.front() == '+') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Wraps around past 32 bits, as the Windows function does.
  std::uint32_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    n = n * 10u + static_cast<std::uint32_t>(c - '0');
  }
  if (negative) n = 0u - n;
  return static_cast<int>(n);
}

std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(std::string_view section,
                                                                          const std::filesystem::path& file) {
  std::vector<std::pair<std::string, std::string>> entries;
  auto doc = Load(file);
  if (!doc) return entries;
  auto range = FindSection(*doc, section);
  if (!range) return entries;
  for (size_t i = range->header + 1; i < range->end; ++i) {
    Parsed p = Classify(doc->lines[i]);
    if (p.kind == Kind::Entry) entries.emplace_back(std::string(p.name), std::string(p.value));
  }
  return entries;
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::filesystem::path& file) {
  if (!ReadsBackAsWritten(section, key, value) || !Platform::IsValidUtf8(section) || !Platform::IsValidUtf8(key) ||
      !Platform::IsValidUtf8(value))
    return false;
  std::lock_guard lock(WriteMutex());

  Document doc;
  auto read = Platform::ProfileFile::ReadBytes(file);
  if (read.status == ReadStatus::Failed) return false;
  if (read.status == ReadStatus::Ok) doc = Parse(read.bytes);
  if (doc.cut) return false;

  // What the file must read as afterwards: as before, with this one value.
  std::vector<SectionView> expected = View(doc);
  const std::string_view k = Trim(key);
  {
    auto it = std::find_if(expected.begin(), expected.end(), [&](const SectionView& s) { return SameName(s.name, Trim(section)); });
    if (it == expected.end()) it = expected.insert(expected.end(), SectionView{std::string(Trim(section)), {}});
    auto entry = std::find_if(it->entries.begin(), it->entries.end(), [&](const auto& e) { return SameName(e.first, k); });
    if (entry == it->entries.end()) entry = it->entries.insert(it->entries.end(), {std::string(k), {}});
    entry->second = std::string(Trim(value));
  }

  auto range = FindSection(doc, section);
  if (!range) {
    doc.lines.push_back({"[" + std::string(Trim(section)) + "]", std::nullopt});
    doc.lines.push_back({std::string(k) + "=" + std::string(value), std::nullopt});
  } else if (auto at = FindKey(doc, *range, key)) {
    // The stored spelling of the name stays.
    doc.lines[*at].text = std::string(Classify(doc.lines[*at]).name) + "=" + std::string(value);
  } else {
    size_t insert = range->header + 1;
    for (size_t i = range->header + 1; i < range->end; ++i)
      if (Classify(doc.lines[i]).kind == Kind::Entry) insert = i + 1;
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(insert),
                     Line{std::string(k) + "=" + std::string(value), std::nullopt});
  }

  auto bytes = Encode(doc, doc.encoding);
  if (!bytes && doc.encoding == Encoding::Gbk) {
    // Undecodable lines are GBK bytes that must not be mixed into UTF-8.
    bool hasRaw = false;
    for (const Line& line : doc.lines) hasRaw = hasRaw || line.raw.has_value();
    if (!hasRaw) bytes = Encode(doc, Encoding::Utf8Bom);
  }
  // A file whose damaged lines shift what follows them (an odd byte in
  // UTF-16) would take the new line where no read finds it: refused.
  if (!bytes || View(Parse(*bytes)) != expected) return false;
  return Platform::ReplaceFileAtomically(file, *bytes);
}
