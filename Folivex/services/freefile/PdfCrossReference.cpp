#include "Folivex/services/freefile/PdfCrossReference.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Outside bytes: every read is bounded by the bytes and by the limits here.

// Dictionaries and arrays nest this deep at most in what is read: a
// trailer or a stream's dictionary nests two or three levels.
constexpr int kMaxDepth = 32;
// An offset points at white space or a comment before its object at most
// this far ahead: writers point at the object's first digit, and a longer
// search per entry would make a file of many entries a quadratic read.
constexpr std::size_t kHeaderWindow = 1024;
// Decoded cross-reference streams of one file together: an entry takes at
// most 20 bytes, so this names over three million objects, more than any
// full text has; a file that asks for more is no PDF a writer made.
constexpr std::size_t kDecodedLimit = std::size_t{64} << 20;

bool IsWhite(char c) { return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool IsDelimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}
bool IsRegular(char c) { return !IsWhite(c) && !IsDelimiter(c); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The values of a dictionary this check reads: integers, names,
// references, and arrays and dictionaries of them; all else is kOther.
struct Value {
  enum class Kind { kOther, kInteger, kName, kReference, kArray, kDictionary };
  Kind kind = Kind::kOther;
  long long integer = 0;
  std::string name;
  std::vector<std::string> keys;  // of a dictionary, beside its items
  std::vector<Value> items;

  const Value* Find(const std::string& key) const {
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) return &items[i];
    return nullptr;
  }
  std::optional<long long> Integer(const std::string& key) const {
    const Value* value = Find(key);
    if (!value || value->kind != Kind::kInteger) return std::nullopt;
    return value->integer;
  }
};

// Tokens of the file from a position on, never past `end`.
class Lexer {
 public:
  Lexer(std::string_view pdf, std::size_t at, std::size_t end) : pdf_(pdf), at_(at), end_(end) {}

  std::size_t At() const { return at_; }

  void SkipWhite() {
    while (at_ < end_) {
      if (IsWhite(pdf_[at_])) {
        ++at_;
      } else if (pdf_[at_] == '%') {
        while (at_ < end_ && pdf_[at_] != '\r' && pdf_[at_] != '\n') ++at_;
      } else {
        break;
      }
    }
  }

  // An integer without sign or fraction ("12", not "12.5" nor "12a").
  std::optional<long long> Integer() {
    SkipWhite();
    const std::size_t start = at_;
    long long value = 0;
    // 18 digits stay below 2^63.
    while (at_ < end_ && IsDigit(pdf_[at_]) && at_ - start < 18) value = value * 10 + (pdf_[at_++] - '0');
    if (at_ == start || EndsInsideToken()) {
      at_ = start;
      return std::nullopt;
    }
    return value;
  }

  bool Keyword(std::string_view word) {
    SkipWhite();
    if (end_ - at_ < word.size() || pdf_.substr(at_, word.size()) != word) return false;
    const std::size_t start = at_;
    at_ += word.size();
    if (EndsInsideToken()) {
      at_ = start;
      return false;
    }
    return true;
  }

  bool ReadValue(Value& value, int depth) {
    SkipWhite();
    if (at_ >= end_ || depth > kMaxDepth) return false;
    const char c = pdf_[at_];
    if (c == '/') {
      value.kind = Value::Kind::kName;
      const std::size_t start = ++at_;
      while (at_ < end_ && IsRegular(pdf_[at_])) ++at_;
      value.name = std::string(pdf_.substr(start, at_ - start));
      return true;
    }
    if (c == '<' && at_ + 1 < end_ && pdf_[at_ + 1] == '<') return ReadDictionary(value, depth);
    if (c == '<') return SkipPast('>');
    if (c == '(') return SkipLiteralString();
    if (c == '[') {
      ++at_;
      value.kind = Value::Kind::kArray;
      for (;;) {
        SkipWhite();
        if (at_ >= end_) return false;
        if (pdf_[at_] == ']') {
          ++at_;
          return true;
        }
        value.items.emplace_back();
        if (!ReadValue(value.items.back(), depth + 1)) return false;
      }
    }
    if (IsDigit(c)) {
      const std::optional<long long> number = Integer();
      if (number) {
        const std::size_t after = at_;
        if (Integer() && Keyword("R")) {
          value.kind = Value::Kind::kReference;
          value.integer = *number;
          return true;
        }
        at_ = after;
        value.kind = Value::Kind::kInteger;
        value.integer = *number;
        return true;
      }
    }
    if (!IsRegular(c)) return false;
    // A real number, a signed one, true, false, null.
    while (at_ < end_ && IsRegular(pdf_[at_])) ++at_;
    return true;
  }

