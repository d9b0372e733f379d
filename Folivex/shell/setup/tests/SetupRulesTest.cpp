// The decisions of the settings pages, driven without windows, over a real
// "Config.xml" and real files in a temporary program folder and XDG home.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "FolIO/ISharedSettings.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/shell/setup/DesktopShortcuts.h"
#include "Folivex/shell/setup/SetupFontSets.h"
#include "Folivex/shell/setup/SetupPageRules.h"
#include "Folivex/shell/setup/SetupPageTable.h"
#include "Folivex/shell/setup/TypeSizeTable.h"
#include "Folivex/shell/setup/UpdateSchedule.h"
#include "Folivex/ui/CommandIds.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComPtr.h"
#include "tests/support/TempProgramFolder.h"

using namespace SetupPageRules;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

namespace {

class ConfigFixture : public testing::Test {
 protected:
  void SetUp() override {
    home_.CopyFromBuild("Config.xml");
    ASSERT_TRUE(config_.Load(home_.Path() / "Config.xml"));
  }
  std::filesystem::file_time_type ConfigTime() const {
    return std::filesystem::last_write_time(home_.Path() / "Config.xml");
  }
  TempProgramFolder home_;
  COperateConfig config_;
};

}  // namespace

TEST(SetupPageTable, StartPageOfEachCommandAndOfOtherTexts) {
  struct Case {
    const char* label;
    Variant startPage;
    int page;
  } cases[] = {
      {"11169", Variant(SetupPageTable::StartPageOfCommand(CommandIds::kReadingMarkSettings)),
       SetupPageTable::kReadMarkPage},
      {"1233", Variant(SetupPageTable::StartPageOfCommand(CommandIds::kAutoUpdateSettings)),
       SetupPageTable::kUpdatePage},
      {"11171", Variant(SetupPageTable::StartPageOfCommand(CommandIds::kWordAddinManager)),
       SetupPageTable::kPluginPage},
      {"32903 sets none", Variant(), SetupPageTable::kNormalPage},
      {"other case", Variant("Word插件管理"), SetupPageTable::kNormalPage},
      {"not a text", Variant(std::int32_t{8}), SetupPageTable::kNormalPage},
      {"last page", Variant("题录检索更新设置"), SetupPageTable::kSearchPage},
  };
  for (const Case& c : cases) EXPECT_EQ(SetupPageTable::StartPageIndex(c.startPage), c.page) << c.label;
  for (int id : {32903, 1233, 11169, 11171}) EXPECT_TRUE(SetupPageTable::IsSetupCommand(id)) << id;
  EXPECT_FALSE(SetupPageTable::IsSetupCommand(11170));
  EXPECT_EQ(SetupPageTable::StartPageOfCommand(CommandIds::kSettings), "");
  EXPECT_STREQ(SetupPageTable::PageName(0), "常规");
}

TEST(TypeSizeTable, SizeTextsResolveExactlyOrKeepTheStoredSize) {
  struct Case {
    const char* text;
    int stored;
    int stored_as;
    int position;
  } cases[] = {
      {"7", 12, 7, -1},        // typed: not "72", the first entry beginning with it
      {"72", 12, 72, 15},
      {"42", 10, 42, -1},      // a typed size no entry shows
      {"小四", 10, 12, 25},
      {"五号", 12, 10, 26},
      {"abc", 14, 14, -1},     // no size: the stored one stays
      {"", 14, 14, -1},
      {"128", 9, 9, -1},       // beyond what a font size can be
      {"0", 9, 9, -1},
      {" 12", 9, 9, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveTypeSize(c.text, c.stored), c.stored_as) << c.text;
    EXPECT_EQ(TypeSizePosition(c.text), c.position) << c.text;
  }
  EXPECT_EQ(LookupTypeSize("abc"), -1);
  EXPECT_EQ(kTypeSizes.size(), 32u);
}

TEST_F(ConfigFixture, FontSetsStoreBothKeysAndTellAContentChange) {
  tagFontInfo content, list;
  config_.GetFontInfo("CONTENT", content);
  config_.GetFontInfo("LIST", list);

  CSetupFontSets sets;
  bool written = false;
  EXPECT_FALSE(sets.Apply(config_, &written)) << "empty sets store nothing";

  sets.Park(1, ShownFontOf(content));
  sets.Park(0, ShownFontOf(list));
  EXPECT_FALSE(sets.Apply(config_, &written)) << "unchanged fonts";

  sets.Park(1, ShownFont{"WenQuanYi Zen Hei", "小四", true, false, false});
  sets.Park(0, ShownFont{"宋体", "abc", false, true, false});
  EXPECT_TRUE(sets.Apply(config_, &written));
  EXPECT_TRUE(written);
  COperateConfig reloaded;
  ASSERT_TRUE(reloaded.Load(home_.Path() / "Config.xml"));
  tagFontInfo stored;
  reloaded.GetFontInfo("CONTENT", stored);
  EXPECT_EQ(stored, (tagFontInfo{"WenQuanYi Zen Hei", 12, true, false, false}));
  reloaded.GetFontInfo("LIST", stored);
  EXPECT_EQ(stored, (tagFontInfo{"宋体", list.Size, false, true, false})) << "a size text of no size keeps the size";
}

