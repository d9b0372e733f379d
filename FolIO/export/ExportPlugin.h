#pragma once
// ExportPlugin: what the export plug-ins share: their identity (IPlugin),
// the parameters (SetParam) and the choice of records they name, and the
// frame of ExportRecord and Export. A plug-in adds the text of one record,
// the file of many and their printable page.

#include "FolIO/ICollections.h"
#include "FolIO/export/IExportPlugin.h"
#include "Platform/ComObject.h"

#include "FolIO/export/ExportFile.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace FolIO {

class ExportPlugin : public CComObjectRoot<IExportPlugin> {
public:
    HRESULT get_Name(std::string* name) override;
    HRESULT get_ID(GUID* id) override;
    HRESULT get_Description(std::string* description) override;
    HRESULT SetPath(std::int32_t flag, const char* folder) override;

    HRESULT SetParam(const Variant& key, const Variant& value) override;
    HRESULT ExportRecord(ILIRecord* record, std::int32_t flags, std::string* text) override;
    HRESULT Export(IUserTable* database, const Variant& target, Variant* result) override;
    HRESULT GetExportNotes(std::string* notes) override;

    // The run that the file of the next Exports answers to (its 取消 and
    // progress); null for none. The caller keeps it alive while it is set.
    void SetRun(ExportRun* run) { run_ = run; }

protected:
    ExportPlugin(const GUID& id, std::string name, std::string description);

    // Callers find a plug-in by its id through IPlugin.
    HRESULT QueryOtherInterface(const IID& iid, void** object) override;

    // The record's text for the record view (flags 0).
    virtual std::string RecordText(ILIRecord* record) = 0;
    // Writes the records into the file and gives how many it wrote; tells
    // the file (ExportFile::Written) how far it is.
    virtual std::int32_t WriteFile(ExportFile& file, ILIRecordCollection* records) = 0;
    virtual std::string Page(ILIRecordCollection* records) = 0;

    const std::string& Description() const { return description_; }
    // A line for the finish notice of the export under way.
    void AddNote(std::string note);
    bool WithFiles() const { return withFiles_; }

private:
    CComPtr<ILIRecordCollection> SelectedRecords(IUserTable* database) const;

    enum class Source { None, Records, Folder, RecordIds };

    GUID id_;
    std::string name_;
    std::string summary_;
    Source source_ = Source::None;
    CComPtr<ILIRecordCollection> records_;
    std::int32_t folderId_ = 0;
    std::string recordIds_;
    std::string description_;
    bool withFiles_ = false;
    std::vector<std::string> notes_;
    ExportRun* run_ = nullptr;
};

} // namespace FolIO
