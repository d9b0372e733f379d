#include "CiteUpgradeTool/DocxDocument.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// A complex field while its end mark is still to come.
struct OpenField {
  DocxFieldNodes nodes;
  xmlNodePtr paragraph = nullptr;
  bool separated = false;
  bool unsafe = false;
};

xmlNodePtr ParagraphOf(xmlNodePtr node) {
  while (node && !Wml::Is(node, "p")) node = node->parent;
  return node;
}

// The next element after `node` in document order, descending first.
xmlNodePtr NextElement(xmlNodePtr node) {
  for (xmlNodePtr child = node->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE) return child;
  while (node) {
    for (xmlNodePtr sibling = node->next; sibling; sibling = sibling->next)
      if (sibling->type == XML_ELEMENT_NODE) return sibling;
    node = node->parent && node->parent->type == XML_ELEMENT_NODE ? node->parent : nullptr;
  }
  return nullptr;
}

}  // namespace

CDocxDocument::OpenResult CDocxDocument::Open(const std::filesystem::path& path) {
  doc_.reset();
  fields_.clear();
  stale_ = true;
  modified_ = false;
  switch (package_.Open(path)) {
    case CDocxPackage::OpenResult::kOk: break;
    case CDocxPackage::OpenResult::kBinaryDoc: return OpenResult::kBinaryDoc;
    case CDocxPackage::OpenResult::kNoDocument: return OpenResult::kNotPackage;
    case CDocxPackage::OpenResult::kUnreadable: return OpenResult::kUnreadable;
    case CDocxPackage::OpenResult::kNotPackage: return OpenResult::kNotPackage;
    case CDocxPackage::OpenResult::kTooLarge: return OpenResult::kTooLarge;
    case CDocxPackage::OpenResult::kUnsafeNames: return OpenResult::kUnsafeNames;
    case CDocxPackage::OpenResult::kDamaged: return OpenResult::kDamaged;
  }
  doc_ = ReadXmlText(package_.MainPart());
  // The word processor writes no document type declaration; one in the main
  // story can only bring entities that a copy would carry on.
  if (doc_ && (doc_->intSubset || doc_->extSubset)) doc_.reset();
  if (!doc_ || !xmlDocGetRootElement(doc_.get())) return OpenResult::kNoFields;
  return OpenResult::kOk;
}

void CDocxDocument::Scan() {
  fields_.clear();
  stale_ = false;
  if (!doc_) return;
  // Fields are listed by their starts; a complex field is known only at its
  // end, after the fields nested in it.
  std::vector<std::pair<size_t, DocxFieldNodes>> found;
  std::vector<std::pair<size_t, OpenField>> open;
  size_t starts = 0;
  for (xmlNodePtr node = xmlDocGetRootElement(doc_.get()); node; node = NextElement(node)) {
    if (Wml::Is(node, "fldSimple")) {
      DocxFieldNodes simple;
      simple.simple = node;
      found.emplace_back(starts++, std::move(simple));
    } else if (Wml::Is(node, "fldChar")) {
      const std::string type = Wml::Attribute(node, "fldCharType");
      if (type == "begin") {
        OpenField field;
        field.nodes.begin = node;
        field.paragraph = ParagraphOf(node);
        open.emplace_back(starts++, std::move(field));
      } else if (type == "separate" && !open.empty()) {
        OpenField& field = open.back().second;
        field.unsafe = field.unsafe || field.separated;
        field.separated = true;
      } else if (type == "end" && !open.empty()) {
        auto [start, field] = std::move(open.back());
        open.pop_back();
        field.nodes.end = node;
        if (!field.unsafe && field.paragraph == ParagraphOf(node)) found.emplace_back(start, std::move(field.nodes));
      }
    } else if (Wml::Is(node, "instrText")) {
      if (!open.empty() && !open.back().second.separated) open.back().second.nodes.instructions.push_back(node);
    } else if (Wml::Is(node, "delInstrText")) {
      if (!open.empty()) open.back().second.unsafe = true;
    }
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& entry : found) fields_.push_back(std::move(entry.second));
}

long CDocxDocument::Count() {
  if (stale_) Scan();
  return static_cast<long>(fields_.size());
}

std::unique_ptr<IDocField> CDocxDocument::Item(long index) {
  if (stale_) Scan();
  if (index < 1 || index > static_cast<long>(fields_.size())) throw std::out_of_range("no field " + std::to_string(index));
  return std::make_unique<CDocxField>(fields_[static_cast<size_t>(index - 1)], &CDocxDocument::OnChange, this);
}

void CDocxDocument::OnChange(void* owner, bool structure) {
  auto* self = static_cast<CDocxDocument*>(owner);
  self->modified_ = true;
  if (structure) self->stale_ = true;
}

bool CDocxDocument::SaveAs(const std::filesystem::path& target) const {
  if (!modified_) return package_.SaveAs(target, std::nullopt);
  xmlChar* text = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc_.get(), &text, &size, "UTF-8");
  if (!text) return false;
  const std::string bytes(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
  xmlFree(text);
  return package_.SaveAs(target, bytes);
}
