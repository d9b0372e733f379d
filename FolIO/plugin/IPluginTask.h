#pragma once
// IPluginTask: one import or one plug-in search of the data engine.
//
// ImportManage makes a task for one import filter or search plug-in (or for
// none: the engine then picks the filter that reads the source) and one
// database. The caller sets the task's mode, its target folder and its
// named values (TaskValues.h: what to read, what to search for), runs it,
// and reads back how many records were imported and their ids. A search
// plug-in gets the task as its setting: it reads the named values, keeps
// its search setting in the task, hands its records back through it and
// lets the engine import them (ImportRecords).
//
// Every import stores its records in one transaction: a source that cannot
// be read imports nothing and the failure says where it broke; a source
// with some unreadable records imports the others, and the run answers
// S_FALSE with the problems as the thread's error info. The ids of the
// records of the last import are also kept as the database's named value
// "LastImportIDs".
//
// A saved task (SavePolicy) is a stream that ImportManage::CreateTask turns
// into the same task again: filter or plug-in, mode, target folder, named
// values and the plug-in's own search setting.

#include "FolIO/EngineWork.h"
#include "Platform/ComBase.h"
#include "Platform/IStream.h"
#include "Platform/Variant.h"
#include "Platform/WindowMessages.h"

#include <cstdint>
#include <string>

struct IPlugin;
struct IImportManage;
struct IIORecordset;
struct IUserTable;
struct ILIFolder;

struct IPluginTask : IDispatch {
    static constexpr IID kIID = GuidLiteral("{4D4E3EEA-2323-4BCD-9340-F89EEDA77F94}");

    // The filter or plug-in the task runs (its IPlugin; a search plug-in
    // also answers IImportPlugin and IOnlineSearchSupport). S_FALSE and
    // null for a task whose filter the engine picks at run time.
    virtual HRESULT GetPlugin(IPlugin** plugin) = 0;
    // S_FALSE and null while the task has none.
    virtual HRESULT GetDatabase(IUserTable** database) = 0;
    // S_FALSE and null when none is set (an import then goes to folder 2).
    virtual HRESULT GetTargetFolder(ILIFolder** folder) = 0;
    // A folder of the task's database (a task without one takes the
    // folder's). Refused with E_INVALIDARG: the root, the favourites, the
    // recycle bin and what lies inside it. Null clears the target.
    virtual HRESULT SetTargetFolder(ILIFolder* folder) = 0;
    // Records stored by the last run or ImportRecords.
    virtual HRESULT GetImportedCount(std::int32_t* count) = 0;
    // VT_EMPTY for a name never put. Names are compared exactly.
    virtual HRESULT GetValue(const std::string& name, Variant* value) = 0;
    // VT_EMPTY removes the value.
    virtual HRESULT PutValue(const std::string& name, const Variant& value) = 0;
    virtual HRESULT GetImportManage(IImportManage** manage) = 0;
    // Asks a run to stop: an import not yet committed stores nothing and
    // ends with E_ABORT. Callable from any thread.
    virtual HRESULT Cancel() = 0;
    // Writes the task into the stream at its position.
    virtual HRESULT SavePolicy(IStream* stream) = 0;
    // Lets the user choose one record of the set (at most `count`; -1: all)
    // in a window: S_OK with the chosen index in "__Preview_Selected__"
    // (VT_I4), S_FALSE when cancelled, which removes that value.
    virtual HRESULT PreviewRecords(std::int32_t count, IIORecordset* records, std::int32_t flag) = 0;
    // Run with an owner window. When the named values say nothing to import
    // (the general import command), a window asks for the file and its
    // filter first (S_FALSE when cancelled). With `flag` kRunConfirmRecords
    // an import filter's task reads the whole source and shows its records
    // with the target folder; they are stored only when the user imports
    // them (S_FALSE, nothing stored, when not). Otherwise the same as Run.
    virtual HRESULT RunWithWindow(std::int32_t count, HWND owner, std::int32_t flag) = 0;
    // Runs the task without a window. `count` bounds the records (-1: all):
    // an import filter imports what the named values describe; a search
    // plug-in searches with the task's setting and its records are
    // imported, except for a record update ("__Search_Type__" 3 or 4),
    // whose records only become the result records.
    virtual HRESULT Run(std::int32_t count) = 0;
    // For a search plug-in, its selection or the records its last run or
    // ImportRecords handed over; for an import filter, the records its
    // source holds, read without storing them. At most `count` (-1: all).
    virtual HRESULT GetResultRecords(std::int32_t count, IIORecordset** records) = 0;
    // Stores the records into the target folder, in one transaction.
    virtual HRESULT ImportRecords(IIORecordset* records) = 0;
    // The ids of the records the last run or ImportRecords stored, joined
    // by ","; empty when none.
    virtual HRESULT GetResultText(std::string* text) = 0;
    // TaskMode; any other value is refused with E_INVALIDARG.
    virtual HRESULT SetMode(std::int32_t mode) = 0;
    // The search setting a plug-in keeps in the task (its ISearchSetting);
    // S_FALSE and null when it has none.
    virtual HRESULT GetSearchSetting(IUnknown** setting) = 0;
    virtual HRESULT SetSearchSetting(IUnknown* setting) = 0;
    // A task keeps its values, mode and setting when it moves to another
    // database; its target folder belonged to the old one and is cleared.
    virtual HRESULT SetDatabase(IUserTable* database) = 0;
    // Updates the records named by "__PDF_UPDATE_ID__" from their PDF full
    // texts (PDF filter tasks only).
    virtual HRESULT RunPdfUpdate() = 0;
    // RunWithWindow with an import filter's reading and storing handed to
    // `runner`: the work reports the records stored so far and its cancel is
    // Cancel. The windows stay on the calling thread; an empty runner runs
    // on it too.
    virtual HRESULT RunWithWindowWith(std::int32_t count, HWND owner, std::int32_t flag,
                                      const EngineWorkRunner& runner)
    {
        return runner ? E_NOTIMPL : RunWithWindow(count, owner, flag);
    }
};
