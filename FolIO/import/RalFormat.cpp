#include "FolIO/import/RalFormat.h"

#include "FolIO/AttachmentStore.h"
#include "FolIO/FolderTree.h"
#include "FolIO/LiteratureFields.h"
#include "FolIO/import/RecordBuilder.h"
#include "FolIO/import/TextInput.h"
#include "FolIO/import/TypeMap.h"
#include "Platform/ComError.h"
#include "Platform/TextCodec.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>

namespace FolIO {

namespace {

// Outside files reach neither the network nor other files, and entities
// are not expanded without bound (no XML_PARSE_NOENT, DTDLOAD or HUGE).
// Big line numbers keep positions right in files of more than 65,535 lines.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;

// Without XML_PARSE_HUGE libxml2 refuses a text node of more than
// 10,000,000 bytes, so a file's bytes go into <Data> elements of at most
// 1 MiB of base64 each (786,432 bytes).
constexpr std::size_t kDataChunk = 786432;

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string EncodeBase64(std::string_view bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const auto n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) |
                       std::uint8_t(bytes[i + 2]);
        text += kBase64[n >> 18];
        text += kBase64[(n >> 12) & 63];
        text += kBase64[(n >> 6) & 63];
        text += kBase64[n & 63];
    }
    if (i < bytes.size()) {
        std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        text += kBase64[n >> 18];
        text += kBase64[(n >> 12) & 63];
        text += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

// Appends the bytes of a base64 text (blanks and line breaks allowed);
// false for any other character or a text that ends inside a group.
bool DecodeBase64(std::string_view text, std::string* bytes)
{
    std::uint32_t group = 0;
    int count = 0;
    int padding = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '=') {
            value = 0;
            ++padding;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        else
            return false;
        if (padding && c != '=')
            return false;
        group = (group << 6) | std::uint32_t(value);
        if (++count == 4) {
            if (padding > 2)
                return false;
            bytes->push_back(char(group >> 16));
            if (padding < 2)
                bytes->push_back(char(group >> 8));
            if (padding < 1)
                bytes->push_back(char(group));
            group = 0;
            count = 0;
            if (padding)
                padding = 3; // nothing may follow the padded group
        }
    }
    return count == 0;
}

std::string_view NameOf(xmlNodePtr node) { return reinterpret_cast<const char*>(node->name); }

std::string TextOf(xmlNodePtr node)
{
    xmlNodePtr child = node->children;
    if (!child)
        return {};
    if (!child->next && (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE))
        return reinterpret_cast<const char*>(child->content);
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::string AttributeOf(xmlNodePtr node, const char* name, bool* present = nullptr)
{
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    if (present)
        *present = value != nullptr;
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

template <typename F>
void ForEachElement(xmlNodePtr parent, F&& f)
{
    for (xmlNodePtr child = parent->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            f(child);
}

std::size_t LineOf(xmlNodePtr node) { return static_cast<std::size_t>(std::max(0L, xmlGetLineNo(node))); }

bool ParseId(std::string_view text, std::uint32_t* id)
{
    text = Trim(text);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *id);
    return error == std::errc() && end == text.data() + text.size() && *id != 0;
}

bool IsPlainFileName(std::string_view name)
{
    try {
        AttachmentStore::CheckFileName(name);
        return true;
    } catch (const CComError&) {
        return false;
    }
}

// The names every library made from the template gives two of its top
// folders, which cannot be renamed: a folder list that holds both at one
// level lists a whole library from that level on.
constexpr std::string_view kFavouritesName = "收藏夹";
constexpr std::string_view kRecycleBinName = "回收站";

// The folders of `pathstring`: "Count=N;" then entries "\A\B:1,2;" whose
// path ends at the entry's last colon (ids hold none, names may).
class FolderPaths {
public:
    void Parse(std::string_view text, std::size_t line, ImportResult& result)
    {
        present_ = true;
        if (!text.starts_with("Count=")) {
            result.Warn(line, ImportLoss::Corrected, "pathstring无法识别，记录都导入到目标文件夹");
            return;
        }
        text.remove_prefix(6);
        const std::size_t semicolon = text.find(';');
        std::size_t count = 0;
        const bool counted = std::from_chars(text.data(), text.data() + std::min(semicolon, text.size()), count).ec ==
                             std::errc();
        text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
        std::size_t listed = 0;
        while (!text.empty()) {
            const std::size_t end = text.find(';');
            const std::string_view entry = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            if (!entry.empty())
                listed += Entry(entry, line, result);
        }
        if (!counted || count != listed)
            result.Warn(line, ImportLoss::None,
                        "pathstring的Count与其中列出的记录数（" + std::to_string(listed) + "）不符");
        FindLibraryRoot();
    }

    bool Present() const { return present_; }
    // The paths start at the library's root (ImportRecord::pathsFromRoot).
    bool FromRoot() const { return fromRoot_; }
    // Every folder the entries name, in their order, those without records too.
    const std::vector<std::vector<std::string>>& Folders() const { return folders_; }

    const std::vector<std::vector<std::string>>* Of(std::uint32_t id) const
    {
        const auto it = paths_.find(id);
        return it == paths_.end() ? nullptr : &it->second;
    }

private:
    std::size_t Entry(std::string_view entry, std::size_t line, ImportResult& result)
    {
        const std::size_t colon = entry.rfind(':');
        if (colon == std::string_view::npos || !entry.starts_with("\\")) {
            result.Warn(line, ImportLoss::Corrected,
                        "pathstring中的“" + std::string(entry) + "”不是“\\文件夹:编号”形式，已忽略");
            return 0;
        }
        std::vector<std::string> folders;
        std::string_view path = entry.substr(0, colon);
        while (!path.empty()) {
            const std::size_t slash = path.find('\\');
            const std::string_view name = path.substr(0, slash);
            if (!name.empty())
                folders.emplace_back(name);
            path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        }
        if (!folders.empty() && listedFolders_.insert(folders).second)
            folders_.push_back(folders);
        std::size_t listed = 0;
        std::string_view ids = entry.substr(colon + 1);
        while (!ids.empty()) {
            const std::size_t comma = ids.find(',');
            const std::string_view text = ids.substr(0, comma);
            ids = comma == std::string_view::npos ? std::string_view() : ids.substr(comma + 1);
            if (Trim(text).empty())
                continue;
            std::uint32_t id = 0;
            if (!ParseId(text, &id)) {
                result.Warn(line, ImportLoss::Corrected, "pathstring中的编号“" + std::string(text) + "”无效，已忽略");
                continue;
            }
            ++listed;
            auto& paths = paths_[id];
            if (std::find(paths.begin(), paths.end(), folders) == paths.end())
                paths.push_back(folders);
        }
        return listed;
    }

    // A whole library's list (the backup of a library, the export of its
    // root) names the library's root as its one top folder, the favourites
    // and the recycle bin below it; a list that names those two at its top
    // starts below the root already. Either way its paths are taken from
    // the library's root on, so that they end in the target library's own
    // folders and not in copies of them below the import's target.
    void FindLibraryRoot()
    {
        const auto namesBoth = [&](std::size_t level, std::string_view above) {
            bool favourites = false, recycleBin = false;
            for (const auto& path : folders_)
                if (path.size() > level && (level == 0 || path[0] == above)) {
                    favourites = favourites || path[level] == kFavouritesName;
                    recycleBin = recycleBin || path[level] == kRecycleBinName;
                }
            return favourites && recycleBin;
        };
        if (folders_.empty())
            return;
        if (namesBoth(0, {})) {
            fromRoot_ = true;
            return;
        }
        const std::string root = folders_.front().front();
        for (const auto& path : folders_)
            if (path.front() != root)
                return;
        if (!namesBoth(1, root))
            return;
        fromRoot_ = true;
        // The file's root is the library's: its name goes.
        std::vector<std::vector<std::string>> below;
        for (auto& path : folders_)
            if (path.size() > 1)
                below.emplace_back(std::make_move_iterator(path.begin() + 1), std::make_move_iterator(path.end()));
        folders_ = std::move(below);
        for (auto& [id, paths] : paths_)
            for (auto& path : paths)
                if (!path.empty())
                    path.erase(path.begin());
    }

    bool present_ = false;
    bool fromRoot_ = false;
    std::map<std::uint32_t, std::vector<std::vector<std::string>>> paths_;
    std::vector<std::vector<std::string>> folders_;
    std::set<std::vector<std::string>> listedFolders_;
};

// The first error of a parse: libxml2 goes on after some errors, and the
// last one it reports may lie far behind the place the file broke.
struct FirstError {
    bool set = false;
    int line = 0;
    std::string message;
};

void KeepFirstError(void* context, xmlErrorPtr error)
{
    auto* first = static_cast<FirstError*>(static_cast<xmlParserCtxtPtr>(context)->_private);
    if (first->set || !error)
        return;
    first->set = true;
    first->line = error->line;
    first->message = error->message ? Trim(error->message) : std::string_view();
}

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

class RalRun {
public:
    explicit RalRun(ImportResult& result) : result_(result) {}

    // `encoding` overrides the declaration's; null keeps it.
    void Read(std::string_view bytes, const char* encoding)
    {
        if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            result_.Fail(0, "RAL文件太大，无法读取");
            return;
        }
        xmlParserCtxtPtr context = xmlNewParserCtxt();
        if (!context) {
            result_.Fail(0, "内存不足，无法读取RAL文件");
            return;
        }
        FirstError firstError;
        context->_private = &firstError;
        context->sax->serror = KeepFirstError;
        std::unique_ptr<xmlDoc, XmlDocFree> document(
            xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding, kParseOptions));
        if (!context->wellFormed || !document) {
            const std::string detail = firstError.message.empty() ? "文档不完整" : firstError.message;
            result_.Fail(static_cast<std::size_t>(std::max(0, firstError.line)),
                         "RAL文件不是正确的XML（" + detail + "），没有导入任何记录");
            xmlFreeParserCtxt(context);
            return;
        }
        xmlFreeParserCtxt(context);
        Walk(xmlDocGetRootElement(document.get()));
    }

private:
    void Walk(xmlNodePtr root)
    {
        if (!root || NameOf(root) != "RAL") {
            result_.Fail(root ? LineOf(root) : 1, "不是RAL文件：根元素应为“RAL”");
            return;
        }
        ForEachElement(root, [&](xmlNodePtr records) {
            if (NameOf(records) != "Records") {
                Unknown(records, "RAL");
                return;
            }
            FolderPaths paths;
            bool hasPaths = false;
            const std::string pathString = AttributeOf(records, "pathstring", &hasPaths);
            if (hasPaths) {
                paths.Parse(pathString, LineOf(records), result_);
                auto& folders = paths.FromRoot() ? result_.rootFolders : result_.folders;
                folders.insert(folders.end(), paths.Folders().begin(), paths.Folders().end());
            }
            ForEachElement(records, [&](xmlNodePtr record) {
                if (NameOf(record) == "Record")
                    ReadRecord(record, paths);
                else
                    Unknown(record, "Records");
            });
        });
        if (result_.read == 0)
            result_.Fail(LineOf(root), std::string(kRalWithoutRecordsText));
    }

    void ReadRecord(xmlNodePtr node, const FolderPaths& paths)
    {
        ImportRecord record;
        remark_ = PartJoiner();
        record.line = LineOf(node);
        bool hasId = false;
        const std::string id = AttributeOf(node, "ID", &hasId);
        if (hasId && !ParseId(id, &record.sourceId))
            result_.Warn(record.line, ImportLoss::Corrected, "记录的ID“" + id + "”无效，记录导入到目标文件夹");
        std::string type = AttributeOf(node, "Type");
        ForEachElement(node, [&](xmlNodePtr child) {
            const std::string_view name = NameOf(child);
            if (name == "Type")
                type = TextOf(child);
            else if (name == "Note")
                ReadNote(child, record.note);
            else if (name == "Adjunct")
                ReadAttachment(child, record);
            else
                ReadField(child, record);
        });
        if (record.fields.empty() && record.note.Empty() && record.attachments.empty()) {
            result_.Skip(record.line, ImportLoss::None, "空记录，已跳过");
            return;
        }
        type = std::string(Trim(type));
        if (TryParseGuid(type)) {
            record.type = std::move(type);
        } else {
            result_.Warn(record.line, type.empty() ? ImportLoss::None : ImportLoss::Corrected,
                         type.empty() ? "记录没有文献类型，已作为通用类型导入"
                                      : "文献类型“" + type + "”不是GUID，已作为通用类型导入");
            record.type.assign(kGeneralType);
        }
        if (paths.Present()) {
            if (const auto* folders = record.sourceId ? paths.Of(record.sourceId) : nullptr) {
                record.folderPaths = *folders;
                record.pathsFromRoot = paths.FromRoot();
            } else
                result_.Warn(record.line, ImportLoss::None, "pathstring中没有这条记录，记录导入到目标文件夹");
        }
        result_.Add(std::move(record));
    }

    void ReadField(xmlNodePtr node, ImportRecord& record)
    {
        const std::string_view name = NameOf(node);
        const std::optional<LiteratureField> field = FindField(name);
        std::string value = TextOf(node);
        if (!field || (field->storage != FieldStorage::Text && field->storage != FieldStorage::Integer &&
                       field->storage != FieldStorage::Date)) {
            Unknown(node, "Record");
            if (!value.empty())
                JoinRemark(record, std::string(name) + ": " + value);
            return;
        }
        // The record's id in its source travels as the `ID` attribute.
        if (field->id == kFieldLiid || value.empty())
            return;
        ImportField* existing = record.Find(field->column);
        if (!existing)
            record.fields.push_back({field->column, std::move(value)});
        else if (existing->value != value)
            JoinRemark(record, std::string(name) + ": " + value);
    }

    void ReadNote(xmlNodePtr node, ImportNote& note)
    {
        bool hasParts = false;
        ForEachElement(node, [&](xmlNodePtr part) {
            hasParts = true;
            if (NameOf(part) == "Content")
                note.content = TextOf(part);
            else if (NameOf(part) == "FmtContent")
                note.fmtContent = TextOf(part);
            else
                Unknown(part, "Note");
        });
        if (!hasParts)
            note.content = TextOf(node);
    }

    void ReadAttachment(xmlNodePtr node, ImportRecord& record)
    {
        const std::size_t line = LineOf(node);
        ImportAttachment attachment;
        const std::string tag = AttributeOf(node, "Tag");
        const auto [end, error] = std::from_chars(tag.data(), tag.data() + tag.size(), attachment.tag);
        if (error != std::errc() || end != tag.data() + tag.size() || attachment.Kind() < kAdjunctFullText ||
            attachment.Kind() > kAdjunctPicture) {
            result_.Warn(line, ImportLoss::Lost, "附件的类型“" + tag + "”无效，附件没有导入");
            return;
        }
        bool broken = false;
        ForEachElement(node, [&](xmlNodePtr part) {
            const std::string_view name = NameOf(part);
            if (name == "Title")
                attachment.title = TextOf(part);
            else if (name == "Link")
                attachment.link = TextOf(part);
            else if (name == "Describe")
                attachment.describe = TextOf(part);
            else if (name == "Data") {
                attachment.hasData = true;
                broken = broken || !DecodeBase64(TextOf(part), &attachment.data);
            } else
                Unknown(part, "Adjunct");
        });
        if (broken) {
            result_.Warn(line, ImportLoss::Lost, "附件“" + attachment.title + "”的数据不是正确的base64，附件没有导入");
            return;
        }
        if (attachment.hasData && !IsPlainFileName(attachment.link)) {
            // The copy's name comes from outside: only a plain name may reach
            // the attachment folder.
            std::string name = attachment.link.substr(attachment.link.find_last_of("/\\") + 1);
            if (!IsPlainFileName(name))
                name = IsPlainFileName(attachment.title) ? attachment.title : "attachment";
            result_.Warn(line, ImportLoss::Corrected,
                         "附件的文件名“" + attachment.link + "”不是单纯的文件名，改用“" + name + "”");
            attachment.link = std::move(name);
        }
        record.attachments.push_back(std::move(attachment));
    }

    void JoinRemark(ImportRecord& record, const std::string& line)
    {
        ImportField* remark = record.Find("Remark");
        if (!remark) {
            record.fields.push_back({"Remark", {}});
            remark = &record.fields.back();
        }
        remark_.Add(remark->value, line, Join::Lines);
    }

    // An element the format does not know: reported once per name and place.
    void Unknown(xmlNodePtr node, std::string_view parent)
    {
        if (!reported_.emplace(std::string(parent) + '/' + std::string(NameOf(node))).second)
            return;
        const bool kept = parent == "Record";
        result_.Warn(LineOf(node), kept ? ImportLoss::Corrected : ImportLoss::Lost,
                     "“" + std::string(parent) + "”中未知的元素“" + std::string(NameOf(node)) +
                         (kept ? "”，其内容已保存在“备注”中" : "”，已忽略"));
    }

    ImportResult& result_;
    // The remark of the record being read.
    PartJoiner remark_;
    std::unordered_set<std::string> reported_;
};

} // namespace

