// The engine's record and record set objects as plug-ins use them.

#include "FolIO/importmanage/IORecord.h"
#include "FolIO/importmanage/IORecordset.h"

#include <gtest/gtest.h>

namespace FolIO::Test {

namespace {

// Each call makes an object of its own, so two records with the same title are still different
// records to a set that compares identity.
CComPtr<IIORecord> NewRecord(const std::string& title)
{
    auto record = MakeComObject<IORecord>();
    record->PutField("Title", Variant(title));
    return CComPtr<IIORecord>(record.Get());
}

std::int32_t Count(IIORecordset* records)
{
    // Starting at -1 keeps a call that writes nothing from passing for an empty set.
    std::int32_t count = -1;
    records->get_Count(&count);
    return count;
}

// Walks the record by index and keeps the order, with one pair per value, so a repeated field such
// as "ExUrl" appears as often as it is stored. Values are compared as text: the number 2008 reads
// as "2008".
std::vector<std::pair<std::string, std::string>> Fields(IIORecord* record)
{
    std::vector<std::pair<std::string, std::string>> fields;
    std::int32_t count = 0;
    record->GetFieldCount(&count);
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        Variant value;
        record->GetFieldName(i, &name);
        record->GetFieldValue(i, &value);
        fields.emplace_back(name, value.StringValue());
    }
    return fields;
}

} // namespace

TEST(IORecordset, RecordsAreToldApartByIdentity)
{
    auto set = MakeComObject<IORecordset>();
    const CComPtr<IIORecord> a = NewRecord("a");
    const CComPtr<IIORecord> b = NewRecord("b");
    EXPECT_EQ(set->Add(a), S_OK);
    // S_FALSE is still a success code, so a duplicate has to be told by the exact value and not by
    // SUCCEEDED.
    EXPECT_EQ(set->Add(a), S_FALSE);
    EXPECT_EQ(set->Add(b), S_OK);
    EXPECT_EQ(set->Add(nullptr), E_INVALIDARG);
    EXPECT_EQ(Count(set), 2);

    // Appending a set to itself finds only records it already holds: the result is S_OK and the
    // count stays 2.
    EXPECT_EQ(set->Append(set), S_OK);
    EXPECT_EQ(Count(set), 2);
    auto other = MakeComObject<IORecordset>();
    other->Add(b);
    other->Add(NewRecord("c"));
    // `other` holds b and a new record; b is already in the set, so the count goes from 2 to 3 and
    // not to 4.
    EXPECT_EQ(set->Append(other), S_OK);
    EXPECT_EQ(Count(set), 3);
    EXPECT_EQ(set->Append(nullptr), E_INVALIDARG);

    CComPtr<IUnknown> item;
    // Three records have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(set->get_Item(3, &item), E_INVALIDARG);
    EXPECT_EQ(set->get_Item(0, nullptr), E_POINTER);
    ASSERT_EQ(set->get_Item(1, &item), S_OK);
    EXPECT_EQ(item.QueryInterface<IIORecord>().Get(), b.Get());
}

TEST(IORecordset, RemoveTakesAnIndexOrARecord)
{
    auto set = MakeComObject<IORecordset>();
    const CComPtr<IIORecord> a = NewRecord("a");
    const CComPtr<IIORecord> b = NewRecord("b");
    set->Add(a);
    set->Add(b);
    // With two records the valid indexes are 0 and 1; -1 and 2 lie just outside on either side.
    EXPECT_EQ(set->Remove(Variant(-1)), E_INVALIDARG);
    EXPECT_EQ(set->Remove(Variant(2)), E_INVALIDARG);
    // Text is not converted to a number, so "0" does not remove the first record.
    EXPECT_EQ(set->Remove(Variant("0")), E_INVALIDARG);
    EXPECT_EQ(set->Remove(Variant(CComPtr<IUnknown>())), E_INVALIDARG);
    // A real record that is not in the set gives S_FALSE, while the null object above is an
    // invalid argument.
    EXPECT_EQ(set->Remove(Variant(CComPtr<IUnknown>(NewRecord("x").Get()))), S_FALSE);
    EXPECT_EQ(Count(set), 2);

    // A 16-bit integer serves as an index too. This takes out a and leaves b, which the next call
    // removes by its object.
    EXPECT_EQ(set->Remove(Variant::Integer(VT_I2, 0)), S_OK);
    EXPECT_EQ(set->Remove(Variant::Dispatch(CComPtr<IUnknown>(b.Get()))), S_OK);
    EXPECT_EQ(Count(set), 0);
}

