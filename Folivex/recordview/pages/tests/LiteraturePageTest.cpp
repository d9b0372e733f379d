// The record pages: the record document the editor's page is rendered from,
// and a record in each kind of output format, over a real database, the
// citation formats of the source tree and the export plug-ins.
#include <gtest/gtest.h>

#include "FolIO/Collections.h"
#include "FolIO/Templates.h"
#include "FolIO/export/tests/ExportTestFixture.h"
#include "FolIO/import/TypeMap.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/recordview/pages/EditorDataObject.h"
#include "Folivex/recordview/pages/LiteratureDisposal.h"
#include "Folivex/recordview/pages/LiveObjectTable.h"
#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/WebDisposal.h"
#include "Folivex/recordview/pages/tests/PageTestSupport.h"
#include "Platform/Guid.h"
#include "Platform/MemoryStream.h"

namespace {

using Folivex::Test::PageFolder;
using Folivex::Test::Serve;
using Folivex::Test::StreamText;

// The same GUID the expected template list below shows under the name "通用". Tests use it where a
// record must not count as a journal article.
constexpr const char* kGeneralType = "{041D4F77-279E-4405-0001-4388361B9CFF}";

// Lends the templates, export manager and citation manager of this fixture to the global
// CSysManager for the length of one test. Tests then either write the record document directly
// through Document, or ask for a whole page by address through Serve.
class LiteraturePage : public FolIO::Test::ExportFixture {
 protected:
  void SetUp() override {
    ExportFixture::SetUp();
    // Serve finds the page's handler by the name in the address path, so "Literature" has to be
    // registered before the first request.
    SetDisposalCreator("Literature", MakeDisposal<CLiteratureDisposal>);
    // Loaded before the manager gets the templates, and asserted, because without them every later
    // lookup by type would fail for a reason that has nothing to do with the page.
    ASSERT_EQ(templates->Load(Variant((Folivex::Test::SourceFolder() / "data/program/Template.xml").string())), S_OK);
    CSysManager* manager = GetSysManager();
    manager->m_pTemplates = templates.Get();
    manager->m_pExportManage = exportManage.Get();
    manager->m_pCitManager = citManager.Get();
  }
  // The manager is reached through a global accessor and outlasts the test, so the objects lent in
  // SetUp are taken out again. This also removes an export manager that a test has put in place of
  // the fixture's.
  void TearDown() override {
    CSysManager* manager = GetSysManager();
    manager->m_pTemplates = nullptr;
    manager->m_pExportManage = nullptr;
    manager->m_pCitManager = nullptr;
  }

  CComPtr<ITemplate> Template(const char* type) const {
    CComPtr<ITemplate> item;
    EXPECT_EQ(templates->GetTemplate(Variant(type), &item), S_OK);
    return item;
  }

  // Record data as the editor fills it: the template and the record.
  CComPtr<CEditorDataObject> Data(const char* type, std::int32_t liid) const {
    // A liid of 0 leaves LTRecord unset, which is how the tests get the data of an empty record.
    auto data = MakeComObject<CEditorDataObject>();
    data->SetValue("Template", Variant(CComPtr<IUnknown>(Template(type).Get())));
    if (liid) data->SetValue("LTRecord", Variant::Dispatch(CComPtr<IUnknown>(Record(liid).Get())));
    return data;
  }

  // Adds one editor field. In the document id comes out as _FID and sid as ID. A non-empty
  // formatted text is written instead of content and turns FORMAT to "true"; with the default
  // empty one, content is written and FORMAT is "false". The item is returned so that a test can
  // hang children on it or overwrite a value.
  static CComPtr<CEditorItem> Field(CEditorDataObject* data, const char* id, std::int32_t uid, const char* sid,
                                    const char* content, const char* formatted = "") {
    CComPtr<CEditorItem> item = data->AddItem(id);
    item->SetValue("UID", Variant(uid));
    item->SetValue("SID", Variant(sid));
    item->SetValue("Content", Variant(content));
    item->SetValue("FmtContent", Variant(formatted));
    return item;
  }

