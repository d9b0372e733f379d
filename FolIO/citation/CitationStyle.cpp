/*
 * Turns an XML definition file into a CitationStyle, finds the layout that fits a record, and
 * rewrites the listed mark in a definition. LoadCitationStyle goes from the root element down
 * through the reader functions, which check the attributes they read and return the filled part by
 * value. Content that a reader rejects ends in Refuse, which throws, so a caller gets a complete
 * style or an exception. Layouts keep their order in the file, because LayoutFor settles ties by
 * it. SaveListedMark works on the XML document itself instead of a CitationStyle and reports
 * failure as false.
 */
#include "FolIO/citation/CitationStyle.h"

#include "FolIO/LiteratureFields.h"
#include "FolIO/import/TypeMap.h"
#include "Platform/ComError.h"
#include "SRC/XmlDocument.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace FolIO {

namespace {

// ReadNameForm, ReadValueForm and ReadKind end with this call and have no return after it, so it
// must keep throwing on every path.
[[noreturn]] void Refuse(const std::filesystem::path& file, const std::string& what)
{
    throw CComError(E_INVALIDARG, "著录格式文件“" + file.string() + "”" + what);
}

// Empty items are dropped, so "A||B" split at '|' gives "A" and "B", and an empty text gives an
// empty list. Blanks around an item are kept.
std::vector<std::string> SplitList(const std::string& text, char separator)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        // A separator not found gives npos, which the minimum turns into the end of the text;
        // start then moves past the size and the loop ends.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start)
            items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// A missing attribute counts as 0, the same as a written "0".
int ReadCount(const CElement& element, std::string_view name, const std::filesystem::path& file)
{
    const std::string text = element.GetAttribute(name);
    if (text.empty())
        return 0;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer must reach the end of the text, else "6x" would pass as 6. A number too
    // large for int sets the error code and is refused too.
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        Refuse(file, "中的" + std::string(name) + "=“" + text + "”不是非负整数");
    return value;
}

NameForm ReadNameForm(const std::string& text, const std::filesystem::path& file)
{
    if (text.empty() || text == "AS_IS")
        return NameForm::AsIs;
    if (text == "SURNAME_INITIALS")
        return NameForm::SurnameInitials;
    if (text == "SURNAME_INITIALS_UPPER")
        return NameForm::SurnameUpperInitials;
    Refuse(file, "中的作者格式“" + text + "”无法识别");
}

// Without an AUTHORS element the rule keeps the defaults of AuthorRule.
AuthorRule ReadAuthors(const CElement& element, const std::filesystem::path& file)
{
    AuthorRule rule;
    if (!element)
        return rule;
    rule.form = ReadNameForm(element.GetAttribute("FORM"), file);
    rule.max = ReadCount(element, "MAX", file);
    rule.keep = ReadCount(element, "KEEP", file);
    // MAX="6" alone therefore means that six names are kept. KEEP="0" cannot be told from a
    // missing KEEP and gives the same.
    if (rule.keep == 0)
        rule.keep = rule.max;
    rule.separator = element.GetAttribute("SEPARATOR");
    rule.separatorChinese = element.GetAttribute("SEPARATOR_ZH");
    if (rule.separatorChinese.empty())
        rule.separatorChinese = rule.separator;
    rule.etAl = element.GetAttribute("ETAL");
    rule.etAlChinese = element.GetAttribute("ETAL_ZH");
    if (rule.etAlChinese.empty())
        rule.etAlChinese = rule.etAl;
    rule.groupSeparator = element.GetAttribute("GROUP_SEPARATOR");
    return rule;
}

ValueForm ReadValueForm(const std::string& text, const std::filesystem::path& file)
{
    constexpr std::pair<std::string_view, ValueForm> kForms[] = {
        {"DATE_ISO", ValueForm::DateIso},       {"DATE_NLM", ValueForm::DateNlm},
        {"UPDATE_ISO", ValueForm::UpdateIso},
        {"PAGES_FULL", ValueForm::PagesFull},   {"PAGES_SHORT", ValueForm::PagesShort},
        {"NO_PERIODS", ValueForm::NoPeriods},   {"EDITION", ValueForm::Edition},
        {"EDITION_ZH", ValueForm::EditionChinese},
    };
    if (text.empty())
        return ValueForm::AsStored;
    // Names are compared exactly, including case. A new form needs its entry in this table, or
    // files that use it are refused.
    for (const auto& [name, form] : kForms)
        if (text == name)
            return form;
    Refuse(file, "中的FORM“" + text + "”无法识别");
}

// "ROLE_SUFFIX", "ROLES_SUFFIX" and their "_ZH" forms. A Chinese text
// missing falls back to the other language's, so files written before the
// Chinese texts keep their one text for both. The text for several names
// falls back to the one for one name where `severalFromOne`: roles did so
// before, editors did not, and files written then keep their meaning.
RoleWords ReadRoleWords(const CElement& element, const std::string& role, bool severalFromOne)
{
    RoleWords words;
    words.one = element.GetAttribute(role + "_SUFFIX");
    words.several = element.GetAttribute(role + "S_SUFFIX");
    words.oneChinese = element.GetAttribute(role + "_SUFFIX_ZH");
    words.severalChinese = element.GetAttribute(role + "S_SUFFIX_ZH");
    // Taken before the fallbacks below fill the Chinese texts, since afterwards they would no
    // longer show what the file gave.
    const bool chineseGiven = !words.oneChinese.empty() || !words.severalChinese.empty();
    // Must come before the copy to the Chinese texts: with only ROLE_SUFFIX=", trans." given, all
    // four texts become ", trans.".
    if (words.several.empty() && severalFromOne)
        words.several = words.one;
    // The two Chinese texts are copied as a pair, and only when the file gives neither of them.
    if (!chineseGiven) {
        words.oneChinese = words.one;
        words.severalChinese = words.several;
    } else if (words.severalChinese.empty() && severalFromOne) {
        words.severalChinese = words.oneChinese;
    }
    return words;
}

StyleField ReadField(const CElement& element, const std::filesystem::path& file)
{
    StyleField field;
    field.columns = SplitList(element.GetAttribute("NAME"), '|');
    if (field.columns.empty())
        Refuse(file, "中有FIELD没有NAME");
    // Checking each column name here makes a misspelt one fail when the format is loaded, not show
    // up later as a field without a value.
    for (const std::string& column : field.columns)
        if (!FindField(column))
            Refuse(file, "中的字段“" + column + "”不是文献字段");
    field.prefix = element.GetAttribute("PREFIX");
    field.suffix = element.GetAttribute("SUFFIX");
    field.delimiter = element.GetAttribute("DELIMITER");
    field.form = ReadValueForm(element.GetAttribute("FORM"), file);
    field.loneDelimiter = element.GetAttribute("LONE_DELIMITER");
    // With false, EDITOR_SUFFIX alone leaves the text for several editors empty; the role below
    // uses its one text for both.
    field.editor = ReadRoleWords(element, "EDITOR", false);
    field.role = ReadRoleWords(element, "ROLE", true);
    return field;
}

StyleLayout ReadLayout(const CElement& element, const std::filesystem::path& file)
{
    StyleLayout layout;
    // No TYPE attribute gives an empty list, which LayoutFor takes as fitting every type.
    for (const std::string& type : SplitList(element.GetAttribute("TYPE"), ';')) {
        const auto guid = TryParseGuid(type);
        if (!guid)
            Refuse(file, "中的文献类型“" + type + "”不是GUID");
        layout.types.push_back(*guid);
    }
    layout.pubTypes = SplitList(element.GetAttribute("PUBTYPE"), ';');
    // Without LANGUAGE the optional stays unset, which is different from false: unset fits both
    // languages, false only references that are not Chinese.
    const std::string language = element.GetAttribute("LANGUAGE");
    if (language == "zh")
        layout.chinese = true;
    else if (language == "en")
        layout.chinese = false;
    else if (!language.empty())
        Refuse(file, "中的语言“" + language + "”应为zh或en");
    for (CElement child = element.GetFirstChild(); child; child = child.GetNextSibling()) {
        if (child.GetName() != "GROUP")
            Refuse(file, "的LAYOUT中只能有GROUP");
        StyleGroup group;
        group.prefix = child.GetAttribute("PREFIX");
        group.suffix = child.GetAttribute("SUFFIX");
        for (CElement field = child.GetFirstChild(); field; field = field.GetNextSibling()) {
            if (field.GetName() != "FIELD")
                Refuse(file, "的GROUP中只能有FIELD");
            group.fields.push_back(ReadField(field, file));
        }
        layout.groups.push_back(std::move(group));
    }
    return layout;
}

StyleKind ReadKind(const std::string& text, const std::filesystem::path& file)
{
    if (text.empty() || text == "LAYOUT")
        return StyleKind::Layout;
    if (text == "FIELDS")
        return StyleKind::Fields;
    if (text == "RIS")
        return StyleKind::Ris;
    Refuse(file, "中的KIND“" + text + "”无法识别");
}

} // namespace

