/*
 * Keeps an ordered list of literature types in memory and carries it to and from an XML file.
 * Reading turns the whole file into plain TemplateContent values before the list is touched, so a
 * file that fails to parse leaves the current types in place. The list and its mutex sit in a
 * TemplateList shared with the types; types that drop out of it are detached. Two rules hold for
 * the list after a load or an insertion: no GUID occurs twice, and the general type, if there is
 * one, is first.
 */
#include "FolIO/Templates.h"

#include "FolIO/EngineCall_p.h"
#include "Platform/Guid.h"
#include "SRC/XmlDocument.h"

#include <algorithm>
#include <set>

namespace FolIO {
namespace {

constexpr const char* kTemplatesSource = "Templates";

// Attribute and element names of the template file, shared with
// "TemplateDefault.xml" and the files that carry a type between
// installations: they cannot change.
constexpr const char* kRootElement = "TEMPLATES";
constexpr const char* kTemplateElement = "TEMPLATE";
constexpr const char* kFieldElement = "FIELD";

// Just these three spellings are true. Other text, "True" included, reads as false without an
// error.
bool ReadFlag(const CElement& element, const char* attribute)
{
    const std::string text = element.GetAttribute(attribute);
    return text == "true" || text == "TRUE" || text == "1";
}

const char* FlagText(bool value) { return value ? "true" : "false"; }

[[noreturn]] void ThrowMalformed(const std::filesystem::path& path, const std::string& fault)
{
    throw CComError(E_FAIL, "模板文件“" + path.string() + "”格式错误：" + fault, kTemplatesSource);
}

// `number` is the 1-based position among the TEMPLATE elements. It serves the error messages,
// because a type that fails here may have neither a usable GUID nor a name to be known by.
TemplateContent ReadTemplate(const std::filesystem::path& path, const CElement& element, int number)
{
    const std::string guidText = element.GetAttribute("GUID");
    const auto guid = TryParseGuid(guidText);
    if (!guid)
        ThrowMalformed(path, "第" + std::to_string(number) + "个模板的GUID“" + guidText + "”无效");
    // Asks for the attribute itself and not for its text, so NAME="" is accepted while a missing
    // NAME is refused.
    if (!element.GetNode()->Attribute("NAME"))
        ThrowMalformed(path, "第" + std::to_string(number) + "个模板没有名称");

    TemplateContent content{*guid, element.GetAttribute("NAME"), ReadFlag(element, "BUILTIN"), {}};
    int fieldNumber = 0;
    for (CElement child = element.GetFirstChild(); child; child = child.GetNextSibling()) {
        // Other elements are passed over without being counted, so fieldNumber in a message counts
        // FIELD elements alone.
        if (child.GetName() != kFieldElement)
            continue;
        ++fieldNumber;
        std::string name = child.GetAttribute("ID");
        if (name.empty())
            ThrowMalformed(path, "模板“" + content.name + "”的第" + std::to_string(fieldNumber) + "个字段没有ID");
        content.fields.push_back({std::move(name), child.GetAttribute("NAME"), ReadFlag(child, "SHOW")});
    }
    return content;
}

// A value that is no string and a string that is no GUID both give nullopt, which lets GetTemplate
// answer "not found" instead of failing.
std::optional<GUID> GuidArgument(const Variant& value)
{
    if (value.Type() != VT_BSTR)
        return std::nullopt;
    return TryParseGuid(value.StringValue(), true);
}

// An empty path is an error here. Load deals with an empty or null Variant, its way to ask for no
// types, before it calls this.
std::filesystem::path PathArgument(const Variant& value)
{
    if (value.Type() != VT_BSTR || value.StringValue().empty())
        throw CComError(E_INVALIDARG, "模板文件的路径无效", kTemplatesSource);
    return std::filesystem::path(value.StringValue());
}

} // namespace

void TemplateList::Remove(const Template* item)
{
    // Takes the list's lock itself. The mutex is not recursive, so a caller that already holds it
    // would deadlock. The match is by object address; an object that is not in the list changes
    // nothing.
    std::lock_guard guard(lock);
    std::erase_if(items, [&](const auto& p) { return p.Get() == item; });
}

std::vector<TemplateContent> ReadTemplateFile(const std::filesystem::path& path)
{
    // With the error_code overload a path that cannot be examined yields false instead of a
    // filesystem exception, so it ends in the same STG_E_FILENOTFOUND as a missing file or a
    // directory.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw CComError(STG_E_FILENOTFOUND, "无法加载文件：" + path.string(), kTemplatesSource);
    CXmlDocument document;
    if (!document.Load(path))
        throw CComError(E_FAIL, "无法加载文件：" + path.string(), kTemplatesSource);
    const CElement root = document.GetRoot();
    if (!root || root.GetName() != kRootElement)
        ThrowMalformed(path, std::string("根元素不是") + kRootElement);

    std::vector<TemplateContent> contents;
    std::set<GUID> seen;
    for (CElement child = root.GetFirstChild(); child; child = child.GetNextSibling()) {
        if (child.GetName() != kTemplateElement)
            continue;
        // Types read so far plus one gives the position: with two types accepted, the next
        // TEMPLATE is number 3, whatever other elements stand between.
        TemplateContent content = ReadTemplate(path, child, static_cast<int>(contents.size()) + 1);
        if (!seen.insert(content.guid).second)
            ThrowMalformed(path, "GUID " + FormatGuid(content.guid) + " 出现了不止一次");
        contents.push_back(std::move(content));
    }
    return contents;
}

void WriteTemplateFile(const std::filesystem::path& path, const std::vector<TemplateContent>& contents)
{
    CXmlDocument document;
    // Begins with a bare root element for the types to hang from. An empty collection therefore
    // still writes a file that ReadTemplateFile accepts and reads as zero types.
    document.LoadXml(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + kRootElement + "/>");
    CElement root = document.GetRoot();
    for (const auto& content : contents) {
        CElement element = root.AddChild(kTemplateElement);
        element.SetAttribute("GUID", FormatGuid(content.guid));
        element.SetAttribute("NAME", content.name);
        element.SetAttribute("BUILTIN", FlagText(content.builtIn));
        for (const auto& field : content.fields) {
            CElement child = element.AddChild(kFieldElement);
            child.SetAttribute("ID", field.name);
            child.SetAttribute("NAME", field.caption);
            child.SetAttribute("SHOW", FlagText(field.show));
        }
    }
    if (!document.SaveAs(path))
        throw CComError(STG_E_WRITEFAULT, "无法保存文件：" + path.string(), kTemplatesSource);
}

Templates::Templates() : list_(std::make_shared<TemplateList>()) {}

Templates::~Templates()
{
    // The list holds references to its types and the types share the list, a cycle that does not
    // end when the collection lets go of its own pointer. Each type is told here that its
    // collection is gone.
    for (const auto& item : list_->items)
        item->Detach();
}

HRESULT Templates::Load(const Variant& path)
{
    return EngineCall(kTemplatesSource, [&] {
        // No path means an empty collection. Passing false makes new objects even for GUIDs that
        // were there before, so types a caller still holds from the old list are detached.
        if (path.IsEmpty() || path.IsNull())
            Replace({}, false);
        else
            Replace(ReadTemplateFile(PathArgument(path)), false);
        return S_OK;
    });
}

HRESULT Templates::Reload(const Variant& path)
{
    return EngineCall(kTemplatesSource, [&] {
        // Callers may keep their ITemplate pointers across a reload: a type whose GUID is in the
        // file stays the same object with new content.
        Replace(ReadTemplateFile(PathArgument(path)), true);
        return S_OK;
    });
}

HRESULT Templates::Save(const Variant& path)
{
    return EngineCall(kTemplatesSource, [&] {
        const auto target = PathArgument(path);
        std::vector<TemplateContent> contents;
        {
            // Takes a snapshot under the lock and releases it before the file is written, so that
            // slow disk access does not hold up other users of the list.
            std::lock_guard guard(list_->lock);
            for (const auto& item : list_->items)
                contents.push_back(item->Content());
        }
        WriteTemplateFile(target, contents);
        return S_OK;
    });
}

HRESULT Templates::GetCount(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    std::lock_guard guard(list_->lock);
    *count = static_cast<std::int32_t>(list_->items.size());
    return S_OK;
}

HRESULT Templates::GetItem(const Variant& index, ITemplate** item)
{
    if (!item)
        return E_POINTER;
    *item = nullptr;
    // A string index is a GUID, and an unknown one gives S_FALSE, unlike a bad number. This has to
    // come before the lock below, because GetTemplate takes the same lock.
    if (index.Type() == VT_BSTR)
        return GetTemplate(index, item);
    const auto position = IntegerOfVariant(index);
    std::lock_guard guard(list_->lock);
    // With three types, 0 to 2 are valid; -1, 3 and a value that is not an integer give
    // DISP_E_BADINDEX.
    if (!position || *position < 0 || *position >= static_cast<std::int64_t>(list_->items.size()))
        return DISP_E_BADINDEX;
    return HandOut(list_->items[static_cast<std::size_t>(*position)], item);
}

HRESULT Templates::GetTemplate(const Variant& guid, ITemplate** item)
{
    if (!item)
        return E_POINTER;
    *item = nullptr;
    const auto wanted = GuidArgument(guid);
    if (!wanted)
        return S_FALSE;
    std::lock_guard guard(list_->lock);
    const auto found = std::ranges::find_if(list_->items, [&](const auto& t) { return t->Guid() == *wanted; });
    return found == list_->items.end() ? S_FALSE : HandOut(*found, item);
}

HRESULT Templates::Add(const std::string& name, ITemplate** item)
{
    if (item)
        *item = nullptr;
    return EngineCall(kTemplatesSource, [&] {
        auto added = MakeComObject<Template>(TemplateContent{NewGuid(), name, false, {}}, list_);
        // Insert gets its own reference by value, so `added` is still valid for handing out
        // afterwards.
        Insert(added);
        return item ? HandOut(added, item) : S_OK;
    });
}

HRESULT Templates::AddTemplate(ITemplate* source, ITemplate** copy)
{
    if (copy)
        *copy = nullptr;
    if (!source)
        return E_POINTER;
    // Reads the source through its interface alone, so it need not belong to this collection or be
    // a Template. The copy keeps the source's GUID, so adding a type that is already in this list
    // throws in Insert. The source is read in full before Insert takes the lock, and a failed read
    // adds nothing.
    return EngineCall(kTemplatesSource, [&] {
        TemplateContent content;
        VARIANT_BOOL builtIn = VARIANT_FALSE;
        std::int32_t count = 0;
        ThrowIfFailed(source->GetGuid(&content.guid), ITemplate::kIID);
        ThrowIfFailed(source->GetName(&content.name), ITemplate::kIID);
        ThrowIfFailed(source->IsBuiltIn(&builtIn), ITemplate::kIID);
        content.builtIn = builtIn != VARIANT_FALSE;
        ThrowIfFailed(source->GetFieldCount(&count), ITemplate::kIID);
        for (std::int32_t i = 0; i < count; ++i) {
            CComPtr<ITemplateField> field;
            ThrowIfFailed(source->GetField(Variant(i), &field), ITemplate::kIID);
            TemplateContent::Field f;
            VARIANT_BOOL show = VARIANT_FALSE;
            ThrowIfFailed(field->GetName(&f.name), ITemplateField::kIID);
            ThrowIfFailed(field->GetCaption(&f.caption), ITemplateField::kIID);
            ThrowIfFailed(field->GetShow(&show), ITemplateField::kIID);
            f.show = show != VARIANT_FALSE;
            content.fields.push_back(std::move(f));
        }
        auto added = MakeComObject<Template>(content, list_);
        Insert(added);
        return copy ? HandOut(added, copy) : S_OK;
    });
}

// The general type is moved to the front and the others keep their order: A, general, B becomes
// general, A, B. ReadTemplateFile refuses a repeated GUID, so with keepHeld one object cannot land
// in the new list twice.
void Templates::Replace(const std::vector<TemplateContent>& contents, bool keepHeld)
{
    std::vector<CComPtr<Template>> items;
    items.reserve(contents.size());
    // Held to the end, across the calls to Assign, Guid and Detach. Those methods of Template must
    // therefore not take the list's lock.
    std::lock_guard guard(list_->lock);
    for (const auto& content : contents) {
        // Looks in the old list, which stays intact until the last statement replaces it.
        const auto held = std::ranges::find_if(list_->items, [&](const auto& t) { return t->Guid() == content.guid; });
        if (keepHeld && held != list_->items.end()) {
            (*held)->Assign(content);
            items.push_back(*held);
        } else {
            items.push_back(MakeComObject<Template>(content, list_));
        }
    }
    // Old objects that were not carried over leave the collection. Without keepHeld that is the
    // entire old list, since the new one then holds new objects.
    for (const auto& old : list_->items)
        if (std::ranges::find(items, old) == items.end())
            old->Detach();
    // Not std::ranges: clang 14 (the fuzz build) cannot take its subrange with GCC 12's library.
    std::stable_partition(items.begin(), items.end(), [](const auto& t) { return t->Guid() == kGeneralTemplateGuid; });
    list_->items = std::move(items);
}

void Templates::Insert(CComPtr<Template> item)
{
    // One lock spans the duplicate check and the insertion; otherwise two threads adding the same
    // GUID could both pass the check.
    std::lock_guard guard(list_->lock);
    // Two types with one GUID would make the file unreadable at the next
    // start: a caller that replaces a type deletes the old one first.
    if (std::ranges::any_of(list_->items, [&](const auto& t) { return t->Guid() == item->Guid(); }))
        throw CComError(E_INVALIDARG, "相同标识的模板" + FormatGuid(item->Guid()) + "已经存在", kTemplatesSource);
    if (item->Guid() == kGeneralTemplateGuid)
        list_->items.insert(list_->items.begin(), std::move(item));
    else
        list_->items.push_back(std::move(item));
}

} // namespace FolIO
