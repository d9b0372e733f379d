/*
 * Turns a task's named values into one source, a file path, a text or a stream's bytes, and reads
 * it with an import filter. FromValues settles the kind and checks the values, throwing on bad
 * ones, so Read can rely on data_ fitting kind_. Read takes the caller's filter or detects one,
 * then leaves the parsing to that filter's reader; an unrecognised source is reported in the
 * result, not thrown.
 */
#include "FolIO/importmanage/ImportSource.h"

#include "FolIO/EngineCall_p.h"
#include "FolIO/import/TextInput.h"
#include "FolIO/importmanage/FilterDetection.h"
#include "FolIO/plugin/TaskValues.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/IStream.h"

namespace FolIO {

namespace {

// A value that is present but empty counts as missing. The pointer leads into the map, so it is
// good only while the map is unchanged.
const Variant* Find(const TaskValues& values, std::string_view name)
{
    const auto it = values.find(name);
    return it == values.end() || it->second.IsEmpty() ? nullptr : &it->second;
}

const std::string& TextValue(const TaskValues& values, std::string_view name)
{
    const Variant* value = Find(values, name);
    if (!value)
        throw CComError(E_INVALIDARG, "导入任务没有“" + std::string(name) + "”");
    if (value->Type() != VT_BSTR)
        throw CComError(E_INVALIDARG, "导入任务的“" + std::string(name) + "”不是文字");
    return value->StringValue();
}

std::string StreamBytes(const TaskValues& values)
{
    const Variant* value = Find(values, TaskValue::kObject);
    CComPtr<IStream> stream;
    if (value && (value->Type() == VT_UNKNOWN || value->Type() == VT_DISPATCH) && value->ObjectValue())
        value->ObjectValue()->QueryInterface(&stream);
    if (!stream)
        throw CComError(E_INVALIDARG, "导入任务的“__FS_Object”不是数据流");
    // The stream may have been read before, so it is rewound to give its whole content.
    ThrowIfFailed(stream->Seek(0, STREAM_SEEK_SET, nullptr), IStream::kIID);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ULONG read = 0;
        ThrowIfFailed(stream->Read(buffer, sizeof buffer, &read), IStream::kIID);
        // Only a read of zero bytes ends the loop; a short read does not. A stream of 100000 bytes
        // may come as 65536, then 34464, then 0.
        if (read == 0)
            break;
        bytes.append(buffer, read);
    }
    return bytes;
}

const ImportFilter* FilterOf(std::string_view id, const std::vector<CComPtr<ImportFilter>>& filters)
{
    if (id.empty())
        return nullptr;
    for (const CComPtr<ImportFilter>& filter : filters)
        if (SameGuidText(filter->IdText(), id))
            return filter.Get();
    return nullptr;
}

} // namespace

ImportSource ImportSource::FromValues(const TaskValues& values)
{
    // An explicit type wins. Without one the order is file name, content, object, so a task
    // holding both a file name and a content reads the file.
    std::optional<std::int64_t> kind;
    if (const Variant* type = Find(values, TaskValue::kSourceType)) {
        kind = IntegerOfVariant(*type);
        if (!kind)
            throw CComError(E_INVALIDARG, "导入任务的“__FS_Type”不是整数");
    } else if (Find(values, TaskValue::kFileName)) {
        kind = kSourceFile;
    } else if (Find(values, TaskValue::kContent)) {
        kind = kSourceText;
    } else if (Find(values, TaskValue::kObject)) {
        kind = kSourceObject;
    } else {
        throw CComError(E_INVALIDARG, "导入任务没有指定要导入的文件或内容");
    }
    switch (*kind) {
    case kSourceFile:
        // A missing file name already throws inside TextValue; this catches one that is present
        // but blank.
        if (TextValue(values, TaskValue::kFileName).empty())
            throw CComError(E_INVALIDARG, "导入任务没有指定要导入的文件");
        return ImportSource(Kind::File, TextValue(values, TaskValue::kFileName));
    case kSourceText:
        return ImportSource(Kind::Text, TextValue(values, TaskValue::kContent));
    case kSourceObject:
        // The stream is drained here, so the source no longer needs it and can be read more than
        // once.
        return ImportSource(Kind::Bytes, StreamBytes(values));
    default:
        throw CComError(E_INVALIDARG, "导入任务的“__FS_Type”是" + std::to_string(*kind) + "，不是能导入的来源");
    }
}

const ImportFilter* ImportSource::Choose(std::string_view text, const std::vector<CComPtr<ImportFilter>>& filters)
{
    return FilterOf(FilterIdForText(text), filters);
}

ImportResult ImportSource::Read(const ImportFilter* filter, const std::vector<CComPtr<ImportFilter>>& filters) const
{
    ImportResult result;
    Read(filter, filters, result);
    return result;
}

void ImportSource::Read(const ImportFilter* filter, const std::vector<CComPtr<ImportFilter>>& filters,
                        ImportResult& result) const
{
    if (kind_ == Kind::File) {
        // The extension is tried first because it needs no file access; the content is looked at
        // only when the extension gives no filter.
        if (!filter)
            filter = FilterOf(FilterIdForExtension(data_), filters);
        if (!filter) {
            // Detection reports into a result of its own, so what it notes does not mix with the
            // import's result when a filter is found.
            ImportResult looked;
            const std::optional<std::string> bytes = ReadSourceFile(data_, looked);
            const std::optional<std::string> text = bytes ? DecodeSource(*bytes, looked) : std::nullopt;
            if (!text) {
                // The failed detection replaces the caller's result, but the caller's sink has to
                // survive the move.
                looked.sink = result.sink;
                result = std::move(looked);
                return;
            }
            filter = Choose(*text, filters);
        }
        if (filter) {
            // The reader gets the path, not the text decoded for detection, and does its own
            // reading of the file.
            filter->Reader().ReadFileInto(data_, result);
            return;
        }
    } else {
        std::optional<std::string> decoded;
        if (kind_ == Kind::Bytes) {
            decoded = DecodeSource(data_, result);
            if (!decoded)
                return;
        }
        // A text source is used as it stands and only bytes are decoded; the view avoids a copy,
        // and both strings outlive the reader's call.
        const std::string_view text = decoded ? std::string_view(*decoded) : std::string_view(data_);
        if (!filter)
            filter = Choose(text, filters);
        if (filter) {
            filter->Reader().ReadTextInto(text, result);
            return;
        }
    }
    // Reached only when no filter was given and none was detected.
    result.Fail(0, "无法识别" + Name() + "的格式，没有能读取它的导入过滤器");
}

std::string ImportSource::Name() const
{
    if (kind_ == Kind::File)
        return "文件“" + std::filesystem::path(data_).filename().string() + "”";
    return "导入的内容";
}

} // namespace FolIO