// The result points into `layouts`, so it is valid only while this style lives and its layouts are
// not changed.
const StyleLayout* CitationStyle::LayoutFor(const GUID& type, bool chinese, std::string_view pubTypes) const
{
    const StyleLayout* best = nullptr;
    int bestScore = -1;
    for (const StyleLayout& layout : layouts) {
        const bool typeFits = layout.types.empty() || std::find(layout.types.begin(), layout.types.end(), type) !=
                                                          layout.types.end();
        // The first test asks whether a language was named at all; only the second looks at which
        // one.
        const bool languageFits = !layout.chinese || *layout.chinese == chinese;
        const bool kindFits = layout.pubTypes.empty() ||
                              std::any_of(layout.pubTypes.begin(), layout.pubTypes.end(),
                                          [&](const std::string& kind) { return HasPublicationType(pubTypes, kind); });
        if (!typeFits || !languageFits || !kindFits)
            continue;
        // The weights rank publication type above literature type above language, and a higher one
        // outweighs all lower ones together: a layout with only PUBTYPE scores 4 and beats one
        // with TYPE and LANGUAGE, which scores 2 + 1 = 3. LANGUAGE="en" adds 1 just as "zh" does.
        const int score = (layout.pubTypes.empty() ? 0 : 4) + (layout.types.empty() ? 0 : 2) + (layout.chinese ? 1 : 0);
        // Only a higher score replaces the best, so the first of equal layouts in the file wins.
        // Starting from -1 lets a catch-all layout, which scores 0, be chosen.
        if (score > bestScore) {
            best = &layout;
            bestScore = score;
        }
    }
    return best;
}

