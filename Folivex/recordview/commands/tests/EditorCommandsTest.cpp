// The record editor's commands over a real database, real templates and
// settings, a real dictionary and a loopback translation service; a
// stand-in control plays the page and writes down what reaches it.
#include "Folivex/recordview/commands/EditorCommands.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include <gtest/gtest.h>
#include <httplib.h>

#include "FolIO/ITemplates.h"
#include "FolIO/tests/UserTableFixture.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/recordview/commands/TranslateDictionary.h"
#include "Folivex/recordview/commands/tests/FakeEditorControl.h"
#include "Folivex/recordview/translation/tests/DictionaryFixture.h"
#include "Platform/ClassRegistry.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/WaitDeadline.h"

namespace {

using namespace EditorCommandRules;
using Folivex::Test::FakeEditorControl;
using Folivex::Test::FakeEditorHost;

// The type whose template the display-field test changes and reads back from disk.
constexpr const char* kGeneralType = "{041D4F77-279E-4405-0001-4388361B9CFF}";

// Sets up the commands over a fake host and control with a translation object of their own, not
// the process-wide one, so that an opened dictionary or a translation state does not carry over
// into the next test. Members are constructed in the order they are declared: commands_ takes the
// host and the translation and therefore comes after both.
class EditorCommandsTest : public FolIO::Test::UserTableFixture {
 protected:
  void SetUp() override {
    UserTableFixture::SetUp();
    // The tests work on copies in the home folder, because the commands save their changes to
    // these files.
    home.CopyFromBuild("Config.xml");
    home.CopyFromBuild("Template.xml");
    home.CopyFromBuild("userconfig.xml");
    ASSERT_TRUE(GetOperateConfig().Load(home.Path() / "Config.xml"));
    CSysManager* manager = GetSysManager();
    ASSERT_EQ(CreateInstance(CLSID_Templates, &manager->m_pTemplates), S_OK);
    ASSERT_EQ(manager->m_pTemplates->Load(Variant((home.Path() / "Template.xml").string())), S_OK);
    // The templates are saved beside the program, which is this test's
    // folder while no program started.
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(home.Path());
  }
  // The current folder and the manager's templates belong to the whole process, so the folder is
  // put back and the templates are released for whatever runs next.
  void TearDown() override {
    std::filesystem::current_path(previousFolder_);
    GetSysManager()->m_pTemplates = nullptr;
  }

  // Makes a new record in the folder and fetches it through that folder, which gives the record a
  // folder of its own. The check is EXPECT, since gtest's ASSERT macros cannot be used in a
  // function that returns a value.
  CComPtr<ILIRecord> RecordIn(std::int32_t folder) {
    CComPtr<ILIRecord> record;
    EXPECT_EQ(db->GetRecord(NewRecord(folder, "Heart failure"), Folder(folder).Get(), &record), S_OK);
    return record;
  }
  // Dereferences without checking, so use it only for ids the object answers for; the test of an
  // unknown id calls GetCommandState itself.
  EditorCommandState State(int id) { return *commands_.GetCommandState(id); }

