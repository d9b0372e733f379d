/*
 * Tests the configuration object that reads an XML file into typed settings, saves changed ones
 * and tells its listeners. The fixture gives each test its own folder and profile directory; Load
 * copies a sample file in and parses it, while Reload parses the saved file with a new object, so
 * its answers come from disk and not from values held in memory. Further parts cover the separate
 * password store, the column list, and what is sent to the update server and the main frame. Some
 * tests change process-wide state, such as limits, signals or the wx library, and put it back
 * before they end.
 */
#include "Folivex/core/OperateConfig.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/init.h>

#include "Folivex/core/WindowNumbers.h"
#include "Platform/ComError.h"
#include "Platform/OleDate.h"
#include "Platform/WindowMessages.h"
#include "SRC/ErrorManager.h"
#include "SRC/ParseURL.h"
#include "SRC/ServiceAddress.h"
#include "SRC/tests/TraceLogTestSupport.h"
#include "tests/support/TempProgramFolder.h"

namespace {

namespace fs = std::filesystem;
using Folivex::Test::BuildProgramFolder;
using Folivex::Test::ScopedEnv;
using Folivex::Test::SourceFolder;

fs::path Fixture(const char* name) { return SourceFolder() / "Folivex/core/tests/data" / name; }

// Binary mode keeps the bytes as stored, so two readings can be compared exactly. A file that
// cannot be opened reads as an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder for one test's "Config.xml" and profile. The program folder is
// left alone, so the trace log stays where the test program is.
class ConfigTest : public testing::Test {
 protected:
  ConfigTest() {
    // mkdtemp writes the final name over the X characters, so it needs a buffer of its own that
    // may be changed.
    std::string pattern = (fs::temp_directory_path() / "config-test-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    // Set here and not in the initializer list, because the value is built from the folder name
    // that mkdtemp has just returned.
    profile_.emplace("FOLIVEX_PROFILE_DIR", (folder_ / "profile").c_str());
  }
  ~ConfigTest() override {
    // The variable is dropped first, so it does not go on naming a folder that is about to be
    // removed.
    profile_.reset();
    // Removing entries needs write permission on the folder, so the owner's rights are restored
    // first. A read-only "Config.xml" inside does not stand in the way.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }

  // Copies a fixture in as "Config.xml" and loads it.
  void Load(const char* fixture) {
    // copy_file fails when the target exists, so this works once per test. Tests that need the
    // sample again remove the file first.
    fs::copy_file(Fixture(fixture), ConfigPath());
    ASSERT_TRUE(config_.Load(ConfigPath())) << ErrorManager::GetErrorText();
  }

  // A fresh object over the saved file, as the next start of the program.
  std::unique_ptr<COperateConfig> Reload() {
    auto config = std::make_unique<COperateConfig>();
    // ASSERT works only in functions that return void, so a failed load is reported here and the
    // object is returned all the same.
    EXPECT_TRUE(config->Load(ConfigPath()));
    return config;
  }

  fs::path ConfigPath() const { return folder_ / "Config.xml"; }
  std::string Saved() const { return ReadText(ConfigPath()); }

  fs::path folder_;
  // Optional, so that the constructor can fill it late and the destructor can clear it early.
  std::optional<ScopedEnv> profile_;
  COperateConfig config_;
};

// Records what a listener was told.
struct Recorder {
  // One entry per call, in order. Comparing the whole list therefore also catches a call that is
  // missing, doubled or of another kind.
  std::vector<std::string> calls;
  // The callback gets just the value, so both display switches leave the same kind of entry.
  void OnSwitch(bool value) { calls.push_back(value ? "switch:TRUE" : "switch:FALSE"); }
  void OnReadMark(const tagReadMark& info) { calls.push_back("readmark:" + info.Tag1); }
  void OnFont(const std::string& key, const tagFontInfo& info) { calls.push_back("font:" + key + ":" + info.Name); }
  void OnUpdate(const tagUpdateInfo& info) { calls.push_back("update:" + std::to_string(info.Time)); }
  void OnProxy(const tagProxyInfo& info) { calls.push_back("proxy:" + info.IP); }
  void OnNormal(const tagNormalInfo&) { calls.push_back("normal"); }
  void OnListColor(const tagListColor&) { calls.push_back("color"); }
  void OnFolder(const tagFolderDisplay&) { calls.push_back("folder"); }
  void OnLiteratureList(const tagLiteratureList&) { calls.push_back("list"); }
};

TEST_F(ConfigTest, AnEmptyConfigGivesEveryDefault) {
  Load("empty-config.xml");
  EXPECT_TRUE(config_.GetFieldList().GetFields().empty());
  EXPECT_TRUE(config_.GetDisplayEmptyField());
  EXPECT_TRUE(config_.GetDisplayFactor());

  tagProxyInfo proxy;
  config_.GetProxyInfo(proxy);
  EXPECT_EQ(proxy, tagProxyInfo{});
  tagNormalInfo normal;
  config_.GetNormalInfo(normal);
  EXPECT_FALSE(normal.AutoDetectUpdateInfo);
  EXPECT_EQ(normal.TodayInfoPeriod, 0);
  // OLE dates count in days, so 1.0 / 24 allows a difference of one hour.
  EXPECT_NEAR(normal.LastTodayDate, OleDateNow() - 10.0, 1.0 / 24) << "ten days back";
  tagReadMark mark;
  config_.GetReadMark(mark);
  EXPECT_EQ(mark, tagReadMark{});
  EXPECT_EQ(mark.MarkTime, 5);
  tagListColor colors;
  config_.GetListColor(colors);
  EXPECT_EQ(colors, tagListColor{});
  EXPECT_EQ(config_.GetColor("Background"), 0);
  tagFolderDisplay folders;
  config_.GetFolderDisplay(folders);
  EXPECT_EQ(folders, tagFolderDisplay{});
  EXPECT_TRUE(folders.Recycle);
  tagLiteratureList list;
  config_.GetLiteratureList(list);
  EXPECT_EQ(list, tagLiteratureList{});
  tagFontInfo font;
  config_.GetFontInfo("CONTENT", font);
  EXPECT_EQ(font.Name, "宋体");
  EXPECT_EQ(font.Size, 12);
  tagUpdateInfo update;
  config_.GetUpdateInfo(update);
  // The time is in minutes after midnight: 540 is nine o'clock.
  EXPECT_EQ(update, (tagUpdateInfo{true, 0, 1, 540, 50, true}));
  EXPECT_EQ(config_.GetSearchPluginOrder(), "");
  // No host of its own: the one the service file's request addresses name.
  CParseURL login;
  // The expected host is taken from the service address itself, so the test still holds when that
  // address changes.
  ASSERT_TRUE(login.Parse(GetServiceAddress("AppealLogin")));
  EXPECT_EQ(config_.GetAppealHost(), login.GetServer());
  EXPECT_EQ(config_.GetRssViewStyle(), 0);
  tagSearchRepeat repeat;
  config_.GetSearchRepeat(repeat);
  EXPECT_FALSE(repeat.Latest || repeat.WithFullFile || repeat.WithPic || repeat.WithNote);
  EXPECT_TRUE(repeat.DeleteToRecycle) << "removed duplicates go to the recycle bin unless set otherwise";
  EXPECT_TRUE(repeat.Fields.empty());
  EXPECT_FALSE(config_.IsMainField("Title"));
  // The getters above have added empty elements to the document in memory; the file must not show
  // them yet.
  EXPECT_EQ(Saved(), "<CONFIG/>\n") << "getters do not save";

  mark.Tag1 = "重要";
  // This save writes the whole document, so it also brings out the empty elements that the getters
  // left there.
  config_.SetReadMark(mark);
  const std::string saved = Saved();
  EXPECT_NE(saved.find(R"(<READ_MARK MARK_TIME="5" TAG1="重要" TAG2="" TAG3="" TAG4="" TAG5=""/>)"), std::string::npos)
      << saved;
  // The elements carry no attributes: a default that was merely read is not stored as a value.
  for (const char* touched : {"<PROXY/>", "<NORMAL/>", "<FOLDER/>", "<SHOW/>", "<CONTENT/>", "<UPDATE/>", "<ORDER/>",
                              "<SEARCH_REPEAT/>", "<FIELDLIST/>"})
    EXPECT_NE(saved.find(touched), std::string::npos) << touched << " was added by its getter\n" << saved;
}

TEST_F(ConfigTest, ValuesOfAFileAndTheirChineseTextsRoundTrip) {
  Load("sample-config.xml");
  tagReadMark mark;
  config_.GetReadMark(mark);
  EXPECT_EQ(mark.MarkTime, 3);
  EXPECT_EQ(mark.Tag1, "重要");
  tagFontInfo font;
  config_.GetFontInfo("LIST", font);
  EXPECT_EQ(font, (tagFontInfo{"黑体", 10, true, false, false}));
  tagUpdateInfo update;
  config_.GetUpdateInfo(update);
  EXPECT_EQ(update, (tagUpdateInfo{false, 1, 3, 600, 20, false}));
  EXPECT_EQ(config_.GetAppealHost(), "verify.example.test");

  // Holds the characters that XML must escape in an attribute, next to Chinese text, to show that
  // they come back unchanged.
  mark.Tag5 = "中文标记 <&> \"引号\"";
  config_.SetReadMark(mark);
  tagReadMark reread;
  Reload()->GetReadMark(reread);
  EXPECT_EQ(reread, mark);
}

TEST_F(ConfigTest, Gb2312DeclaredFileIsReadAndSavedAsUtf8) {
  Load("gb2312-config.xml");
  tagReadMark mark;
  config_.GetReadMark(mark);
  EXPECT_EQ(mark.Tag1, "重要文献");
  mark.Tag2 = "已读";
  config_.SetReadMark(mark);
  // The declaration has to change along with the bytes: UTF-8 text still declared as GB2312 would
  // be misread at the next load.
  EXPECT_NE(Saved().find("encoding=\"UTF-8\""), std::string::npos);
  tagReadMark reread;
  Reload()->GetReadMark(reread);
  EXPECT_EQ(reread.Tag1, "重要文献");
  EXPECT_EQ(reread.Tag2, "已读");
}

TEST_F(ConfigTest, LoadFailuresLeaveTheLastErrorText) {
  struct Case {
    const char* label;
    const char* fixture;  // null: no file at all
  } cases[] = {{"missing", nullptr}, {"malformed", "malformed-config.xml"}, {"another root", "wrong-root-config.xml"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path path = folder_ / (std::string(c.label) + ".xml");
    if (c.fixture) fs::copy_file(Fixture(c.fixture), path);
    // Cleared for each row, so that the text left by the row before cannot satisfy the check.
    SetLastErrorText("%s", "");
    COperateConfig config;
    EXPECT_FALSE(config.Load(path));
    // Another root element must fail the load too, but that row is not held to the text about a
    // file that cannot be loaded.
    if (c.fixture && std::string(c.fixture) == "wrong-root-config.xml") continue;
    EXPECT_EQ(ErrorManager::GetErrorText(), "无法加载文件：" + path.string());
  }
  EXPECT_FALSE(COperateConfig().Load(""));
}

TEST_F(ConfigTest, ASetterThatChangesNothingLeavesTheFileAlone) {
  Load("sample-config.xml");
  Recorder recorder;
  config_.AddListener(kConfigReadMark, &recorder, &Recorder::OnReadMark);
  config_.AddListener(kConfigDisplaySwitch, &recorder, &Recorder::OnSwitch);
  tagReadMark mark;
  // The section has to be read first: a setter compares with the value in memory, and a section
  // that was never read is written even when equal.
  config_.GetReadMark(mark);

  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(24);
  // A time one day back makes a rewrite visible even on a file system with coarse time stamps. The
  // inode, compared below, shows a replacement by a new file.
  fs::last_write_time(ConfigPath(), past);
  struct stat before {};
  ASSERT_EQ(stat(ConfigPath().c_str(), &before), 0);
  const std::string content = Saved();

  config_.SetReadMark(mark);
  config_.SetDisplayFactor(true);
  // Sets back the value just read, so this setter has nothing to store either.
  config_.SetSearchPluginOrder(config_.GetSearchPluginOrder());
  tagSearchRepeat repeat;
  config_.GetSearchRepeat(repeat);
  repeat.Fields["NotInTheFile"] = true;  // only fields the file lists count
  config_.SetSearchRepeat(repeat);

  struct stat after {};
  ASSERT_EQ(stat(ConfigPath().c_str(), &after), 0);
  EXPECT_EQ(fs::last_write_time(ConfigPath()), past);
  EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
  EXPECT_EQ(Saved(), content);
  EXPECT_TRUE(recorder.calls.empty());
}

// A setter skips its work when the new value equals the one already held. Nothing is held before
// the first read or write, so the first call saves and notifies although the file has the same
// values.
TEST_F(ConfigTest, ASectionNeverReadIsWrittenEvenWhenEqual) {
  Load("sample-config.xml");
  Recorder recorder;
  config_.AddListener(kConfigFont, &recorder, &Recorder::OnFont);
  config_.AddListener(kConfigReadMark, &recorder, &Recorder::OnReadMark);
  const tagFontInfo same{"黑体", 10, true, false, false};
  config_.SetFontInfo("LIST", same);
  // Now there is a value to compare with, so this call is silent and one font entry is expected,
  // not two.
  config_.SetFontInfo("LIST", same);
  tagReadMark mark;
  // Built by hand instead of with the getter, which would fill the value in memory and make the
  // setter silent.
  mark.MarkTime = 3;
  mark.Tag1 = "重要";
  mark.Tag2 = "待读";
  config_.SetReadMark(mark);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"font:LIST:黑体", "readmark:重要"}));
}

TEST_F(ConfigTest, EachSetterFiresItsKindAndSaves) {
  Load("empty-config.xml");
  Recorder recorder;
  config_.AddListener(kConfigDisplaySwitch, &recorder, &Recorder::OnSwitch);
  config_.AddListener(kConfigProxy, &recorder, &Recorder::OnProxy);
  config_.AddListener(kConfigNormal, &recorder, &Recorder::OnNormal);
  config_.AddListener(kConfigListColor, &recorder, &Recorder::OnListColor);
  config_.AddListener(kConfigFolderDisplay, &recorder, &Recorder::OnFolder);
  config_.AddListener(kConfigLiteratureList, &recorder, &Recorder::OnLiteratureList);
  config_.AddListener(kConfigUpdate, &recorder, &Recorder::OnUpdate);

  config_.SetDisplayFactor(false);
  config_.SetDisplayEmptyField(false);
  config_.SetProxyInfo({2, false, "127.0.0.1", 3128, "", ""});
  config_.SetNormalInfo({false, false, false, true, 7, 0});
  config_.SetListColor({1, 2, 3, 4, 5, 6, 7});
  config_.SetFolderDisplay({true, false, true, true, true, true, false});
  config_.SetLiteratureList({false, true, true, true});
  config_.SetUpdateInfo({true, 2, 4, 600, 100, false});
  config_.SetRssViewStyle(3);
  // Nine setters leave eight entries: no listener here is told about the feed view style. Both
  // switches arrive through the same kind.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"switch:FALSE", "switch:FALSE", "proxy:127.0.0.1", "normal",
                                                      "color", "folder", "list", "update:600"}));

  // Values are checked through a new object, since the old one could answer from memory even if
  // nothing had been written.
  auto reread = Reload();
  EXPECT_FALSE(reread->GetDisplayFactor());
  EXPECT_FALSE(reread->GetDisplayEmptyField());
  tagProxyInfo proxy;
  reread->GetProxyInfo(proxy);
  EXPECT_EQ(proxy, (tagProxyInfo{2, false, "127.0.0.1", 3128, "", ""}));
  tagListColor colors;
  reread->GetListColor(colors);
  EXPECT_EQ(colors, (tagListColor{1, 2, 3, 4, 5, 6, 7}));
  // The lookup by name must read what the structure wrote: the seventh member, 7, is stored as
  // "SelectedText".
  EXPECT_EQ(reread->GetColor("SelectedText"), 7);
  tagFolderDisplay folders;
  reread->GetFolderDisplay(folders);
  EXPECT_EQ(folders, (tagFolderDisplay{true, false, true, true, true, true, false}));
  tagLiteratureList list;
  reread->GetLiteratureList(list);
  EXPECT_EQ(list, (tagLiteratureList{false, true, true, true}));
  tagUpdateInfo update;
  reread->GetUpdateInfo(update);
  EXPECT_EQ(update, (tagUpdateInfo{true, 2, 4, 600, 100, false}));
  EXPECT_EQ(reread->GetRssViewStyle(), 3);

  // The server reads CONFIG/UPDATE itself: the names and forms are its.
  EXPECT_NE(Saved().find(R"(<UPDATE USE="TRUE" CYCLE="2" WEEK="4" TIME="600" UPRANGE="100" SHOWTIP="FALSE"/>)"),
            std::string::npos);
}