// With "%d. " the third reference gets "3. ". Only the first "%d" is replaced, and a text without
// one is returned unchanged.
std::string CitationStyle::NumberText(int n) const
{
    std::string text = numbering;
    if (const std::size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(n));
    return text;
}

CitationStyle LoadCitationStyle(const std::filesystem::path& file)
{
    CXmlDocument document;
    std::error_code error;
    // The overload with an error code does not throw for a missing or unreachable path, so such a
    // file gets its own code, STG_E_FILENOTFOUND, while Refuse uses E_INVALIDARG.
    if (!std::filesystem::is_regular_file(file, error))
        throw CComError(STG_E_FILENOTFOUND, "著录格式文件“" + file.string() + "”不存在");
    if (!document.Load(file))
        Refuse(file, "不是有效的XML文件");
    const CElement root = document.GetRoot();
    if (!root || root.GetName() != "CITFORMAT")
        Refuse(file, "不是著录格式定义（根元素应为CITFORMAT）");

    CitationStyle style;
    style.file = file;
    const std::string id = root.GetAttribute("ID");
    const auto guid = TryParseGuid(id);
    if (!guid)
        Refuse(file, "的ID“" + id + "”不是GUID");
    style.id = *guid;
    style.name = root.GetAttribute("NAME");
    if (style.name.empty())
        Refuse(file, "没有格式名称（NAME）");
    style.listed = root.GetAttribute("LISTED") == "true";
    style.kind = ReadKind(root.GetAttribute("KIND"), file);
    style.numbering = root.GetAttribute("NUMBER");
    style.authors = ReadAuthors(root.GetChild("AUTHORS"), file);
    // Other children of the root are passed over here, unlike inside LAYOUT and GROUP, where an
    // unexpected element is refused.
    for (CElement child = root.GetFirstChild(); child; child = child.GetNextSibling())
        if (child.GetName() == "LAYOUT")
            style.layouts.push_back(ReadLayout(child, file));
    // Only this kind needs layouts. It is also the default, so a file with neither KIND nor LAYOUT
    // is refused.
    if (style.kind == StyleKind::Layout && style.layouts.empty())
        Refuse(file, "没有LAYOUT");
    return style;
}

// Checks only that the file loads and has the right root, not that LoadCitationStyle would accept
// it.
bool SaveListedMark(const std::filesystem::path& file, const std::filesystem::path& target, bool listed)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    CXmlDocument document;
    if (!document.Load(file))
        return false;
    CElement root = document.GetRoot();
    if (!root || root.GetName() != "CITFORMAT")
        return false;
    root.SetAttribute("LISTED", listed ? "true" : "false");
    // A failure to make the folder is not examined here; the result of SaveAs decides what the
    // caller learns.
    std::filesystem::create_directories(target.parent_path(), error);
    return document.SaveAs(target);
}

} // namespace FolIO