void RalReader::ReadTextInto(std::string_view text, ImportResult& result) const
{
    RalRun(result).Read(text, "UTF-8");
}

void RalReader::ReadFileInto(const std::filesystem::path& path, ImportResult& result) const
{
    if (const std::optional<std::string> bytes = ReadSourceFile(path, result))
        RalRun(result).Read(*bytes, nullptr);
}

namespace {

// True when XML carries the name as it is: valid UTF-8 without the control
// characters that XML 1.0 has no form for (a tab or a line end it keeps).
bool XmlCarries(std::string_view name)
{
    if (!Platform::IsValidUtf8(name))
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F;
    });
}

// The path string with every folder name that XML cannot carry replaced by
// its cleaned name (CleanFolderName), made unique among the folder's
// siblings as the import makes it: "a\x7fb" beside "a b" is written as
// "a b (2)", never as a second "a b" that would come back as one folder.
// Each change is added to `renamed`. A path of more than kFolderDepthLimit
// names is cut to that many, its records listed at the last folder kept;
// `cut` counts those paths. `checkCancel`, when given, is called between
// entries and may throw to end the writing.
//
// The folders form a tree of their own here, each known by its parent's
// number and its name, so that the work grows with the names the text
// holds: a path is never copied to be looked up.
std::string WritablePathString(std::string_view text, std::vector<std::pair<std::string, std::string>>& renamed,
                               std::size_t& cut, const std::function<void()>& checkCancel)
{
    // Entries are checked for a cancel this many at a time.
    constexpr std::size_t kCancelStride = 256;
    const std::size_t size = text.size();
    struct Folder {
        std::size_t parent = 0;
        std::string_view name;
        bool carried = true;
        // The cleaned name, once given.
        std::string written;
    };
    // Folder 0 stands above the empty name before each path's leading "\".
    std::vector<Folder> folders(1);
    std::map<std::pair<std::size_t, std::string_view>, std::size_t> children;
    // The names written as they are, under each parent, before any cleaned
    // name takes its place among them.
    std::set<std::pair<std::size_t, std::string>> taken;
    struct Entry {
        // The folders of "\A\B:1,2", the empty name before the leading "\"
        // first; none for "Count=N" and other entries without a path.
        std::vector<std::size_t> path;
        // What follows the path (":1,2"), or the whole entry without a path.
        std::string_view rest;
        bool terminated = false;
    };
    std::vector<Entry> entries;
    while (!text.empty()) {
        if (entries.size() % kCancelStride == 0 && checkCancel)
            checkCancel();
        const std::size_t end = text.find(';');
        const std::string_view entry = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        Entry& parsed = entries.emplace_back();
        parsed.terminated = end != std::string_view::npos;
        const std::size_t colon = entry.rfind(':');
        std::string_view path = colon == std::string_view::npos ? std::string_view() : entry.substr(0, colon);
        if (path.empty()) {
            parsed.rest = entry;
            continue;
        }
        parsed.rest = entry.substr(colon);
        std::size_t parent = 0;
        while (true) {
            if (parsed.path.size() > static_cast<std::size_t>(kFolderDepthLimit)) {
                ++cut;
                break;
            }
            const std::size_t slash = path.find('\\');
            const std::string_view name = path.substr(0, slash);
            const auto [it, added] = children.try_emplace({parent, name}, folders.size());
            if (added) {
                Folder& folder = folders.emplace_back();
                folder.parent = parent;
                folder.name = name;
                folder.carried = XmlCarries(name);
                if (folder.carried)
                    taken.emplace(parent, std::string(name));
            }
            parent = it->second;
            parsed.path.push_back(parent);
            if (slash == std::string_view::npos)
                break;
            path.remove_prefix(slash + 1);
        }
    }

    std::string result;
    result.reserve(size);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i % kCancelStride == 0 && checkCancel)
            checkCancel();
        const Entry& entry = entries[i];
        for (std::size_t level = 0; level < entry.path.size(); ++level) {
            if (level > 0)
                result += '\\';
            Folder& folder = folders[entry.path[level]];
            if (folder.carried) {
                result += folder.name;
                continue;
            }
            if (folder.written.empty()) {
                const std::string base = CleanFolderName(folder.name);
                std::string cleaned = base;
                for (int n = 2; !taken.emplace(folder.parent, cleaned).second; ++n)
                    cleaned = NumberedFolderName(base, n);
                folder.written = cleaned;
                const std::pair<std::string, std::string> change(std::string(folder.name), cleaned);
                if (std::find(renamed.begin(), renamed.end(), change) == renamed.end())
                    renamed.push_back(change);
            }
            result += folder.written;
        }
        result += entry.rest;
        if (entry.terminated)
            result += ';';
    }
    return result;
}

} // namespace

