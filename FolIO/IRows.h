#pragma once
// Rows of the auxiliary tables of a literature database, addressed by field
// number: automatic-update tasks (`AutoUpdate`), the history of their runs
// (`AtUpdHistory`) and full-text requests.
//
// A row object holds its values in memory; PutField changes only the object
// and Save stores it (inserting a new row, which then gets its id in field
// 0). Field 0, the id, is the database's and cannot be put.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

#include <cstdint>

// `AutoUpdate`: 0 UPID, 1 TYPE (plug-in id text), 2 Title, 3 Description,
// 4 LastTime (VT_DATE), 5 State (0 switched off), 6 Policy (byte array).
struct IAutoUpdateRow : IDispatch {
    static constexpr IID kIID = GuidLiteral("{16B3D0C3-4D22-4502-B240-03CBB5145A1F}");

    // E_INVALIDARG for a field number outside 0..6.
    virtual HRESULT GetField(std::int32_t field, Variant* value) = 0;
    virtual HRESULT PutField(std::int32_t field, const Variant& value) = 0;
    virtual HRESULT Save() = 0;
    // Removes the stored row (nothing for a row never saved).
    virtual HRESULT Delete() = 0;
};

// `AtUpdHistory`: 0 AHID, 1 UPID, 2 UpdateTime (VT_DATE), 3 Policy (text),
// 4 UpdCount, 5 FOID, 6 UpdateIDs (comma-joined LIIDs).
struct IUpdateHistoryRow : IDispatch {
    static constexpr IID kIID = GuidLiteral("{3F6A99F7-A4A6-4540-8AA9-63CA999BE161}");

    virtual HRESULT GetField(std::int32_t field, Variant* value) = 0;
    virtual HRESULT PutField(std::int32_t field, const Variant& value) = 0;
    virtual HRESULT Save() = 0;
};

// A full-text request: 0 id, 1 LIID, 2 time of the request (VT_DATE, set
// by the first Save), 3 state (0 for a new request), 4 thid, 5 reftoken;
// read only, from the record: 6 title, 7 journal, 8 PMID, 9 publication
// year.
struct IAppeal : IDispatch {
    static constexpr IID kIID = GuidLiteral("{4B38D4BC-2066-4B13-A258-01A3EB252B0C}");

    // E_INVALIDARG for a column outside 0..9.
    virtual HRESULT GetValue(std::int32_t column, Variant* value) = 0;
    // Columns 1, 3, 4 and 5; E_INVALIDARG for the others.
    virtual HRESULT PutValue(std::int32_t column, const Variant& value) = 0;
    virtual HRESULT Save() = 0;
    virtual HRESULT Delete() = 0;
};
