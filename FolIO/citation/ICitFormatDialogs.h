#pragma once
// The windows of the citation manager: the format chooser and the manager
// dialog. They live in the engine's window library (FolIO_ui), which
// registers this class when it is loaded; the citation manager creates it
// by class id when the user is to choose, so the engine itself needs no
// window code. Without the window library the two calls fail with
// REGDB_E_CLASSNOTREG.

#include "Platform/ComBase.h"

#include <cstdint>
#include <vector>

struct ICitFormats;

constexpr CLSID CLSID_CitFormatDialogs = GuidLiteral("{7CB50977-F3FE-4E72-A847-9DE3E630826B}");

struct ICitFormatDialogs : IUnknown {
    static constexpr IID kIID = GuidLiteral("{B4A7F894-CB5A-43D5-B015-D0EDF3D9FD7F}");

    // Lets the user pick one of `formats`: S_OK with its index, S_FALSE when
    // the user cancelled.
    virtual HRESULT ChooseFormat(ICitFormats* formats, std::int32_t* chosen) = 0;
    // Lists `formats` with their listed marks, one per format in `listed`;
    // when `editable` the user may change them, and after OK `listed` holds
    // the new marks. S_OK after OK, S_FALSE after cancel.
    virtual HRESULT ShowManager(ICitFormats* formats, bool editable, std::vector<bool>* listed) = 0;
};
