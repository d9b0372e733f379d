#pragma once
// A literature record of an open database, its note and its attachments.
//
// A record object is a copy of one row of `Literature` in memory: fields are
// read and written in the object and reach the database with Save. A record
// made by ILIFolder::NewRecord is new (no LIID) until its first Save, which
// files it into that folder. Notes and attachments of a stored record are
// written at once; a new record's note is written by its first Save.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>

struct ILIFolder;
struct ILINote;
struct ILIAdjunct;
struct IUnknownCollection;

// Attachment kinds: the low four bits of an attachment's tag.
enum AdjunctKind : std::int32_t {
    kAdjunctFullText = 1,
    kAdjunctRelatedFile = 2,
    kAdjunctLink = 3,
    kAdjunctPicture = 4,
};

// Tag bits beside the kind. kAdjunctSaveToDB asks AddAdjunct to keep its own
// copy of the file in the database's attachment folder ("<name>_mdb"); the
// two link bits mark a link as a full text or a free full text.
constexpr std::int32_t kAdjunctKindMask = 0x000F;
constexpr std::int32_t kAdjunctFullTextLink = 0x1000;
constexpr std::int32_t kAdjunctFreeFullTextLink = 0x2000;
constexpr std::int32_t kAdjunctSaveToDB = 0x8000;
// With kAdjunctSaveToDB: `data` names a file the caller copied into the
// attachment folder beforehand (AttachmentStore::StoreFile, outside any
// transaction), which the attachment takes over instead of copying it
// again. The bit is not stored with the tag.
constexpr std::int32_t kAdjunctKeptCopy = 0x4000;

// Attachments of a record by kind, as CountAdjuncts gives them.
struct AdjunctCounts {
    std::int32_t fullText = 0;
    std::int32_t relatedFile = 0;
    std::int32_t link = 0;
    std::int32_t picture = 0;
};

struct ILIRecord : IDispatch {
    static constexpr IID kIID = GuidLiteral("{4DB899A5-307F-4AED-AC3B-DE1AB341C2FA}");

    // A field by field id (any integer Variant: 0 LIID, 7 Title, 59 FmtTitle
    // ...) or by column name ("Title", "Factor"; letter case ignored).
    // Texts come as VT_BSTR, whole numbers as VT_I4, the three times as
    // VT_DATE, an unset column as VT_EMPTY. Field 11 (NOID) gives the note's
    // text; 80 to 83 an IUnknownCollection of the attachments of one kind
    // (full text, related file, link, picture) and 84 one of the folders
    // that hold the record, each as VT_UNKNOWN. "Factor", "ClassLabel" and
    // other names that are not columns give what PutField left there.
    // E_INVALIDARG for an id that is no field.
    virtual HRESULT GetField(const Variant& field, Variant* value) = 0;
    // Sets a field in the object (VT_EMPTY and VT_NULL clear it). LIID and
    // the collection fields 80 to 84 cannot be written (E_INVALIDARG);
    // field 11 sets the note's text.
    virtual HRESULT PutField(const Variant& field, const Variant& value) = 0;

    // Stores the record: a new one is inserted and filed into its folder,
    // a stored one has its changed fields updated. ModifyTime becomes now.
    virtual HRESULT Save() = 0;
    // Reads the stored row again, dropping changes not saved.
    virtual HRESULT Refresh() = 0;
    virtual HRESULT IsNew(VARIANT_BOOL* isNew) = 0;
    // ReadStatus := value and ReadTime := now; stored at once for a stored
    // record, with the first Save for a new one.
    virtual HRESULT MarkRead(std::int32_t value) = 0;

    // The folder the record was taken from (GetRecord's folder, the folder
    // of NewRecord, or SetFolder's); S_FALSE and null when none.
    virtual HRESULT GetFolder(ILIFolder** folder) = 0;
    virtual HRESULT SetFolder(ILIFolder* folder) = 0;
    // Every folder that holds the record, as ILIFolder elements.
    virtual HRESULT GetFolders(IUnknownCollection** folders) = 0;
    // Files the record into one more folder (a link; nothing when it is
    // there already). For a new record this happens at its first Save.
    virtual HRESULT AddToFolder(ILIFolder* folder) = 0;

