/*
 * Puts an import record into a test database through the engine's interfaces. The fields go in
 * before the save, and the note and attachments are added to the saved record afterwards. Its id
 * is read back last. Each engine call's result passes through ThrowIfFailed, so a failed step ends
 * the test setup with an exception.
 */
#include "FolIO/export/tests/StoredRecords.h"

#include "Platform/ComError.h"

#include <fstream>

namespace FolIO::Test {

std::int32_t StoreRecord(ILIFolder* folder, const ImportRecord& record, const std::filesystem::path& scratch)
{
    CComPtr<ILIRecord> stored;
    ThrowIfFailed(folder->NewRecord(&stored));
    ThrowIfFailed(stored->PutField(Variant("Type"), Variant(record.type)));
    for (const ImportField& field : record.fields)
        ThrowIfFailed(stored->PutField(Variant(field.column), Variant(field.value)));
    ThrowIfFailed(stored->Save());
    if (!record.note.Empty()) {
        CComPtr<ILINote> note;
        ThrowIfFailed(stored->GetRecordNote(&note));
        ThrowIfFailed(note->SetContent(record.note.content));
        ThrowIfFailed(note->SetFmtContent(record.note.fmtContent));
    }
    for (const ImportAttachment& attachment : record.attachments) {
        CComPtr<ILIAdjunct> adjunct;
        if (attachment.hasData) {
            std::filesystem::create_directories(scratch);
            const auto source = scratch / attachment.link;
            // The temporary stream closes at the end of this statement, so the bytes are on disk
            // before AddAdjunct is given the path.
            std::ofstream(source, std::ios::binary) << attachment.data;
            ThrowIfFailed(stored->AddAdjunct(attachment.title, Variant(source.string()), attachment.link,
                                             attachment.tag | kAdjunctSaveToDB, &adjunct));
        } else {
            ThrowIfFailed(stored->AddAdjunct(attachment.title, Variant(attachment.link), {}, attachment.tag, &adjunct));
        }
        ThrowIfFailed(adjunct->PutDescribe(attachment.describe));
    }
    Variant liid;
    // Field 0, asked for by number, yields the record's id; a value that does not convert to an
    // integer becomes 0.
    ThrowIfFailed(stored->GetField(Variant(std::int32_t{0}), &liid));
    return liid.ToInt32().value_or(0);
}

void LinkRecord(ILIRecord* record, ILIFolder* folder)
{
    ThrowIfFailed(record->AddToFolder(folder));
}

} // namespace FolIO::Test
