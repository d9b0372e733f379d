#include "SRC/XmlDocument.h"
#include "SRC/XmlDeclaration.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/TextCodec.h"
#include "SRC/XmlHelper.h"
#include "Platform/FileBytes.h"

std::string DeclaredEncoding(std::string_view text) {
  if (!text.starts_with("<?xml")) return {};
  const size_t end = text.find("?>");
  const std::string_view decl = text.substr(0, end);
  const size_t key = decl.find("encoding");
  if (key == std::string_view::npos) return {};
  size_t pos = decl.find_first_not_of(" \t\r\n", key + 8);
  if (pos == std::string_view::npos || decl[pos] != '=') return {};
  pos = decl.find_first_not_of(" \t\r\n", pos + 1);
  if (pos == std::string_view::npos || (decl[pos] != '"' && decl[pos] != '\'')) return {};
  const size_t close = decl.find(decl[pos], pos + 1);
  if (close == std::string_view::npos) return {};
  return std::string(decl.substr(pos + 1, close - pos - 1));
}

bool IsUtf8Name(std::string_view encoding) {
  return encoding.empty() || strcasecmp(std::string(encoding).c_str(), "UTF-8") == 0 ||
         strcasecmp(std::string(encoding).c_str(), "UTF8") == 0;
}

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// Splits at "/" like a tokenizer: empty steps are dropped.
std::vector<std::string_view> SplitSteps(std::string_view path) {
  std::vector<std::string_view> steps;
  size_t pos = 0;
  while (pos <= path.size()) {
    const size_t slash = path.find('/', pos);
    const size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end > pos) steps.push_back(path.substr(pos, end - pos));
    if (slash == std::string_view::npos) break;
    pos = slash + 1;
  }
  return steps;
}

// A step "name" or "name[attr='value']". Nothing when the attribute test is
// not closed as it must be.
struct Step {
  std::string name;
  bool hasTest = false;
  std::string attr;
  std::string value;
};

std::optional<Step> ParseStep(std::string_view raw) {
  const std::string_view step = Trim(raw);
  Step result;
  const size_t bracket = step.find('[');
  if (bracket == std::string_view::npos) {
    result.name = step;
    return result;
  }
  result.name = step.substr(0, bracket);
  const std::string_view test = step.substr(bracket + 1);
  const size_t eq = test.find("='");
  if (eq == std::string_view::npos) return std::nullopt;
  const size_t close = test.find("']", eq + 2);
  if (close == std::string_view::npos) return std::nullopt;
  result.hasTest = true;
  result.attr = test.substr(0, eq);
  result.value = test.substr(eq + 2, close - eq - 2);
  return result;
}

TiXmlElement* FindChild(TiXmlElement* parent, const Step& step) {
  for (TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (child->ValueStr() != step.name) continue;
    if (!step.hasTest) return child;
    const char* actual = child->Attribute(step.attr.c_str());
    if (step.value == (actual ? actual : "")) return child;
  }
  return nullptr;
}

// Files labelled GB2312 often hold GBK characters, and GB18030 contains
// both, so all three are read as GB18030.
const char* IconvName(const std::string& encoding) {
  for (const char* gb : {"GB2312", "GBK", "GB18030", "CP936"})
    if (strcasecmp(encoding.c_str(), gb) == 0) return "GB18030";
  return encoding.c_str();
}

// TinyXML's own file loading turns CR LF and lone CR into LF before it
// parses; text handed to Parse gets the same treatment here.
std::string NormalizeLineEnds(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else {
      out.push_back(in[i]);
    }
  }
  return out;
}

// TinyXML prints a declaration's values as they were read, unescaped, so a
// value holding "&" or a quote would make the saved file read differently
// (its root swallowed by the declaration). Each value is kept only in a form
// that reads back: a version of digits and dots, "yes" or "no". The tree is
// UTF-8 whatever the text said: a declaration of another encoding is made to
// say UTF-8, or the saved file would carry UTF-8 bytes under the old name
// and not load again. TinyXML takes a declaration anywhere among the
// document's top nodes, and prints each as it read it: every one is made so.
void NormalizeDeclarations(TiXmlDocument& doc) {
  for (TiXmlNode* node = doc.FirstChild(); node; node = node->NextSibling()) {
    TiXmlDeclaration* decl = node->ToDeclaration();
    if (!decl) continue;
    const std::string_view version = decl->Version();
    const std::string_view standalone = decl->Standalone();
    const bool plainVersion = !version.empty() && version.find_first_not_of("0123456789.") == std::string_view::npos;
    const bool plainStandalone = standalone.empty() || standalone == "yes" || standalone == "no";
    if (plainVersion && plainStandalone && IsUtf8Name(decl->Encoding())) continue;
    node = doc.ReplaceChild(decl, TiXmlDeclaration(plainVersion ? std::string(version) : "1.0",
                                                   decl->Encoding()[0] ? "UTF-8" : "",
                                                   plainStandalone ? std::string(standalone) : ""));
    if (!node) return;
  }
}