TEST(SetupPageRules, PeriodsAndMarkTimes) {
  EXPECT_EQ(PeriodPosition(5), 0);
  EXPECT_EQ(PositionPeriod(PeriodPosition(5)), 1) << "a period of 5 shows daily and is saved as 1";
  EXPECT_EQ(PositionPeriod(PeriodPosition(7)), 7);
  EXPECT_EQ(PositionPeriod(PeriodPosition(3)), 3);

  EXPECT_EQ(MarkTimePosition(-1), 0);
  EXPECT_EQ(MarkTimePosition(10), 5);
  EXPECT_EQ(MarkTimePosition(2), -1) << "no radio offers 2 seconds";
  EXPECT_EQ(MarkTimeOfPosition(-1, 2), 2) << "kept, not turned into -1";
  EXPECT_EQ(MarkTimeOfPosition(3, 2), 3);
}

TEST(SetupPageRules, ProxyChecks) {
  struct Case {
    const char* label;
    int type;
    const char* ip;
    const char* port;
    const char* warning;  // null: accepted
    int focus;
    int stored_port;
  } cases[] = {
      {"own server without address", 2, "", "8080", "请输入IP地址", 1044, 0},
      {"own server without port", 2, "10.0.0.1", "", "请输入端口号", 1041, 0},
      {"own server", 2, "10.0.0.1", "8080", nullptr, 0, 8080},
      {"system settings, empty", 1, "", "", nullptr, 0, 0},
      {"none keeps its values", 0, "proxy", "3128", nullptr, 0, 3128},
      {"port beyond a port", 2, "10.0.0.1", "99999999999", "请输入端口号", 1041, 0},
      {"host name", 2, "proxy.example.cn", "3128", nullptr, 0, 3128},
      {"IPv6 literal", 2, "::1", "3128", nullptr, 0, 3128},
      {"bracketed IPv6 literal", 2, "[fe80::1]", "3128", nullptr, 0, 3128},
      {"with a scheme", 2, "http://10.0.0.1", "8080", "请输入IP地址", 1044, 0},
      {"with a user part", 2, "name@host", "8080", "请输入IP地址", 1044, 0},
      {"with a path", 2, "host/x", "8080", "请输入IP地址", 1044, 0},
      {"with a blank", 2, "10.0.0.1 ", "8080", "请输入IP地址", 1044, 0},
      {"digits that are no IPv4 address", 2, "10.0.0.999", "8080", "请输入IP地址", 1044, 0},
      {"port 0", 2, "10.0.0.1", "0", "请输入端口号", 1041, 0},
      {"port 65535", 2, "10.0.0.1", "65535", nullptr, 0, 65535},
      {"port 65536", 2, "10.0.0.1", "65536", "请输入端口号", 1041, 0},
  };
  for (const auto& c : cases) {
    int port = -7;
    const auto refusal = CheckProxy(c.type, c.ip, c.port, port);
    if (c.warning) {
      ASSERT_TRUE(refusal) << c.label;
      EXPECT_STREQ(refusal->warning, c.warning) << c.label;
      EXPECT_EQ(refusal->focusId, c.focus) << c.label;
    } else {
      EXPECT_FALSE(refusal) << c.label;
      EXPECT_EQ(port, c.stored_port) << c.label;
    }
  }
  const ProxyEnabling none = ProxyEnablingOf(0, true);
  EXPECT_FALSE(none.server || none.authenticationBox || none.authenticationFields);
  const ProxyEnabling system = ProxyEnablingOf(1, true);
  EXPECT_TRUE(!system.server && system.authenticationBox && system.authenticationFields);
  EXPECT_TRUE(ProxyEnablingOf(2, false).server);
  EXPECT_FALSE(ProxyEnablingOf(2, false).authenticationFields);
}

