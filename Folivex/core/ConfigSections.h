#pragma once
// The sections of "Config.xml" as records, with the defaults a missing key
// reads as. Each record is read and written whole by COperateConfig; callers
// keep their own copies.
//
// "Config.xml" is shared with the auto-update server, which reads
// CONFIG/UPDATE with the same names and defaults.

#include <cstdint>
#include <map>
#include <string>

#include <libxml/tree.h>

// CONFIG/SETUP/PROXY
struct tagProxyInfo {
  int Type = 0;  // 0 no proxy, 1 the system's settings, 2 the server given here
  bool Authentication = false;
  std::string IP;
  int Port = 0;
  std::string UserName;
  std::string Password;
  friend bool operator==(const tagProxyInfo&, const tagProxyInfo&) = default;
};

// CONFIG/SETUP/NORMAL. The three shortcut flags mirror what the general
// settings page finds on the system; they are not stored.
struct tagNormalInfo {
  bool StartWithWindows = false;
  bool DesktopShortcut = false;
  bool QuickLaunchShortcut = false;
  bool AutoDetectUpdateInfo = false;
  int TodayInfoPeriod = 0;  // days between openings of the news window: 1, 3 or 7
  double LastTodayDate = 0;  // automation date of the last change of the section
  friend bool operator==(const tagNormalInfo&, const tagNormalInfo&) = default;
};

// CONFIG/SETUP/READ_MARK
struct tagReadMark {
  int MarkTime = 5;  // seconds shown before a record counts as read; -1 never
  std::string Tag1, Tag2, Tag3, Tag4, Tag5;
  friend bool operator==(const tagReadMark&, const tagReadMark&) = default;
};

// CONFIG/SETUP/COLOR: COLORREF values of the literature list.
struct tagListColor {
  std::uint32_t Background = 0;
  std::uint32_t OddLine = 0;
  std::uint32_t EvenLine = 0;
  std::uint32_t SelectedLine = 0;
  std::uint32_t SelectedLineNofocus = 0;
  std::uint32_t Text = 0;
  std::uint32_t SelectedText = 0;
  friend bool operator==(const tagListColor&, const tagListColor&) = default;
};

// CONFIG/SETUP/FOLDER: which special nodes the folder tree shows.
struct tagFolderDisplay {
  bool Root = true;
  bool Import = true;
  bool Modify = true;
  bool Read = true;
  bool Update = true;
  bool Search = true;
  bool Recycle = true;
  friend bool operator==(const tagFolderDisplay&, const tagFolderDisplay&) = default;
};

// CONFIG/SETUP/LITERATURE_LIST/HEADER/SHOW
struct tagLiteratureList {
  bool Num = true;
  bool ReadMark = true;
  bool Abstract = true;
  bool FullText = true;
  friend bool operator==(const tagLiteratureList&, const tagLiteratureList&) = default;
};

// CONFIG/SETUP/FONT/<key>; keys in use: "CONTENT", "LIST", "FORMATVIEW".
struct tagFontInfo {
  std::string Name = "宋体";
  int Size = 12;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  friend bool operator==(const tagFontInfo&, const tagFontInfo&) = default;
};

// CONFIG/UPDATE, read by the auto-update server as well.
struct tagUpdateInfo {
  bool Use = true;
  int Cycle = 0;    // 0 daily, 1 weekly, 2 every two weeks, 3 every four weeks
  int Week = 1;     // 0 Sunday .. 6 Saturday
  int Time = 540;   // minutes after midnight
  int UpRange = 50;  // records one update fetches
  bool ShowTip = true;
  friend bool operator==(const tagUpdateInfo&, const tagUpdateInfo&) = default;
};

// CONFIG/SEARCH_REPEAT: options of the duplicate search and, per field name,
// whether it compares that field.
struct tagSearchRepeat {
  bool Latest = false;
  bool WithFullFile = false;
  bool WithPic = false;
  bool WithNote = false;
  bool DeleteToRecycle = true;
  std::map<std::string, bool> Fields;
};

// One FIELD of CONFIG/FIELDLIST: a column of the literature list.
struct tagFieldInfo {
  int FieldId = 0;
  int Order = 0;
  bool Display = true;
  bool Main = true;
  std::string Name;
  std::string Caption;
  int Width = 100;
  int AdvancedSortIndex = 0;  // 1-5 the default sort row, 0 none
  std::string AdvancedSortOrder;  // "ASC", "DESC" or empty
};

// Reading and writing one section element; writers go in the key order of
// the file, so a new key is added after the existing ones.
namespace ConfigSections {

void Read(xmlNodePtr section, tagProxyInfo& info);
void Write(xmlNodePtr section, const tagProxyInfo& info);
// A missing date reads as `defaultDate`.
void Read(xmlNodePtr section, tagNormalInfo& info, double defaultDate);
// LastTodayDate is written as `now`, the time of the change.
void Write(xmlNodePtr section, const tagNormalInfo& info, double now);
void Read(xmlNodePtr section, tagReadMark& info);
void Write(xmlNodePtr section, const tagReadMark& info);
void Read(xmlNodePtr section, tagListColor& info);
void Write(xmlNodePtr section, const tagListColor& info);
void Read(xmlNodePtr section, tagFolderDisplay& info);
void Write(xmlNodePtr section, const tagFolderDisplay& info);
void Read(xmlNodePtr section, tagLiteratureList& info);
void Write(xmlNodePtr section, const tagLiteratureList& info);
void Read(xmlNodePtr section, tagFontInfo& info);
void Write(xmlNodePtr section, const tagFontInfo& info);
void Read(xmlNodePtr section, tagUpdateInfo& info);
void Write(xmlNodePtr section, const tagUpdateInfo& info);
void Read(xmlNodePtr section, tagSearchRepeat& info);
// Sets CHECKED only on FIELD children already there: the set of fields comes
// from the shipped file.
void Write(xmlNodePtr section, const tagSearchRepeat& info);
void Read(xmlNodePtr field, tagFieldInfo& info);
void Write(xmlNodePtr field, const tagFieldInfo& info);

}  // namespace ConfigSections