TEST(IORecordset, ForEachRunsTheChosenRecordOperations)
{
    auto record = MakeComObject<IORecord>();
    record->PutField("Title", Variant("  Padded  "));
    record->PutField("Abstract", Variant("   "));
    record->PutField("FmtTitle", Variant("<b>Padded</b>"));
    auto set = MakeComObject<IORecordset>();
    // The set refers to the same object as `record`, so what ForEach changes is read back through
    // `record`.
    set->Add(static_cast<IIORecord*>(record.Get()));

    // Trimming turns "  Padded  " into "Padded"; the abstract of three spaces becomes empty and
    // drops out of the field list altogether.
    ASSERT_EQ(set->ForEach(kRecordTrim), S_OK);
    EXPECT_EQ(Fields(record), (std::vector<std::pair<std::string, std::string>>{{"Title", "Padded"},
                                                                                {"FmtTitle", "<b>Padded</b>"}}));
    // The operations are bit flags, and one call runs both: the type is added and "FmtTitle"
    // removed. "Type" is listed before "Title" although it was set later.
    ASSERT_EQ(set->ForEach(kRecordFillDefaultType | kRecordClearFormatted), S_OK);
    EXPECT_EQ(Fields(record), (std::vector<std::pair<std::string, std::string>>{
                                  {"Type", "{041D4F77-279E-4405-0001-4388361B9CFF}"}, {"Title", "Padded"}}));
}

TEST(IORecord, FieldsByNameIncludingTheRepeatableOnes)
{
    auto record = MakeComObject<IORecord>();
    // Names match without regard to case, and the field is listed below under its proper spelling
    // "Title".
    EXPECT_EQ(record->PutField("title", Variant("题名")), S_OK);
    EXPECT_EQ(record->PutField("PubYear", Variant(2008)), S_OK);
    EXPECT_EQ(record->AddField("ExUrl", Variant("https://a")), S_OK);
    EXPECT_EQ(record->AddField("ExUrl", Variant("https://b")), S_OK);
    EXPECT_EQ(record->AddField("ExAllFolder", Variant("甲\\乙")), S_OK);
    EXPECT_EQ(record->PutField("NOID", Variant("笔记")), S_OK);
    // The three refused calls leave no trace: the list below holds just the six values accepted
    // before them.
    EXPECT_EQ(record->PutField("NoSuchField", Variant("x")), E_INVALIDARG);
    EXPECT_EQ(record->PutField("LIID", Variant(3)), E_INVALIDARG);
    EXPECT_EQ(record->PutField("Title", Variant(CComPtr<IUnknown>(record.Get()))), E_INVALIDARG);

    // The order is not that of the calls: "NOID" was put last but comes before the repeatable
    // fields.
    EXPECT_EQ(Fields(record), (std::vector<std::pair<std::string, std::string>>{{"Title", "题名"},
                                                                                {"PubYear", "2008"},
                                                                                {"NOID", "笔记"},
                                                                                {"ExUrl", "https://a"},
                                                                                {"ExUrl", "https://b"},
                                                                                {"ExAllFolder", "甲\\乙"}}));
    const ImportRecord stored = record->Record();
    // The backslash separates folder levels, so the one value "甲\乙" is stored as a single path of
    // two names.
    ASSERT_EQ(stored.folderPaths.size(), 1u);
    EXPECT_EQ(stored.folderPaths.front(), (std::vector<std::string>{"甲", "乙"}));

    // Put replaces every field of the name; an empty value removes them.
    record->PutField("ExUrl", Variant("https://c"));
    record->PutField("Title", Variant());
    Variant url;
    record->GetField("exurl", &url);
    EXPECT_EQ(url.StringValue(), "https://c");
    // URLs are kept as attachments; the two added earlier have given way to the one put last.
    EXPECT_EQ(record->Record().attachments.size(), 1u);
    EXPECT_EQ(record->Record().Find("Title"), nullptr);
}

} // namespace FolIO::Test