    // The record's note; S_FALSE and null when it has none.
    virtual HRESULT GetNote(ILINote** note) = 0;
    // The record's note, made (empty) when it has none.
    virtual HRESULT GetRecordNote(ILINote** note) = 0;

    // Every attachment of the record, as ILIAdjunct elements.
    virtual HRESULT GetAdjuncts(IUnknownCollection** adjuncts) = 0;
    virtual HRESULT CountAdjuncts(AdjunctCounts* counts) = 0;
    // Adds an attachment to a stored record (a new one is refused: save it
    // first). `data` is a path (VT_BSTR) or, for a copy kept by the engine,
    // an IStream (VT_UNKNOWN). With kAdjunctSaveToDB in `tag` the engine
    // copies the file into the attachment folder under `fileName` (the
    // source's own name when empty; a name that is not a plain file name is
    // refused) and the link is that copy; without it the link is `data`.
    virtual HRESULT AddAdjunct(const std::string& title, const Variant& data, const std::string& fileName,
                               std::int32_t tag, ILIAdjunct** adjunct) = 0;

    // Takes over the fields of a fetched record (an IIORecord): every text
    // that is not empty and differs from the record's, except the record's
    // own bookkeeping (ids, times, read state, tag, type, note, attachments,
    // folders); a field's formatted companion is cleared with it. `changed`
    // (may be null) gets the number of fields taken; Save stores them.
    virtual HRESULT UpdateFrom(IUnknown* fetched, std::int32_t* changed) = 0;
};

// The in-memory state of a record object, for a caller that saves the record
// inside a transaction of its own: when that transaction rolls back, Restore
// puts the object back as it was at Checkpoint (a new record is new again),
// so that the rolled-back rows are not taken for stored ones.
struct ILIRecordState : IUnknown {
    static constexpr IID kIID = GuidLiteral("{5E0B7C21-9D4A-4F63-8B1E-3A6D2C9F7E15}");

    virtual HRESULT Checkpoint() = 0;
    // S_FALSE without a checkpoint.
    virtual HRESULT Restore() = 0;
};

// The note of a record: plain text (the `Content` the searches read) and the
// formatted text beside it (empty when the note has only plain text).
struct ILINote : IDispatch {
    static constexpr IID kIID = GuidLiteral("{8C29C5BD-7429-4E60-A976-50A487CD9273}");

    virtual HRESULT GetContent(std::string* text) = 0;
    virtual HRESULT SetContent(const std::string& text) = 0;
    virtual HRESULT GetFmtContent(std::string* text) = 0;
    virtual HRESULT SetFmtContent(const std::string& text) = 0;
};

// One attachment: a full text, a related file, a link or a picture.
struct ILIAdjunct : IDispatch {
    static constexpr IID kIID = GuidLiteral("{29DDE2A8-9D81-4B51-A807-BFBB99C939BB}");

    virtual HRESULT GetId(std::int32_t* id) = 0;
    virtual HRESULT GetTitle(std::string* title) = 0;
    virtual HRESULT PutTitle(const std::string& title) = 0;
    // The path to open: the copy in the attachment folder for a file the
    // engine keeps, else the stored path or address.
    virtual HRESULT GetLink(std::string* link) = 0;
    // Changes the path or address of a link or a related file; a copy kept
    // in the attachment folder cannot be pointed elsewhere (E_ACCESSDENIED).
    virtual HRESULT PutLink(const std::string& link) = 0;
    virtual HRESULT GetDescribe(std::string* text) = 0;
    virtual HRESULT PutDescribe(const std::string& text) = 0;
    // The whole tag: the kind in the low four bits and the flag bits.
    virtual HRESULT GetKind(std::int32_t* tag) = 0;
    // Removes the attachment, and the engine's copy of its file.
    virtual HRESULT Delete() = 0;
};
