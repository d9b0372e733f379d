#pragma once
// IRssItem: one downloaded feed item (a row of the item table) as the
// values it had when it was read. Item objects are made afresh for every
// read; a later change of the row does not reach an object read before.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"
#include "rss/RssLib.h"

struct IRssItem : IDispatch {
    static constexpr IID kIID = GuidLiteral("{79A475AC-CBE9-44AA-A540-47954511D8B5}");

    // The read state (0 new, emNoRead read).
    virtual HRESULT get_State(RI_STATE* pVal) = 0;
    // Writes the state into the object and the row.
    virtual HRESULT put_State(RI_STATE newVal) = 0;
    // A copy of one value (RI_Field order): E_POINTER for a null pVal,
    // E_INVALIDARG for a field outside 0..12. Dates come as VT_DATE (local
    // OLE dates), ids and the state as integers, texts as VT_BSTR, a value
    // the row does not have as VT_NULL.
    virtual HRESULT get_Value(RI_Field wField, Variant* pVal) = 0;
    // Deletes the row; the object keeps its values.
    virtual HRESULT Delete() = 0;
};