TEST_F(ConfigTest, NormalInfoStoresTheTimeOfTheCall) {
  Load("empty-config.xml");
  // The date given here is ignored; the setter puts the current time in its place.
  config_.SetNormalInfo({false, false, false, false, 3, /*LastTodayDate=*/1.0});
  tagNormalInfo reread;
  Reload()->GetNormalInfo(reread);
  // 86400 seconds make a day, so the stored time may differ from now by two seconds.
  EXPECT_NEAR(reread.LastTodayDate, OleDateNow(), 2.0 / 86400);
  EXPECT_EQ(reread.TodayInfoPeriod, 3);
}

TEST_F(ConfigTest, ListenersThroughTheConfiguration) {
  Load("empty-config.xml");
  Recorder a, b;
  // Kinds outside the range, here 0 and 11, give a null node instead of a subscription.
  EXPECT_EQ(config_.AddListener(0, &a, &Recorder::OnSwitch), nullptr);
  EXPECT_EQ(config_.AddListener(11, &a, &Recorder::OnSwitch), nullptr);
  // The kind is valid, but its listeners take a tagReadMark and not a bool, so the handler is
  // refused.
  EXPECT_EQ(config_.AddListener(kConfigReadMark, &a, &Recorder::OnSwitch), nullptr) << "not the kind's signature";

  auto* nodeA = config_.AddListener(kConfigDisplaySwitch, &a, &Recorder::OnSwitch);
  config_.AddListener(kConfigDisplaySwitch, &b, &Recorder::OnSwitch);
  ASSERT_NE(nodeA, nullptr);
  // Removing under another kind must have no effect, so A is still told of the change below.
  config_.RemoveListener(kConfigUnused, nodeA);  // the wrong kind
  // The switch reads as true by default, so false is a real change and fires the listeners.
  config_.SetDisplayFactor(false);
  EXPECT_EQ(a.calls.size(), 1u);
  EXPECT_EQ(b.calls.size(), 1u);

  config_.RemoveListener(kConfigDisplaySwitch, nodeA);
  config_.SetDisplayFactor(true);
  EXPECT_EQ(a.calls.size(), 1u);
  EXPECT_EQ(b.calls, (std::vector<std::string>{"switch:FALSE", "switch:TRUE"}));
}