 private:
  bool EndsInsideToken() const { return at_ < pdf_.size() && IsRegular(pdf_[at_]); }

  bool ReadDictionary(Value& value, int depth) {
    at_ += 2;
    value.kind = Value::Kind::kDictionary;
    for (;;) {
      SkipWhite();
      if (at_ + 1 < end_ && pdf_[at_] == '>' && pdf_[at_ + 1] == '>') {
        at_ += 2;
        return true;
      }
      Value key;
      if (at_ >= end_ || pdf_[at_] != '/' || !ReadValue(key, depth + 1)) return false;
      value.keys.push_back(std::move(key.name));
      value.items.emplace_back();
      if (!ReadValue(value.items.back(), depth + 1)) return false;
    }
  }

  bool SkipPast(char close) {
    while (at_ < end_ && pdf_[at_] != close) ++at_;
    if (at_ >= end_) return false;
    ++at_;
    return true;
  }

  bool SkipLiteralString() {
    int open = 0;
    while (at_ < end_) {
      const char c = pdf_[at_++];
      if (c == '\\') {
        if (at_ < end_) ++at_;
      } else if (c == '(') {
        ++open;
      } else if (c == ')' && --open == 0) {
        return true;
      }
    }
    return false;
  }

  std::string_view pdf_;
  std::size_t at_;
  std::size_t end_;
};

enum class Step { kGoOn, kBroken };

class Checker {
 public:
  explicit Checker(std::string_view pdf) : pdf_(pdf) {}

  CrossReference Run() {
    const std::size_t start = pdf_.rfind("startxref");
    if (start == std::string_view::npos) return CrossReference::kBroken;
    Lexer lexer(pdf_, start + 9, pdf_.size());
    const std::optional<long long> first = lexer.Integer();
    if (!first) return CrossReference::kBroken;
    std::vector<long long> pending{*first};
    // A /Prev that leads back to a section read already ends the chain.
    std::set<long long> read;
    while (!pending.empty()) {
      const long long offset = pending.back();
      pending.pop_back();
      if (!read.insert(offset).second) continue;
      if (Section(offset, pending) == Step::kBroken) return CrossReference::kBroken;
    }
    return unchecked_ ? CrossReference::kUnchecked : CrossReference::kHolds;
  }

 private:
  bool ObjectStartsAt(long long offset, long long number, long long generation) const {
    if (offset < 0 || static_cast<unsigned long long>(offset) >= pdf_.size()) return false;
    const std::size_t at = static_cast<std::size_t>(offset);
    Lexer lexer(pdf_, at, std::min(pdf_.size(), at + kHeaderWindow));
    return lexer.Integer() == number && lexer.Integer() == generation && lexer.Keyword("obj");
  }

  static void Follow(const Value& dictionary, const char* key, std::vector<long long>& pending) {
    if (const std::optional<long long> offset = dictionary.Integer(key)) pending.push_back(*offset);
  }

  Step Section(long long offset, std::vector<long long>& pending) {
    if (offset < 0 || static_cast<unsigned long long>(offset) >= pdf_.size()) return Step::kBroken;
    Lexer lexer(pdf_, static_cast<std::size_t>(offset), pdf_.size());
    if (lexer.Keyword("xref")) return Table(lexer, pending);
    return Stream(lexer, pending);
  }