  std::filesystem::path previousFolder_;
  FakeEditorControl control_;
  FakeEditorHost host_{&control_};
  CTranslateDictionary translation_;
  CEditorCommands commands_{host_, &translation_};
};

TEST_F(EditorCommandsTest, RecordCommandsAreOffForRecordsInTheBin) {
  const std::int32_t folder = AddFolder(2, "A");
  const std::int32_t binFolder = AddFolder(2, "旧");
  struct Case {
    const char* label;
    CComPtr<ILIRecord> record;
    bool enabled;
  };
  CComPtr<ILIRecord> loose;
  // The record lies in a folder but is fetched without one, which makes the case "no own folder".
  ASSERT_EQ(db->GetRecord(NewRecord(folder, "Loose"), nullptr, &loose), S_OK);
  CComPtr<ILIRecord> binned = RecordIn(binFolder);
  // The record was fetched before its folder is deleted, so the commands have to notice that a
  // record already open now lies below the bin.
  ASSERT_EQ(Folder(binFolder)->Delete(VARIANT_TRUE), S_OK);
  const std::int32_t thrown = NewRecord(folder, "Thrown away");
  // Removed from its only folder, the record turns up in the bin and is fetched again from there.
  ASSERT_EQ(Folder(folder)->RemoveRecord(thrown, 0), S_OK);
  CComPtr<ILIRecord> inBin;
  ASSERT_EQ(db->GetRecord(thrown, Folder(kRecycleBinFolder).Get(), &inBin), S_OK);
  const Case cases[] = {{"no record", nullptr, false},
                        {"an ordinary folder", RecordIn(folder), true},
                        {"the bin", inBin, false},
                        {"below the bin", binned, false},
                        {"no own folder", loose, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    host_.record = c.record;
    for (int id : {kInsertCorrelatedFile, kInsertLink, kAddPicture, kAddRelatedFile, kInsertFullText, kRefresh,
                   kInsertNote, kInsertFullTextPage})
      EXPECT_EQ(State(id).enabled, c.enabled) << id;
  }
  // A saved web page offers no full text.
  host_.record = RecordIn(folder);
  // Only the record's own field is changed, not host_.typeGuid, and the next question must already
  // follow it.
  ASSERT_EQ(host_.record->PutField(Variant(std::int32_t{6}), Variant(std::string(kWebPageType))), S_OK);
  EXPECT_FALSE(State(kInsertFullTextPage).enabled);
  EXPECT_TRUE(State(kInsertLink).enabled);
  // An id that is not one of the commands gives nullopt, not a disabled state, which would claim
  // the command.
  EXPECT_FALSE(commands_.GetCommandState(4711));
}

TEST_F(EditorCommandsTest, ShowingAFieldChangesTheTypeForGood) {
  host_.typeGuid = kGeneralType;
  host_.record = RecordIn(AddFolder(2, "A"));
  CComPtr<ITemplate> type;
  ASSERT_EQ(GetSysManager()->m_pTemplates->GetItem(Variant(std::string(kGeneralType)), &type), S_OK);
  CComPtr<ITemplateField> field;
  // The distance of a display command from kDisplayFieldFirst is the field's number in the
  // template, so field 1 belongs to kDisplayFieldFirst + 1.
  ASSERT_EQ(type->GetField(Variant(std::int32_t{1}), &field), S_OK);
  std::string name;
  field->GetName(&name);
  VARIANT_BOOL before = VARIANT_FALSE;
  field->GetShow(&before);

  // Whether the field starts out shown depends on the template file, so the expectations are
  // derived from the value read and not fixed.
  EXPECT_EQ(State(kDisplayFieldFirst + 1).checked, before != VARIANT_FALSE);
  ASSERT_TRUE(commands_.OnCommand(kDisplayFieldFirst + 1));
  const bool shown = before == VARIANT_FALSE;
  // Exactly one call, carrying the new value: a field shown before is reported with false.
  EXPECT_EQ(control_.calls, std::vector<std::string>{"ShowField(\"" + name + "\"," + (shown ? "true" : "false") + ")"});
  EXPECT_EQ(State(kDisplayFieldFirst + 1).checked, shown);
  // Saved: a fresh collection read from the file has the change.
  CComPtr<ITemplates> reread;
  ASSERT_EQ(CreateInstance(CLSID_Templates, &reread), S_OK);
  ASSERT_EQ(reread->Load(Variant((home.Path() / "Template.xml").string())), S_OK);
  CComPtr<ITemplate> rereadType;
  ASSERT_EQ(reread->GetItem(Variant(std::string(kGeneralType)), &rereadType), S_OK);
  CComPtr<ITemplateField> rereadField;
  ASSERT_EQ(rereadType->GetField(Variant(std::int32_t{1}), &rereadField), S_OK);
  VARIANT_BOOL after = VARIANT_FALSE;
  rereadField->GetShow(&after);
  EXPECT_EQ(after != VARIANT_FALSE, shown);

  // Another type or a field past the template's end: disabled, nothing done.
  control_.calls.clear();
  EXPECT_FALSE(State(kDisplayFieldLast).enabled);
  commands_.OnCommand(kDisplayFieldLast);
  // A type that is not among the templates has no fields, so a command that worked a moment ago is
  // now disabled and does nothing.
  host_.typeGuid = "{00000000-0000-0000-0000-000000000000}";
  EXPECT_FALSE(State(kDisplayFieldFirst + 1).enabled);
  commands_.OnCommand(kDisplayFieldFirst + 1);
  EXPECT_TRUE(control_.calls.empty());
}

TEST_F(EditorCommandsTest, EmptyFieldsAndFactorFlipTheirSettings) {
  struct Case {
    int id;
    std::function<bool()> setting;
    std::string call;  // with the new value
  };
  // The call is given up to its value, which the test adds. If a setting starts as true, the
  // command without a record makes it false, and the command with a record makes it true again, so
  // the page is told true, the value from the start.
  const Case cases[] = {
      {kDisplayEmptyField, [] { return GetOperateConfig().GetDisplayEmptyField(); }, "ShowEmptyField("},
      {kDisplayFactor, [] { return GetOperateConfig().GetDisplayFactor(); }, "ShowField(\"Factor\","},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Without a record only the setting changes.
    host_.record = nullptr;
    control_.calls.clear();
    const bool before = c.setting();
    EXPECT_EQ(State(c.id).checked, before);
    commands_.OnCommand(c.id);
    EXPECT_EQ(c.setting(), !before);
    EXPECT_TRUE(control_.calls.empty());
    // The id in the name gives the second round a folder name of its own.
    host_.record = RecordIn(AddFolder(2, "F" + std::to_string(c.id)));
    commands_.OnCommand(c.id);
    // Two flips bring the setting back to where it was, which also leaves the shared configuration
    // unchanged for other tests.
    EXPECT_EQ(c.setting(), before);
    EXPECT_EQ(control_.calls, std::vector<std::string>{c.call + (before ? "true" : "false") + ")"});
    EXPECT_EQ(State(c.id).checked, before);
  }
}

TEST_F(EditorCommandsTest, EditingCommandsRunOnThePage) {
  host_.record = RecordIn(AddFolder(2, "A"));
  host_.fontName = "宋体";
  host_.fontSizeIndex = 2;
  host_.colour = 0x00FF00;
  // The page's reports, from which the states are read. The second value is the enabled flag: bold
  // has it set and superscript does not. Nothing is reported for paste, and kPasteRibbon is
  // expected to be off.
  control_.statuses["foreColor"] = {true, true, false, "rgb(0, 128, 255)"};
  control_.statuses["superscript"] = {true, false, false, ""};
  control_.statuses["bold"] = {true, true, false, ""};

  EXPECT_TRUE(State(kColour).enabled);
  // The reported rgb(0, 128, 255) is 0x0080FF, as 128 is hexadecimal 80.
  EXPECT_EQ(commands_.GetColour(), 0x0080FFu);
  EXPECT_FALSE(State(kSuperscript).enabled);
  EXPECT_TRUE(State(kBold).enabled);
  EXPECT_FALSE(State(kPasteRibbon).enabled);

  // The order matters for the colour. The first kColour applies the colour the page reported,
  // kColourChosen applies the dialog's, and the second kColour repeats the chosen one although the
  // page's report has not changed. Superscript runs although its state is off: the state governs
  // the button, not OnCommand. Size entry 2 is sent as size 3.
  for (int id : {kSuperscript, kSubscript, kFontName, kFontSize, kColour, kColourChosen, kColour, kCutRibbon})
    EXPECT_TRUE(commands_.OnCommand(id)) << id;
  EXPECT_EQ(control_.executed,
            (std::vector<std::string>{"superscript", "subscript", "fontName \"宋体\"", "fontSize 3",
                                      "foreColor \"#0080ff\"", "foreColor \"#00ff00\"", "foreColor \"#00ff00\"",
                                      "cut"}));
  // A cancelled colour dialog and empty boxes run nothing.
  control_.executed.clear();
  host_.colour.reset();
  host_.fontName.clear();
  // -1 stands for no entry and must not be turned into size 0.
  host_.fontSizeIndex = -1;
  for (int id : {kColourChosen, kFontName, kFontSize}) commands_.OnCommand(id);
  EXPECT_TRUE(control_.executed.empty());
  // Without a record nothing is enabled.
  host_.record = nullptr;
  EXPECT_FALSE(State(kBold).enabled);
}

// The toolbar asks for its states at every idle moment: they are the page's
// last report, and asking never runs the page's script, also while another
// script waits for its answer.
TEST_F(EditorCommandsTest, StatesAreThePagesLastReport) {
  host_.record = RecordIn(AddFolder(2, "A"));
  control_.statuses["bold"] = {true, true, false, ""};
  control_.needsHanhua = true;
  for (const bool running : {false, true}) {
    // Stands for a script still waiting for its answer; the states must be the same with and
    // without one.
    control_.runningScript = running;
    EXPECT_TRUE(State(kBold).enabled);
    EXPECT_TRUE(State(kTitleHanhua).enabled);
  }
  // runningScript is still true after the loop, so the changed report has to show through in that
  // situation too.
  control_.statuses["bold"].enabled = false;
  control_.needsHanhua = false;
  EXPECT_FALSE(State(kBold).enabled);
  EXPECT_FALSE(State(kTitleHanhua).enabled);
  // Asking for a state may not reach the page at all, not even once.
  EXPECT_TRUE(control_.calls.empty());
}

TEST_F(EditorCommandsTest, PageInsertionsAndTranslationStates) {
  host_.record = RecordIn(AddFolder(2, "A"));
  commands_.OnCommand(kInsertCorrelatedFile);
  commands_.OnCommand(kInsertLink);
  EXPECT_EQ(control_.calls, (std::vector<std::string>{"InsertCorrelatedFile()", "InsertLink()"}));

  control_.needsHanhua = true;
  EXPECT_TRUE(State(kTitleHanhua).enabled);
  // Asking for the state has a side effect: it also gives the toolbar the prompt that goes with
  // the current text.
  EXPECT_EQ(host_.prompts[kTitleHanhua], "汉化");
  control_.needsHanhua = false;
  EXPECT_FALSE(State(kTitleTrans).enabled);
  // The page still reports nothing to translate, but a translation that is showing must stay
  // reachable so that it can be undone.
  host_.webMode = true;
  const EditorCommandState web = State(kTitleTrans);
  EXPECT_TRUE(web.enabled);
  EXPECT_EQ(web.checked, true);
  EXPECT_EQ(web.text, "取消翻译");
  EXPECT_EQ(host_.prompts[kTitleTrans], "取消翻译");
}

// The page of a title and an abstract, as the translation script answers.
class TranslationCommandsTest : public EditorCommandsTest {
 protected:
  void SetUp() override {
    EditorCommandsTest::SetUp();
    host_.record = RecordIn(AddFolder(2, "A"));
    // Reads elements_ at the time of the call, so a test can change the count after SetUp.
    control_.answers["TranslationCollect"] = [this](const Json::Value&) { return Json::Value(elements_); };
    // The script answers with JSON inside a string. The second element holds no phrase of the test
    // dictionary, which lets the tests see that an unchanged element is left alone.
    control_.answers["TranslationTextRuns"] = [](const Json::Value&) {
      return Json::Value(R"({"selection":false,"elements":[{"index":0,"runs":["Acute heart failure"]},)"
                         R"({"index":1,"runs":["Kidney stone."]}]})");
    };
    control_.answers["HanhuaContent"] = [](const Json::Value& arguments) {
      return Json::Value("<i>" + arguments[1].asString() + "</i>");
    };
    // Only the first element is reported as restored, so only that one may be switched back.
    control_.answers["TranslationRestore"] = [](const Json::Value&) { return Json::Value("[0]"); };
    control_.answers["TranslationTexts"] = [](const Json::Value&) {
      return Json::Value(R"(["Heart failure. Kidney injury.","Title"])");
    };
  }
  // Not part of SetUp, because one test needs the dictionary to be missing. The file is renamed to
  // the name Open looks for. "heart" stands beside "heart failure" so that a result shows whether
  // the longer phrase was preferred.
  void MakeDictionary() {
    Folivex::Test::MakeDictionary(home, "heart failure\t心力衰竭\nheart\t心脏\nacute\t急性的\n", 2);
    std::filesystem::rename(home.Path() / "made.dic", home.Path() / "NewFol.dic");
  }
  // The calls to the page, without the ones that look up phrases.
  std::vector<std::string> PageCalls() const {
    // Looking backwards from position 0 can only match at the start, so this drops the calls
    // beginning with that name.
    std::vector<std::string> calls;
    for (const std::string& call : control_.calls)
      if (call.rfind("HanhuaContent", 0) != 0) calls.push_back(call);
    return calls;
  }

  // The number of elements TranslationCollect answers; 0 means there is nothing to translate.
  int elements_ = 2;
};

TEST_F(TranslationCommandsTest, NothingToTranslateOrNoDictionary) {
  // The dictionary is missing here as well, yet the warning is about the empty page, so that check
  // takes precedence. Each command has its own wording.
  elements_ = 0;
  commands_.OnCommand(kTitleHanhua);
  commands_.OnCommand(kTitleTrans);
  EXPECT_EQ(host_.warnings, (std::vector<std::string>{"消息: 没有需要汉化的内容", "消息: 没有需要英中翻译的内容"}));
  elements_ = 2;
  host_.warnings.clear();
  commands_.OnCommand(kTitleHanhua);
  EXPECT_EQ(host_.warnings, std::vector<std::string>{"错误: 无法打开字典文件!"});
  // A failed start must not leave the view in dictionary mode, or the button would offer to undo a
  // translation that was never made.
  EXPECT_FALSE(host_.dictionaryMode);
  // "英中翻译" marks its tip as seen whatever follows.
  EXPECT_NE(home.ReadFile("userconfig.xml").find("name=\"FullTextTranslate\" Clicked=\"TRUE\""), std::string::npos);
}

TEST_F(TranslationCommandsTest, HanhuaTranslatesAndRestores) {
  MakeDictionary();
  commands_.OnCommand(kTitleHanhua);
  EXPECT_TRUE(host_.dictionaryMode);
  // "Acute heart failure" becomes two pieces with the plain space between them, and "heart
  // failure" is taken whole, not as "heart". Only element 0 appears, in the replacements as well
  // as in the calls after them. "html" stands before "run" because JsonCpp writes members sorted
  // by name.
  EXPECT_EQ(PageCalls(),
            (std::vector<std::string>{
                "TranslationCollect(\"GetCanHanhuaContent\")", "TranslationTextRuns()",
                "TranslationApplyRuns(\"[{\\\"index\\\":0,\\\"runs\\\":[{\\\"html\\\":\\\"<i>急性的</i> "
                "<i>心力衰竭</i>\\\",\\\"run\\\":0}]}]\")",
                "TranslationCallElement(\"SetContentEditable\",0,false)",
                "TranslationCallElement(\"SetContentHanhua\",0,true)"}));
  EXPECT_EQ(State(kTitleHanhua).text, "取消汉化");

  control_.calls.clear();
  // The same command undoes the translation. The elements are collected again first, since
  // restoring works on the collected ones, and the cleared Hanhua mark shows that the state was
  // still the dictionary's at that time.
  commands_.OnCommand(kTitleHanhua);
  EXPECT_FALSE(host_.dictionaryMode);
  EXPECT_EQ(PageCalls(), (std::vector<std::string>{"TranslationCollect(\"GetCanHanhuaContent\")", "TranslationRestore()",
                                                   "TranslationCallElement(\"SetContentEditable\",0,true)",
                                                   "TranslationCallElement(\"SetContentHanhua\",0,false)"}));
  EXPECT_EQ(translation_.GetState(), CTranslateDictionary::kNothing);

  // Nothing the dictionary holds: the page stays, no mode.
  control_.calls.clear();
  // Elements were collected, but the selection holds no run, so the exchange ends after the runs
  // were read: nothing is applied and no element is switched.
  control_.answers["TranslationTextRuns"] = [](const Json::Value&) {
    return Json::Value(R"({"selection":true,"elements":[]})");
  };
  commands_.OnCommand(kTitleHanhua);
  EXPECT_FALSE(host_.dictionaryMode);
  EXPECT_EQ(PageCalls().back(), "TranslationTextRuns()");
}

// The statistics page has a record editor of its own: each editor's command
// works on its own page, also after the other one opened the dictionary.
TEST_F(TranslationCommandsTest, EachEditorTranslatesItsOwnPage) {
  MakeDictionary();
  commands_.OnCommand(kTitleHanhua);
  ASSERT_TRUE(host_.dictionaryMode);

  FakeEditorControl other;
  other.answers = control_.answers;
  FakeEditorHost otherHost{&other};
  otherHost.record = host_.record;
  // Both command objects share one translation object whose dictionary is already open, so only
  // the control handed to Open can direct the work to the other page.
  CEditorCommands otherCommands{otherHost, &translation_};
  control_.calls.clear();
  // The mode is kept by each host. The second editor's is still off, so its command translates
  // instead of undoing, whatever the first editor shows.
  otherCommands.OnCommand(kTitleHanhua);
  EXPECT_TRUE(otherHost.dictionaryMode);
  EXPECT_EQ(control_.calls, std::vector<std::string>{});
  EXPECT_NE(std::find(other.calls.begin(), other.calls.end(), "TranslationCallElement(\"SetContentHanhua\",0,true)"),
            other.calls.end());
}

TEST_F(TranslationCommandsTest, ACancelledWebTranslationChangesNothingAndWarnsOfNothing) {
  // The web command opens the dictionary first as well, and without the file it would stop before
  // any request.
  MakeDictionary();
  Folivex::Test::LoopbackHttpServer server;
  std::atomic<bool> released{false};
  server.Post("/", [&](const httplib::Request&, httplib::Response& response) {
    // The answer is held back so that the request is still under way when the cancel comes.
    Folivex::Test::PollUntil([&] { return released.load(); });
    response.set_content("<html><body><div id=\"result_box\">心力衰竭。</div></body></html>", "text/html");
  });
  server.Start();
  home.WriteFile("folivexcfg.ini", "[Quillet]\r\nTranslateUrl=" + server.BaseUrl() + "/\r\n");
  host_.cancelAtOnce = true;
  commands_.OnCommand(kTitleTrans);
  // Let go only after the command has returned, so the command has to end without the answer; the
  // handler can then finish.
  released = true;
  EXPECT_EQ(host_.waited, 1);
  EXPECT_FALSE(host_.webMode);
  // A stop by the user clears the error text, so unlike a failed request it shows no message.
  EXPECT_TRUE(host_.warnings.empty());
  // Collecting and reading the texts are allowed; only the call that would change the page is not.
  for (const std::string& call : PageCalls()) EXPECT_NE(call.rfind("TranslationReplace", 0), 0u) << call;
}

TEST_F(TranslationCommandsTest, OneCommandTakesTheOtherTranslationBack) {
  MakeDictionary();
  Folivex::Test::LoopbackHttpServer server;
  server.Post("/", [](const httplib::Request&, httplib::Response& response) {
    // Both texts come back in one answer, parted by the dashed line. The first part has two
    // sentences to match the two sentences sent, and the second belongs to "Title".
    response.set_content("<html><body><div id=\"result_box\">心力衰竭。肾损伤。\r\n--------------------\r\n标题</div></body></html>",
                         "text/html; charset=utf-8");
  });
  server.Start();
  home.WriteFile("folivexcfg.ini", "[Quillet]\r\nTranslateUrl=" + server.BaseUrl() + "/\r\n");

  commands_.OnCommand(kTitleTrans);
  EXPECT_TRUE(host_.webMode);
  // One wait for two texts: they travel in a single request.
  EXPECT_EQ(host_.waited, 1);
  const std::vector<std::string> web = PageCalls();
  // Fatal, because the checks below index into the list.
  ASSERT_GE(web.size(), 3u);
  EXPECT_EQ(web[2].substr(0, 20), "TranslationReplace(\"");
  // The translation goes between the sentence and its full stop, without a full stop of its own.
  // The quotes are escaped twice, once in the JSON list and once more where the fake control
  // writes down the argument.
  EXPECT_NE(web[2].find("Heart failure<span style=\\\\\\\"color:red;\\\\\\\">(心力衰竭)</span>."), std::string::npos)
      << web[2];

  // "汉化" while the web translation shows: restored, then translated, in
  // one step.
  control_.calls.clear();
  commands_.OnCommand(kTitleHanhua);
  EXPECT_FALSE(host_.webMode);
  EXPECT_TRUE(host_.dictionaryMode);
  const std::vector<std::string> calls = PageCalls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[1], "TranslationRestore()");
  EXPECT_EQ(calls[2], "TranslationCallElement(\"SetContentEditable\",0,true)");
  // The runs are read right after editing is switched back on. No Hanhua mark is cleared in
  // between, because the state being undone was the web translation's.
  EXPECT_EQ(calls[3], "TranslationTextRuns()");

  // Without a service nothing is sent and the user learns why.
  control_.calls.clear();
  // The address is looked up for each command, so removing it takes effect at once.
  home.WriteFile("folivexcfg.ini", "[Quillet]\r\n");
  host_.warnings.clear();
  commands_.OnCommand(kTitleTrans);
  // The dictionary translation was showing and is taken back before the web translation fails, so
  // neither mode is left on.
  EXPECT_FALSE(host_.dictionaryMode);
  EXPECT_FALSE(host_.webMode);
  EXPECT_EQ(host_.warnings, std::vector<std::string>{"消息: 没有设置翻译服务的地址，无法进行英中翻译。"});
}

}  // namespace
