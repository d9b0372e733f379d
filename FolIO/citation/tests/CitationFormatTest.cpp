// The shipped citation formats applied to records: one, three and seven
// authors, a Chinese record, missing fields, other literature types.

#include "FolIO/citation/CitationOutput.h"
#include "FolIO/citation/CitationRenderer.h"
#include "FolIO/Templates.h"
#include "FolIO/import/RisReader.h"
#include "FolIO/import/TaggedTextReader.h"
#include "SRC/DomDocument.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace FolIO;
using Folivex::Test::SourceFolder;

constexpr const char* kJournal = "{041D4F77-279E-4405-0002-4388361B9CFF}";
constexpr const char* kBook = "{041D4F77-279E-4405-0003-4388361B9CFF}";
constexpr const char* kThesis = "{041D4F77-279E-4405-0005-4388361B9CFF}";
constexpr const char* kGeneral = "{041D4F77-279E-4405-0001-4388361B9CFF}";

ImportRecord Make(const char* type, std::vector<std::pair<std::string_view, std::string>> fields)
{
    ImportRecord record;
    record.type = type;
    for (auto& [column, value] : fields)
        record.Set(column, std::move(value));
    return record;
}

const std::string kSeven = "Smith, John A.;Lee, Kim;Wong, Ann B;Brown, Peter;Garcia, Luis;Khan, Omar;Davis, Mary";

ImportRecord Journal(std::string authors)
{
    return Make(kJournal, {{"Author", std::move(authors)},
                           {"Title", "Aspirin in stroke prevention"},
                           {"Magazine", "The Lancet"},
                           {"MagazineAB", "Lancet"},
                           {"PubYear", "2015"},
                           {"Vol", "385"},
                           {"Issue", "9968"},
                           {"PageNum", "1234-1240"}});
}

ImportRecord Chinese()
{
    return Make(kJournal, {{"Author", "张三;李四;王五;赵六"},
                           {"Title", "阿司匹林预防脑卒中的研究"},
                           {"Magazine", "中华医学杂志"},
                           {"PubYear", "2019"},
                           {"Vol", "99"},
                           {"Issue", "3"},
                           {"PageNum", "201-205"}});
}

ImportRecord Sparse()
{
    return Make(kJournal, {{"Title", "Is aspirin useful?"}, {"Magazine", "BMJ"}, {"PubYear", "2020"}, {"Issue", "7"}});
}

class CitationFormatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto templates = MakeComObject<Templates>();
        ASSERT_EQ(templates->Load(Variant((SourceFolder() / "data/program/Template.xml").string())), S_OK);
        captions_ = new TemplateCaptions(templates.Get());
    }
    static void TearDownTestSuite() { delete captions_; }

    static CitationStyle Style(const char* file)
    {
        return LoadCitationStyle(SourceFolder() / "data/program/CitFormats" / file);
    }

    static std::string One(const CitationStyle& style, const ImportRecord& record)
    {
        return ReferencesText(style, {CitationRenderer(style, *captions_).Render(record)}, false);
    }

    static TemplateCaptions* captions_;
};

TemplateCaptions* CitationFormatTest::captions_ = nullptr;

std::string NodeText(const CDomDocument& document, const char* path)
{
    return document.SelectSingleNode(path).GetText().GetWideText();
}

struct Case {
    const char* label;
    ImportRecord record;
    const char* gbt;
    const char* vancouver;
    const char* concise;
};

TEST_F(CitationFormatTest, ReferencesOfTheShippedFormats)
{
    const Case cases[] = {
        {"one author", Journal("Smith, John A."),
         "SMITH J A. Aspirin in stroke prevention[J]. The Lancet, 2015, 385(9968): 1234-1240.",
         "Smith JA. Aspirin in stroke prevention. Lancet. 2015;385(9968):1234-40.",
         "Smith, John A. Aspirin in stroke prevention. The Lancet, 2015, 385(9968): 1234-1240."},
        {"three authors", Journal("Smith, John A.;Lee, Kim;Wong, Ann B"),
         "SMITH J A, LEE K, WONG A B. Aspirin in stroke prevention[J]. The Lancet, 2015, 385(9968): 1234-1240.",
         "Smith JA, Lee K, Wong AB. Aspirin in stroke prevention. Lancet. 2015;385(9968):1234-40.",
         "Smith, John A., Lee, Kim, Wong, Ann B. Aspirin in stroke prevention. The Lancet, 2015, 385(9968): 1234-1240."},
        {"seven authors", Journal(kSeven),
         "SMITH J A, LEE K, WONG A B, et al. Aspirin in stroke prevention[J]. The Lancet, 2015, 385(9968): 1234-1240.",
         "Smith JA, Lee K, Wong AB, Brown P, Garcia L, Khan O, et al. Aspirin in stroke prevention. Lancet. "
         "2015;385(9968):1234-40.",
         nullptr},
        {"Chinese record", Chinese(), "张三, 李四, 王五, 等. 阿司匹林预防脑卒中的研究[J]. 中华医学杂志, 2019, 99(3): 201-205.",
         "张三, 李四, 王五, 赵六. 阿司匹林预防脑卒中的研究. 中华医学杂志. 2019;99(3):201-5.",
         "张三，李四，王五，赵六．阿司匹林预防脑卒中的研究．中华医学杂志，2019，99(3)：201-205．"},
        {"missing authors, volume and pages", Sparse(), "Is aspirin useful?[J]. BMJ, 2020(7).",
         "Is aspirin useful? BMJ. 2020;(7).", "Is aspirin useful? BMJ, 2020(7)."},
        {"title alone", Make(kJournal, {{"Title", "Only a title"}}), "Only a title[J].", "Only a title.",
         "Only a title."},
        {"nothing at all", Make(kJournal, {}), "", "", ""},
        {"book", Make(kBook, {{"Author", "Brown, Peter"}, {"Title", "Clinical Pharmacology"}, {"Version", "2nd ed"},
                              {"PubPlace", "London"}, {"Publisher", "Elsevier"}, {"PubYear", "2012"}}),
         "BROWN P. Clinical Pharmacology[M]. 2nd ed. London: Elsevier, 2012.",
         "Brown P. Clinical Pharmacology. 2nd ed. London: Elsevier; 2012.",
         "Brown, Peter. Clinical Pharmacology. Elsevier, 2012."},
        {"thesis without place", Make(kThesis, {{"Author", "李明"}, {"Title", "肝癌的早期诊断"}, {"Publisher", "北京大学"},
                                                {"PubYear", "2018"}}),
         "李明. 肝癌的早期诊断[D]. 北京大学, 2018.", "李明. 肝癌的早期诊断. 北京大学; 2018.",
         "李明．肝癌的早期诊断．北京大学，2018．"},
        {"line breaks in a title", Make(kJournal, {{"Title", "Two\r\nlines"}, {"PubYear", "2001"}}),
         "Two lines[J]. 2001.", "Two lines. 2001.", "Two lines. 2001."},
    };
    const CitationStyle gbt = Style("GBT7714-2015.xml");
    const CitationStyle vancouver = Style("Vancouver.xml");
    const CitationStyle concise = Style("Concise.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(One(gbt, c.record), c.gbt);
        EXPECT_EQ(One(vancouver, c.record), c.vancouver);
        if (c.concise) {
            EXPECT_EQ(One(concise, c.record), c.concise);
        }
    }
}

