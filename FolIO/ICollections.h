#pragma once
// Collections handed out by the data engine.
//
// Sets of engine objects (the child folders of a folder, the attachments of
// a record, the class labels of a database, the rows of a table) travel as
// IUnknownCollection: an ordered list of references read by count and
// zero-based index. The records of a folder or a query travel as
// ILIRecordCollection, which can also give a record's id without making its
// object.

#include "Platform/ComBase.h"

#include <cstdint>

struct ILIRecord;

struct IUnknownCollection : IDispatch {
    static constexpr IID kIID = GuidLiteral("{A11549F1-2F48-488B-9A00-D2F3469A3208}");

    // E_POINTER for a null count; else the number of elements.
    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // E_POINTER for a null item; E_INVALIDARG for an index below 0 or not
    // below the count; else the element with a reference of its own.
    virtual HRESULT get_Item(std::int32_t index, IUnknown** item) = 0;
};

struct ILIRecordCollection : IDispatch {
    static constexpr IID kIID = GuidLiteral("{5DB79A4C-B215-46D1-BD87-9BBDA15F43CD}");

    virtual HRESULT GetCount(std::int32_t* count) = 0;
    // The record at a zero-based index, read from the database when asked.
    // E_INVALIDARG outside 0..count-1; S_FALSE and null when the record was
    // deleted since the collection was made.
    virtual HRESULT GetItem(std::int32_t index, ILIRecord** record) = 0;
    // The LIID at that index.
    virtual HRESULT GetItemId(std::int32_t index, std::int32_t* id) = 0;
};
