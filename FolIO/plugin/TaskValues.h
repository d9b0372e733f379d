#pragma once
// The named values of an import task and its modes.
//
// The main program, the periodical plug-in, the web page capture, the
// auto-update server and the outside plug-ins and import filters all speak
// through these names, and saved tasks keep them, so none of them can
// change. Names are compared exactly.

#include <cstdint>
#include <string_view>

namespace TaskValue {

// What an import filter reads (SourceType); VT_I4 or VT_INT. Without it the
// filter reads whichever of the three values below is set.
constexpr std::string_view kSourceType = "__FS_Type";
// The full path of the file to import (VT_BSTR).
constexpr std::string_view kFileName = "__FS_FileName";
// The text to import (VT_BSTR).
constexpr std::string_view kContent = "__FS_Content";
// A stream holding the text to import (VT_UNKNOWN): the web page capture.
constexpr std::string_view kObject = "__FS_Object";

// The kind of plug-in search (SearchType), VT_INT.
constexpr std::string_view kSearchType = "__Search_Type__";
// The record a record update looks for (VT_BSTR each).
constexpr std::string_view kDefaultTitle = "__DefField_Title__";
constexpr std::string_view kDefaultMagazine = "__DefField_Magazine__";
constexpr std::string_view kDefaultPubYear = "__DefField_PubYear__";
constexpr std::string_view kDefaultAll = "__DefField_All__";
// VT_I2: -1 when the found records are shown for the user's choice before
// a record is updated, 0 in the background.
constexpr std::string_view kPreviewForUpdate = "__Preview_For_Update__";
// The record(s) to update: a LIID (VT_UI4) or ids joined by "," (VT_BSTR).
constexpr std::string_view kPdfUpdateId = "__PDF_UPDATE_ID__";
// The index of the candidate the user chose in PreviewRecords.
constexpr std::string_view kPreviewSelected = "__Preview_Selected__";
// VT_I4 1, put by a plug-in whose record update has itself told the user
// how it ended (its failure, that nothing needed updating) or was ended by
// the user (a form cancelled, a wait stopped): the host adds no word of
// its own. A host's "nothing found" is for a search that ran and found
// nothing unsaid.
constexpr std::string_view kUpdateSaid = "__Update_Said__";
// The plug-in's own database id, written by the periodical plug-in.
constexpr std::string_view kPluginDatabaseId = "__DBID__";
// The auto-update task (a row of AutoUpdate) being edited or run: its id
// (VT_UI4) and its title (VT_BSTR).
constexpr std::string_view kUpdateId = "__UP_UpdateID__";
constexpr std::string_view kUpdateName = "__UP_UpdateName__";
// The import result document of an alert-service run.
constexpr std::string_view kSwiftleafImportResult = "__Swiftleaf_ImportResult__";
// Written by the engine after an import that filed records into the folders
// a whole library's file names (ImportRecord::pathsFromRoot): the root's id
// (VT_I4), since the records lie all over the library and not only below
// the target. Absent after any other import.
constexpr std::string_view kImportedIntoRoot = "__FS_ImportedIntoRoot__";
// The records chosen in a plug-in's result list (an IIORecordset as
// VT_UNKNOWN), handed over once through IImportPlugin::GetSelectedRecordset.
constexpr std::string_view kSelectedRecordset = "SelectedRecordset";

} // namespace TaskValue

// Values of "__FS_Type".
enum SourceType : std::int32_t {
    kSourceFile = 0,
    kSourceText = 2,
    kSourceObject = 3,
};

// Values of "__Search_Type__": both ask the plug-in for a record update.
enum SearchType : std::int32_t {
    kSearchUpdateFromList = 3,
    kSearchUpdateInBackground = 4,
};

// IPluginTask::SetMode.
enum TaskMode : std::int32_t {
    // Every import command, the plug-in pages, the browser imports, the
    // backup download and the file import.
    kTaskModeImport = 1,
    // Editing or running an auto-update task.
    kTaskModeAutoUpdate = 2,
    // Importing journal articles from the journal article page.
    kTaskModeJournalArticles = 3,
};

// The flag of IPluginTask::RunWithWindow that shows the records read from
// the named source before any is stored (the web page capture's import of a
// page's text); 0 stores them at once.
constexpr std::int32_t kRunConfirmRecords = 1;

// The count of IPluginTask::Run, RunWithWindow and GetResultRecords that
// sets no bound.
constexpr std::int32_t kAllRecords = -1;