// The one record of a RIS text, as the import stores it.
ImportRecord FromRis(std::string_view text)
{
    ImportResult result = RisReader().ReadText(text);
    EXPECT_EQ(result.records.size(), 1u) << text;
    return result.records.empty() ? ImportRecord() : std::move(result.records.front());
}

// The one record of a MEDLINE text.
ImportRecord FromMedline(std::string_view text)
{
    ImportResult result = TaggedTextReader(TaggedTextReader::Format::Medline).ReadText(text);
    EXPECT_EQ(result.records.size(), 1u) << text;
    return result.records.empty() ? ImportRecord() : std::move(result.records.front());
}

constexpr const char* kStrokeBurden =
    "TI  - Global, regional, and national burden of stroke, 1990-2016: a systematic analysis for the\n"
    "      Global Burden of Disease Study 2016.\n"
    "DP  - 2019 May\nVI  - 18\nIP  - 5\nPG  - 439-458\nPT  - Journal Article\n"
    "TA  - Lancet Neurol\nJT  - The Lancet. Neurology\n";

struct SampleCase {
    const char* label;
    ImportRecord record;
    const char* gbt;
    const char* vancouver;
};

// The sample references of GB/T 7714-2015 and of the NLM/ICMJE rules, from
// records as the imports store them.
TEST_F(CitationFormatTest, KindsOfRecordsAsTheStandardsSamplesWriteThem)
{
    const SampleCase cases[] = {
        {"web page from RIS: address, full dates",
         FromRis("TY  - ELEC\nAU  - 萧钰\nTI  - 出版业信息化迈入快车道\nDA  - 2001/12/19\nY2  - 2002/04/15\n"
                 "UR  - http://www.creader.com/news/20011219/200112190019.html\nER  - \n"),
         "萧钰. 出版业信息化迈入快车道[EB/OL]. (2001-12-19)[2002-04-15]. "
         "http://www.creader.com/news/20011219/200112190019.html.",
         "萧钰. 出版业信息化迈入快车道 [Internet]. 2001 Dec 19 [cited 2002 Apr 15]. Available from: "
         "http://www.creader.com/news/20011219/200112190019.html"},
        {"web page with its publisher",
         FromRis("TY  - ELEC\nAU  - Hooper, James F.\n"
                 "TI  - Psychiatry & the Law: Forensic Psychiatric Resource Page\nCY  - Tuscaloosa (AL)\n"
                 "PB  - University of Alabama, Department of Psychiatry and Neurology\nPY  - 1999/01/01\n"
                 "Y2  - 2007/02/23\nUR  - http://bama.ua.edu/~jhooper/\nER  - \n"),
         "HOOPER J F. Psychiatry & the Law: Forensic Psychiatric Resource Page[EB/OL]. Tuscaloosa (AL): University "
         "of Alabama, Department of Psychiatry and Neurology, 1999(1999-01-01)[2007-02-23]. "
         "http://bama.ua.edu/~jhooper/.",
         "Hooper JF. Psychiatry & the Law: Forensic Psychiatric Resource Page [Internet]. Tuscaloosa (AL): "
         "University of Alabama, Department of Psychiatry and Neurology; 1999 Jan 1 [cited 2007 Feb 23]. "
         "Available from: http://bama.ua.edu/~jhooper/"},
        {"web page of a body with its year (RIS ELEC)",
         FromRis("TY  - ELEC\nAU  - World Health Organization\nTI  - Coronavirus disease (COVID-19) pandemic\n"
                 "CY  - Geneva\nPB  - WHO\nPY  - 2020\nY2  - 2023/03/01\n"
                 "UR  - https://www.who.int/emergencies/diseases/novel-coronavirus-2019\nER  - \n"),
         "World Health Organization. Coronavirus disease (COVID-19) pandemic[EB/OL]. Geneva: WHO, 2020[2023-03-01]. "
         "https://www.who.int/emergencies/diseases/novel-coronavirus-2019.",
         "World Health Organization. Coronavirus disease (COVID-19) pandemic [Internet]. Geneva: WHO; 2020 [cited "
         "2023 Mar 1]. Available from: https://www.who.int/emergencies/diseases/novel-coronavirus-2019"},
        {"web page without a date",
         FromRis("TY  - ELEC\nAU  - World Health Organization\nTI  - Coronavirus disease (COVID-19) pandemic\n"
                 "CY  - Geneva\nPB  - WHO\nY2  - 2023/03/01\n"
                 "UR  - https://www.who.int/emergencies/diseases/novel-coronavirus-2019\nER  - \n"),
         "World Health Organization. Coronavirus disease (COVID-19) pandemic[EB/OL]. Geneva: WHO[2023-03-01]. "
         "https://www.who.int/emergencies/diseases/novel-coronavirus-2019.",
         "World Health Organization. Coronavirus disease (COVID-19) pandemic [Internet]. Geneva: WHO; [cited 2023 "
         "Mar 1]. Available from: https://www.who.int/emergencies/diseases/novel-coronavirus-2019"},
        {"newspaper: date and page",
         FromRis("TY  - NEWS\nAU  - 丁文祥\nTI  - 数字革命与竞争国际化\nT2  - 中国青年报\nDA  - 2000/11/20\n"
                 "SP  - 15\nER  - \n"),
         "丁文祥. 数字革命与竞争国际化[N]. 中国青年报, 2000-11-20(15).",
         "丁文祥. 数字革命与竞争国际化. 中国青年报. 2000 Nov 20:15."},
        {"edited book: editors in the authors' place, suffix, ordinal edition",
         FromRis("TY  - EDBOOK\nED  - Gilstrap, Larry C., III\nED  - Cunningham, F. Gary\n"
                 "ED  - VanDorsten, J. Peter\nTI  - Operative obstetrics\nET  - 2nd\nCY  - New York\n"
                 "PB  - McGraw-Hill\nPY  - 2002\nER  - \n"),
         "GILSTRAP L C III, CUNNINGHAM F G, VANDORSTEN J P. Operative obstetrics[M]. 2nd ed. New York: "
         "McGraw-Hill, 2002.",
         "Gilstrap LC 3rd, Cunningham FG, VanDorsten JP, editors. Operative obstetrics. 2nd ed. New York: "
         "McGraw-Hill; 2002."},
        {"book of one editor, numbered edition",
         FromRis("TY  - EDBOOK\nED  - 陈孝平\nTI  - 外科学\nET  - 9\nCY  - 北京\nPB  - 人民卫生出版社\nPY  - 2018\n"
                 "ER  - \n"),
         "陈孝平. 外科学[M]. 9版. 北京: 人民卫生出版社, 2018.", "陈孝平, 编. 外科学. 9th ed. 北京: 人民卫生出版社; 2018."},
        {"year from the date alone; a journal article's link is no part of it",
         FromRis("TY  - JOUR\nAU  - Smith, John\nTI  - Suffixes in names\nT2  - Journal of Name Studies\n"
                 "DA  - 2019/03/01\nVL  - 4\nSP  - 10\nEP  - 12\nUR  - https://example.org/names/4/10\nER  - \n"),
         "SMITH J. Suffixes in names[J]. Journal of Name Studies, 2019, 4: 10-12.",
         "Smith J. Suffixes in names. Journal of Name Studies. 2019;4:10-2."},
        {"article number as the page",
         FromRis("TY  - JOUR\nAU  - Smith, John, Jr.\nTI  - Cortisol and sleep\nT2  - Psychoneuroendocrinology\n"
                 "PY  - 2020\nVL  - 111\nC7  - 104501\nER  - \n"),
         "SMITH J Jr. Cortisol and sleep[J]. Psychoneuroendocrinology, 2020, 111: 104501.",
         "Smith J Jr. Cortisol and sleep. Psychoneuroendocrinology. 2020;111:104501."},
        {"thesis with its kind (RIS M3)",
         FromRis("TY  - THES\nAU  - Borkowski, Mary M.\n"
                 "TI  - Infant sleep and feeding: a telephone survey of Hispanic Americans\nM3  - dissertation\n"
                 "CY  - Mount Pleasant (MI)\nPB  - Central Michigan University\nPY  - 2002\nER  - \n"),
         "BORKOWSKI M M. Infant sleep and feeding: a telephone survey of Hispanic Americans[D]. Mount Pleasant "
         "(MI): Central Michigan University, 2002.",
         "Borkowski MM. Infant sleep and feeding: a telephone survey of Hispanic Americans [dissertation]. Mount "
         "Pleasant (MI): Central Michigan University; 2002."},
        {"Chinese thesis with its kind",
         FromRis("TY  - THES\nAU  - 马欢\nTI  - 人类活动影响下海河流域典型区水循环变化分析\nM3  - 博士学位论文\n"
                 "CY  - 北京\nPB  - 清华大学\nPY  - 2011\nER  - \n"),
         "马欢. 人类活动影响下海河流域典型区水循环变化分析[D]. 北京: 清华大学, 2011.",
         "马欢. 人类活动影响下海河流域典型区水循环变化分析 [博士学位论文]. 北京: 清华大学; 2011."},
        {"chapter with editors (RIS ED, T2)",
         FromRis("TY  - CHAP\nAU  - Meltzer, Paul S.\nAU  - Kallioniemi, Anne\nAU  - Trent, Jeffrey M.\n"
                 "TI  - Chromosome alterations in human solid tumors\nED  - Vogelstein, Bert\n"
                 "ED  - Kinzler, Kenneth W.\nT2  - The genetic basis of human cancer\nCY  - New York\n"
                 "PB  - McGraw-Hill\nPY  - 2002\nSP  - 93\nEP  - 113\nER  - \n"),
         "MELTZER P S, KALLIONIEMI A, TRENT J M. Chromosome alterations in human solid tumors[M]//VOGELSTEIN B, "
         "KINZLER K W. The genetic basis of human cancer. New York: McGraw-Hill, 2002: 93-113.",
         "Meltzer PS, Kallioniemi A, Trent JM. Chromosome alterations in human solid tumors. In: Vogelstein B, "
         "Kinzler KW, editors. The genetic basis of human cancer. New York: McGraw-Hill; 2002. p. 93-113."},
        {"chapter with one editor (RIS A2, BT)",
         FromRis("TY  - CHAP\nAU  - Meltzer, Paul S.\nTI  - Chromosome alterations in human solid tumors\n"
                 "A2  - Vogelstein, Bert\nBT  - The genetic basis of human cancer\nCY  - New York\n"
                 "PB  - McGraw-Hill\nPY  - 2002\nSP  - 93\nEP  - 103\nER  - \n"),
         "MELTZER P S. Chromosome alterations in human solid tumors[M]//VOGELSTEIN B. The genetic basis of human "
         "cancer. New York: McGraw-Hill, 2002: 93-103.",
         "Meltzer PS. Chromosome alterations in human solid tumors. In: Vogelstein B, editor. The genetic basis of "
         "human cancer. New York: McGraw-Hill; 2002. p. 93-103."},
        {"chapter without editors",
         FromRis("TY  - CHAP\nAU  - Meltzer, Paul S.\nTI  - Chromosome alterations in human solid tumors\n"
                 "T2  - The genetic basis of human cancer\nCY  - New York\nPB  - McGraw-Hill\nPY  - 2002\n"
                 "ER  - \n"),
         "MELTZER P S. Chromosome alterations in human solid tumors[M]//The genetic basis of human cancer. New "
         "York: McGraw-Hill, 2002.",
         "Meltzer PS. Chromosome alterations in human solid tumors. In: The genetic basis of human cancer. New "
         "York: McGraw-Hill; 2002."},
        {"issue without a volume, abbreviation alone, with periods",
         Make(kJournal, {{"Author", "Turan I;Wredmark T;Fellander-Tsai L"},
                         {"Title", "Arthroscopic ankle arthrodesis in rheumatoid arthritis"},
                         {"MagazineAB", "Clin. Orthop."}, {"PubYear", "1995"}, {"Issue", "320"},
                         {"PageNum", "110-114"}}),
         "TURAN I, WREDMARK T, FELLANDER-TSAI L. Arthroscopic ankle arthrodesis in rheumatoid arthritis[J]. Clin. "
         "Orthop., 1995(320): 110-114.",
         "Turan I, Wredmark T, Fellander-Tsai L. Arthroscopic ankle arthrodesis in rheumatoid arthritis. Clin "
         "Orthop. 1995;(320):110-4."},
        {"pages stored short",
         Make(kJournal, {{"Author", "Halpern SD;Ubel PA;Caplan AL"},
                         {"Title", "Solid-organ transplantation in HIV-infected patients"},
                         {"Magazine", "The New England journal of medicine"}, {"MagazineAB", "N Engl J Med"},
                         {"PubYear", "2002"}, {"Vol", "347"}, {"Issue", "4"}, {"PageNum", "284-7"}}),
         "HALPERN S D, UBEL P A, CAPLAN A L. Solid-organ transplantation in HIV-infected patients[J]. The New "
         "England journal of medicine, 2002, 347(4): 284-287.",
         "Halpern SD, Ubel PA, Caplan AL. Solid-organ transplantation in HIV-infected patients. N Engl J Med. "
         "2002;347(4):284-7."},
        {"pages that are not two plain numbers",
         Make(kJournal, {{"Title", "Supplement pages"}, {"Magazine", "Blood"}, {"PubYear", "2010"},
                         {"Vol", "116"}, {"PageNum", "S12-S15"}}),
         "Supplement pages[J]. Blood, 2010, 116: S12-S15.", "Supplement pages. Blood. 2010;116:S12-5."},
        {"supplement pages (RIS SP, EP)",
         FromRis("TY  - JOUR\nAU  - Gorelick, Philip B.\nTI  - Stroke prevention in the elderly\n"
                 "T2  - Neurology\nPY  - 1999\nVL  - 53\nIS  - 7 Suppl 4\nSP  - S49\nEP  - S73\nER  - \n"),
         "GORELICK P B. Stroke prevention in the elderly[J]. Neurology, 1999, 53(7 Suppl 4): S49-S73.",
         "Gorelick PB. Stroke prevention in the elderly. Neurology. 1999;53(7 Suppl 4):S49-73."},
        {"electronic pages (MEDLINE PG)",
         FromMedline("PMID- 27354039\nFAU - Lacy, Brian E\nAU  - Lacy BE\nTI  - Bowel disorders.\nDP  - 2016\n"
                     "VI  - 150\nIP  - 6\nPG  - e124-e130\nTA  - Gastroenterology\nJT  - Gastroenterology\n"),
         "LACY B E. Bowel disorders[J]. Gastroenterology, 2016, 150(6): e124-e130.",
         "Lacy BE. Bowel disorders. Gastroenterology. 2016;150(6):e124-30."},
        {"title with its own final period",
         Make(kJournal, {{"Title", "Statins: an overview."}, {"Magazine", "BMJ"}, {"PubYear", "2020"}}),
         "Statins: an overview[J]. BMJ, 2020.", "Statins: an overview. BMJ. 2020."},
        {"group author alone (MEDLINE CN)",
         FromMedline(std::string("PMID- 30871944\nCN  - GBD 2016 Stroke Collaborators\n") + kStrokeBurden),
         "GBD 2016 Stroke Collaborators. Global, regional, and national burden of stroke, 1990-2016: a systematic "
         "analysis for the Global Burden of Disease Study 2016[J]. The Lancet. Neurology, 2019, 18(5): 439-458.",
         "GBD 2016 Stroke Collaborators. Global, regional, and national burden of stroke, 1990-2016: a systematic "
         "analysis for the Global Burden of Disease Study 2016. Lancet Neurol. 2019;18(5):439-58."},
        {"persons and a group, the group first in the source",
         FromMedline(std::string("PMID- 30871944\nCN  - GBD 2016 Stroke Collaborators\n"
                                 "FAU - Johnson, Catherine Owens\nAU  - Johnson CO\nFAU - Nguyen, Minh\n"
                                 "AU  - Nguyen M\n") +
                     kStrokeBurden),
         "JOHNSON C O, NGUYEN M, GBD 2016 Stroke Collaborators. Global, regional, and national burden of stroke, "
         "1990-2016: a systematic analysis for the Global Burden of Disease Study 2016[J]. The Lancet. Neurology, "
         "2019, 18(5): 439-458.",
         "Johnson CO, Nguyen M; GBD 2016 Stroke Collaborators. Global, regional, and national burden of stroke, "
         "1990-2016: a systematic analysis for the Global Burden of Disease Study 2016. Lancet Neurol. "
         "2019;18(5):439-58."},
        {"a person with a suffix first (MEDLINE AU without FAU)",
         FromMedline("PMID- 7207222\nAU  - Gilstrap LC 3rd\nAU  - Cunningham FG\nAU  - Whalley PJ\n"
                     "TI  - Acute pyelonephritis in pregnancy: an anterospective study.\nDP  - 1981 Apr\nVI  - 57\n"
                     "IP  - 4\nPG  - 409-13\nTA  - Obstet Gynecol\nJT  - Obstetrics and gynecology\n"),
         "GILSTRAP L C 3rd, CUNNINGHAM F G, WHALLEY P J. Acute pyelonephritis in pregnancy: an anterospective "
         "study[J]. Obstetrics and gynecology, 1981, 57(4): 409-413.",
         "Gilstrap LC 3rd, Cunningham FG, Whalley PJ. Acute pyelonephritis in pregnancy: an anterospective study. "
         "Obstet Gynecol. 1981;57(4):409-13."},
        {"a numbered person among persons (RIS)",
         FromRis("TY  - JOUR\nAU  - Lee, Kim\nAU  - Smith J 2nd\nAU  - Wong, Ann\nTI  - Names with numbers\n"
                 "T2  - Journal of Name Studies\nPY  - 2019\nVL  - 4\nSP  - 10\nEP  - 12\nER  - \n"),
         "LEE K, SMITH J 2nd, WONG A. Names with numbers[J]. Journal of Name Studies, 2019, 4: 10-12.",
         "Lee K, Smith J 2nd, Wong A. Names with numbers. Journal of Name Studies. 2019;4:10-2."},
        {"surnames that are body words, then a body (MEDLINE)",
         FromMedline("PMID- 1\nAU  - Center KJ\nAU  - Board J\nCN  - American Heart Association Stroke Council\n"
                     "TI  - Stroke units.\nDP  - 2010\nVI  - 41\nPG  - 1-5\nTA  - Stroke\nJT  - Stroke\n"),
         "CENTER K J, BOARD J, American Heart Association Stroke Council. Stroke units[J]. Stroke, 2010, 41: 1-5.",
         "Center KJ, Board J; American Heart Association Stroke Council. Stroke units. Stroke. 2010;41:1-5."},
        {"translator of a book (RIS A4)",
         FromRis("TY  - BOOK\nAU  - 昂温 G\nAU  - 昂温 P S\nTI  - 外国出版史\nA4  - 陈生铮\nCY  - 北京\n"
                 "PB  - 中国书籍出版社\nPY  - 1988\nER  - \n"),
         "昂温 G, 昂温 P S. 外国出版史[M]. 陈生铮, 译. 北京: 中国书籍出版社, 1988.",
         "昂温 G, 昂温 P S. 外国出版史. 陈生铮, 译. 北京: 中国书籍出版社; 1988."},
        {"translator of an English book",
         FromRis("TY  - BOOK\nAU  - Foucault, Michel\nTI  - The archaeology of knowledge\n"
                 "A4  - Sheridan Smith, A. M.\nCY  - London\nPB  - Tavistock Publications\nPY  - 1972\nER  - \n"),
         "FOUCAULT M. The archaeology of knowledge[M]. SHERIDAN SMITH A M, trans. London: Tavistock Publications, "
         "1972.",
         "Foucault M. The archaeology of knowledge. Sheridan Smith AM, translator. London: Tavistock Publications; "
         "1972."},
        {"editors of an English book",
         FromRis("TY  - EDBOOK\nED  - Gilstrap, Larry C., III\nTI  - Operative obstetrics\nCY  - New York\n"
                 "PB  - McGraw-Hill\nPY  - 2002\nER  - \n"),
         "GILSTRAP L C III. Operative obstetrics[M]. New York: McGraw-Hill, 2002.",
         "Gilstrap LC 3rd, editor. Operative obstetrics. New York: McGraw-Hill; 2002."},
        {"two translators before the edition",
         FromRis("TY  - BOOK\nAU  - 库恩\nTI  - 科学革命的结构\nA4  - 金吾伦\nA4  - 胡新和\nET  - 2\nCY  - 北京\n"
                 "PB  - 北京大学出版社\nPY  - 2003\nER  - \n"),
         "库恩. 科学革命的结构[M]. 金吾伦, 胡新和, 译. 2版. 北京: 北京大学出版社, 2003.",
         "库恩. 科学革命的结构. 金吾伦, 胡新和, 译. 2nd ed. 北京: 北京大学出版社; 2003."},
        {"patent: number and country (RIS SN, CY)",
         FromRis("TY  - PAT\nAU  - Mullis, Kary B.\nTI  - Process for amplifying nucleic acid sequences\n"
                 "PB  - Cetus Corporation\nCY  - United States\nSN  - US 4683202\nDA  - 1987/07/28\nER  - \n"),
         "MULLIS K B. Process for amplifying nucleic acid sequences: US 4683202[P]. 1987-07-28.",
         "Mullis KB, inventor; Cetus Corporation, assignee. Process for amplifying nucleic acid sequences. United "
         "States patent US 4683202. 1987 Jul 28."},
        {"Chinese patent: number (RIS SN)",
         FromRis("TY  - PAT\nAU  - 邓一刚\nTI  - 全智能节电器\nSN  - 200610171314.3\nDA  - 2006/12/13\nER  - \n"),
         "邓一刚. 全智能节电器: 200610171314.3[P]. 2006-12-13.", "邓一刚, inventor. 全智能节电器. 200610171314.3. 2006 Dec 13."},
        {"patent: number in M1 (RIS)",
         FromRis("TY  - PAT\nAU  - Pagedas, Anthony C.\nPB  - Ancel Surgical R&D Inc.\n"
                 "TI  - Flexible endoscopic grasping and cutting device and positioning tool assembly\n"
                 "CY  - United States\nM1  - US 20020087176\nDA  - 2002/07/04\nER  - \n"),
         "PAGEDAS A C. Flexible endoscopic grasping and cutting device and positioning tool assembly: US "
         "20020087176[P]. 2002-07-04.",
         "Pagedas AC, inventor; Ancel Surgical R&D Inc., assignee. Flexible endoscopic grasping and cutting device "
         "and positioning tool assembly. United States patent US 20020087176. 2002 Jul 4."},
        {"report of a body (RIS RPRT)",
         FromRis("TY  - RPRT\nAU  - World Health Organization\nTI  - Factors regulating the immune response: "
                 "report of WHO Scientific Group\nCY  - Geneva\nPB  - WHO\nPY  - 1970\nER  - \n"),
         "World Health Organization. Factors regulating the immune response: report of WHO Scientific Group[R]. "
         "Geneva: WHO, 1970.",
         "World Health Organization. Factors regulating the immune response: report of WHO Scientific Group. "
         "Geneva: WHO; 1970."},
        {"report with its number and month",
         FromRis("TY  - RPRT\nAU  - Page, E.\nAU  - Harney, J. M.\nTI  - Health hazard evaluation report\n"
                 "CY  - Cincinnati (OH)\nPB  - National Institute for Occupational Safety and Health (US)\n"
                 "PY  - 2001\nDA  - 2001/02\nSN  - HETA2000-0139-2824\nER  - \n"),
         "PAGE E, HARNEY J M. Health hazard evaluation report: HETA2000-0139-2824[R]. Cincinnati (OH): National "
         "Institute for Occupational Safety and Health (US), 2001.",
         "Page E, Harney JM. Health hazard evaluation report. Cincinnati (OH): National Institute for Occupational "
         "Safety and Health (US); 2001 Feb. Report No.: HETA2000-0139-2824."},
        {"standard with its number (RIS STAND)",
         FromRis("TY  - STAND\nAU  - 全国信息与文献标准化技术委员会\nTI  - 文献著录: 第4部分 非书资料\n"
                 "SN  - GB/T 3792.4—2009\nCY  - 北京\nPB  - 中国标准出版社\nPY  - 2010\nER  - \n"),
         "全国信息与文献标准化技术委员会. 文献著录: 第4部分 非书资料: GB/T 3792.4—2009[S]. 北京: 中国标准出版社, 2010.",
         "全国信息与文献标准化技术委员会. 文献著录: 第4部分 非书资料. GB/T 3792.4—2009. 北京: 中国标准出版社; 2010."},
        {"chapter of a later edition",
         FromRis("TY  - CHAP\nAU  - Phillips SJ\nAU  - Whisnant JP\nTI  - Hypertension and stroke\n"
                 "ED  - Laragh JH\nED  - Brenner BM\nT2  - Hypertension: pathophysiology, diagnosis, and management\n"
                 "ET  - 2\nCY  - New York\nPB  - Raven Press\nPY  - 1995\nSP  - 465\nEP  - 78\nER  - \n"),
         "PHILLIPS S J, WHISNANT J P. Hypertension and stroke[M]//LARAGH J H, BRENNER B M. Hypertension: "
         "pathophysiology, diagnosis, and management. 2nd ed. New York: Raven Press, 1995: 465-478.",
         "Phillips SJ, Whisnant JP. Hypertension and stroke. In: Laragh JH, Brenner BM, editors. Hypertension: "
         "pathophysiology, diagnosis, and management. 2nd ed. New York: Raven Press; 1995. p. 465-78."},
        {"suffix after the surname (Scopus, Web of Science)",
         FromRis("TY  - BOOK\nAU  - Harrell Jr., F.E.\nTI  - Regression modeling strategies\nET  - 2nd\n"
                 "CY  - Cham\nPB  - Springer\nPY  - 2015\nER  - \n"),
         "HARRELL F E Jr. Regression modeling strategies[M]. 2nd ed. Cham: Springer, 2015.",
         "Harrell FE Jr. Regression modeling strategies. 2nd ed. Cham: Springer; 2015."},
        {"issue stored in parentheses",
         Make(kJournal, {{"Author", "Turan I;Wredmark T;Fellander-Tsai L"},
                         {"Title", "Arthroscopic ankle arthrodesis in rheumatoid arthritis"},
                         {"MagazineAB", "Clin Orthop"}, {"PubYear", "1995"}, {"Issue", "(320)"},
                         {"PageNum", "110-114"}}),
         "TURAN I, WREDMARK T, FELLANDER-TSAI L. Arthroscopic ankle arthrodesis in rheumatoid arthritis[J]. Clin "
         "Orthop, 1995(320): 110-114.",
         "Turan I, Wredmark T, Fellander-Tsai L. Arthroscopic ankle arthrodesis in rheumatoid arthritis. Clin "
         "Orthop. 1995;(320):110-4."},
        {"MEDLINE journal title with its own periods and brackets",
         FromMedline("PMID- 12142527\nFAU - Halpern, Scott D\nTI  - Solid-organ transplantation.\n"
                     "DP  - 2002\nVI  - 297\nIP  - 5580\nPG  - 284-7\nJT  - Science (New York, N.Y.)\n"),
         "HALPERN S D. Solid-organ transplantation[J]. Science (New York, N.Y.), 2002, 297(5580): 284-287.",
         "Halpern SD. Solid-organ transplantation. Science (New York, N Y). 2002;297(5580):284-7."},
        {"a date without a year keeps the year",
         FromRis("TY  - NEWS\nAU  - 丁文祥\nTI  - 数字革命与竞争国际化\nT2  - 中国青年报\nPY  - 2000\n"
                 "DA  - Nov 20\nSP  - 15\nER  - \n"),
         "丁文祥. 数字革命与竞争国际化[N]. 中国青年报, 2000(15).", "丁文祥. 数字革命与竞争国际化. 中国青年报. 2000:15."},
        {"DOI alone", Make(kGeneral, {{"DOI", "10.1000/182"}}), "DOI:10.1000/182.", "doi: 10.1000/182"},
        {"book with a DOI",
         Make(kBook, {{"Author", "李幼平;王莉"}, {"Title", "循证医学研究方法: 附视频"}, {"PubPlace", "北京"},
                      {"Publisher", "人民卫生出版社"}, {"PubYear", "2014"}, {"DOI", "10.3760/cma.j.issn.1000-0001"}}),
         "李幼平, 王莉. 循证医学研究方法: 附视频[M]. 北京: 人民卫生出版社, 2014. DOI:10.3760/cma.j.issn.1000-0001.",
         "李幼平, 王莉. 循证医学研究方法: 附视频. 北京: 人民卫生出版社; 2014. doi: 10.3760/cma.j.issn.1000-0001"},
    };
    const CitationStyle gbt = Style("GBT7714-2015.xml");
    const CitationStyle vancouver = Style("Vancouver.xml");
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(One(gbt, c.record), c.gbt);
        EXPECT_EQ(One(vancouver, c.record), c.vancouver);
    }
}