// A listener that unsubscribes itself the first time it is told.
struct OneShot {
  COperateConfig* config;
  // Filled in after AddListener returns. It must be set before the first notification, because the
  // handler passes it to RemoveListener.
  Acf::DelegateImplBase* node = nullptr;
  int calls = 0;
  void OnReadMark(const tagReadMark&) {
    ++calls;
    config->RemoveListener(kConfigReadMark, node);
  }
};

TEST_F(ConfigTest, AListenerMayUnsubscribeWhileItIsCalled) {
  Load("empty-config.xml");
  OneShot first{&config_}, second{&config_};
  first.node = config_.AddListener(kConfigReadMark, &first, &OneShot::OnReadMark);
  second.node = config_.AddListener(kConfigReadMark, &second, &OneShot::OnReadMark);
  tagReadMark mark;
  mark.Tag1 = "a";
  // Both listeners leave the list during this one round, and the second must still be reached
  // after the first has gone.
  config_.SetReadMark(mark);
  // Another value, so that the setter does not skip the second round. The counts stay at one
  // because no listener is left.
  mark.Tag1 = "b";
  config_.SetReadMark(mark);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
}

TEST_F(ConfigTest, AFailedSaveLeavesTheOldFileAndTheNewValueInMemory) {
  Load("sample-config.xml");
  const std::string old = Saved();
  tagReadMark mark;
  config_.GetReadMark(mark);
  mark.Tag3 = std::string(8192, 'x');  // larger than the file may grow
  {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error that the save can handle.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Only the soft limit is lowered, to 4096 bytes; an unprivileged process could not raise the
    // hard limit again. The 8192 characters of the tag cannot fit.
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    config_.SetReadMark(mark);
    // Limit and handler apply to the whole process, so both are restored before the checks, which
    // write files of their own.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
  }
  EXPECT_EQ(Saved(), old) << "the old file is whole";
  // The change survives the failed save, so a later one can still write it.
  tagReadMark inMemory;
  config_.GetReadMark(inMemory);
  EXPECT_EQ(inMemory.Tag3.size(), 8192u);
  EXPECT_TRUE(config_.Save()) << "saves once the disk has room";
  EXPECT_NE(Saved().find(std::string(8192, 'x')), std::string::npos);
}