  Step Table(Lexer& lexer, std::vector<long long>& pending) {
    while (!lexer.Keyword("trailer")) {
      const std::optional<long long> first = lexer.Integer();
      const std::optional<long long> count = lexer.Integer();
      if (!first || !count) return Step::kBroken;
      // Each entry is read from the bytes: a count larger than the table
      // ends at the first missing entry.
      for (long long k = 0; k < *count; ++k) {
        const std::optional<long long> at = lexer.Integer();
        const std::optional<long long> generation = lexer.Integer();
        if (!at || !generation) return Step::kBroken;
        if (lexer.Keyword("n")) {
          if (!ObjectStartsAt(*at, *first + k, *generation)) return Step::kBroken;
        } else if (!lexer.Keyword("f")) {
          return Step::kBroken;
        }
      }
    }
    Value trailer;
    if (!lexer.ReadValue(trailer, 0) || trailer.kind != Value::Kind::kDictionary) return Step::kBroken;
    Follow(trailer, "Prev", pending);
    Follow(trailer, "XRefStm", pending);
    return Step::kGoOn;
  }

  Step Stream(Lexer& lexer, std::vector<long long>& pending) {
    Value dictionary;
    if (!lexer.Integer() || !lexer.Integer() || !lexer.Keyword("obj") || !lexer.ReadValue(dictionary, 0) ||
        dictionary.kind != Value::Kind::kDictionary || !lexer.Keyword("stream"))
      return Step::kBroken;
    const Value* type = dictionary.Find("Type");
    if (!type || type->kind != Value::Kind::kName || type->name != "XRef") return Step::kBroken;
    Follow(dictionary, "Prev", pending);
    // The data begin after the keyword's line end (CR LF or LF).
    std::size_t data = lexer.At();
    if (data < pdf_.size() && pdf_[data] == '\r') ++data;
    if (data < pdf_.size() && pdf_[data] == '\n') ++data;
    const std::optional<long long> length = dictionary.Integer("Length");
    if (!length) {
      // A length kept in an object of its own.
      unchecked_ = true;
      return Step::kGoOn;
    }
    if (*length < 0 || static_cast<unsigned long long>(*length) > pdf_.size() - data) return Step::kBroken;
    bool unread = false;
    const std::optional<std::string> decoded =
        Decode(dictionary, pdf_.substr(data, static_cast<std::size_t>(*length)), unread);
    if (unread) {
      unchecked_ = true;
      return Step::kGoOn;
    }
    if (!decoded) return Step::kBroken;
    return Entries(dictionary, *decoded);
  }

  // The stream's bytes as its filter and predictor leave them; none when
  // they cannot be decoded, or are of a kind not read here (`unread`).
  std::optional<std::string> Decode(const Value& dictionary, std::string_view data, bool& unread) {
    const Value* filter = dictionary.Find("Filter");
    const Value* parameters = dictionary.Find("DecodeParms");
    if (filter && filter->kind == Value::Kind::kArray && filter->items.size() == 1) filter = &filter->items[0];
    if (parameters && parameters->kind == Value::Kind::kArray && parameters->items.size() == 1)
      parameters = &parameters->items[0];
    std::string bytes;
    if (!filter) {
      if (data.size() > budget_) return std::nullopt;
      budget_ -= data.size();
      bytes = std::string(data);
    } else if (filter->kind == Value::Kind::kName && filter->name == "FlateDecode") {
      std::optional<std::string> inflated = Inflate(data);
      if (!inflated) return std::nullopt;
      bytes = std::move(*inflated);
    } else {
      unread = true;
      return std::nullopt;
    }
    if (!parameters || parameters->kind != Value::Kind::kDictionary) return bytes;
    const long long predictor = parameters->Integer("Predictor").value_or(1);
    if (predictor == 1) return bytes;
    if (predictor < 10 || parameters->Integer("Colors").value_or(1) != 1 ||
        parameters->Integer("BitsPerComponent").value_or(8) != 8) {
      unread = true;
      return std::nullopt;
    }
    const long long columns = parameters->Integer("Columns").value_or(1);
    if (columns < 1 || static_cast<unsigned long long>(columns) > bytes.size()) return std::nullopt;
    return UndoPng(bytes, static_cast<std::size_t>(columns));
  }