TEST_F(CitationFormatTest, DatesWithoutYearMonthAndDayStayAsStored)
{
    constexpr const char* kNewspaper = "{041D4F77-279E-4405-0008-4388361B9CFF}";
    const struct {
        const char* stored;
        const char* gbt;
        const char* vancouver;
    } cases[] = {
        {"2001/12", "Daily, 2001-12.", "Daily. 2001 Dec."},
        {"2001-12-09", "Daily, 2001-12-09.", "Daily. 2001 Dec 9."},
        {"2001///", "Daily, 2001.", "Daily. 2001."},
        {"Dec 2015", "Daily, Dec 2015.", "Daily. Dec 2015."},
        {"2001/13/01", "Daily, 2001/13/01.", "Daily. 2001/13/01."},
        {"2001/12/19/Spring", "Daily, 2001/12/19/Spring.", "Daily. 2001/12/19/Spring."},
    };
    const CitationStyle gbt = Style("GBT7714-2015.xml");
    const CitationStyle vancouver = Style("Vancouver.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const ImportRecord record = Make(kNewspaper, {{"Magazine", "Daily"}, {"PubDate", c.stored}});
        EXPECT_EQ(One(gbt, record), c.gbt);
        EXPECT_EQ(One(vancouver, record), c.vancouver);
    }
}