  static std::string Document(IEditorDataObject* data) {
    // The smart pointer takes its own reference here, before the temporary that Create returned
    // goes away at the end of the statement.
    CComPtr<IStream> stream(CMemoryStream::Create().Get());
    CLiteratureDisposal::WriteRecordXml(data, stream);
    return StreamText(stream);
  }

  std::string Url(ILIRecord* record, const std::string& format) { return BuildFormatRecordUrl(record, format); }

  // As a member it exists before SetUp runs and goes after TearDown, so the XSLT folder it sets is
  // in force for the whole test.
  PageFolder pages;
  CComPtr<FolIO::Templates> templates = MakeComObject<FolIO::Templates>();
};

// Builds a journal article with four fields and checks the XML piece by piece: the template list,
// the configuration, formatted text, the added factor, kept and deleted children, and an empty
// field.
TEST_F(LiteraturePage, RecordDocument) {
  const std::int32_t liid = Article(1, "Aspirin");
  auto data = Data(FolIO::kJournalArticleType.data(), liid);
  Field(data, "f1", 7, "Title", "Aspirin & <stroke>", "Aspirin &amp; <i>stroke</i>");
  Field(data, "f2", 20, "Magazine", "The Lancet");
  CComPtr<CEditorItem> files = Field(data, "f3", 80, "ExAllFolder", "");
  CComPtr<CEditorItem> kept = files->AddChild("a1");
  kept->SetValue("Delete", Variant(false));
  kept->SetValue("Link", Variant("/tmp/a.pdf"));
  kept->SetValue("Describe", Variant("全文"));
  kept->SetValue("Title", Variant("a.pdf"));
  files->AddChild("a2")->SetValue("Delete", Variant(true));
  files->AddChild("a3")->SetValue("Delete", Variant("no such word"));  // counts as kept
  Field(data, "f4", 8, "Author", "");

  const std::string xml = Document(data);
  // The general template is listed although the record is an article; the record's own type,
  // ending in 0002, appears in the RECORD element.
  EXPECT_NE(xml.find("<TEMPLATE GUID=\"{041D4F77-279E-4405-0001-4388361B9CFF}\" NAME=\"通用\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<CONFIG>\n\t\t<SHOW_EMPTY_FIELD>true</SHOW_EMPTY_FIELD>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<RECORD TEMPLATE=\"{041D4F77-279E-4405-0002-4388361B9CFF}\">"), std::string::npos);
  // The formatted text is already markup and is escaped once more to travel as element text:
  // "&amp;" turns into "&amp;amp;" and "<i>" into "&lt;i&gt;". The plain content of f1 does not
  // show up here.
  EXPECT_NE(xml.find("<FIELD _FID=\"f1\" ID=\"Title\" NAME=\"标题\" SHOW=\"true\" FORMAT=\"true\">"
                     "Aspirin &amp;amp; &lt;i&gt;stroke&lt;/i&gt;</FIELD>"),
            std::string::npos) << xml;
  // The factor comes right after the journal, empty when the journal is not known.
  const size_t magazine = xml.find("<FIELD _FID=\"f2\" ID=\"Magazine\" NAME=\"期刊\" SHOW=\"true\" FORMAT=\"false\">The Lancet</FIELD>");
  // No editor field stands behind the factor, hence the empty _FID. The pattern stops before the
  // end of the tag, so it matches whether the element is closed at once or has an empty body.
  const size_t factor = xml.find("<FIELD _FID=\"\" ID=\"Factor\" NAME=\"期刊影响因子\" SHOW=\"true\" FORMAT=\"false\"");
  ASSERT_NE(magazine, std::string::npos) << xml;
  ASSERT_NE(factor, std::string::npos) << xml;
  EXPECT_LT(magazine, factor);
  // Together with the line above this fixes the order f2, factor, f3.
  EXPECT_LT(factor, xml.find("_FID=\"f3\""));
  EXPECT_NE(xml.find("<ITEM _FID=\"a1\" PATH=\"/tmp/a.pdf\" DESCRIBE=\"全文\">a.pdf</ITEM>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("_FID=\"a2\""), std::string::npos) << "deleted children are left out";
  EXPECT_NE(xml.find("_FID=\"a3\""), std::string::npos);
  // An empty field is still written, in line with SHOW_EMPTY_FIELD being true.
  EXPECT_NE(xml.find("<FIELD _FID=\"f4\" ID=\"Author\" NAME=\"作者\" SHOW=\"true\" FORMAT=\"false\"></FIELD>"), std::string::npos) << xml;
}

TEST_F(LiteraturePage, FactorOnlyForJournalArticlesAndEmptyRecords) {
  const std::int32_t liid = NewRecord(1, "A book chapter");
  ASSERT_EQ(Record(liid)->PutField(Variant(std::int32_t{6}), Variant(kGeneralType)), S_OK);
  // Assembled by hand instead of through Data, which would fetch a record of its own; the test has
  // to change the very object it hands over.
  auto data = MakeComObject<CEditorDataObject>();
  data->SetValue("Template", Variant(CComPtr<IUnknown>(Template(kGeneralType).Get())));
  CComPtr<ILIRecord> record = Record(liid);
  // The type is put again on this object, so the result doesn't depend on whether Record gives the
  // same object for each call.
  ASSERT_EQ(record->PutField(Variant(std::int32_t{6}), Variant(kGeneralType)), S_OK);
  data->SetValue("LTRecord", Variant::Dispatch(CComPtr<IUnknown>(record.Get())));
  // A journal field is present, so only the record's type can be the reason that no factor
  // follows.
  Field(data, "m", 20, "Magazine", "Some journal");
  EXPECT_EQ(Document(data).find("Factor"), std::string::npos);

  // With no record and no fields the RECORD element closes at once, while the template list and
  // configuration are written all the same.
  auto empty = Data(kGeneralType, 0);
  const std::string xml = Document(empty);
  EXPECT_NE(xml.find("<RECORD TEMPLATE=\"{041D4F77-279E-4405-0001-4388361B9CFF}\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<TEMPLATES>"), std::string::npos);
  EXPECT_NE(xml.find("<CONFIG>"), std::string::npos);
}

// One object has no template, the other a UID that is a word and not a number. Both requests
// succeed as far as the caller can tell, and the failure shows only in the text of the page.
TEST_F(LiteraturePage, BrokenRecordDataIsTheErrorPage) {
  auto noTemplate = MakeComObject<CEditorDataObject>();
  auto badUid = Data(kGeneralType, 0);
  Field(badUid, "x", 0, "Title", "t")->SetValue("UID", Variant("seven"));
  // The cast goes through IEditorDataObject to name which IUnknown base is meant, and gives both
  // objects one type for the loop.
  for (IUnknown* data : {static_cast<IUnknown*>(static_cast<IEditorDataObject*>(noTemplate.Get())),
                         static_cast<IUnknown*>(static_cast<IEditorDataObject*>(badUid.Get()))}) {
    const auto page = Serve(BuildEditRecordUrl(data));
    EXPECT_EQ(page.result, S_OK);
    EXPECT_NE(page.text.find("无法显示页面"), std::string::npos) << page.text;
  }
}

TEST_F(LiteraturePage, OutputFormats) {
  const std::int32_t liid = Article(1, "Aspirin & stroke");
  CComPtr<ILIRecord> record = Record(liid);
  // The first GUID is in lower case while other tests write it in upper case, so the match can't
  // depend on case. The same title is expected as "&amp;" in HTML but as a bare "&" in RIS text.
  // The last two rows have no such format and expect an error page that quotes what was asked for.
  const struct {
    const char* label;
    std::string format;
    const char* mimeType;
    const char* expected;
  } cases[] = {
      {"concise, rendered", "{71518ea1-c6b2-4c8d-b4b3-e78b3740f9b3}", "text/html; charset=UTF-8", "Aspirin &amp; stroke"},
      {"detailed, rendered", FormatGuid(kDetailedFormatId), "text/html; charset=UTF-8", "class=\"caption\""},
      {"RIS as text", FormatGuid(kRisFormatId), "text/plain; charset=utf-8", "TI  - Aspirin & stroke"},
      {"unknown GUID", "{00000000-0000-0000-0000-000000000001}", "text/html; charset=UTF-8",
       "无效的格式化标记[{00000000-0000-0000-0000-000000000001}]！"},
      {"no GUID at all", "Vancouver", "text/html; charset=UTF-8", "无效的格式化标记[Vancouver]！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto page = Serve(Url(record, c.format));
    EXPECT_EQ(page.result, S_OK);
    EXPECT_EQ(page.mimeType, c.mimeType);
    EXPECT_NE(page.text.find(c.expected), std::string::npos) << page.text;
  }
}

TEST_F(LiteraturePage, CitationFormatsAreServedAsTheyCome) {
  CComPtr<ICitFormats> formats;
  ASSERT_EQ(citManager->GetFormats(&formats), S_OK);
  std::int32_t count = 0;
  ASSERT_EQ(formats->get_Count(&count), S_OK);
  GUID other = GUID_NULL;
  // GUID_NULL means "none found yet" and ends the loop at the first format that is not one of the
  // three with handling of their own. If those three stood at 0, 1 and 2, item 3 would be taken.
  for (std::int32_t i = 0; i < count && other == GUID_NULL; ++i) {
    CComPtr<ICitFormat> format;
    ASSERT_EQ(formats->get_Item(i, &format), S_OK);
    GUID id{};
    format->GetGuid(&id);
    if (id != kConciseFormatId && id != kDetailedFormatId && id != kRisFormatId) other = id;
  }
  ASSERT_NE(other, GUID_NULL);
  const auto page = Serve(Url(Record(Article(1, "Heart failure")), FormatGuid(other)));
  EXPECT_EQ(page.result, S_OK);
  // The lower-case charset tells this page from the rendered ones, whose type says "UTF-8". The
  // upper-case spelling checked below is in the page text itself.
  EXPECT_EQ(page.mimeType, "text/html; charset=utf-8");
  EXPECT_NE(page.text.find("Heart failure"), std::string::npos) << page.text;
  EXPECT_NE(page.text.find("charset=UTF-8"), std::string::npos) << page.text;
}

// A record's fields come from other people's files: in every output format
// its markup reaches the page as text, so none of it becomes an element the
// browser would run or load.
TEST_F(LiteraturePage, AFieldsMarkupStaysTextInEveryFormat) {
  const char* hostile[] = {"<script>document.title='pwned'</script>", "<img src=x onerror=alert(1)>",
                           "<iframe src=http://127.0.0.1:9/f></iframe>",
                           "<meta http-equiv=refresh content=\"0;url=http://127.0.0.1:9/\">", "<svg onload=alert(1)>"};
  // The leading word is looked for in each page: it proves that the title got there, without which
  // missing markup would prove nothing.
  std::string title = "Aspirin";
  for (const char* markup : hostile) title += markup;
  CComPtr<ILIRecord> record = Record(Article(1, title));
  CComPtr<ICitFormats> formats;
  ASSERT_EQ(citManager->GetFormats(&formats), S_OK);
  std::int32_t count = 0;
  ASSERT_EQ(formats->get_Count(&count), S_OK);
  // More than three, so that at least one citation format is covered besides the concise, detailed
  // and RIS ones.
  ASSERT_GT(count, 3);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ICitFormat> format;
    ASSERT_EQ(formats->get_Item(i, &format), S_OK);
    GUID id{};
    format->GetGuid(&id);
    SCOPED_TRACE(FormatGuid(id));
    const auto page = Serve(Url(record, FormatGuid(id)));
    ASSERT_EQ(page.result, S_OK);
    EXPECT_NE(page.text.find("Aspirin"), std::string::npos) << page.text;
    // Plain text carries the title as it is, so the raw markup may well be found there.
    if (page.mimeType.starts_with("text/plain")) continue;
    // Looks for the exact raw string; an escaped one, starting with "&lt;", does not match.
    for (const char* markup : hostile) EXPECT_EQ(page.text.find(markup), std::string::npos) << page.text;
  }
}

TEST_F(LiteraturePage, RequestsThatNameNoRecord) {
  CComPtr<ILIRecord> record = Record(Article(1, "x"));
  const std::string url = Url(record, FormatGuid(kConciseFormatId));
  // Cuts out the digits between "LTRecord=", which is 9 characters long, and the first "&". With
  // token 17 the name starts at 27 and the "&" is at 38, so 2 characters are taken from 36. This
  // relies on LTRecord being the first parameter.
  const std::string token = url.substr(url.find("LTRecord=") + 9, url.find('&') - url.find("LTRecord=") - 9);
  CLiveObjectTable::Instance().Revoke(record);
  auto data = Data(kGeneralType, 0);
  // A live token, but of record data and not of a record: under LTRecord the kind of object has to
  // be checked too.
  const std::string dataToken = std::to_string(CLiveObjectTable::Instance().Register(data.Get()));
  for (const std::string& bad : std::vector<std::string>{
           url,                                                          // revoked
           std::string("folivex://local/Literature"),                    // nothing
           "folivex://local/Literature?LTRecord=" + token,               // no format
           std::string("folivex://local/Literature?LTRecord=12345&Format={71518EA1-C6B2-4C8D-B4B3-E78B3740F9B3}"),
           std::string("folivex://local/Literature?LTRecord=-5&Format={71518EA1-C6B2-4C8D-B4B3-E78B3740F9B3}"),
           "folivex://local/Literature?LTRecord=" + dataToken + "&Format={71518EA1-C6B2-4C8D-B4B3-E78B3740F9B3}",
           std::string("folivex://local/Literature?EdRecord=0"),
           std::string("folivex://local/Literature?EdRecord=abc"),
       }) {
    SCOPED_TRACE(bad);
    const auto page = Serve(bad);
    EXPECT_EQ(page.result, S_OK);
    EXPECT_NE(page.text.find("无效的文献记录！"), std::string::npos) << page.text;
  }
  // The table is shared by the whole process, so the entry made above is withdrawn.
  CLiveObjectTable::Instance().Revoke(data.Get());
}

// An export manager without the plug-in a format needs (the engine's own
// always has all four, and they never give an empty text).
class NoPlugins final : public CComObjectRoot<IExportManage> {
 public:
  HRESULT SetProgramFolder(const std::string&) override { return S_OK; }
  HRESULT SetTemplates(ITemplates*) override { return S_OK; }
  HRESULT SetCitManager(ICitManager*) override { return S_OK; }
  // Hands out an empty collection, not null, and Detach passes its reference to the caller.
  HRESULT GetFormats(IUnknownCollection** plugins) override {
    *plugins = MakeUnknownCollection().Detach();
    return S_OK;
  }
  HRESULT Export(IClientConnector*, IUserTable*) override { return E_NOTIMPL; }
};

// A missing plug-in fails the request itself, unlike an unknown format or record, which still
// yields a page and S_OK.
TEST_F(LiteraturePage, NoExportGivesNoPage) {
  GetSysManager()->m_pExportManage = MakeComObject<NoPlugins>().Get();
  const auto page = Serve(Url(Record(Article(1, "x")), FormatGuid(kRisFormatId)));
  EXPECT_EQ(page.result, INET_E_CANNOT_LOAD_DATA);
}

}  // namespace