  // The zlib data as far as they go: a reader takes what a damaged or
  // cut stream gives, and the entries then count what is missing.
  std::optional<std::string> Inflate(std::string_view data) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char block[16384];
    int result = Z_OK;
    while (result == Z_OK) {
      stream.next_out = reinterpret_cast<Bytef*>(block);
      stream.avail_out = sizeof block;
      result = inflate(&stream, Z_NO_FLUSH);
      const std::size_t made = sizeof block - stream.avail_out;
      if (made > budget_) {
        inflateEnd(&stream);
        return std::nullopt;
      }
      budget_ -= made;
      out.append(block, made);
      if (made == 0 && result == Z_OK) break;
    }
    inflateEnd(&stream);
    return out;
  }

  // PNG predictors, one filter byte before each row of `columns` bytes.
  static std::string UndoPng(const std::string& bytes, std::size_t columns) {
    std::string out;
    std::vector<unsigned char> above(columns, 0), row(columns, 0);
    for (std::size_t at = 0; bytes.size() - at >= columns + 1; at += columns + 1) {
      const unsigned char kind = static_cast<unsigned char>(bytes[at]);
      for (std::size_t i = 0; i < columns; ++i) {
        const unsigned char raw = static_cast<unsigned char>(bytes[at + 1 + i]);
        const int left = i > 0 ? row[i - 1] : 0, up = above[i], corner = i > 0 ? above[i - 1] : 0;
        int add = 0;
        switch (kind) {
          case 1: add = left; break;
          case 2: add = up; break;
          case 3: add = (left + up) / 2; break;
          case 4: {
            const int guess = left + up - corner;
            const int toLeft = std::abs(guess - left), toUp = std::abs(guess - up), toCorner = std::abs(guess - corner);
            add = toLeft <= toUp && toLeft <= toCorner ? left : toUp <= toCorner ? up : corner;
            break;
          }
          default: break;  // 0, and unknown kinds as readers take them
        }
        row[i] = static_cast<unsigned char>(raw + add);
      }
      out.append(reinterpret_cast<const char*>(row.data()), columns);
      above = row;
    }
    return out;
  }

  Step Entries(const Value& dictionary, const std::string& decoded) {
    const Value* widths = dictionary.Find("W");
    if (!widths || widths->kind != Value::Kind::kArray || widths->items.size() != 3) return Step::kBroken;
    std::size_t w[3];
    for (int i = 0; i < 3; ++i) {
      const Value& width = widths->items[static_cast<std::size_t>(i)];
      if (width.kind != Value::Kind::kInteger || width.integer > 8) return Step::kBroken;
      w[i] = static_cast<std::size_t>(width.integer);
    }
    const std::size_t entrySize = w[0] + w[1] + w[2];
    if (entrySize == 0) return Step::kBroken;
    std::vector<long long> index;
    if (const Value* ranges = dictionary.Find("Index")) {
      if (ranges->kind != Value::Kind::kArray || ranges->items.size() % 2 != 0) return Step::kBroken;
      for (const Value& item : ranges->items) {
        if (item.kind != Value::Kind::kInteger) return Step::kBroken;
        index.push_back(item.integer);
      }
    } else {
      const std::optional<long long> size = dictionary.Integer("Size");
      if (!size) return Step::kBroken;
      index = {0, *size};
    }
    const auto field = [&](std::size_t at, std::size_t width) {
      unsigned long long value = 0;
      for (std::size_t i = 0; i < width; ++i) value = value << 8 | static_cast<unsigned char>(decoded[at + i]);
      return value;
    };
    std::size_t at = 0;
    for (std::size_t range = 0; range < index.size(); range += 2) {
      for (long long k = 0; k < index[range + 1]; ++k, at += entrySize) {
        if (decoded.size() - at < entrySize) return Step::kBroken;
        const unsigned long long kind = w[0] == 0 ? 1 : field(at, w[0]);
        if (kind != 1) continue;
        const unsigned long long offset = field(at + w[0], w[1]);
        const unsigned long long generation = field(at + w[0] + w[1], w[2]);
        if (offset >= pdf_.size() ||
            !ObjectStartsAt(static_cast<long long>(offset), index[range] + k, static_cast<long long>(generation)))
          return Step::kBroken;
      }
    }
    return Step::kGoOn;
  }

  std::string_view pdf_;
  std::size_t budget_ = kDecodedLimit;
  bool unchecked_ = false;
};

}  // namespace

CrossReference CheckCrossReference(std::string_view pdf) { return Checker(pdf).Run(); }