// GB/T 7714 writes a range out in full, Vancouver leaves out what the end
// repeats of the start, a letter before the numbers included ("S49-73");
// other ranges stay as stored.
TEST_F(CitationFormatTest, PageRangesInBothForms)
{
    const struct {
        const char* stored;
        const char* gbt;
        const char* vancouver;
    } cases[] = {
        {"1234-1240", "1234-1240", "1234-40"},
        {"284-7", "284-287", "284-7"},
        {"S49-S73", "S49-S73", "S49-73"},
        {"S49-73", "S49-S73", "S49-73"},
        {"e124-e130", "e124-e130", "e124-30"},
        {"S9-S12", "S9-S12", "S9-12"},
        {"e99-e100", "e99-e100", "e99-100"},
        {"S7-S7", "S7-S7", "S7-S7"},
        {"S73-S49", "S73-S49", "S73-S49"},
        {"S12-T15", "S12-T15", "S12-T15"},
        {"s12-S15", "s12-S15", "s12-S15"},
        {"12a-15a", "12a-15a", "12a-15a"},
        {"iii-xv", "iii-xv", "iii-xv"},
        {"Suppl 1-3", "Suppl 1-3", "Suppl 1-3"},
        {"S-12", "S-12", "S-12"},
    };
    const CitationStyle gbt = Style("GBT7714-2015.xml");
    const CitationStyle vancouver = Style("Vancouver.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const ImportRecord record =
            Make(kJournal, {{"Magazine", "Blood"}, {"PubYear", "2010"}, {"Vol", "116"}, {"PageNum", c.stored}});
        EXPECT_EQ(One(gbt, record), std::string("Blood, 2010, 116: ") + c.gbt + ".");
        EXPECT_EQ(One(vancouver, record), std::string("Blood. 2010;116:") + c.vancouver + ".");
    }
}

