#pragma once
// IExportPlugin: one export format of ExportManage (concise and detailed
// reference lists, RIS, RAL). A plug-in is told which records to export and
// how through numbered parameters (SetParam), then writes them into a file
// or hands them back as a printable page (Export); one record alone it gives
// as text (ExportRecord) for the record view's preview.
//
// The parameters stay set until they are set again, so a caller sets all it
// means before each Export. A plug-in is used on one thread at a time.

#include "FolIO/plugin/IPlugin.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>

struct ILIRecord;
struct IUserTable;

// The parameter keys (VT_I4 or VT_INT keys). The program's callers pass
// these numbers; keys without a meaning here are kept and ignored.
enum ExportParam : std::int32_t {
    // VT_BSTR: the folders and record ids of the records, the text the
    // folder tree builds ("Count=%d;<path>:<ids>;..."). The RAL export keeps
    // it so that an import puts the records back into those folders.
    kExportParamDescription = 4,
    // Non-zero: the RAL export carries the files of full texts, related
    // files and pictures along.
    kExportParamWithFiles = 7,
    // The records, one of these three (the last one set counts):
    // an ILIRecordCollection (VT_UNKNOWN);
    kExportParamRecords = 101,
    // a folder id: its records and those of the folders below it (the root
    // folder 1: every record but those in the recycle bin);
    kExportParamFolder = 102,
    // the record ids joined by commas (VT_BSTR).
    kExportParamRecordIds = 103,
};

struct IExportPlugin : IPlugin {
    static constexpr IID kIID = GuidLiteral("{299863B5-D05C-4457-9DEB-9084699BE477}");

    // E_INVALIDARG for a key that is not an integer, or a value of the wrong
    // kind for its key (an id list that is not one included).
    virtual HRESULT SetParam(const Variant& key, const Variant& value) = 0;
    // One record as the plug-in's text (flags 0): the record document of the
    // export style sheet for the concise and detailed formats, the record's
    // RIS or RAL text for the others. An empty text when there is nothing.
    virtual HRESULT ExportRecord(ILIRecord* record, std::int32_t flags, std::string* text) = 0;
    // Exports the records the parameters name from `database`. A path
    // (VT_BSTR) is written as a file of the format, replacing one there only
    // when the whole file was written; `result` gets the number of records
    // (VT_I4). Any integer target gives in `result` the printable page of
    // the records (VT_BSTR, HTML in UTF-8; the RAL export gives its document
    // text). E_INVALIDARG when no records were named.
    virtual HRESULT Export(IUserTable* database, const Variant& target, Variant* result) = 0;
    // What the last Export wrote otherwise than the database holds it, for
    // the export's finish notice, one line each: a kept file that could not
    // be read (it went without its bytes), a folder name the file could not
    // carry (it went under its cleaned name). Empty when there is nothing.
    virtual HRESULT GetExportNotes(std::string* notes) = 0;
};