RalWriter::RalWriter(IStream* stream, std::string_view pathString, const std::function<void()>& checkCancel)
{
    writer_.Create();
    attributes_.Create();
    if (!writer_.StartDocument(stream, "UTF-8"))
        throw CComError(E_FAIL, "无法开始写入RAL文件");
    writer_.StartElement("RAL");
    if (!pathString.empty())
        attributes_.AddAttribute("pathstring",
                                 WritablePathString(pathString, renamedFolders_, deepFolders_, checkCancel));
    writer_.StartElement("Records", &attributes_);
}

void RalWriter::Write(const ImportRecord& record)
{
    attributes_.Clear();
    if (record.sourceId)
        attributes_.AddAttribute("ID", std::to_string(record.sourceId));
    writer_.StartElement("Record", &attributes_);
    WriteText("Type", record.type);
    for (const ImportField& field : record.fields)
        WriteText(field.column, field.value);
    if (!record.note.Empty()) {
        writer_.StartElement("Note");
        WriteText("Content", record.note.content);
        WriteText("FmtContent", record.note.fmtContent);
        writer_.EndElement();
    }
    for (const ImportAttachment& attachment : record.attachments)
        WriteAttachment(attachment);
    writer_.EndElement();
}

void RalWriter::WriteText(std::string_view element, std::string_view text)
{
    if (text.empty())
        return;
    writer_.StartElement(element);
    writer_.Characters(text);
    writer_.EndElement();
}