TEST_F(CitationFormatTest, DoiFollowsWhereTheFormatWantsIt)
{
    ImportRecord record = Journal("Smith, John A.");
    record.Set("DOI", "10.1016/S0140-6736(15)60001-1");
    EXPECT_EQ(One(Style("GBT7714-2015.xml"), record),
              "SMITH J A. Aspirin in stroke prevention[J]. The Lancet, 2015, 385(9968): 1234-1240. "
              "DOI:10.1016/S0140-6736(15)60001-1.");
    EXPECT_EQ(One(Style("Vancouver.xml"), record),
              "Smith JA. Aspirin in stroke prevention. Lancet. 2015;385(9968):1234-40. "
              "doi: 10.1016/S0140-6736(15)60001-1");
}

TEST_F(CitationFormatTest, DetailedListsShownFieldsOfTheTypeUnderTheirCaptions)
{
    ImportRecord record = Journal("Smith, John A.;Lee, Kim");
    record.Set("TITrans", "阿司匹林");
    record.Set("Remark", "hidden in the journal type");
    record.note.content = "first line\r\nsecond line";
    const std::string text = One(Style("Detailed.xml"), record);
    EXPECT_EQ(text, "标题：Aspirin in stroke prevention\r\n"
                    "翻译标题：阿司匹林\r\n"
                    "作者：Smith, John A.; Lee, Kim\r\n"
                    "期刊：The Lancet\r\n"
                    "期刊缩写：Lancet\r\n"
                    "出版年：2015\r\n"
                    "卷：385\r\n"
                    "期：9968\r\n"
                    "页码：1234-1240\r\n"
                    "笔记：first line\r\nsecond line");
}

