/*
 * Answers questions about commands from plain values: nothing here keeps state, and where an
 * answer depends on a page or a template the caller passes a callback. The full-text rule builds
 * on the general record rule, and the status lookup on the table from id to editing command.
 * Colour text is trimmed, then read as decimal channels or as hexadecimal digits; both ways end in
 * 0xRRGGBB, and text that cannot be read gives nullopt.
 */
#include "Folivex/recordview/commands/EditorCommandRules.h"

#include <cctype>
#include <algorithm>
#include <charconv>


namespace EditorCommandRules {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Eight digits at most fit 32 bits, so the number cannot overflow. from_chars takes no "0x"
// prefix, and the end check rejects trailing characters. The mask drops the first two of eight
// digits: "ff112233" gives 0x112233.
std::optional<std::uint32_t> ParseHex(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value & 0xFFFFFFu;
}

// "r, g, b" or "r, g, b, a" of a CSS colour, each channel 0-255.
std::optional<std::uint32_t> ParseRgb(std::string_view inner) {
  std::uint32_t channels[3] = {};
  for (int i = 0; i < 3; ++i) {
    const std::size_t comma = inner.find(',');
    // Only the third channel may lack a comma after it. What follows a third comma, the alpha, is
    // never looked at.
    if (comma == std::string_view::npos && i < 2) return std::nullopt;
    const std::string_view part = Trim(inner.substr(0, comma));
    unsigned value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || value > 255) return std::nullopt;
    channels[i] = value;
    inner = comma == std::string_view::npos ? std::string_view() : inner.substr(comma + 1);
  }
  // "255, 128, 0" becomes 0xFF8000.
  return channels[0] << 16 | channels[1] << 8 | channels[2];
}

}  // namespace

bool IsRecordCommandEnabled(const RecordPlace& place) {
  return place.hasRecord && !(place.hasFolder && place.inRecycleBin);
}

bool IsInsertFullTextEnabled(const RecordPlace& place) {
  return IsRecordCommandEnabled(place) && !EqualsNoCase(place.type, kWebPageType);
}

// The order of the tests matters. While either translation is on, both commands stay enabled, even
// in the bin, so that it can be undone. A record without a folder is enabled without asking the
// page. An empty callback counts as no.
CommandState TranslationCommandState(int command, const TranslationModes& modes, const RecordPlace& place,
                                     const std::function<bool()>& isNeedHanhua) {
  CommandState state;
  const bool dictionaryCommand = command == kTitleHanhua;
  state.checked = dictionaryCommand ? modes.dictionary : modes.web;
  state.text = dictionaryCommand ? (modes.dictionary ? "取消汉化" : "汉化") : (modes.web ? "取消翻译" : "英中翻译");
  if (modes.dictionary || modes.web)
    state.enabled = true;
  else if (!place.hasRecord)
    state.enabled = false;
  else if (!place.hasFolder)
    state.enabled = true;
  else
    state.enabled = !place.inRecycleBin && isNeedHanhua && isNeedHanhua();
  return state;
}

std::optional<EditingCommand> FindEditingCommand(int id) {
  using A = EditingCommand;
  switch (id) {
    case kCopy:
    case kCopyRibbon: return EditingCommand{"copy"};
    case kCut:
    case kCutRibbon: return EditingCommand{"cut"};
    case kPaste:
    case kPasteRibbon: return EditingCommand{"paste"};
    case kUndo: return EditingCommand{"undo"};
    case kDelete: return EditingCommand{"delete"};
    // The buttons run what their captions say; the browser's numbers of the
    // two are easily swapped.
    case kSuperscript: return EditingCommand{"superscript"};
    case kSubscript: return EditingCommand{"subscript"};
    case kBold: return EditingCommand{"bold"};
    case kUnderline: return EditingCommand{"underline"};
    case kItalic: return EditingCommand{"italic"};
    case kFontName: return EditingCommand{"fontName", A::kFontName};
    case kFontSize: return EditingCommand{"fontSize", A::kFontSizeIndex};
    // Both ids give the same entry; RunEditingCommand tells them apart by id, as kColourChosen
    // first asks for a colour.
    case kColour:
    case kColourChosen: return EditingCommand{"foreColor", A::kColour};
    default: return std::nullopt;
  }
}

std::optional<std::string_view> StatusCommandOf(int id) {
  const std::optional<EditingCommand> command = FindEditingCommand(id);
  if (!command) return std::nullopt;
  // The view outlives the local optional because it points to a string literal in the table above.
  return command->command;
}

std::optional<std::uint32_t> ParseColourStatus(std::string_view text) {
  text = Trim(text);
  // For "rgb(255, 0, 0)", 14 characters long, the cut keeps the 9 between the brackets.
  if (text.size() > 4 && EqualsNoCase(text.substr(0, 4), "rgb(") && text.back() == ')')
    return ParseRgb(text.substr(4, text.size() - 5));
  if (text.size() > 5 && EqualsNoCase(text.substr(0, 5), "rgba(") && text.back() == ')')
    return ParseRgb(text.substr(5, text.size() - 6));
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  return ParseHex(text);
}

DisplayFieldMenu BuildDisplayFieldMenu(const std::vector<TemplateFieldInfo>& fields, std::string_view typeGuid,
                                       const std::function<bool(std::string_view name)>& isMainField) {
  DisplayFieldMenu menu;
  const int count = std::min<int>(static_cast<int>(fields.size()), kDisplayFieldLast - kDisplayFieldFirst + 1);
  // The id keeps the template's own index even when fields are skipped, since OnCommand subtracts
  // kDisplayFieldFirst to find the field again: index 2 has id 33613 whether or not index 1 is
  // listed.
  for (int i = 0; i < count; ++i) {
    const TemplateFieldInfo& field = fields[i];
    if (field.caption.empty()) continue;
    // This test comes first, so a name excluded below is still listed when it is a main field.
    if (isMainField(field.name))
      menu.main.push_back({kDisplayFieldFirst + i, field.caption});
    else if (field.name != "ExFullFile" && field.name != "ExCorrelatedFile" && field.name != "ExImage" &&
             field.name != "NOID")
      menu.more.push_back({kDisplayFieldFirst + i, field.caption});
  }
  menu.factor = EqualsNoCase(typeGuid, kFactorType);
  return menu;
}

}  // namespace EditorCommandRules