TEST(SetupPageRules, SharedProxySettingsCarryCredentialsOnlyWithAuthentication) {
  TempProgramFolder home;
  ScopedEnv config("XDG_CONFIG_HOME", home.Path().c_str());
  CComPtr<ISharedSettings> shared;
  ASSERT_EQ(CreateInstance(CLSID_SharedSettings, &shared), S_OK);
  auto read = [&] {
    CComPtr<ISharedProxySettings> proxy;
    EXPECT_EQ(shared->GetProxySettings(&proxy), S_OK);
    std::int32_t type = -1, port = -1;
    std::string server, user, password;
    proxy->GetType(&type);
    proxy->GetServer(&server);
    proxy->GetPort(&port);
    proxy->GetUserName(&user);
    proxy->GetPassword(&password);
    return std::to_string(type) + "|" + server + "|" + std::to_string(port) + "|" + user + "|" + password;
  };
  ASSERT_EQ(WriteSharedProxySettings(*shared, {2, true, "10.0.0.1", 8080, "wang", "secret"}), S_OK);
  EXPECT_EQ(read(), "2|10.0.0.1|8080|wang|secret");
  ASSERT_EQ(WriteSharedProxySettings(*shared, {2, false, "10.0.0.1", 8080, "wang", "secret"}), S_OK);
  EXPECT_EQ(read(), "2|10.0.0.1|8080||");
  ASSERT_EQ(WriteSharedProxySettings(*shared, {1, false, "", 0, "", ""}), S_OK);
  EXPECT_EQ(read(), "1||0||");
}

TEST(SetupPageRules, UpdatePageValues) {
  int selected = -1;
  auto entries = UpRangeEntries(40, selected);
  ASSERT_EQ(entries.size(), 9u);
  EXPECT_EQ(entries.back(), "40");
  EXPECT_EQ(selected, 8) << "a stored 40 is kept as an extra entry";
  entries = UpRangeEntries(-1, selected);
  EXPECT_EQ(entries.size(), 8u);
  EXPECT_EQ(selected, 0);
  UpRangeEntries(50, selected);
  EXPECT_EQ(selected, 4);

  int hour = 0, minute = 0;
  TimeOfDay(1500, hour, minute);
  EXPECT_EQ(hour * 60 + minute, 540) << "1500 shows 09:00";
  TimeOfDay(-5, hour, minute);
  EXPECT_EQ(hour * 60 + minute, 540);
  TimeOfDay(1379, hour, minute);
  EXPECT_EQ(hour, 22);
  EXPECT_EQ(minute, 59);

  EXPECT_TRUE(IsUpdateTimeAccepted(22, 59));
  EXPECT_FALSE(IsUpdateTimeAccepted(23, 30));
  EXPECT_FALSE(IsUpdateTimeAccepted(23, 0));
  EXPECT_FALSE(IsUpdateTimeAccepted(-1, -1)) << "a picker without a time";

  const UpdateEnabling off = UpdateEnablingOf(false, 1);
  EXPECT_FALSE(off.time || off.cycle || off.week || off.range);
  EXPECT_FALSE(UpdateEnablingOf(true, 0).week) << "daily needs no weekday";
  EXPECT_TRUE(UpdateEnablingOf(true, 2).week);
}

TEST_F(ConfigFixture, UpdateScheduleMarksAuCfgOnlyOnAChange) {
  constexpr const char* kAuCfg =
      R"(<?xml version="1.0" encoding="UTF-8"?><AUTO_UPDATE><SET LAST_UPDATE="2026-12-01 09:00:00"/><DATABASES/></AUTO_UPDATE>)";
  const auto auCfg = home_.WriteFile("AuCfg.xml", kAuCfg);
  tagUpdateInfo stored;
  config_.GetUpdateInfo(stored);

  EXPECT_EQ(SaveUpdateSchedule(config_, stored, auCfg), ScheduleSave::kUnchanged);
  EXPECT_EQ(home_.ReadFile("AuCfg.xml"), kAuCfg) << "unchanged values leave AuCfg.xml alone";

  tagUpdateInfo changed = stored;
  changed.UpRange = 40;
  EXPECT_EQ(SaveUpdateSchedule(config_, changed, auCfg), ScheduleSave::kSaved);
  EXPECT_NE(home_.ReadFile("AuCfg.xml").find(R"(LAST_UPDATE="1899-12-30 00:00:00")"), std::string::npos);
  COperateConfig reloaded;
  ASSERT_TRUE(reloaded.Load(home_.Path() / "Config.xml"));
  reloaded.GetUpdateInfo(stored);
  EXPECT_EQ(stored.UpRange, 40);

  // A file without SET is left as it was; a missing one stays missing.
  home_.WriteFile("AuCfg.xml", "<AUTO_UPDATE/>");
  EXPECT_EQ(MarkUpdateDue(auCfg), AuCfgEdit::Unchanged);
  EXPECT_EQ(home_.ReadFile("AuCfg.xml"), "<AUTO_UPDATE/>");
  std::filesystem::remove(auCfg);
  changed.UpRange = 20;
  EXPECT_EQ(SaveUpdateSchedule(config_, changed, auCfg), ScheduleSave::kSaved);
  EXPECT_FALSE(std::filesystem::exists(auCfg));
}