TEST_F(CitationFormatTest, ListsAreNumberedAndPagesDeclareUtf8)
{
    const CitationStyle gbt = Style("GBT7714-2015.xml");
    const CitationRenderer renderer(gbt, *captions_);
    const std::vector<RenderedRecord> records{renderer.Render(Journal("Smith, John A.")), renderer.Render(Chinese())};
    const std::string text = ReferencesText(gbt, records, true);
    EXPECT_TRUE(text.starts_with("[1] SMITH J A. "));
    EXPECT_NE(text.find(".\r\n[2] 张三, 李四, 王五, 等. "), std::string::npos);

    const std::string page = ReferencesHtml(gbt, records, true, true);
    EXPECT_NE(page.find("charset=UTF-8"), std::string::npos);
    EXPECT_NE(page.find("<p>[2] <span class=\"Author\">张三, 李四, 王五, 等</span>. "), std::string::npos);
    EXPECT_NE(page.find("<span class=\"Magazine\">The Lancet</span>"), std::string::npos);

    ImportRecord markup = Make(kJournal, {{"Title", "A <b> & \"c\""}});
    EXPECT_NE(ReferencesHtml(gbt, {renderer.Render(markup)}, false, false).find("A &lt;b&gt; &amp; &quot;c&quot;"),
              std::string::npos);
}

