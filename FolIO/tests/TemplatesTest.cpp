/*
 * Loads document type templates from XML into FolIO::Templates and checks lookup, order, changes,
 * saving, reloading and the refusal of bad input. The tests work through ITemplates, ITemplate and
 * ITemplateField and compare what small helpers read back. The usual path is to load the shipped
 * Template.xml, change the collection and save it into a temporary folder, then read that file
 * into a second collection. The shipped file is the common starting point and is not written to.
 * Where an operation is refused, the collection must stay as it was.
 */
#include "FolIO/Templates.h"

#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FolIO::Templates;
using Folivex::Test::SourceFolder;
using Folivex::Test::TempProgramFolder;

// Written in upper case as FormatGuid returns it, so the results of GuidOf can be compared with
// these as plain text, even where the key or the file had lower case.
constexpr const char* kGeneral = "{041D4F77-279E-4405-0001-4388361B9CFF}";
constexpr const char* kJournal = "{041D4F77-279E-4405-0002-4388361B9CFF}";

std::string ShippedTemplateFile() { return (SourceFolder() / "data/program/Template.xml").string(); }

// A failed load is recorded by EXPECT and the collection is returned all the same, since ASSERT
// cannot be used in a function that returns a value.
CComPtr<ITemplates> LoadedCollection(const std::string& path)
{
    auto templates = MakeComObject<Templates>();
    EXPECT_EQ(templates->Load(Variant(path)), S_OK);
    return CComPtr<ITemplates>(templates.Get());
}

std::string GuidOf(ITemplate* item)
{
    GUID guid;
    EXPECT_EQ(item->GetGuid(&guid), S_OK);
    return FormatGuid(guid);
}

std::string NameOf(ITemplate* item)
{
    std::string name;
    EXPECT_EQ(item->GetName(&name), S_OK);
    return name;
}

// The key is a field ID or a position. IDs match in another letter case too: "abstract" and
// "Abstract" reach the same field in the save test.
CComPtr<ITemplateField> FieldOf(ITemplate* item, const Variant& key)
{
    CComPtr<ITemplateField> field;
    EXPECT_EQ(item->GetField(key, &field), S_OK);
    return field;
}

std::string CaptionOf(ITemplateField* field)
{
    std::string caption;
    EXPECT_EQ(field->GetCaption(&caption), S_OK);
    return caption;
}

TEST(TemplatesTest, ShippedFileHasTheGeneralTypeFirstWithEveryFieldTheTypesUse)
{
    auto templates = LoadedCollection(ShippedTemplateFile());
    std::int32_t count = 0;
    ASSERT_EQ(templates->GetCount(&count), S_OK);
    ASSERT_GE(count, 3);

    CComPtr<ITemplate> general;
    // VT_INT is passed on purpose here and plain Variant(i) elsewhere; both have to be understood
    // as a position.
    ASSERT_EQ(templates->GetItem(Variant::Integer(VT_INT, 0), &general), S_OK);
    EXPECT_EQ(GuidOf(general), kGeneral);
    EXPECT_EQ(NameOf(general), "通用");

    // Every type carries the general type's field set; the special fields
    // the types dialog keeps apart are among them.
    std::int32_t generalFields = 0;
    ASSERT_EQ(general->GetFieldCount(&generalFields), S_OK);
    for (const char* name : {"Title", "Magazine", "MagazineAB", "ISSN", "Type", "ExFullFile", "ExCorrelatedFile",
                             "ExImage", "NOID", "ClassLabel", "Email"}) {
        CComPtr<ITemplateField> field;
        EXPECT_EQ(general->GetField(Variant(name), &field), S_OK) << name;
    }
    // Starts at 1 because position 0 is the general type, whose field count the others are
    // measured against.
    for (std::int32_t i = 1; i < count; ++i) {
        CComPtr<ITemplate> item;
        ASSERT_EQ(templates->GetItem(Variant(i), &item), S_OK);
        std::int32_t fields = 0;
        ASSERT_EQ(item->GetFieldCount(&fields), S_OK);
        EXPECT_EQ(fields, generalFields) << NameOf(item);
        VARIANT_BOOL builtIn = VARIANT_FALSE;
        ASSERT_EQ(item->IsBuiltIn(&builtIn), S_OK);
        EXPECT_EQ(builtIn, VARIANT_TRUE) << NameOf(item);
    }
}

