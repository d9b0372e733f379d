#include "Folivex/core/RecordsetProvider.h"

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "SRC/DomDocument.h"

#include <string>

namespace {

HWND FolderTreeWindow() { return GetRegisteredWindow(WindowNumbers::LIFolderView); }
HWND LiteratureListWindow() { return GetRegisteredWindow(WindowNumbers::LIReportWnd); }

template<class T>
WPARAM AsWParam(T* pointer)
{
    return reinterpret_cast<WPARAM>(pointer);
}

template<class T>
LPARAM AsLParam(T* pointer)
{
    return reinterpret_cast<LPARAM>(pointer);
}

} // namespace

HRESULT RecordsetProvider::QueryInterface(const IID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid != IUnknown::kIID && iid != IClientConnector::kIID) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IClientConnector*>(this);
    return S_OK;
}

HRESULT RecordsetProvider::GetExportType(Variant* type)
{
    if (!type)
        return E_FAIL;
    *type = Variant(m_nExportType);
    return S_OK;
}

HRESULT RecordsetProvider::GetSourceKind(std::int32_t* kind)
{
    if (!kind)
        return E_FAIL;
    *kind = m_nSourceKind;
    return S_OK;
}

HRESULT RecordsetProvider::GetRecordIds(std::int32_t kind, Variant* result, std::string* extra)
{
    if (!result)
        return E_FAIL;
    switch (kind) {
    case kExportWholeDatabase:
        if (SendMessage(FolderTreeWindow(), WM_GET_ALL_FOLDERS_INFO, 0, AsLParam(extra)) == kFolderPathRefused)
            return S_FALSE;
        *result = Variant(std::int32_t{1});
        return S_OK;
    case kExportSelectedRecords:
    case kExportListedRecords:
        return GetListedIds(kind, result, extra);
    case kExportTreeNode:
        return GetTreeNodeId(result, extra);
    default:
        return E_FAIL;
    }
}

HRESULT RecordsetProvider::GetListedIds(std::int32_t kind, Variant* result, std::string* extra)
{
    std::string ids;
    int count = 0;
    SendMessage(LiteratureListWindow(), kind == kExportSelectedRecords ? WM_GET_SELECTED_IDS : WM_GET_LISTED_IDS,
                AsWParam(&ids), AsLParam(&count));
    if (ids.empty())
        return S_FALSE;
    if (extra) {
        std::string path;
        if (SendMessage(FolderTreeWindow(), WM_GET_SELECTED_FOLDER_NAME, AsWParam(&path), 0) == kFolderPathRefused)
            return S_FALSE;
        if (path.empty())
            path = "\\";
        *extra = "Count=" + std::to_string(count) + ";" + path + ":" + ids;
    }
    *result = Variant(ids);
    return S_OK;
}

HRESULT RecordsetProvider::GetTreeNodeId(Variant* result, std::string* extra)
{
    std::int32_t node = 0;
    SendMessage(FolderTreeWindow(), WM_GET_SELECTED_FOLDER_ID, AsWParam(&node), 0);
    if (node == 0)
        return S_FALSE;
    if (SendMessage(FolderTreeWindow(), WM_GET_SELECTED_FOLDER_INFO, 0, AsLParam(extra)) == kFolderPathRefused)
        return S_FALSE;
    *result = Variant(node);
    return S_OK;
}

HRESULT RecordsetProvider::GetRecordset(std::int32_t kind, ILIRecordCollection** records, CDomDocument* xml)
{
    if (!records && !xml)
        return E_POINTER;
    if (records)
        *records = nullptr;

    RecordsetRequest request;
    request.sourceKind = kind;
    request.wantsRecords = records != nullptr;
    request.wantsXml = xml != nullptr;
    // The tree moves the block's node down while it nests its folders: the
    // count goes on the root, which is kept here.
    CDomNode root;
    if (xml && xml->Create())
        root = xml->CreateRoot("root");
    request.xmlParent = root;

    // The tree answers for the whole database and its selected node, the
    // list for its selected and its listed rows.
    SendMessage(FolderTreeWindow(), WM_GET_EXPORT_RECORDSET, AsWParam(&request), 0);
    if (kind == kExportSelectedRecords || kind == kExportListedRecords)
        SendMessage(LiteratureListWindow(), WM_GET_EXPORT_RECORDSET, AsWParam(&request), 0);

    if (records && request.records)
        request.records.CopyTo(records);
    if (root) {
        std::int32_t count = 0;
        if (request.records && FAILED(request.records->GetCount(&count)))
            count = 0;
        root.SetAttributeInt("count", count);
    }
    return S_OK;
}

std::string ExportDoneText(IExportManage* manage) {
    std::string notes;
    if (manage && SUCCEEDED(manage->GetExportNotes(&notes)) && !notes.empty())
        return "导出完成\n" + notes;
    return "导出完成";
}
