#pragma once
// Records on their way between the engine and a plug-in, before they are
// stored: IIORecord is one record, IIORecordset an ordered set of them.
//
// A record is a list of fields, each a name and a value. Names are the
// literature field names ("Title", "Author", "PubYear", ...; compared
// without regard to ASCII letter case) with these special ones:
//   "Type"             the literature type, a template GUID text;
//   "NOID"             the note's text;
//   "ExFullFile", "ExCorrelatedFile", "ExUrl", "ExImage"
//                      one attachment each (full text, related file, link,
//                      picture): its path or address;
//   "ExAllFolder"      one folder the record goes into, a path of folder
//                      names joined by "\" below the import's target folder.
// These five may stand several times in one record; every other name at
// most once. Values are texts, numbers or dates; an empty value is no field.
//
// The engine reads any implementation of these interfaces (a plug-in's own
// records as well as those the engine made); records are told apart by
// object identity (their IUnknown pointers).

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>

struct IIORecord : IDispatch {
    static constexpr IID kIID = GuidLiteral("{75F883CA-773C-419E-AB83-781414D2BDFC}");

    virtual HRESULT GetFieldCount(std::int32_t* count) = 0;
    // The name and the value of the field at a 0-based index; E_INVALIDARG
    // outside 0..count-1.
    virtual HRESULT GetFieldName(std::int32_t index, std::string* name) = 0;
    virtual HRESULT GetFieldValue(std::int32_t index, Variant* value) = 0;
    // The first field of that name; VT_EMPTY when the record has none.
    virtual HRESULT GetField(const std::string& name, Variant* value) = 0;
    // Sets the field of that name, replacing every field of the name; an
    // empty value removes them. E_INVALIDARG for a name that is no field.
    virtual HRESULT PutField(const std::string& name, const Variant& value) = 0;
    // One more field of the name (an attachment, a folder); for the other
    // names the same as PutField.
    virtual HRESULT AddField(const std::string& name, const Variant& value) = 0;

    // The record operations IIORecordset::ForEach runs by its flag bits.
    // Bit 1: blanks around every text removed, fields left empty dropped.
    virtual HRESULT Trim() = 0;
    // Bit 2: a record without a literature type gets the general type.
    virtual HRESULT FillDefaultType() = 0;
    // Bit 4: the formatted companions (FmtTitle ...) dropped, so that the
    // plain texts are what the record shows.
    virtual HRESULT ClearFormatted() = 0;
};

// Flag bits of IIORecordset::ForEach, run in this order.
enum RecordOperation : std::int32_t {
    kRecordTrim = 1,
    kRecordFillDefaultType = 2,
    kRecordClearFormatted = 4,
};

struct IIORecordset : IDispatch {
    static constexpr IID kIID = GuidLiteral("{EF1DFB08-6968-45FA-B240-11C5A8F8AC7A}");

    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // The record at a 0-based index with a reference of the caller's own;
    // E_POINTER for a null out pointer, E_INVALIDARG for an index below 0 or
    // not below the count.
    virtual HRESULT get_Item(std::int32_t index, IUnknown** record) = 0;
    // Appends a record (E_INVALIDARG for null); S_FALSE, and nothing added,
    // when the same record is in the set already.
    virtual HRESULT Add(IUnknown* record) = 0;
    // An integer Variant removes by index (E_INVALIDARG out of range); an
    // object removes that record (E_INVALIDARG for null, S_FALSE when it is
    // not in the set); any other type is E_INVALIDARG.
    virtual HRESULT Remove(const Variant& which) = 0;
    virtual HRESULT Clear() = 0;
    // Adds every record of the other set in its order, skipping those
    // present; E_INVALIDARG for null. A set appended to itself is unchanged.
    virtual HRESULT Append(IIORecordset* other) = 0;
    // Runs the record operations chosen by the RecordOperation bits on
    // every record in order.
    virtual HRESULT ForEach(std::int32_t flags) = 0;
};