TEST(TemplatesTest, LooksTypesUpByGuidTextWhateverTheLetterCase)
{
    auto templates = LoadedCollection(ShippedTemplateFile());
    struct Case {
        const char* label;
        Variant key;
        HRESULT expected;
        const char* guid;
    };
    // Text that matches no type gives S_FALSE, whether or not it is a GUID, while a bad position
    // or another kind of key gives DISP_E_BADINDEX. The 2.0 must be refused, not rounded to
    // position 2.
    const Case cases[] = {
        {"upper case", Variant(kJournal), S_OK, kJournal},
        {"lower case", Variant("{041d4f77-279e-4405-0002-4388361b9cff}"), S_OK, kJournal},
        {"saved web page", Variant("{041D4F77-279E-4406-0000-4388361B9CFF}"), S_OK,
         "{041D4F77-279E-4406-0000-4388361B9CFF}"},
        {"unknown type", Variant("{00000000-0000-0000-0000-000000000001}"), S_FALSE, nullptr},
        {"not a GUID", Variant("通用"), S_FALSE, nullptr},
        {"position past the end", Variant(1000), DISP_E_BADINDEX, nullptr},
        {"negative position", Variant(-1), DISP_E_BADINDEX, nullptr},
        {"neither text nor number", Variant(2.0), DISP_E_BADINDEX, nullptr},
    };
    for (const auto& c : cases) {
        CComPtr<ITemplate> item;
        EXPECT_EQ(templates->GetItem(c.key, &item), c.expected) << c.label;
        // S_FALSE is a success code, so a caller that checks with FAILED would go on with no item.
        // That is why the pointer is checked in both branches.
        if (c.guid) {
            ASSERT_TRUE(item) << c.label;
            EXPECT_EQ(GuidOf(item), c.guid) << c.label;
        } else {
            EXPECT_FALSE(item) << c.label;
        }
    }
    CComPtr<ITemplate> byGetTemplate;
    ASSERT_EQ(templates->GetTemplate(Variant("{041d4f77-279e-4405-0001-4388361b9cff}"), &byGetTemplate), S_OK);
    EXPECT_EQ(GuidOf(byGetTemplate), kGeneral);
}

TEST(TemplatesTest, GeneralTypeIsFirstWhereverTheFileListsItAndWhateverIsAdded)
{
    TempProgramFolder folder;
    // The general type stands second and its GUID is in lower case, so it has to be recognised by
    // its value and moved, not taken from its place or its spelling.
    const auto path = folder.WriteFile("Template.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<TEMPLATES>
  <TEMPLATE GUID="{041D4F77-279E-4405-0002-4388361B9CFF}" NAME="期刊" BUILTIN="true"><FIELD ID="Title" NAME="题名" SHOW="true"/></TEMPLATE>
  <TEMPLATE GUID="{041d4f77-279e-4405-0001-4388361b9cff}" NAME="通用" BUILTIN="true"><FIELD ID="Title" NAME="标题" SHOW="true"/></TEMPLATE>
</TEMPLATES>
)");
    auto templates = LoadedCollection(path.string());
    CComPtr<ITemplate> added;
    ASSERT_EQ(templates->Add("自定义", &added), S_OK);

    std::vector<std::string> names;
    std::int32_t count = 0;
    ASSERT_EQ(templates->GetCount(&count), S_OK);
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<ITemplate> item;
        ASSERT_EQ(templates->GetItem(Variant(i), &item), S_OK);
        names.push_back(NameOf(item));
    }
    // From the file order 期刊, 通用 the general type moves to the front, 期刊 follows, and the added
    // type goes to the end.
    EXPECT_EQ(names, (std::vector<std::string>{"通用", "期刊", "自定义"}));
}

