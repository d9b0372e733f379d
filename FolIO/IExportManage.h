#pragma once
// ExportManage: exports of records into files of the export formats (the
// concise and the detailed reference list, RIS, RAL), each written by an
// export plug-in (FolIO/export/IExportPlugin.h).
//
// The engine does not know which records the user means, so the program
// starts an export with Export and hands over a callback object
// (IClientConnector). While Export runs, on the calling thread (the
// user-interface thread), the engine shows its export dialog, asks the
// callback for the records and lets the chosen plug-in write the file. The
// callback lives on the caller's stack: the engine holds no reference to it
// beyond the call.

#include "FolIO/EngineWork.h"
#include "Platform/ComBase.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>

class CDomDocument;
struct ICitManager;
struct ILIRecordCollection;
struct ITemplates;
struct IUnknownCollection;
struct IUserTable;

// Stored in the programs' class registrations: cannot change.
constexpr CLSID CLSID_ExportManage = GuidLiteral("{79C6081D-EF22-4AFA-9C40-31B414D7D7F7}");

// The description of an export that ended with E_ABORT: its 取消 came
// before the file was whole, and nothing was saved (an older file of that
// name stays as it was).
inline constexpr const char* kExportCancelledText = "已取消导出，文件未保存";
// The line of the finish notice (GetExportNotes) of an export whose 取消
// came once its file was whole: the file stays.
inline constexpr const char* kExportFinishedBeforeCancelText = "取消时文件已经导出完成，文件已保存";

// Which records an export covers: the program's callers pass these numbers.
enum ExportSourceKind : std::int32_t {
    kExportWholeDatabase = 1,
    kExportSelectedRecords = 2,
    kExportListedRecords = 4,
    kExportTreeNode = 8,
};

// Where an export was started: the program's callers pass these numbers.
enum ExportType : std::int32_t {
    kExportFromLibrary = -1,
    kExportFromStatistics = 6,
    kExportFromStrategy = 7,
};

// The program's side of an export.
struct IClientConnector : IUnknown {
    static constexpr IID kIID = GuidLiteral("{81D5EEDD-07AD-4DD5-A581-69723863035E}");

    // The records of a source kind: for kExportWholeDatabase VT_I4 1; for
    // kExportSelectedRecords and kExportListedRecords their ids joined by
    // commas (VT_BSTR); for kExportTreeNode the selected folder's id or
    // virtual node's code (VT_I4). `extra` (may be null) gets the folders
    // with their record ids, "Count=%d;<path>:<ids>;...". S_FALSE, with
    // `result` untouched, when nothing is selected; E_FAIL for a null result
    // or another kind.
    virtual HRESULT GetRecordIds(std::int32_t kind, Variant* result, std::string* extra) = 0;
    // VT_I4, an ExportType. E_FAIL for a null pointer.
    virtual HRESULT GetExportType(Variant* type) = 0;
    // An ExportSourceKind. E_FAIL for a null pointer.
    virtual HRESULT GetSourceKind(std::int32_t* kind) = 0;
    // The records of a source kind into `records` and, into `xml`, a document
    // whose root `root` (attribute `count`) holds the folders as nested
    // `folder` elements (attributes `name`, `remark`, `recordid`). Either
    // pointer may be null, not both (E_POINTER). S_OK with no collection
    // and a count of 0 when nothing is selected.
    virtual HRESULT GetRecordset(std::int32_t kind, ILIRecordCollection** records, CDomDocument* xml) = 0;
};

struct IExportManage : IUnknown {
    static constexpr IID kIID = GuidLiteral("{EB966FC4-54AD-4098-9C40-EC0FD480052D}");

    virtual HRESULT SetProgramFolder(const std::string& programFolder) = 0;
    virtual HRESULT SetTemplates(ITemplates* templates) = 0;
    // The citation formats that the concise and the detailed export use.
    virtual HRESULT SetCitManager(ICitManager* citManager) = 0;

    // The export plug-ins in a fixed order (concise, detailed, RIS, RAL), as
    // IExportPlugin elements; callers pick one by its IPlugin::get_ID.
    virtual HRESULT GetFormats(IUnknownCollection** plugins) = 0;
    // Shows the export dialog and exports the records that `provider` names
    // from `database`. S_OK when the file was written; S_FALSE when the user
    // cancelled or nothing was selected; a failure, with its description
    // as the thread's error info, when the export could not be done (no
    // partial file is left then).
    virtual HRESULT Export(IClientConnector* provider, IUserTable* database) = 0;
    // Export, with the writing of the file handed to `runner`; the dialog
    // and the questions to `provider` stay on the calling thread. An empty
    // runner writes on the calling thread. The work's progress counts what
    // the file holds; its cancel, before the file is whole, ends the export
    // with E_ABORT (kExportCancelledText) and no part of the new file, and
    // once it is whole keeps the file and says so in GetExportNotes.
    virtual HRESULT ExportWith(IClientConnector* provider, IUserTable* database, const EngineWorkRunner& runner)
    {
        return runner ? E_NOTIMPL : Export(provider, database);
    }
    // What the finish notice of the last export that wrote its file says
    // besides "导出完成": kExportFinishedBeforeCancelText when a 取消 came
    // once the file was whole, then what it wrote otherwise than the
    // database holds it (IExportPlugin::GetExportNotes); empty when nothing.
    virtual HRESULT GetExportNotes(std::string* notes)
    {
        if (!notes)
            return E_POINTER;
        notes->clear();
        return S_OK;
    }
};
