#include "FolIO/tests/UserTableFixture.h"

#include "FolIO/IClassLabel.h"

namespace FolIO::Test {
namespace {

class ClassLabelTest : public UserTableFixture {
protected:
    std::vector<std::string> Titles() const
    {
        CComPtr<IUnknownCollection> labels;
        EXPECT_EQ(db->GetClassLabels(&labels), S_OK);
        std::vector<std::string> titles;
        for (const auto& label : Elements<IClassLabel>(labels)) {
            std::string title;
            label->GetTitle(&title);
            titles.push_back(title);
        }
        return titles;
    }
    std::int32_t Add(const std::string& title, std::int32_t position) const
    {
        CComPtr<IClassLabel> label;
        ThrowIfFailed(db->AddClassLabel(title, position, &label));
        std::int32_t id = 0;
        label->GetID(&id);
        return id;
    }
    void Label(std::int32_t clid, std::int32_t liid) const
    {
        CComPtr<IUnknown> connection;
        ThrowIfFailed(db->GetConnection(&connection));
        SqlConnection(connection.Get())
            .Execute("INSERT INTO ClassLabelNexus (CLID,LIID) VALUES (?,?)", {Variant(clid), Variant(liid)});
    }
};

TEST_F(ClassLabelTest, LabelsComeByTheirIndexAndTellWhoCarriesThem)
{
    const std::int32_t third = Add("综述", 2);
    const std::int32_t first = Add("待读", 0);
    const std::int32_t second = Add("重要", 1);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"待读", "重要", "综述"}));

    const std::int32_t r1 = NewRecord(2, "一");
    const std::int32_t r2 = NewRecord(2, "二");
    Label(first, r1);
    Label(second, r1);
    Label(first, r2);

    VARIANT_BOOL has = VARIANT_FALSE;
    EXPECT_EQ(db->HasClassLabel(second, r1, &has), S_OK);
    EXPECT_EQ(has, VARIANT_TRUE);
    EXPECT_EQ(db->HasClassLabel(second, r2, &has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);
    std::string text;
    EXPECT_EQ(db->GetClassLabelUsage(third, &text), S_OK);
    EXPECT_EQ(text, "") << "a label nobody carries has an empty usage";
    EXPECT_EQ(db->GetClassLabelUsage(first, &text), S_OK);
    EXPECT_FALSE(text.empty());
    std::int32_t count = 0;
    EXPECT_EQ(db->GetClassLabelRecordCount(first, &count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(db->GetClassLabelText(r1, ",", &text), S_OK);
    EXPECT_EQ(text, "待读,重要");
    EXPECT_EQ(db->GetClassLabelText(r2, ";", &text), S_OK);
    EXPECT_EQ(text, "待读");

    ASSERT_EQ(db->RenameClassLabel("必读", "待读"), S_OK);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"必读", "重要", "综述"}));
    EXPECT_EQ(db->GetClassLabelText(r2, ",", &text), S_OK);
    EXPECT_EQ(text, "必读");

    CComPtr<IUnknownCollection> labels;
    ASSERT_EQ(db->GetClassLabels(&labels), S_OK);
    std::int32_t key = 0;
    Elements<IClassLabel>(labels).at(0)->GetKey(&key);
    ASSERT_EQ(db->DeleteClassLabel(key), S_OK);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"重要", "综述"}));
    EXPECT_EQ(db->GetClassLabelText(r2, ",", &text), S_OK);
    EXPECT_EQ(text, "") << "a deleted label leaves no record carrying it";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ClassLabelNexus WHERE CLID=" + std::to_string(first)), "0");
    EXPECT_EQ(db->DeleteClassLabel(key), S_FALSE);

    ASSERT_EQ(db->DeleteRecords(std::to_string(r1), 0, kDeleteForGood), S_OK);
    EXPECT_EQ(db->GetClassLabelRecordCount(second, &count), S_OK);
    EXPECT_EQ(count, 0);
}

} // namespace
} // namespace FolIO::Test