TEST(TemplatesTest, SaveAndLoadKeepEveryChangeWithChineseCaptions)
{
    TempProgramFolder folder;
    auto templates = LoadedCollection(ShippedTemplateFile());
    CComPtr<ITemplate> journal;
    ASSERT_EQ(templates->GetItem(Variant(kJournal), &journal), S_OK);
    // Quotes, angle brackets and an ampersand have to be escaped in the XML and come back
    // unchanged.
    ASSERT_EQ(FieldOf(journal, Variant("Title"))->SetCaption("题名（中文“引号”与<尖括号>&）"), S_OK);
    ASSERT_EQ(FieldOf(journal, Variant("abstract"))->SetShow(VARIANT_FALSE), S_OK);
    ASSERT_EQ(journal->SetName("期刊论文"), S_OK);

    CComPtr<ITemplate> mine;
    ASSERT_EQ(templates->Add("临床指南", &mine), S_OK);
    CComPtr<ITemplateField> added;
    ASSERT_EQ(mine->AddField("Title", "指南名称", &added), S_OK);
    ASSERT_EQ(added->SetShow(VARIANT_TRUE), S_OK);
    // A caller that does not need the new field may pass null for it.
    ASSERT_EQ(mine->AddField("Custom1", "发布机构", nullptr), S_OK);
    // The new type got its GUID from Add, so it is noted here to find the type again after
    // rereading.
    const std::string mineGuid = GuidOf(mine);

    const std::string path = (folder.Path() / "Template.xml").string();
    ASSERT_EQ(templates->Save(Variant(path)), S_OK);

    auto reread = LoadedCollection(path);
    std::int32_t before = 0, after = 0;
    templates->GetCount(&before);
    reread->GetCount(&after);
    // `before` is read after the Add, so it includes the new type.
    EXPECT_EQ(after, before);

    CComPtr<ITemplate> journalAgain;
    ASSERT_EQ(reread->GetItem(Variant(kJournal), &journalAgain), S_OK);
    EXPECT_EQ(NameOf(journalAgain), "期刊论文");
    EXPECT_EQ(CaptionOf(FieldOf(journalAgain, Variant("Title"))), "题名（中文“引号”与<尖括号>&）");
    // Set to the opposite of the expected value, so a GetShow that writes nothing fails the check.
    // builtIn below starts the same way.
    VARIANT_BOOL show = VARIANT_TRUE;
    FieldOf(journalAgain, Variant("Abstract"))->GetShow(&show);
    EXPECT_EQ(show, VARIANT_FALSE);

    CComPtr<ITemplate> mineAgain;
    ASSERT_EQ(reread->GetItem(Variant(mineGuid), &mineAgain), S_OK);
    EXPECT_EQ(NameOf(mineAgain), "临床指南");
    VARIANT_BOOL builtIn = VARIANT_TRUE;
    mineAgain->IsBuiltIn(&builtIn);
    EXPECT_EQ(builtIn, VARIANT_FALSE);
    std::int32_t fields = 0;
    mineAgain->GetFieldCount(&fields);
    ASSERT_EQ(fields, 2);
    // Asked for by position: the fields must come back in the order they were added, Title at 0
    // and Custom1 at 1.
    auto first = FieldOf(mineAgain, Variant(0));
    std::string name;
    first->GetName(&name);
    EXPECT_EQ(name, "Title");
    EXPECT_EQ(CaptionOf(first), "指南名称");
    // `show` still holds VARIANT_FALSE from the journal's field, so VARIANT_TRUE must come from
    // this call.
    first->GetShow(&show);
    EXPECT_EQ(show, VARIANT_TRUE);
    EXPECT_EQ(CaptionOf(FieldOf(mineAgain, Variant(1))), "发布机构");
}