// TinyXML reads past the end of its buffer when the text ends inside a
// UTF-8 sequence, so only valid UTF-8 reaches it.
bool ParseInto(TiXmlDocument& doc, const std::string& utf8) {
  doc = TiXmlDocument();  // Clear() would keep the last file's byte-order mark
  if (!Platform::IsValidUtf8(utf8)) return false;
  // TinyXML notes a byte-order mark, to write it back, only while it still
  // detects the encoding itself; the mark says UTF-8 then.
  doc.Parse(utf8.c_str(), nullptr, utf8.starts_with(kUtf8Bom) ? TIXML_ENCODING_UNKNOWN : TIXML_ENCODING_UTF8);
  if (doc.Error()) return false;
  NormalizeDeclarations(doc);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- CElement

std::string CElement::GetName() const { return node_ ? node_->ValueStr() : std::string(); }

std::string CElement::GetAttribute(std::string_view name) const {
  if (!node_) return {};
  const char* value = node_->Attribute(std::string(name).c_str());
  return value ? value : "";
}

void CElement::SetAttribute(std::string_view name, std::string_view value) {
  if (node_) node_->SetAttribute(std::string(name), std::string(value));
}

int CElement::QueryIntAttribute(std::string_view name, int* value) const {
  if (!node_) return TIXML_NO_ATTRIBUTE;
  return node_->QueryIntAttribute(std::string(name), value);
}

std::string CElement::GetText() const {
  if (!node_) return {};
  const char* text = node_->GetText();
  return text ? text : "";
}

void CElement::SetText(std::string_view text) {
  if (!node_) return;
  node_->Clear();
  node_->LinkEndChild(new TiXmlText(std::string(text)));
}

CElement CElement::GetChild(std::string_view name) const {
  return CElement(node_ ? node_->FirstChildElement(std::string(name)) : nullptr);
}

CElement CElement::GetFirstChild() const { return CElement(node_ ? node_->FirstChildElement() : nullptr); }

CElement CElement::GetNextSibling() const { return CElement(node_ ? node_->NextSiblingElement() : nullptr); }

CElement CElement::GetParent() const {
  if (!node_ || !node_->Parent()) return {};
  return CElement(node_->Parent()->ToElement());
}

CElement CElement::AddChild(std::string_view name) {
  if (!node_) return {};
  return CElement(static_cast<TiXmlElement*>(node_->LinkEndChild(new TiXmlElement(std::string(name)))));
}

CElement CElement::AddPath(std::string_view path) {
  CElement current = *this;
  for (std::string_view step : SplitSteps(path)) current = current.AddChild(step);
  return current;
}

bool CElement::RemoveChild(CElement child) {
  if (!node_ || !child.node_ || child.node_->Parent() != node_) return false;
  return node_->RemoveChild(child.node_);
}

void CElement::RemoveAllChildren() {
  if (node_) node_->Clear();
}

CElement CElement::SelectElement(std::string_view path) const {
  TiXmlElement* current = node_;
  if (!current) return {};
  for (std::string_view raw : SplitSteps(path)) {
    const auto step = ParseStep(raw);
    if (!step) return {};
    current = FindChild(current, *step);
    if (!current) return {};
  }
  return CElement(current);
}

// ------------------------------------------------------------ CXmlDocument

bool CXmlDocument::Load(const std::filesystem::path& path) {
  path_ = path;
  doc_ = TiXmlDocument();
  const std::optional<std::string> read = Platform::ReadFileBytes(path);
  if (!read) return false;
  const std::string& bytes = *read;

  const std::string encoding = bytes.starts_with(kUtf8Bom) ? std::string() : DeclaredEncoding(bytes);
  if (IsUtf8Name(encoding)) return ParseInto(doc_, NormalizeLineEnds(bytes));

  const auto utf8 = Platform::ToUtf8(bytes, IconvName(encoding));
  return utf8 && ParseInto(doc_, NormalizeLineEnds(*utf8));
}

bool CXmlDocument::LoadXml(std::string_view text) { return ParseInto(doc_, NormalizeLineEnds(text)); }

bool CXmlDocument::SaveAs(const std::filesystem::path& path) const {
  if (path.empty()) return false;
  char* buffer = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&buffer, &size);
  if (!memory) return false;
  const bool printed = doc_.SaveFile(memory);
  const bool closed = std::fclose(memory) == 0;
  std::unique_ptr<char, decltype(&std::free)> owner(buffer, &std::free);
  if (!printed || !closed) return false;
  return WriteXmlFile(path, std::string_view(buffer, size));
}

CElement CXmlDocument::GetRoot() const { return CElement(const_cast<TiXmlDocument&>(doc_).RootElement()); }

CElement CXmlDocument::CreateRoot(std::string_view name) {
  return CElement(static_cast<TiXmlElement*>(doc_.LinkEndChild(new TiXmlElement(std::string(name)))));
}

CElement CXmlDocument::SelectElement(std::string_view path) const { return GetRoot().SelectElement(path); }

CElement CXmlDocument::GetOrCreateElement(std::string_view path) {
  const size_t slash = path.find('/');
  CElement root = GetRoot();
  if (!root) {
    if (slash == std::string_view::npos) return CreateRoot(path);
    return CreateRoot(path.substr(0, slash)).AddPath(path.substr(slash + 1));
  }
  if (slash == std::string_view::npos) return {};

  // Find the deepest prefix that exists; the steps cut off behind it are
  // created below it in order.
  std::vector<std::string_view> steps = SplitSteps(path.substr(slash + 1));
  std::vector<std::string_view> missing;
  CElement found;
  while (!steps.empty()) {
    std::string prefix;
    for (std::string_view step : steps) {
      if (!prefix.empty()) prefix += '/';
      prefix += step;
    }
    found = root.SelectElement(prefix);
    if (found) break;
    missing.insert(missing.begin(), steps.back());
    steps.pop_back();
  }
  CElement current = found ? found : root;
  for (std::string_view step : missing) current = current.AddChild(step);
  return current;
}
