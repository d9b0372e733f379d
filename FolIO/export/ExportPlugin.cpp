/*
 * The common half of the export plug-ins: it keeps the parameters, works out which records are
 * meant, opens the output and leaves the text itself to the derived class. A caller first names a
 * source of records as a parameter, then exports, then reads the notes. Parameters stay in the
 * object between exports and are used again unless replaced, while the notes start afresh with
 * each export.
 */
#include "FolIO/export/ExportPlugin.h"

#include "FolIO/EngineCall_p.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/IdList.h"

#include <algorithm>

namespace FolIO {

namespace {

constexpr const char* kExportPluginSource = "ExportPlugin";

} // namespace

ExportPlugin::ExportPlugin(const GUID& id, std::string name, std::string description)
    : id_(id), name_(std::move(name)), summary_(std::move(description))
{
}

HRESULT ExportPlugin::QueryOtherInterface(const IID& iid, void** object)
{
    if (iid != IPlugin::kIID)
        return E_NOINTERFACE;
    *object = static_cast<IPlugin*>(this);
    // The caller receives a counted reference; without this its Release would give up one it never
    // held.
    AddRef();
    return S_OK;
}

HRESULT ExportPlugin::get_Name(std::string* name)
{
    if (!name)
        return E_POINTER;
    *name = name_;
    return S_OK;
}

HRESULT ExportPlugin::get_ID(GUID* id)
{
    if (!id)
        return E_POINTER;
    *id = id_;
    return S_OK;
}

HRESULT ExportPlugin::get_Description(std::string* description)
{
    if (!description)
        return E_POINTER;
    *description = summary_;
    return S_OK;
}

HRESULT ExportPlugin::SetPath(std::int32_t flag, const char* folder)
{
    // The built-in plug-ins keep no files of their own.
    return flag == 0 || !folder ? E_INVALIDARG : S_OK;
}

// Each case checks its value before storing anything, so a refused value leaves the earlier
// parameters in force. Records, folder and record ids compete for `source_`, and the last one set
// wins: folder 12 set after a collection makes Export read the folder, though the collection is
// still held.
HRESULT ExportPlugin::SetParam(const Variant& key, const Variant& value)
{
    return EngineCall(kExportPluginSource, [&]() -> HRESULT {
        const auto number = IntegerOfVariant(key);
        if (!number)
            throw CComError(E_INVALIDARG, "导出参数的键应为整数");
        // Throws, so the code after a call to it can rely on the value, such as the dereferenced
        // `*folder`.
        const auto refuse = [&] {
            throw CComError(E_INVALIDARG, "导出参数" + std::to_string(*number) + "的值无效");
        };
        switch (*number) {
        case kExportParamRecords: {
            CComPtr<ILIRecordCollection> records;
            if (value.Type() == VT_UNKNOWN || value.Type() == VT_DISPATCH)
                records = value.ObjectValue().QueryInterface<ILIRecordCollection>();
            if (!records)
                refuse();
            records_ = records;
            source_ = Source::Records;
            break;
        }
        case kExportParamFolder: {
            const auto folder = IntegerOfVariant(value);
            // The range is checked before the cast to 32 bits, so 2147483648 is refused instead of
            // wrapping to a negative id.
            if (!folder || *folder <= 0 || *folder > INT32_MAX)
                refuse();
            folderId_ = static_cast<std::int32_t>(*folder);
            source_ = Source::Folder;
            break;
        }
        case kExportParamRecordIds: {
            if (value.Type() != VT_BSTR)
                refuse();
            // The list is rebuilt from the parsed ids because it later becomes part of a filter
            // text. One that yields no ids is refused, as it would leave the IN clause empty.
            std::string ids = JoinIds(ParseIdList(value.StringValue()));
            if (ids.empty())
                refuse();
            recordIds_ = std::move(ids);
            source_ = Source::RecordIds;
            break;
        }
        case kExportParamDescription:
            if (value.Type() != VT_BSTR)
                refuse();
            description_ = value.StringValue();
            break;
        case kExportParamWithFiles: {
            const auto flag = IntegerOfVariant(value);
            if (!flag)
                refuse();
            withFiles_ = *flag != 0;
            break;
        }
        // Unknown keys are accepted and ignored, so a caller may send the same parameters to
        // different plug-ins.
        default:
            break;
        }
        return S_OK;
    });
}

HRESULT ExportPlugin::ExportRecord(ILIRecord* record, std::int32_t, std::string* text)
{
    if (!text)
        return E_POINTER;
    // Cleared before the record is checked, so a failed call does not leave the caller with old
    // text.
    text->clear();
    if (!record)
        return E_POINTER;
    return EngineCall(kExportPluginSource, [&] {
        *text = RecordText(record);
        return S_OK;
    });
}

HRESULT ExportPlugin::Export(IUserTable* database, const Variant& target, Variant* result)
{
    if (!result)
        return E_POINTER;
    *result = Variant();
    notes_.clear();
    return EngineCall(kExportPluginSource, [&]() -> HRESULT {
        // The records are found before the target is opened, so a missing source or folder fails
        // without creating a temporary file.
        const CComPtr<ILIRecordCollection> records = SelectedRecords(database);
        if (target.Type() == VT_BSTR) {
            if (target.StringValue().empty())
                throw CComError(E_INVALIDARG, "没有指定导出文件");
            // If the writing or the commit throws, this object is destroyed uncommitted and the
            // target keeps its old content. The count reaches `result` only after the commit, so
            // until then it stays an empty Variant.
            ExportFile file(target.StringValue(), run_);
            const std::int32_t written = WriteFile(file, records.Get());
            file.Commit();
            *result = Variant(written);
            return S_OK;
        }
        if (!IntegerOfVariant(target))
            throw CComError(E_INVALIDARG, "导出目标应为文件路径或0");
        *result = Variant(Page(records.Get()));
        return S_OK;
    });
}

HRESULT ExportPlugin::GetExportNotes(std::string* notes)
{
    if (!notes)
        return E_POINTER;
    notes->clear();
    // The line break goes before each note but the first, so two notes "a" and "b" give two lines
    // with no break at the end.
    for (const std::string& note : notes_)
        *notes += (notes->empty() ? "" : "\n") + note;
    return S_OK;
}

void ExportPlugin::AddNote(std::string note)
{
    // A note raised for many records is kept once, in the place where it first came up.
    if (std::find(notes_.begin(), notes_.end(), note) == notes_.end())
        notes_.push_back(std::move(note));
}

CComPtr<ILIRecordCollection> ExportPlugin::SelectedRecords(IUserTable* database) const
{
    // A collection given by the caller needs no database, so this is answered before the null
    // check below.
    if (source_ == Source::Records)
        return records_;
    if (source_ == Source::None)
        throw CComError(E_INVALIDARG, "没有指定要导出的题录");
    if (!database)
        throw CComError(E_POINTER, "没有打开的数据库");
    CComPtr<ILIFolder> folder;
    std::string filter;
    if (source_ == Source::Folder) {
        ThrowIfFailed(database->GetFolder(folderId_, &folder), IUserTable::kIID);
        if (!folder)
            throw CComError(E_INVALIDARG, "要导出的文件夹（" + std::to_string(folderId_) + "）不存在");
    } else {
        // Ids are not tied to one folder, so the root folder is asked and the filter narrows it.
        // `recordIds_` is not empty here, since SetParam selects this source only after storing a
        // list with ids.
        ThrowIfFailed(database->GetRootFolder(&folder), IUserTable::kIID);
        filter = "WHERE Literature.LIID IN (" + recordIds_ + ")";
    }
    CComPtr<ILIRecordCollection> records;
    ThrowIfFailed(folder->GetRecords(filter, 1, &records), ILIFolder::kIID);
    if (!records)
        throw CComError(E_FAIL, "无法读取要导出的题录");
    return records;
}

} // namespace FolIO
