#pragma once
// ExportManage: the export plug-ins and the export that the program starts
// with its record callback (IExportManage.h).

#include "FolIO/IExportManage.h"
#include "FolIO/export/CitationExportPlugin.h"
#include "FolIO/export/IExportDialog.h"
#include "Platform/ComObject.h"

#include <string>
#include <vector>

namespace FolIO {

class ExportManage final : public CComObjectRoot<IExportManage> {
public:
    ExportManage();

    HRESULT SetProgramFolder(const std::string& programFolder) override;
    HRESULT SetTemplates(ITemplates* templates) override;
    HRESULT SetCitManager(ICitManager* citManager) override;
    HRESULT GetFormats(IUnknownCollection** plugins) override;
    HRESULT Export(IClientConnector* provider, IUserTable* database) override;
    HRESULT ExportWith(IClientConnector* provider, IUserTable* database, const EngineWorkRunner& runner) override;
    HRESULT GetExportNotes(std::string* notes) override;

    // What Export does once the user has chosen: asks the provider for its
    // records and lets the chosen plug-in write them (through `runner` when
    // given). S_FALSE when the provider names no records.
    HRESULT ExportTo(IClientConnector* provider, IUserTable* database, const ExportChoice& choice,
                     const EngineWorkRunner& runner = {});

private:
    ExportPlugin* Find(const GUID& id) const;

    std::vector<CComPtr<ExportPlugin>> plugins_;
    std::vector<CitationExportPlugin*> citationPlugins_;
    std::string lastNotes_;
};

// The export dialog's line of which records an export of source kind `kind`
// (an ExportSourceKind) covers: "导出：当前文件夹“…”中的全部 N 条题录", the
// rows selected in the list, and so on; `nodeName` is the tree node's name.
std::string ExportScopeText(std::int32_t kind, std::int32_t count, const std::string& nodeName);

} // namespace FolIO
