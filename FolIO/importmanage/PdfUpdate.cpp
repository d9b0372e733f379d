/*
 * Rereads PDF full texts and fills record fields from what the PDF filter finds. Run turns the ids
 * into a list and passes them one by one to Update, which finds the PDF, reads it, compares each
 * field with the record, then marks and saves the record. Failed calls throw CComError out of Run.
 * The database pointer is not counted and the reader is held by reference, so both must outlive
 * this object.
 */
#include "FolIO/importmanage/PdfUpdate.h"

#include "FolIO/EngineCall_p.h"
#include "FolIO/ICollections.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/IdList.h"
#include "Platform/ComError.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <set>

namespace FolIO {

namespace {

std::vector<std::int32_t> RecordIds(const Variant& ids)
{
    if (const auto id = IntegerOfVariant(ids)) {
        // The range is checked before narrowing to 32 bits: 0 and 2147483648 throw, 2147483647
        // passes.
        if (*id <= 0 || *id > INT32_MAX)
            throw CComError(E_INVALIDARG, "要更新的题录编号无效：" + std::to_string(*id));
        return {static_cast<std::int32_t>(*id)};
    }
    if (ids.Type() == VT_BSTR)
        return ParseIdList(ids.StringValue());
    throw CComError(E_INVALIDARG, "没有指定要更新的题录");
}

bool IsPdfPath(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    // Lower-casing lets "A.PDF" match; the unsigned char parameter matters because tolower is
    // undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // With an error code the check does not throw for a path that cannot be reached; such a path
    // just counts as no file.
    std::error_code error;
    return extension == ".pdf" && std::filesystem::is_regular_file(path, error);
}

// The record's first full text that is a PDF file here; null when none.
CComPtr<ILIAdjunct> PdfFullText(ILIRecord* record)
{
    CComPtr<IUnknownCollection> adjuncts;
    ThrowIfFailed(record->GetAdjuncts(&adjuncts), ILIRecord::kIID);
    std::int32_t count = 0;
    ThrowIfFailed(adjuncts->get_Count(&count), IUnknownCollection::kIID);
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<IUnknown> item;
        ThrowIfFailed(adjuncts->get_Item(i, &item), IUnknownCollection::kIID);
        const CComQIPtr<ILIAdjunct> adjunct(item.Get());
        std::int32_t tag = 0;
        std::string link;
        // The mask strips other bits from the tag before comparing. An attachment that cannot tell
        // its kind or link is skipped, not treated as an error.
        if (!adjunct || FAILED(adjunct->GetKind(&tag)) || (tag & kAdjunctKindMask) != kAdjunctFullText ||
            FAILED(adjunct->GetLink(&link)))
            continue;
        if (IsPdfPath(link))
            return adjunct;
    }
    return nullptr;
}

// The field's text: empty when unset; nullopt when it holds a value that
// is no text (a number the user gave), which the update keeps.
std::optional<std::string> FieldText(ILIRecord* record, std::string_view column)
{
    Variant value;
    ThrowIfFailed(record->GetField(Variant(column), &value), ILIRecord::kIID);
    if (value.IsEmpty() || value.IsNull())
        return std::string();
    if (value.Type() == VT_BSTR)
        return value.StringValue();
    return std::nullopt;
}

} // namespace

HRESULT PdfUpdate::Run(const Variant& ids) const
{
    // The whole list is parsed before the first update, so a bad id changes nothing; a failure in
    // a later record stops the run but leaves earlier ones saved.
    for (const std::int32_t liid : RecordIds(ids))
        Update(liid);
    return S_OK;
}

void PdfUpdate::Update(std::int32_t liid) const
{
    CComPtr<ILIRecord> record;
    ThrowIfFailed(database_->GetRecord(liid, nullptr, &record), IUserTable::kIID);
    if (!record)
        return;
    const CComPtr<ILIAdjunct> pdf = PdfFullText(record);
    if (!pdf)
        return;
    std::string link;
    std::string title;
    ThrowIfFailed(pdf->GetLink(&link), ILIAdjunct::kIID);
    ThrowIfFailed(pdf->GetTitle(&title), ILIAdjunct::kIID);
    // The titles a PDF import gave before anything better was known.
    const std::set<std::string> placeholders{std::filesystem::path(link).stem().string(),
                                             std::filesystem::path(title).stem().string()};

    const ImportResult result = reader_.ReadFile(link);
    std::int32_t changed = 0;
    // Anything but exactly one record is not used, since it could not be matched to this one; the
    // record is then marked kPdfGaveNothing.
    if (!result.Failed() && result.records.size() == 1) {
        for (const ImportField& field : result.records.front().fields) {
            const std::optional<std::string> current = FieldText(record, field.column);
            // User values that are no text are kept, and equal values are not counted as changes.
            if (!current || *current == field.value)
                continue;
            // For a link ending in "smith2019.pdf", a title "smith2019" is a placeholder and is
            // replaced, while a title "Deep nets" stays. Other columns are filled only when empty.
            if (current->empty() || (field.column == "Title" && placeholders.contains(*current))) {
                ThrowIfFailed(record->PutField(Variant(field.column), Variant(field.value)), ILIRecord::kIID);
                ++changed;
            }
        }
    }
    // The status is set before Save, and also when no field changed, in which case Save is not
    // called.
    ThrowIfFailed(record->MarkRead(changed > 0 ? kPdfUpdated : kPdfGaveNothing), ILIRecord::kIID);
    if (changed > 0)
        ThrowIfFailed(record->Save(), ILIRecord::kIID);
}

} // namespace FolIO