TEST(TemplatesTest, ReloadBringsHeldTypesUpToDateAndDropsDeletedOnes)
{
    TempProgramFolder folder;
    const std::string path = (folder.Path() / "Template.xml").string();
    // Two separate collections from one file: what the writer changes reaches the reader through
    // the saved file and Reload, not through shared objects.
    auto writer = LoadedCollection(ShippedTemplateFile());
    auto reader = LoadedCollection(ShippedTemplateFile());

    CComPtr<ITemplate> held;
    // Taken before Reload on purpose, to see what becomes of a pointer that a client keeps.
    ASSERT_EQ(reader->GetItem(Variant(kGeneral), &held), S_OK);

    CComPtr<ITemplate> general, journal;
    ASSERT_EQ(writer->GetItem(Variant(kGeneral), &general), S_OK);
    ASSERT_EQ(FieldOf(general, Variant("Title"))->SetCaption("总标题"), S_OK);
    ASSERT_EQ(writer->GetItem(Variant(kJournal), &journal), S_OK);
    // Deleting goes through the type itself, which leaves the writer's collection; the reader
    // still has its own copy until it reloads.
    ASSERT_EQ(journal->Delete(), S_OK);
    ASSERT_EQ(writer->Save(Variant(path)), S_OK);

    ASSERT_EQ(reader->Reload(Variant(path)), S_OK);
    // Asks the old pointer, not a new one: Reload must update the existing object in place.
    EXPECT_EQ(CaptionOf(FieldOf(held, Variant("Title"))), "总标题");
    CComPtr<ITemplate> gone;
    EXPECT_EQ(reader->GetItem(Variant(kJournal), &gone), S_FALSE);
    CComPtr<ITemplate> first;
    ASSERT_EQ(reader->GetItem(Variant(0), &first), S_OK);
    // The same address shows that Reload matched the type to the held object instead of making a
    // second one.
    EXPECT_EQ(first.Get(), held.Get());
}

TEST(TemplatesTest, ExchangeCollectionCarriesOneTypeAndRefusesASecondCopyOfIt)
{
    TempProgramFolder folder;
    auto program = LoadedCollection(ShippedTemplateFile());
    CComPtr<ITemplate> journal;
    ASSERT_EQ(program->GetItem(Variant(kJournal), &journal), S_OK);

    auto exchange = MakeComObject<Templates>();
    // A null source gives an empty collection that is ready for use, which the count of 1 after
    // the round trip confirms.
    ASSERT_EQ(exchange->Load(Variant::Null()), S_OK);
    CComPtr<ITemplate> copy;
    ASSERT_EQ(exchange->AddTemplate(journal, &copy), S_OK);
    // AddTemplate puts a copy into the exchange collection; the journal type stays in the
    // program's collection as its own object.
    EXPECT_NE(copy.Get(), journal.Get());
    const std::string path = (folder.Path() / "期刊.xml").string();
    ASSERT_EQ(exchange->Save(Variant(path)), S_OK);

    auto imported = LoadedCollection(path);
    std::int32_t count = 0;
    imported->GetCount(&count);
    ASSERT_EQ(count, 1);
    CComPtr<ITemplate> first;
    // Position 0 is simply the one type there is; a collection without the general type is
    // accepted.
    ASSERT_EQ(imported->GetItem(Variant::Integer(VT_INT, 0), &first), S_OK);
    EXPECT_EQ(GuidOf(first), kJournal);

    // Adding it back while the same GUID is still there is refused, and the
    // collection stays as it was; after deleting the old one it goes in.
    std::int32_t before = 0, after = 0;
    program->GetCount(&before);
    CComPtr<ITemplate> refused;
    EXPECT_EQ(program->AddTemplate(first, &refused), E_INVALIDARG);
    EXPECT_FALSE(refused);
    TakeErrorInfo();
    program->GetCount(&after);
    EXPECT_EQ(after, before);
    // Frees the GUID. With n types before, the refused add leaves n, the delete makes n - 1 and
    // the second add brings it back to n.
    ASSERT_EQ(journal->Delete(), S_OK);
    CComPtr<ITemplate> replaced;
    ASSERT_EQ(program->AddTemplate(first, &replaced), S_OK);
    program->GetCount(&after);
    EXPECT_EQ(after, before);
}

