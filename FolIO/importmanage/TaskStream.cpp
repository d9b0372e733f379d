/*
 * Saves an import task to a stream and reads it back. Both directions walk one fixed order: mark,
 * version, plugin id, mode, target folder, counted values, then the plugin's own bytes behind
 * their length. Nothing in the stream names these parts, so a change to the order or width of one
 * must be made in Write and Read alike, with a new version. Content that doesn't fit ends in the
 * one error of Damaged.
 */
#include "FolIO/importmanage/TaskStream.h"

#include "Platform/ComError.h"

#include <bit>
#include <cstring>

namespace FolIO {

namespace {

constexpr char kMagic[4] = {'F', 'V', 'I', 'T'};
constexpr std::uint32_t kVersion = 1;

static_assert(std::endian::native == std::endian::little, "saved tasks are written little-endian");

[[noreturn]] void Damaged()
{
    throw CComError(E_INVALIDARG, "保存的导入任务已损坏或不是导入任务");
}

class Writer {
public:
    explicit Writer(IStream* stream) : stream_(stream) {}

    void Bytes(const void* data, std::size_t size)
    {
        ULONG written = 0;
        ThrowIfFailed(stream_->Write(data, static_cast<ULONG>(size), &written), IStream::kIID);
        // A stream can report success after a short write; the failure code turns that into an
        // exception.
        if (written != size)
            ThrowIfFailed(STG_E_WRITEFAULT, IStream::kIID);
    }
    // The argument's type sets the width on the stream, so Read must ask for a type of the same
    // size.
    template<class T>
    void Number(T value)
    {
        Bytes(&value, sizeof value);
    }
    void Text(std::string_view text)
    {
        Number(static_cast<std::uint32_t>(text.size()));
        Bytes(text.data(), text.size());
    }

private:
    IStream* stream_;
};

class Reader {
public:
    explicit Reader(IStream* stream) : stream_(stream)
    {
        STATSTG stat;
        std::uint64_t position = 0;
        ThrowIfFailed(stream_->Stat(&stat, STATFLAG_NONAME), IStream::kIID);
        ThrowIfFailed(stream_->Seek(0, STREAM_SEEK_CUR, &position), IStream::kIID);
        // Counting starts at the current position, so a task may follow other data. A position
        // past the end gives 0 instead of wrapping round.
        left_ = stat.cbSize > position ? stat.cbSize - position : 0;
    }

    void Bytes(void* data, std::size_t size)
    {
        if (size > left_)
            Damaged();
        ULONG read = 0;
        ThrowIfFailed(stream_->Read(data, static_cast<ULONG>(size), &read), IStream::kIID);
        if (read != size)
            Damaged();
        left_ -= size;
    }
    template<class T>
    T Number()
    {
        T value{};
        Bytes(&value, sizeof value);
        return value;
    }
    std::string Text()
    {
        std::string text(Length(), '\0');
        Bytes(text.data(), text.size());
        return text;
    }
    // A length that the rest of the stream can hold.
    std::size_t Length()
    {
        const auto length = Number<std::uint32_t>();
        // Tested before the caller allocates: a length of 4000000000 with 100 bytes left throws
        // here.
        if (length > left_)
            Damaged();
        return length;
    }

private:
    IStream* stream_;
    std::uint64_t left_ = 0;
};

bool IsSigned(VARTYPE vt)
{
    return vt == VT_I1 || vt == VT_I2 || vt == VT_I4 || vt == VT_I8 || vt == VT_INT;
}

bool IsUnsigned(VARTYPE vt)
{
    return vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4 || vt == VT_UI8 || vt == VT_UINT;
}

bool IsSaved(VARTYPE vt)
{
    return IsSigned(vt) || IsUnsigned(vt) || vt == VT_R4 || vt == VT_R8 || vt == VT_DATE || vt == VT_BOOL ||
           vt == VT_BSTR;
}

// Integers of every width take 8 bytes, so a VT_I2 of 5 does too; floats and dates go out as a
// double.
void WriteValue(Writer& out, const Variant& value)
{
    const VARTYPE vt = value.Type();
    if (IsSigned(vt))
        out.Number(value.IntValue());
    else if (IsUnsigned(vt))
        out.Number(static_cast<std::int64_t>(value.UIntValue()));
    else if (vt == VT_BOOL)
        out.Number(static_cast<std::uint8_t>(value.BoolValue() ? 1 : 0));
    else if (vt == VT_BSTR)
        out.Text(value.StringValue());
    else
        out.Number(value.DoubleValue());
}

Variant ReadValue(Reader& in, VARTYPE vt)
{
    if (IsSigned(vt) || IsUnsigned(vt))
        return Variant::Integer(vt, in.Number<std::int64_t>());
    switch (vt) {
    case VT_BOOL:
        return Variant(in.Number<std::uint8_t>() != 0);
    case VT_BSTR:
        return Variant(in.Text());
    case VT_R4:
        return Variant(static_cast<float>(in.Number<double>()));
    case VT_R8:
        return Variant(in.Number<double>());
    case VT_DATE:
        return Variant::Date(in.Number<double>());
    default:
        Damaged();
    }
}

} // namespace

void TaskStream::Write(IStream* stream, const SavedTask& task)
{
    if (!stream)
        throw CComError(E_POINTER, "没有保存导入任务的数据流");
    Writer out(stream);
    out.Bytes(kMagic, sizeof kMagic);
    out.Number(kVersion);
    out.Text(task.pluginId);
    out.Number(task.mode);
    out.Number(task.targetFolder);
    std::uint32_t saved = 0;
    // The count precedes the values, so it must use the same test as the loop below. Three values,
    // one of an unsaved type, give 2.
    for (const auto& [name, value] : task.values)
        saved += IsSaved(value.Type());
    out.Number(saved);
    for (const auto& [name, value] : task.values) {
        if (!IsSaved(value.Type()))
            continue;
        out.Text(name);
        out.Number(static_cast<std::uint16_t>(value.Type()));
        WriteValue(out, value);
    }
    out.Number(static_cast<std::uint32_t>(task.pluginPart.size()));
    out.Bytes(task.pluginPart.data(), task.pluginPart.size());
}

SavedTask TaskStream::Read(IStream* stream)
{
    if (!stream)
        throw CComError(E_POINTER, "没有保存导入任务的数据流");
    Reader in(stream);
    char magic[sizeof kMagic];
    in.Bytes(magic, sizeof magic);
    // The version is read only once the mark matches.
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0 || in.Number<std::uint32_t>() != kVersion)
        Damaged();
    SavedTask task;
    task.pluginId = in.Text();
    task.mode = in.Number<std::int32_t>();
    task.targetFolder = in.Number<std::int32_t>();
    // A false count cannot run on: each pass takes at least 6 bytes (name length and type), so the
    // stream runs out and Damaged throws.
    for (auto count = in.Number<std::uint32_t>(); count > 0; --count) {
        std::string name = in.Text();
        const auto vt = in.Number<std::uint16_t>();
        if (!IsSaved(vt))
            Damaged();
        // Name and type are read in statements of their own to fix their order on the stream. A
        // repeated name keeps its last value.
        task.values.insert_or_assign(std::move(name), ReadValue(in, vt));
    }
    task.pluginPart.resize(in.Length());
    in.Bytes(task.pluginPart.data(), task.pluginPart.size());
    return task;
}

} // namespace FolIO
