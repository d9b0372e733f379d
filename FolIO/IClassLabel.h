#pragma once
// A class label of a literature database (a row of `ClassLabel`): a named
// tag that any number of records carry through `ClassLabelNexus`.

#include "Platform/ComBase.h"

#include <cstdint>
#include <string>

struct IClassLabel : IDispatch {
    static constexpr IID kIID = GuidLiteral("{2DAE5CDF-B2A7-4499-85D8-730DF0394E21}");

    virtual HRESULT GetTitle(std::string* title) = 0;
    // The label's CLID.
    virtual HRESULT GetID(std::int32_t* id) = 0;
    // What IUserTable::DeleteClassLabel takes to delete this label.
    virtual HRESULT GetKey(std::int32_t* key) = 0;
};
