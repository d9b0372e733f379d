#include "FolAtUpd/NoticeLayout.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <memory>

namespace NoticeLayout {
namespace {

constexpr const char* kUpdateHeading = "Folivex－－自动更新通知";

// The template with its "XXX" and "DDD" replaced, the values themselves
// left as they are.
std::string Fill(const std::string& pattern, const std::string& title, std::int32_t count) {
  std::string text;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern.compare(i, 3, "XXX") == 0) {
      text += title;
      i += 3;
    } else if (pattern.compare(i, 3, "DDD") == 0) {
      text += std::to_string(count);
      i += 3;
    } else {
      text += pattern[i++];
    }
  }
  return text;
}

std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (const unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

std::string Attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

std::string Counted(const std::string& name, const std::string& count) { return name + "（" + count + "）"; }

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

}  // namespace

NoticeText SampleHelpText(NoticeKind kind, const std::string& title, std::int32_t count) {
  switch (kind) {
    case NoticeKind::kRecordsImported:
      return {kUpdateHeading, Fill("　　自动更新项目“XXX”已经完成，本次一共更新DDD条，请查看最新更新内容。", title, count)};
    case NoticeKind::kNothingImported:
      return {kUpdateHeading,
              Fill("　　自动更新项目“XXX”已经完成，当前没有可用的内容，请稍后再进行更新。", title, count)};
    case NoticeKind::kSwiftleaf:
      break;
  }
  return {"Folivex－－Swiftleaf更新通知",
          Fill("　　Swiftleaf项目“XXX”已经完成，本次一共更新DDD条，请查看最新更新内容。", title, count)};
}

int SampleHelpHeight(int textHeight) { return textHeight >= 50 ? textHeight + 50 : 100; }

std::optional<std::vector<FolderLine>> FolderLines(const std::string& importResult) {
  if (importResult.empty() || importResult.size() > kMaxResultBytes) return std::nullopt;
  // No entities substituted, no DTD loaded, no network.
  const std::unique_ptr<xmlDoc, DocFree> doc(
      xmlReadMemory(importResult.data(), static_cast<int>(importResult.size()), nullptr, nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS));
  if (!doc || doc->intSubset || doc->extSubset) return std::nullopt;
  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root || xmlStrcmp(root->name, reinterpret_cast<const xmlChar*>("ROOT")) != 0) return std::nullopt;

  std::vector<FolderLine> lines;
  if (const std::string count = Attribute(root, "COUNT"); !count.empty())
    lines.push_back({Counted(CutName(Attribute(root, "NAME"), 10), count), Attribute(root, "ID")});
  for (xmlNode* child = root->children; child && lines.size() < kMaxFolderLines; child = child->next) {
    if (child->type != XML_ELEMENT_NODE || xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>("FOLDER")) != 0)
      continue;
    lines.push_back({Counted(Attribute(child, "NAME"), Attribute(child, "COUNT")), Attribute(child, "ID")});
  }
  return lines;
}

int FolderPopupHeight(std::size_t lines) {
  return lines <= 2 ? 110 : static_cast<int>(lines - 2) * 20 + 110;
}

std::string TitleSuffix(const std::string& title) {
  const std::size_t length = CharacterCount(title);
  if (length <= 4) return "学术更新提醒";
  if (length <= 6) return "学术更新";
  return {};
}

std::string CutName(const std::string& name, std::size_t count) {
  if (CharacterCount(name) <= count) return name;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && seen++ == count) return name.substr(0, i) + "..";
  }
  return name;
}

bool IsIdList(const std::string& target) {
  if (target.empty()) return false;
  bool digit = false;
  for (const char c : target) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == ',' && digit) {
      digit = false;
    } else {
      return false;
    }
  }
  return digit;
}

std::optional<std::uint32_t> FolderId(const std::string& target) {
  std::uint32_t id = 0;
  const char* end = target.data() + target.size();
  const auto [rest, error] = std::from_chars(target.data(), end, id);
  if (target.empty() || error != std::errc() || rest != end) return std::nullopt;
  return id;
}

}  // namespace NoticeLayout