TEST(DesktopShortcuts, EntriesInATemporaryXdgHomeAreValid) {
  TempProgramFolder home;
  ScopedEnv config("XDG_CONFIG_HOME", (home.Path() / "config").c_str());
  ScopedEnv data("XDG_DATA_HOME", (home.Path() / "data").c_str());
  const auto folders = ShortcutFolders::FromEnvironment(home.Path() / "Desktop");
  EXPECT_EQ(folders.autostart, home.Path() / "config/autostart");
  EXPECT_EQ(folders.applications, home.Path() / "data/applications");

  struct Case {
    const char* label;
    std::uint16_t language;
    const char* program;
    const char* file;
    const char* exec;
  } cases[] = {
      {"Chinese installation", 2052, "/opt/folivex/Folivex", "医学Folivex.desktop", R"(Exec="/opt/folivex/Folivex")"},
      {"other language", 1033, "/opt/my apps/Folivex", "Folivex.desktop", R"(Exec="/opt/my apps/Folivex")"},
      {"quotes, dollar, percent, backslash", 1033, R"(/opt/a"b$c%d\e`f/Folivex)", "Folivex.desktop",
       R"(Exec="/opt/a\\"b\\$c%%d\\\\e\\`f/Folivex")"},
  };
  for (const Case& c : cases) {
    CDesktopShortcuts shortcuts(folders, c.language, c.program);
    for (ShortcutPlace place : {ShortcutPlace::Autostart, ShortcutPlace::Desktop, ShortcutPlace::Applications}) {
      EXPECT_FALSE(shortcuts.Exists(place)) << c.label;
      ASSERT_TRUE(shortcuts.Write(place)) << c.label;
      EXPECT_TRUE(shortcuts.Exists(place)) << c.label;
      EXPECT_EQ(shortcuts.PathOf(place).filename(), c.file) << c.label;
      std::ifstream in(shortcuts.PathOf(place));
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_NE(text.find(c.exec), std::string::npos) << c.label << "\n" << text;
      EXPECT_NE(text.find("Comment=医学Folivex快捷方式"), std::string::npos);
      const std::string validate = "desktop-file-validate '" + shortcuts.PathOf(place).string() + "'";
      EXPECT_EQ(std::system(validate.c_str()), 0) << c.label << "\n" << text;
    }
    for (ShortcutPlace place : {ShortcutPlace::Autostart, ShortcutPlace::Desktop, ShortcutPlace::Applications}) {
      shortcuts.Remove(place);
      shortcuts.Remove(place);  // a missing file is fine
      EXPECT_FALSE(shortcuts.Exists(place)) << c.label;
    }
  }

  // A shortcut written again keeps the mode its owner gave it, with the run
  // bit a desktop needs; nothing is left beside it.
  {
    namespace fs = std::filesystem;
    CDesktopShortcuts again(folders, 1033, "/opt/folivex/Folivex");
    const fs::path path = again.PathOf(ShortcutPlace::Desktop);
    struct Mode {
      fs::perms given;
      fs::perms kept;
    } modes[] = {
        {fs::perms::owner_all, fs::perms::owner_all},
        {fs::perms::owner_read | fs::perms::owner_write, fs::perms::owner_all},
        {fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
         fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec},
    };
    ASSERT_TRUE(again.Write(ShortcutPlace::Desktop));
    for (const Mode& m : modes) {
      fs::permissions(path, m.given);
      ASSERT_TRUE(again.Write(ShortcutPlace::Desktop));
      EXPECT_EQ(fs::status(path).permissions(), m.kept) << static_cast<int>(m.given);
      EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), {}), 1);
    }
    again.Remove(ShortcutPlace::Desktop);
  }

  // The autostart entry an older installation named after the program goes
  // with the autostart shortcut.
  CDesktopShortcuts shortcuts(folders, 2052, "/opt/folivex/FolivexBin");
  std::ofstream(folders.autostart / "FolivexBin.desktop") << "[Desktop Entry]\n";
  shortcuts.Remove(ShortcutPlace::Desktop);
  EXPECT_TRUE(std::filesystem::exists(folders.autostart / "FolivexBin.desktop"));
  shortcuts.Remove(ShortcutPlace::Autostart);
  EXPECT_FALSE(std::filesystem::exists(folders.autostart / "FolivexBin.desktop"));
}