void RalWriter::WriteAttachment(const ImportAttachment& attachment)
{
    attributes_.Clear();
    attributes_.AddAttribute("Tag", std::to_string(attachment.tag));
    writer_.StartElement("Adjunct", &attributes_);
    WriteText("Title", attachment.title);
    WriteText("Link", attachment.link);
    WriteText("Describe", attachment.describe);
    if (attachment.hasData) {
        const std::string_view data = attachment.data;
        std::size_t offset = 0;
        do {
            writer_.StartElement("Data");
            writer_.Characters(EncodeBase64(data.substr(offset, kDataChunk)));
            writer_.EndElement();
            offset += kDataChunk;
        } while (offset < data.size());
    }
    writer_.EndElement();
}

bool RalWriter::Flush()
{
    return writer_.Flush();
}

bool RalWriter::Finish()
{
    writer_.EndElement();
    writer_.EndElement();
    return writer_.EndDocument();
}

std::string MakeRalPathString(const std::vector<ImportRecord>& records)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t count = 0;
    const std::vector<std::vector<std::string>> targetItself(1);
    for (const ImportRecord& record : records) {
        if (!record.sourceId)
            continue;
        for (const auto& folders : record.folderPaths.empty() ? targetItself : record.folderPaths) {
            std::string path;
            for (const std::string& name : folders)
                path += '\\' + name;
            if (path.empty())
                path = "\\";
            auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == path; });
            if (it == entries.end())
                it = entries.insert(entries.end(), {path, {}});
            if (!it->second.empty())
                it->second += ',';
            it->second += std::to_string(record.sourceId);
            ++count;
        }
    }
    std::string text = "Count=" + std::to_string(count) + ';';
    for (const auto& [path, ids] : entries)
        text += path + ':' + ids + ';';
    return text;
}

} // namespace FolIO
