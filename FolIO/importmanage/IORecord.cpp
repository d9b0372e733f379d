/*
 * Presents one ImportRecord as a flat list of named text fields and turns such a list back into a
 * record. The list is not kept: Entries rebuilds it from record_ for each count, index or GetField
 * call, while PutField and AddField go through RequireField, ValueText and ApplyField to change
 * record_ itself. The methods take mutex_ themselves; the helpers work on whatever record they are
 * given and do not lock. ReadIORecord copies an IORecord whole and rebuilds another
 * implementation's record field by field with the same helpers.
 */
#include "FolIO/importmanage/IORecord.h"

#include "FolIO/EngineCall_p.h"
#include "FolIO/ITemplates.h"
#include "FolIO/LiteratureFields.h"
#include "FolIO/import/TextInput.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"

#include <algorithm>
#include <charconv>

namespace FolIO {

namespace {

constexpr const char* kIORecordSource = "IORecord";
// Attachment kinds 1 to 4 are the fields 80 to 83.
constexpr std::int32_t kFirstAttachmentField = 79;
constexpr char kFolderSeparator = '\\';

// The name is a view that owns nothing, so entries are used up while the record is still locked.
// The value is a copy and may be moved out.
struct Entry {
    std::string_view name;
    std::string value;
};

// Gives an empty name for a kind outside the range, and Entries then leaves that attachment out of
// the list. Kind 2 is field 79 + 2 = 81.
std::string_view AttachmentFieldName(std::int32_t kind)
{
    if (kind < kAdjunctFullText || kind > kAdjunctPicture)
        return {};
    return FindField(kFirstAttachmentField + kind)->column;
}

std::string JoinFolderPath(const std::vector<std::string>& path)
{
    std::string text;
    for (const std::string& name : path) {
        if (!text.empty())
            text += kFolderSeparator;
        text += name;
    }
    return text;
}

std::vector<std::string> SplitFolderPath(std::string_view text)
{
    std::vector<std::string> path;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(kFolderSeparator), text.size());
        const std::string_view name = FolIO::Trim(text.substr(0, end));
        if (!name.empty())
            path.emplace_back(name);
        // Without a further separator `end` is the size of the text, so end + 1 has to be capped
        // or remove_prefix would run past the end.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return path;
}

// The record as its list of named fields, in the order the interface shows
// them: the type, the columns, the note, the attachments, the folders.
std::vector<Entry> Entries(const ImportRecord& record)
{
    std::vector<Entry> entries;
    if (!record.type.empty())
        entries.push_back({FindField(kFieldType)->column, record.type});
    for (const ImportField& field : record.fields)
        entries.push_back({field.column, field.value});
    if (!record.note.content.empty())
        entries.push_back({FindField(kFieldNote)->column, record.note.content});
    // An attachment that has data but no link still takes a place in the list, with an empty
    // value.
    for (const ImportAttachment& attachment : record.attachments) {
        const std::string_view name = AttachmentFieldName(attachment.Kind());
        if (!name.empty())
            entries.push_back({name, attachment.link});
    }
    for (const auto& path : record.folderPaths)
        entries.push_back({FindField(kFieldFolders)->column, JoinFolderPath(path)});
    return entries;
}

std::string NumberText(double value)
{
    char buffer[32];
    // to_chars ignores the locale and picks the shortest digits that read back as the same double,
    // so 2020.0 becomes "2020". It writes no terminating zero, hence the length taken from
    // result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A field value as the import keeps it: a text, numbers in the C locale.
std::string ValueText(std::string_view name, const Variant& value)
{
    switch (value.Type()) {
    case VT_EMPTY:
    case VT_NULL:
        return {};
    case VT_BSTR:
        return value.StringValue();
    case VT_BOOL:
        return value.BoolValue() ? "1" : "0";
    case VT_R4:
    case VT_R8:
    // A date is kept as its plain number, not as a written date.
    case VT_DATE:
        return NumberText(value.DoubleValue());
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
        return std::to_string(value.UIntValue());
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
        return std::to_string(value.IntValue());
    default:
        throw CComError(E_INVALIDARG, "字段“" + std::string(name) + "”的值不是文字、数字或日期");
    }
}

// The record's id is refused like an unknown name, so it can be neither read nor written through
// the named calls.
LiteratureField RequireField(std::string_view name)
{
    const auto field = FindField(name);
    if (!field || field->id == kFieldLiid)
        throw CComError(E_INVALIDARG, "导入的题录没有字段“" + std::string(name) + "”");
    return *field;
}

// `append` matters only for attachments and folders, which can occur several times in a record;
// the other kinds of field ignore it.
void ApplyField(ImportRecord& record, const LiteratureField& field, std::string value, bool append)
{
    if (field.id == kFieldType) {
        record.type = std::move(value);
        return;
    }
    switch (field.storage) {
    case FieldStorage::Note:
        record.note = {std::move(value), {}};
        return;
    case FieldStorage::Attachments: {
        // Field 82 gives kind 3. Without `append` the attachments of that kind alone are removed,
        // so putting an empty value just deletes them.
        const std::int32_t kind = field.id - kFirstAttachmentField;
        if (!append)
            std::erase_if(record.attachments, [&](const ImportAttachment& a) { return a.Kind() == kind; });
        if (!value.empty()) {
            ImportAttachment attachment;
            attachment.tag = kind;
            attachment.link = std::move(value);
            record.attachments.push_back(std::move(attachment));
        }
        return;
    }
    case FieldStorage::Folders:
        if (!append)
            record.folderPaths.clear();
        if (!value.empty())
            record.folderPaths.push_back(SplitFolderPath(value));
        return;
    default:
        record.Set(field.column, std::move(value));
        return;
    }
}

// Blanks are cut first and the empties dropped afterwards, so a column holding only blanks
// disappears too. An attachment without a link stays when it carries data.
void TrimRecord(ImportRecord& record)
{
    const auto trimmed = [](std::string& text) { text = std::string(FolIO::Trim(text)); };
    trimmed(record.type);
    for (ImportField& field : record.fields)
        trimmed(field.value);
    std::erase_if(record.fields, [](const ImportField& f) { return f.value.empty(); });
    trimmed(record.note.content);
    for (ImportAttachment& attachment : record.attachments)
        trimmed(attachment.link);
    std::erase_if(record.attachments, [](const ImportAttachment& a) { return a.link.empty() && !a.hasData; });
    for (auto& path : record.folderPaths) {
        for (std::string& name : path)
            trimmed(name);
        std::erase_if(path, [](const std::string& name) { return name.empty(); });
    }
}

} // namespace

ImportRecord IORecord::Record() const
{
    std::lock_guard lock(mutex_);
    return record_;
}

HRESULT IORecord::GetFieldCount(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    *count = static_cast<std::int32_t>(Entries(record_).size());
    return S_OK;
}

// An index holds only while the record is unchanged: setting the type on a record that had none
// moves each other entry up by one.
HRESULT IORecord::GetFieldName(std::int32_t index, std::string* name)
{
    if (!name)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    const auto entries = Entries(record_);
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
        return E_INVALIDARG;
    *name = entries[static_cast<std::size_t>(index)].name;
    return S_OK;
}

HRESULT IORecord::GetFieldValue(std::int32_t index, Variant* value)
{
    if (!value)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    auto entries = Entries(record_);
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
        return E_INVALIDARG;
    *value = Variant(std::move(entries[static_cast<std::size_t>(index)].value));
    return S_OK;
}

// A known field the record lacks gives S_OK with an empty Variant, while an unknown name fails.
// When a name occurs more than once, as with two folders, the first entry is returned.
HRESULT IORecord::GetField(const std::string& name, Variant* value)
{
    if (!value)
        return E_POINTER;
    return EngineCall(kIORecordSource, [&] {
        const LiteratureField field = RequireField(name);
        std::lock_guard lock(mutex_);
        *value = Variant();
        for (Entry& entry : Entries(record_))
            if (entry.name == field.column) {
                *value = Variant(std::move(entry.value));
                break;
            }
        return S_OK;
    });
}

HRESULT IORecord::PutField(const std::string& name, const Variant& value)
{
    return EngineCall(kIORecordSource, [&] {
        // Name and value are checked before the record is touched, so a call refused for either
        // leaves it as it was.
        const LiteratureField field = RequireField(name);
        std::string text = ValueText(name, value);
        std::lock_guard lock(mutex_);
        ApplyField(record_, field, std::move(text), false);
        return S_OK;
    });
}

HRESULT IORecord::AddField(const std::string& name, const Variant& value)
{
    return EngineCall(kIORecordSource, [&] {
        const LiteratureField field = RequireField(name);
        std::string text = ValueText(name, value);
        std::lock_guard lock(mutex_);
        // Unlike PutField this appends, so a second attachment of the same kind joins the first
        // instead of replacing it.
        ApplyField(record_, field, std::move(text), true);
        return S_OK;
    });
}

HRESULT IORecord::Trim()
{
    std::lock_guard lock(mutex_);
    TrimRecord(record_);
    return S_OK;
}

HRESULT IORecord::FillDefaultType()
{
    std::lock_guard lock(mutex_);
    // A type of blanks alone counts as set here; after Trim it is empty and gets the general
    // template.
    if (record_.type.empty())
        record_.type = FormatGuid(kGeneralTemplateGuid);
    return S_OK;
}

HRESULT IORecord::ClearFormatted()
{
    std::lock_guard lock(mutex_);
    // The prefix is matched with its case, so a column beginning "fmt" would stay.
    std::erase_if(record_.fields, [](const ImportField& f) { return f.column.starts_with("Fmt"); });
    return S_OK;
}

ImportRecord ReadIORecord(IIORecord* record)
{
    if (!record)
        throw CComError(E_POINTER, "导入的题录为空");
    // The direct copy is taken under one lock and keeps what the field list cannot carry, such as
    // an attachment's data flag.
    if (const auto* own = dynamic_cast<const IORecord*>(record))
        return own->Record();
    std::int32_t count = 0;
    ThrowIfFailed(record->GetFieldCount(&count), IIORecord::kIID);
    ImportRecord result;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        Variant value;
        ThrowIfFailed(record->GetFieldName(i, &name), IIORecord::kIID);
        ThrowIfFailed(record->GetFieldValue(i, &value), IIORecord::kIID);
        const auto field = FindField(name);
        // The id is skipped here rather than refused as in RequireField, so a record that lists it
        // can still be imported.
        if (field && field->id == kFieldLiid)
            continue;
        if (!field)
            throw CComError(E_INVALIDARG, "导入的题录没有字段“" + name + "”");
        // Appending lets repeated names add up: two folder entries become two paths, where
        // replacing would leave only the last.
        ApplyField(result, *field, ValueText(name, value), true);
    }
    return result;
}

} // namespace FolIO