TEST_F(ConfigTest, AReadOnlyFileIsNotReplacedAndTheFailureIsLogged) {
  Load("sample-config.xml");
  // Replacing a file by a rename needs write permission on the folder, not on the file. This mode
  // alone would not stop it, so the save has to respect it.
  ASSERT_EQ(chmod(ConfigPath().c_str(), 0444), 0);
  const std::string old = Saved();
  tagReadMark mark;
  config_.GetReadMark(mark);
  mark.Tag4 = "只读";
  config_.SetReadMark(mark);
  EXPECT_FALSE(config_.Save());
  EXPECT_EQ(Saved(), old);
  config_.GetReadMark(mark);
  EXPECT_EQ(mark.Tag4, "只读");

  int records = 0;
  // The log is named after the process, so it may also hold records of other tests run in the same
  // process. Hence at least two, one from the setter and one from the plain save, and not exactly
  // two.
  for (const std::string& record :
       TraceLogTest::SplitRecords(TraceLogTest::ReadLog(TraceLogTest::LogFilePath(getpid()))))
    if (TraceLogTest::DetailValue(record, "Function") == "COperateConfig::Save" &&
        record.find("[Exception:7]") != std::string::npos)
      ++records;
  EXPECT_GE(records, 2);
}

TEST_F(ConfigTest, ProxyPasswordIsKeptOutOfTheSharedFile) {
  Load("sample-config.xml");
  tagProxyInfo proxy;
  config_.GetProxyInfo(proxy);
  EXPECT_EQ(proxy.Password, "from-older-version") << "a file of an older version is still read";
  EXPECT_EQ(proxy.UserName, "张三");

  proxy.Password = "s3cret 口令";
  config_.SetProxyInfo(proxy);
  // The attribute must be gone altogether, not just emptied.
  EXPECT_EQ(Saved().find("PASSWORD"), std::string::npos);
  EXPECT_EQ(Saved().find("s3cret"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(CProxyPasswordStore::GetPath().c_str(), &st), 0);
  // A newly created store can be read and written by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The user's own choice of mode stays with the file.
  ASSERT_EQ(chmod(CProxyPasswordStore::GetPath().c_str(), 0640), 0);
  // Writing over an existing store must keep its mode; a file created anew would fall back to
  // 0600.
  ASSERT_TRUE(CProxyPasswordStore().Write(proxy.Password));
  ASSERT_EQ(stat(CProxyPasswordStore::GetPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  tagProxyInfo reread;
  // The new object joins the two sources: the password from the store, the rest from "Config.xml".
  Reload()->GetProxyInfo(reread);
  EXPECT_EQ(reread, proxy);

  proxy.Password.clear();
  // An empty password removes the store file instead of leaving an empty one behind.
  config_.SetProxyInfo(proxy);
  EXPECT_FALSE(fs::exists(CProxyPasswordStore::GetPath()));
}

// The clear-text password of an older version leaves the file with the
// first save of any kind, for the password store.
TEST_F(ConfigTest, AnOldClearTextPasswordLeavesTheFileWithAnySave) {
  struct Case {
    const char* what;
    std::function<void(COperateConfig&)> save;
  };
  // The first two rows always change the current value, since a setter given an equal one would
  // not save. None of them reads or sets the proxy section.
  const Case cases[] = {
      {"a display switch", [](COperateConfig& c) { c.SetDisplayFactor(!c.GetDisplayFactor()); }},
      {"the feed view style", [](COperateConfig& c) { c.SetRssViewStyle(c.GetRssViewStyle() + 1); }},
      {"a plain save", [](COperateConfig& c) { EXPECT_TRUE(c.Save()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(ConfigPath());
    // The first row finds no store yet; remove accepts a missing file. Later rows must lose the
    // store of the row before, or its password would hide a failed move.
    fs::remove(CProxyPasswordStore::GetPath());
    fs::copy_file(Fixture("sample-config.xml"), ConfigPath());
    COperateConfig config;
    ASSERT_TRUE(config.Load(ConfigPath()));
    c.save(config);
    EXPECT_EQ(Saved().find("PASSWORD"), std::string::npos);
    EXPECT_EQ(Saved().find("from-older-version"), std::string::npos);
    tagProxyInfo proxy;
    Reload()->GetProxyInfo(proxy);
    EXPECT_EQ(proxy.Password, "from-older-version") << "the password is not lost";
    EXPECT_EQ(proxy.UserName, "张三");
  }

  // A password the store holds already is the one in use: the file's goes.
  fs::remove(ConfigPath());
  fs::copy_file(Fixture("sample-config.xml"), ConfigPath());
  // The shared file again holds the old password while the store has another one. The save must
  // drop the old one without writing it over the newer.
  ASSERT_TRUE(CProxyPasswordStore().Write("newer"));
  COperateConfig config;
  ASSERT_TRUE(config.Load(ConfigPath()));
  ASSERT_TRUE(config.Save());
  EXPECT_EQ(Saved().find("from-older-version"), std::string::npos);
  tagProxyInfo proxy;
  Reload()->GetProxyInfo(proxy);
  EXPECT_EQ(proxy.Password, "newer");
}

TEST_F(ConfigTest, SearchRepeatStoresOnlyTheFieldsOfTheFile) {
  Load("sample-config.xml");
  tagSearchRepeat repeat;
  config_.GetSearchRepeat(repeat);
  EXPECT_TRUE(repeat.Latest);
  // The map holds just the fields that the file lists, with their check marks.
  EXPECT_EQ(repeat.Fields, (std::map<std::string, bool>{{"Author", false}, {"Title", true}}));

  repeat.Fields["Author"] = true;
  // The file has no such field, so the setter leaves it out, while the change to "Author" beside
  // it is stored.
  repeat.Fields["Keyword"] = true;
  repeat.WithNote = true;
  config_.SetSearchRepeat(repeat);
  const std::string saved = Saved();
  EXPECT_NE(saved.find(R"(<FIELD NAME="Author" CHECKED="TRUE"/>)"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Keyword"), std::string::npos);

  tagSearchRepeat reread;
  Reload()->GetSearchRepeat(reread);
  EXPECT_TRUE(reread.WithNote);
  EXPECT_EQ(reread.Fields, (std::map<std::string, bool>{{"Author", true}, {"Title", true}}));
}

TEST_F(ConfigTest, FieldListOrderMainFieldsAndSave) {
  Load("sample-config.xml");
  CFieldList& list = config_.GetFieldList();
  // Includes the entry whose name is not in the field table: it stays in the list with id 0
  // instead of being dropped.
  ASSERT_EQ(list.GetFields().size(), 5u);
  EXPECT_EQ(list.GetFields()[0].FieldId, 7) << "Title";
  EXPECT_TRUE(list.GetFields()[0].Main) << "no MAIN reads as TRUE";
  EXPECT_EQ(list.GetFields()[0].Width, 300);
  EXPECT_EQ(list.GetFields()[1].Width, 100) << "default width";
  EXPECT_EQ(list.GetFields()[4].FieldId, 0) << "a column the field table lacks";

  std::vector<tagFieldInfo> shown;
  list.GetDisplayFields(shown);
  std::vector<std::string> names;
  for (const auto& f : shown) names.push_back(f.Name);
  // Four of the five entries appear. "Vol" is missing because it is not set to be displayed until
  // further down.
  EXPECT_EQ(names, (std::vector<std::string>{"Author", "Magazine", "Title", "NoSuchColumn"}))
      << "by Order; equal Orders keep their file order";

  // The entry in the list reads a missing MAIN as TRUE, while IsMainField asks the document
  // itself, so the two differ until the list is saved.
  EXPECT_FALSE(config_.IsMainField("Title")) << "the document has no MAIN for it";
  EXPECT_TRUE(config_.IsMainField("Magazine"));
  EXPECT_FALSE(config_.IsMainField("Author"));
  EXPECT_FALSE(config_.IsMainField("Missing"));
  EXPECT_FALSE(config_.IsMainField(""));
  EXPECT_FALSE(config_.IsMainField("x' or '1'='1")) << "a name is a value, not part of the query";

  // GetFields hands out the entries themselves. Changes to them reach the document and the file
  // with Save on the list.
  list.GetFields()[2].Display = true;
  list.GetFields()[2].Width = 44;
  list.Save();
  const std::string saved = Saved();
  EXPECT_NE(saved.find(R"(<FIELD DISPLAY="TRUE" MAIN="TRUE" ORDER="0" NAME="Vol" CAPTION="卷" WIDTH="44" )"
                       R"(ADVANCED_SORT_INDEX="0" ADVANCED_SORT_ORDER=""/>)"),
            std::string::npos)
      << saved;
  EXPECT_TRUE(config_.IsMainField("Title")) << "the document follows the entries once saved";
  auto reread = Reload();
  // Hidden and unknown columns are written back too, so the count stays at five.
  EXPECT_EQ(reread->GetFieldList().GetFields().size(), 5u);
  EXPECT_EQ(reread->GetFieldList().GetFields()[3].AdvancedSortOrder, "DESC");
}

TEST_F(ConfigTest, KeysThatAreNotElementNamesAreRefused) {
  Load("empty-config.xml");
  tagFontInfo font;
  // The key becomes part of a path into the document. One with a slash, a bracket or a space could
  // reach another section, so it throws instead of giving a default.
  EXPECT_THROW(config_.GetFontInfo("LIST/../../PROXY", font), CComError);
  EXPECT_THROW(config_.SetFontInfo("A[@B='1']", font), CComError);
  EXPECT_THROW(config_.GetColor("Text | //PROXY/@IP"), CComError);
}

// Stands for the running auto-update server.
class FakeUpdateServer : public IUpdateInfoSink {
 public:
  bool running = true;
  bool useAutoUpdate = false;
  std::vector<std::string> calls;

  // When this returns false, no other call may follow; the "not running" row expects an empty
  // list.
  bool Connect() override { return running; }
  HRESULT SetOneCount(long count) override { return Log("OneCount=" + std::to_string(count)); }
  HRESULT SetShowUpdateTip(bool show) override { return Log(std::string("ShowUpdateTip=") + (show ? "1" : "0")); }
  // Not recorded, so the expected lists hold just the calls that change the server.
  HRESULT GetUseAutoUpdate(bool* use) override {
    *use = useAutoUpdate;
    return S_OK;
  }
  HRESULT SetUseAutoUpdate(bool use) override {
    useAutoUpdate = use;
    return Log(std::string("UseAutoUpdate=") + (use ? "1" : "0"));
  }
  HRESULT SetPolicyTimer(long cycle, long week, long time) override {
    // Recorded before the values are judged, so a refused schedule appears in the list as well.
    Log("SetPolicyTimer(" + std::to_string(cycle) + "," + std::to_string(week) + "," + std::to_string(time) + ")");
    // Whole hours are compared: 1379 / 60 is 22 and passes, 1380 / 60 is 23 and is refused.
    return cycle > 3 || week > 6 || time < 0 || time / 60 > 22 ? E_INVALIDARG : S_OK;
  }
  HRESULT MarkUpdateDue() override { return Log("MarkUpdateDue"); }

 private:
  HRESULT Log(std::string call) {
    calls.push_back(std::move(call));
    return S_OK;
  }
};

// The timer is always changed while automatic updates are off or stay on. When they are switched
// on the timer comes before the switch, when switched off after it, so a new schedule never meets
// a switch about to change the other way.
TEST_F(ConfigTest, UpdateInfoReachesARunningServerInASafeOrder) {
  struct Case {
    const char* label;
    bool running;
    bool serverUse;
    bool use;
    std::vector<std::string> calls;
  } cases[] = {
      {"not running", false, false, true, {}},
      {"already on", true, true, true, {"OneCount=30", "ShowUpdateTip=1", "SetPolicyTimer(1,2,480)"}},
      {"switched on: timer first", true, false, true,
       {"OneCount=30", "ShowUpdateTip=1", "SetPolicyTimer(1,2,480)", "UseAutoUpdate=1"}},
      {"switched off: off first", true, true, false,
       {"OneCount=30", "ShowUpdateTip=1", "UseAutoUpdate=0", "SetPolicyTimer(1,2,480)"}},
  };
  Load("empty-config.xml");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto server = std::make_shared<FakeUpdateServer>();
    server->running = c.running;
    server->useAutoUpdate = c.serverUse;
    // Each row gets its own server, so its list starts empty and its switch starts as the row
    // demands.
    config_.SetUpdateInfoSink(server);
    config_.SetUpdateInfo({c.use, 1, 2, 480, 30, true});
    EXPECT_EQ(server->calls, c.calls);
    // Detached first, so that the extra change below is not sent to the server of this row.
    config_.SetUpdateInfoSink(nullptr);
    // Without it the second row would set the same values as the first, the setter would skip
    // them, and the server would get no calls.
    config_.SetUpdateInfo({c.use, 1, 2, 481, 30, true});  // so that the next row is a change
  }
}

TEST_F(ConfigTest, AScheduleTheServerRefusesIsSavedAndReported) {
  Load("empty-config.xml");
  auto server = std::make_shared<FakeUpdateServer>();
  // The switch already matches the value set below, so the refused timer is the sole cause of the
  // exception.
  server->useAutoUpdate = true;
  config_.SetUpdateInfoSink(server);
  // 23 * 60 is 1380, one minute past what the fake server takes. The exception comes after the
  // save, so the file has the new time.
  EXPECT_THROW(config_.SetUpdateInfo({true, 0, 1, 23 * 60, 50, true}), CComError);
  EXPECT_NE(Saved().find(R"(TIME="1380")"), std::string::npos);
}

// Stands for the main frame, registered under its number.
class FakeMainFrame : public Platform::MessageTarget {
 public:
  // Holds the message numbers in order, which shows both how often the window was told and of
  // what.
  std::vector<UINT> received;

 protected:
  LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
    received.push_back(message);
    return 0;
  }
};

TEST_F(ConfigTest, SearchPluginOrderIsSavedAndTheMainFrameTold) {
  // The window code relies on the wx library, which is started here by hand. The inner block ends
  // the life of the frame before the library is shut down.
  ASSERT_TRUE(wxInitialize());
  {
    FakeMainFrame frame;
    // The configuration finds its receiver by this number, so it has to be registered before the
    // first order is set.
    RegisterWindow(WindowNumbers::MainFrame, frame.GetSafeHwnd());
    Load("empty-config.xml");
    EXPECT_TRUE(config_.SetSearchPluginOrder("3,2,4"));
    EXPECT_EQ(frame.received, (std::vector<UINT>{WM_USER + 178}));
    EXPECT_EQ(config_.GetSearchPluginOrder(), "3,2,4");
    std::string order = Reload()->GetSearchPluginOrder();
    EXPECT_EQ(order, "3,2,4") << "saved at once, not only with the next setting";

    // An equal order counts as success although nothing is written and no message goes out.
    EXPECT_TRUE(config_.SetSearchPluginOrder("3,2,4"));
    EXPECT_EQ(frame.received.size(), 1u) << "nothing changed";

    ASSERT_EQ(chmod(ConfigPath().c_str(), 0444), 0);
    // Unlike the read marks, an order that could not be saved is taken back, so the old one is
    // still returned afterwards.
    EXPECT_FALSE(config_.SetSearchPluginOrder("4,2"));
    EXPECT_EQ(frame.received.size(), 1u) << "not told of an order that was not stored";
    EXPECT_EQ(config_.GetSearchPluginOrder(), "3,2,4");
    ASSERT_EQ(chmod(ConfigPath().c_str(), 0644), 0);
    // This can work because the refused order was not kept: had it been, it would equal the value
    // held and be skipped.
    EXPECT_TRUE(config_.SetSearchPluginOrder("4,2")) << "asked again, it is written";
    EXPECT_EQ(Reload()->GetSearchPluginOrder(), "4,2");
    EXPECT_EQ(frame.received.size(), 2u);
  }
  wxUninitialize();
}

TEST_F(ConfigTest, ShippedConfigLoadsWithItsColumns) {
  // Takes the file that comes with the program instead of a fixture, so a column name or default
  // changed there shows up here.
  fs::copy_file(SourceFolder() / "data/program/Config.xml", ConfigPath());
  ASSERT_TRUE(config_.Load(ConfigPath()));
  const auto& fields = config_.GetFieldList().GetFields();
  ASSERT_FALSE(fields.empty());
  for (const auto& field : fields) EXPECT_NE(field.FieldId, 0) << field.Name << " is not a known column";
  std::vector<tagFieldInfo> shown;
  config_.GetFieldList().GetDisplayFields(shown);
  EXPECT_FALSE(shown.empty());
  EXPECT_TRUE(config_.IsMainField("Title"));
  EXPECT_EQ(config_.GetSearchPluginOrder(), "2,3,4");
  tagUpdateInfo update;
  config_.GetUpdateInfo(update);
  // The shipped schedule must agree with the defaults that the structure has in code.
  EXPECT_EQ(update, tagUpdateInfo{});
  tagListColor colors;
  config_.GetListColor(colors);
  EXPECT_NE(colors.Background, colors.Text) << "text must be readable on the background";
}

// Load is not called here. The setter still keeps its value and tells the listener, and just the
// save fails, as there is no document to write.
TEST_F(ConfigTest, WithoutADocumentSettersStillKeepTheirValues) {
  Recorder recorder;
  config_.AddListener(kConfigReadMark, &recorder, &Recorder::OnReadMark);
  tagReadMark mark;
  mark.Tag1 = "x";
  config_.SetReadMark(mark);
  tagReadMark cached;
  config_.GetReadMark(cached);
  EXPECT_EQ(cached.Tag1, "x");
  EXPECT_EQ(recorder.calls.size(), 1u);
  EXPECT_FALSE(config_.Save());
}

TEST(OperateConfigHolder, OneObjectPerProcessUntilReset) {
  COperateConfig* first = &GetOperateConfig();
  EXPECT_EQ(&GetOperateConfig(), first);
  // The old reference must not be used after this. The addresses are not compared either, because
  // a new object may be placed where the old one was.
  COperateConfigHolder::Reset();
  tagReadMark mark;
  GetOperateConfig().GetReadMark(mark);
  // The mark set by default is 5, as for a configuration without stored values.
  EXPECT_EQ(mark.MarkTime, 5);
  // Leaves no object behind for tests that run later in the same process.
  COperateConfigHolder::Reset();
}

}  // namespace
