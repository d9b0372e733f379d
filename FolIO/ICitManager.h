#pragma once
// CitManager: the citation formats, which turn records into reference texts
// (GB/T 7714, Vancouver, the concise and the detailed output, RIS).
//
// Each format has a GUID, by which the program stores the current format
// ("_CurCitFormat_"), a name, and a listed mark that puts it into the short
// format lists of the program. The formats are defined by files in the
// program folder's "CitFormats" folder (one XML file per format), which
// LoadFormats reads; a format whose listed mark the user changed is read from
// the user's copy of its file.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>

struct ILIRecord;
struct ILIRecordCollection;
struct ITemplates;

// Stored in the programs' class registrations: cannot change.
constexpr CLSID CLSID_CitManager = GuidLiteral("{BF0E88DF-FAEF-47E9-AF40-DC081F23EF96}");

// The built-in output formats, which the program lists before all others
// and stores by these ids.
constexpr GUID kConciseFormatId = GuidLiteral("{71518EA1-C6B2-4C8D-B4B3-E78B3740F9B3}");
constexpr GUID kDetailedFormatId = GuidLiteral("{AB2BF8F7-0C7F-4ABD-8B5D-EFB377605BB0}");
constexpr GUID kRisFormatId = GuidLiteral("{1479F4F7-728B-4D58-8219-4F0830AD6CC1}");

// What FormatRecord and FormatRecords give; other bits are ignored.
enum CitFormatFlags : std::int32_t {
    // Plain text: records separated by an empty line, lines by "\r\n".
    kCitText = 0,
    // HTML: one paragraph per record.
    kCitHtml = 0x2,
    // With kCitHtml: a whole page, declared UTF-8.
    kCitPage = 0x4,
    // The record document that the export style sheet renders: the
    // citation's pieces as FIELD (column, caption) and TEXT elements.
    kCitXml = 0x8,
};

// ChooseFormat's scope.
enum CitChooseScope : std::int32_t {
    kChooseListedFormat = 1,
    kChooseAnyFormat = 2,
};

// ShowManager's mode.
enum CitManagerMode : std::int32_t {
    kManagerView = 0,
    // The user may change which formats are listed.
    kManagerEdit = 1,
};

struct ICitFormat : IUnknown {
    static constexpr IID kIID = GuidLiteral("{A32AF192-E404-4E76-AA40-1B9E1B58200B}");

    virtual HRESULT GetGuid(GUID* id) = 0;
    virtual HRESULT GetName(std::string* name) = 0;
    // VARIANT_TRUE: the format belongs in the short format lists.
    virtual HRESULT IsListed(VARIANT_BOOL* listed) = 0;
};

struct ICitFormats : IUnknown {
    static constexpr IID kIID = GuidLiteral("{1A97E6F9-68AD-4D68-A540-4191F3C6EFA3}");

    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // E_INVALIDARG outside 0..count-1.
    virtual HRESULT get_Item(std::int32_t index, ICitFormat** item) = 0;
};

struct ICitManager : IUnknown {
    static constexpr IID kIID = GuidLiteral("{75680D72-00FD-44F6-9140-B8D20EB8F861}");

    // Loads the list of citation formats kept below the program folder. S_OK
    // when the list loaded; any other success code means it did not.
    virtual HRESULT LoadFormats(const std::string& programFolder, ITemplates* templates) = 0;

    // Every format, built-in ones first, then by name.
    virtual HRESULT GetFormats(ICitFormats** formats) = 0;
    // S_FALSE and null when no format has that name (compared exactly).
    virtual HRESULT GetFormatByName(const std::string& name, ICitFormat** format) = 0;
    // S_FALSE and null when no format has that id.
    virtual HRESULT GetFormatById(const GUID& id, ICitFormat** format) = 0;
    // Lets the user choose a format (a CitChooseScope) in a small dialog.
    // S_OK with its id, or S_FALSE and GUID_NULL when the user cancelled.
    virtual HRESULT ChooseFormat(std::int32_t scope, GUID* chosen) = 0;
    // The dialog that lists the formats (a CitManagerMode); changed listed
    // marks are kept in the user's copies of the formats' files. S_OK after
    // OK, S_FALSE after cancel.
    virtual HRESULT ShowManager(std::int32_t mode) = 0;

    // One record in a format (CitFormatFlags) as VT_BSTR; VT_EMPTY, with
    // S_FALSE, when no format has that id.
    virtual HRESULT FormatRecord(ILIRecord* record, const GUID& format, std::int32_t flags, Variant* text) = 0;
    // The records of a collection, numbered in the formats that number
    // their references, as for FormatRecord.
    virtual HRESULT FormatRecords(ILIRecordCollection* records, const GUID& format, std::int32_t flags,
                                  Variant* text) = 0;
};