TEST(TemplatesTest, BrokenFileIsRefusedWithItsNameAndTheCollectionStays)
{
    struct Case {
        const char* label;
        const char* content;
        // A part of the expected description, looked for beside the file's path. For the malformed
        // GUID it is the bad text itself, so the user can find it in the file.
        const char* message;
    };
    // The last case writes one GUID in upper and in lower case: duplicates are found by value, not
    // by spelling.
    const Case cases[] = {
        {"not XML", "<TEMPLATES><TEMPLATE", "无法加载文件"},
        {"another root", "<FIELDS/>", "根元素不是TEMPLATES"},
        {"type without GUID", "<TEMPLATES><TEMPLATE NAME=\"甲\"/></TEMPLATES>", "GUID"},
        {"malformed GUID", "<TEMPLATES><TEMPLATE GUID=\"{041D4F77}\" NAME=\"甲\"/></TEMPLATES>", "{041D4F77}"},
        {"type without name", "<TEMPLATES><TEMPLATE GUID=\"{041D4F77-279E-4405-0002-4388361B9CFF}\"/></TEMPLATES>",
         "没有名称"},
        {"field without ID",
         "<TEMPLATES><TEMPLATE GUID=\"{041D4F77-279E-4405-0002-4388361B9CFF}\" NAME=\"期刊\"><FIELD NAME=\"标题\"/>"
         "</TEMPLATE></TEMPLATES>",
         "字段没有ID"},
        {"one GUID twice",
         "<TEMPLATES><TEMPLATE GUID=\"{041D4F77-279E-4405-0002-4388361B9CFF}\" NAME=\"甲\"/>"
         "<TEMPLATE GUID=\"{041d4f77-279e-4405-0002-4388361b9cff}\" NAME=\"乙\"/></TEMPLATES>",
         "不止一次"},
    };
    TempProgramFolder folder;
    auto templates = LoadedCollection(ShippedTemplateFile());
    std::int32_t before = 0;
    templates->GetCount(&before);
    for (const auto& c : cases) {
        // Rewrites the same file on each round, so the path in the message stays the same and the
        // cases differ in content alone.
        const auto path = folder.WriteFile("Template.xml", c.content);
        EXPECT_TRUE(FAILED(templates->Load(Variant(path.string())))) << c.label;
        const auto info = TakeErrorInfo();
        ASSERT_TRUE(info) << c.label;
        EXPECT_NE(info->description.find(path.string()), std::string::npos) << c.label << ": " << info->description;
        EXPECT_NE(info->description.find(c.message), std::string::npos) << c.label << ": " << info->description;
        // Reload has to refuse the file just as Load does, and the count below covers both
        // attempts.
        EXPECT_TRUE(FAILED(templates->Reload(Variant(path.string())))) << c.label;
        // Takes the error Reload left, so the next round reads the one from its own Load.
        TakeErrorInfo();
        std::int32_t after = 0;
        templates->GetCount(&after);
        EXPECT_EQ(after, before) << c.label;
    }

    const auto missing = (folder.Path() / "gone.xml").string();
    // A missing file has its own result code, which the broken files above are not checked for,
    // and its description is compared in full.
    EXPECT_EQ(templates->Load(Variant(missing)), STG_E_FILENOTFOUND);
    const auto info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, "无法加载文件：" + missing);
}

TEST(TemplatesTest, SaveIntoAFolderThatDoesNotExistFailsClearly)
{
    TempProgramFolder folder;
    auto templates = LoadedCollection(ShippedTemplateFile());
    const auto path = (folder.Path() / "missing" / "Template.xml").string();
    // The parent folder is not created for the caller: Save fails with STG_E_WRITEFAULT and names
    // the full path.
    EXPECT_EQ(templates->Save(Variant(path)), STG_E_WRITEFAULT);
    const auto info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, "无法保存文件：" + path);
}

} // namespace
