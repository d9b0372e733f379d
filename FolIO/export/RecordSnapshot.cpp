#include "FolIO/export/RecordSnapshot.h"

#include "FolIO/ICollections.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/LiteratureFields.h"
#include "Platform/ComError.h"
#include "Platform/ComPtr.h"

#include <charconv>
#include <filesystem>
#include <fstream>

namespace FolIO {

namespace {

std::string NumberText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The text of a stored value; empty for none.
std::string ValueText(const Variant& value)
{
    switch (value.Type()) {
    case VT_BSTR:
        return value.StringValue();
    case VT_DATE:
    case VT_R4:
    case VT_R8:
        return NumberText(value.DoubleValue());
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
        return std::to_string(value.IntValue());
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
        return std::to_string(value.UIntValue());
    default:
        return {};
    }
}

bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return false;
    const auto size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<std::uintmax_t>(in.gcount()) == size;
}

void TakeNote(ILIRecord* record, ImportRecord& snapshot)
{
    CComPtr<ILINote> note;
    ThrowIfFailed(record->GetNote(&note), ILIRecord::kIID);
    if (!note)
        return;
    ThrowIfFailed(note->GetContent(&snapshot.note.content), ILINote::kIID);
    ThrowIfFailed(note->GetFmtContent(&snapshot.note.fmtContent), ILINote::kIID);
}

void TakeAttachments(ILIRecord* record, bool files, ImportRecord& snapshot, std::vector<std::string>* unreadable)
{
    CComPtr<IUnknownCollection> adjuncts;
    ThrowIfFailed(record->GetAdjuncts(&adjuncts), ILIRecord::kIID);
    std::int32_t count = 0;
    if (adjuncts)
        ThrowIfFailed(adjuncts->get_Count(&count), IUnknownCollection::kIID);
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<IUnknown> item;
        ThrowIfFailed(adjuncts->get_Item(i, &item), IUnknownCollection::kIID);
        const CComPtr<ILIAdjunct> adjunct = item.QueryInterface<ILIAdjunct>();
        if (!adjunct)
            continue;
        ImportAttachment attachment;
        ThrowIfFailed(adjunct->GetKind(&attachment.tag), ILIAdjunct::kIID);
        ThrowIfFailed(adjunct->GetTitle(&attachment.title), ILIAdjunct::kIID);
        ThrowIfFailed(adjunct->GetLink(&attachment.link), ILIAdjunct::kIID);
        ThrowIfFailed(adjunct->GetDescribe(&attachment.describe), ILIAdjunct::kIID);
        // Only the engine's own copies in the attachment folder travel with
        // the record; any other file link (an imported "L1" path, a file:
        // address) is someone's local file and leaves as its text.
        if (files && attachment.Kind() != kAdjunctLink && (attachment.tag & kAdjunctSaveToDB)) {
            const std::string path = attachment.link;
            // Without its bytes the file keeps its plain name too: the path
            // names this machine's folder, which no other one has.
            attachment.link = std::filesystem::path(path).filename().string();
            if (ReadFileBytes(path, attachment.data))
                attachment.hasData = true;
            else if (unreadable)
                unreadable->push_back(path);
        }
        snapshot.attachments.push_back(std::move(attachment));
    }
}

} // namespace

ImportRecord SnapshotRecord(ILIRecord* record, const SnapshotOptions& options, std::vector<std::string>* unreadableFiles)
{
    if (!record)
        throw CComError(E_POINTER, "没有文献记录");
    ImportRecord snapshot;
    std::size_t count = 0;
    const LiteratureField* columns = StoredColumns(&count);
    for (std::size_t i = 0; i < count; ++i) {
        const LiteratureField& column = columns[i];
        Variant value;
        ThrowIfFailed(record->GetField(Variant(column.id), &value), ILIRecord::kIID);
        std::string text = ValueText(value);
        if (text.empty())
            continue;
        if (column.id == kFieldLiid) {
            const auto id = value.ToInt64();
            snapshot.sourceId = id && *id > 0 ? static_cast<std::uint32_t>(*id) : 0;
        } else if (column.id == kFieldType) {
            snapshot.type = std::move(text);
        } else {
            snapshot.fields.push_back({column.column, std::move(text)});
        }
    }
    TakeNote(record, snapshot);
    if (options.attachments)
        TakeAttachments(record, options.files, snapshot, unreadableFiles);
    return snapshot;
}

} // namespace FolIO
