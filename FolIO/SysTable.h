#pragma once
// The system data files "Magazine.fvs" and "MeSH.fvs", each held open as an
// SQL connection for the program's life.

#include "FolIO/ISqlDatabase.h"
#include "FolIO/ISysTable.h"
#include "Platform/ComObject.h"

#include <mutex>

namespace FolIO {

class SysTable final : public CComObjectRoot<ISysTable> {
public:
    HRESULT LoadDataFiles(const std::string& journalFile, const std::string& meshFile) override;
    HRESULT GetJournalDatabase(IUnknown** database) override;
    HRESULT GetMeshDatabase(IUnknown** database) override;

private:
    HRESULT HandOutDatabase(const CComPtr<ISqlDatabase>& held, IUnknown** database);

    std::mutex lock_;
    CComPtr<ISqlDatabase> journal_;
    CComPtr<ISqlDatabase> mesh_;
};

} // namespace FolIO
