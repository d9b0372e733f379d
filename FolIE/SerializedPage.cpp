#include "FolIE/SerializedPage.h"

#include <json/json.h>

#include <stdexcept>

namespace {

struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Text(const Json::Value& object, const char* name, bool required = false) {
  const Json::Value* value = object.find(name, name + std::char_traits<char>::length(name));
  if (!value || value->isNull()) {
    if (required) throw Refused(std::string("missing ") + name);
    return {};
  }
  if (!value->isString()) throw Refused(std::string("not a text: ") + name);
  return value->asString();
}

const Json::Value& Member(const Json::Value& object, const char* name) {
  static const Json::Value null;
  const Json::Value* value = object.find(name, name + std::char_traits<char>::length(name));
  return value ? *value : null;
}

}  // namespace

class SerializedPageReader {
 public:
  explicit SerializedPageReader(std::size_t& nodes) : nodes_(nodes) {}

  std::shared_ptr<CSerializedPage> Page(const Json::Value& value, int nesting) {
    if (nesting > CSerializedPage::kMaxNesting) throw Refused("frames too deep");
    if (!value.isObject()) throw Refused("page is no object");
    std::shared_ptr<CSerializedPage> page(new CSerializedPage);
    page->location_ = Text(value, "location");
    page->title_ = Text(value, "title");
    page->charset_ = Text(value, "charset");
    page->innerText_ = Text(value, "text");
    page->selectionText_ = Text(value, "selection");
    const Json::Value& nodes = Member(value, "nodes");
    if (!nodes.isArray()) throw Refused("nodes is no list");
    for (Json::ArrayIndex i = 0; i < nodes.size(); ++i) {
      if (++nodes_ > CSerializedPage::kMaxNodes) throw Refused("too many nodes");
      const Json::Value& node = nodes[i];
      if (!node.isObject()) throw Refused("node is no object");
      const Json::Value& parentValue = Member(node, "p");
      if (!parentValue.isInt()) throw Refused("parent is no number");
      const int parent = parentValue.asInt();
      if (parent < -1 || parent >= static_cast<int>(i) ||
          (parent >= 0 && page->nodes_[parent].kind != HtmlNode::Kind::Element))
        throw Refused("parent out of order");
      page->Append(parent, Node(node, nesting));
    }
    return page;
  }

 private:
  HtmlNode Node(const Json::Value& value, int nesting) {
    HtmlNode node;
    const std::string kind = Text(value, "k", true);
    if (kind == "t" || kind == "c") {
      node.kind = kind == "t" ? HtmlNode::Kind::Text : HtmlNode::Kind::Comment;
      node.text = Text(value, "s");
      return node;
    }
    if (kind == "s" || kind == "f") {
      node.kind = kind == "s" ? HtmlNode::Kind::SelectionStart : HtmlNode::Kind::SelectionEnd;
      return node;
    }
    if (kind != "e") throw Refused("unknown node kind");
    node.tag = Text(value, "n", true);
    for (char& c : node.tag)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const Json::Value& attributes = Member(value, "a");
    if (!attributes.isNull() && !attributes.isArray()) throw Refused("attributes is no list");
    for (const Json::Value& attribute : attributes) {
      if (!attribute.isArray() || attribute.size() != 2 || !attribute[0].isString() || !attribute[1].isString())
        throw Refused("attribute is no pair of texts");
      std::string name = attribute[0].asString();
      for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      node.attributes.emplace_back(std::move(name), attribute[1].asString());
    }
    node.text = Text(value, "s");
    if (!Member(value, "v").isNull()) node.value = Text(value, "v");
    if (const Json::Value& sheet = Member(value, "sheet"); !sheet.isNull()) node.sheet = Sheet(sheet, nesting + 1);
    if (const Json::Value& frame = Member(value, "frame"); !frame.isNull()) node.frame = Page(frame, nesting + 1);
    return node;
  }

  HtmlStyleSheet Sheet(const Json::Value& value, int nesting) {
    if (nesting > CSerializedPage::kMaxNesting) throw Refused("imports too deep");
    if (!value.isObject()) throw Refused("sheet is no object");
    if (++nodes_ > CSerializedPage::kMaxNodes) throw Refused("too many nodes");
    HtmlStyleSheet sheet;
    sheet.href = Text(value, "href");
    if (!Member(value, "text").isNull()) sheet.text = Text(value, "text");
    const Json::Value& imports = Member(value, "imports");
    if (!imports.isNull()) {
      if (!imports.isArray()) throw Refused("imports is no list");
      sheet.imports.emplace();
      for (const Json::Value& import : imports) sheet.imports->push_back(Sheet(import, nesting + 1));
    }
    return sheet;
  }

  std::size_t& nodes_;
};

std::shared_ptr<CSerializedPage> CSerializedPage::Read(std::string_view json, std::string& error) {
  if (json.size() > kMaxBytes) {
    error = "page too large";
    return nullptr;
  }
  Json::CharReaderBuilder builder;
  // A page nests a few levels per frame and import; anything deeper is no
  // page of the serialiser.
  builder["stackLimit"] = 4 * kMaxNesting + 16;
  builder["rejectDupKeys"] = true;
  builder["failIfExtra"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  try {
    // Over the stack limit the reader throws rather than failing.
    if (!reader->parse(json.data(), json.data() + json.size(), &root, &error)) return nullptr;
    std::size_t nodes = 0;
    return SerializedPageReader(nodes).Page(root, 0);
  } catch (const Refused& refused) {
    error = refused.what();
  } catch (const Json::Exception& exception) {
    error = exception.what();
  }
  return nullptr;
}