TEST_F(CitationFormatTest, RecordDocumentKeepsFieldsAndPunctuationInOrder)
{
    const CitationStyle concise = Style("Concise.xml");
    ImportRecord record = Journal("Smith JA");
    record.sourceId = 42;
    const std::string xml = ReferencesXml(concise, {CitationRenderer(concise, *captions_).Render(record)}, false);
    CDomDocument document;
    ASSERT_TRUE(document.LoadXml(xml)) << xml;
    EXPECT_EQ(NodeText(document, "/EXPORTDATA/@FORMAT"), "{71518EA1-C6B2-4C8D-B4B3-E78B3740F9B3}");
    EXPECT_EQ(NodeText(document, "/EXPORTDATA/@NAME"), "简洁输出格式");
    EXPECT_EQ(NodeText(document, "/EXPORTDATA/RECORD/@ID"), "42");
    EXPECT_EQ(NodeText(document, "/EXPORTDATA/RECORD/@TYPENAME"), "期刊");
    EXPECT_EQ(NodeText(document, "/EXPORTDATA/RECORD/FIELD[@ID='Title']/@NAME"), "标题");
    EXPECT_EQ(NodeText(document, "/EXPORTDATA/RECORD/*[2]"), ". ");
    EXPECT_EQ(NodeText(document, "/EXPORTDATA/RECORD/*[3]"), "Aspirin in stroke prevention");
}

TEST_F(CitationFormatTest, RisFormatGivesTheRecordsRisText)
{
    const std::string text = One(Style("RIS.xml"), Journal("Smith, John A."));
    EXPECT_TRUE(text.starts_with("TY  - JOUR\r\nTI  - Aspirin in stroke prevention\r\n")) << text;
    EXPECT_TRUE(text.ends_with("ER  - \r\n\r\n"));
}

} // namespace
