#pragma once
// What the settings pages decide, apart from their windows: which controls
// are enabled, what a page may store, and how stored values map to the
// choices a page offers. A stored value that no choice offers is kept as it
// is rather than turned into another.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Folivex/core/ConfigSections.h"

struct ISharedSettings;

namespace SetupPageRules {

// --- general page -------------------------------------------------------
// The portal window's period in days and the position of its list
// ("每天显示", "隔3天显示", "隔7天显示"): 3 and 7 have their own, any other is
// daily.
int PeriodPosition(int days);
int PositionPeriod(int position);

// --- proxy page -----------------------------------------------------------
struct ProxyEnabling {
  bool server = false;              // the address and port group (type 2)
  bool authenticationBox = false;   // the check box (type 1 or 2)
  bool authenticationFields = false;
};
ProxyEnabling ProxyEnablingOf(int type, bool authentication);

struct ProxyRefusal {
  const char* warning;  // shown with the caption "提示"
  int focusId;          // the box that gets the focus
};
// The record to store from the page's values, or the refusal: an own server
// (type 2) needs an address that is a host name or an IP literal (no
// scheme, "@", "/" or blanks) and a port from 1 to 65535. An empty port
// stores 0; a port that is no number a port can be is refused like an
// empty one.
std::optional<ProxyRefusal> CheckProxy(int type, std::string_view ip, std::string_view portText, int& port);

// The download code reads only the shared settings: they take the type,
// address and port, and the user name and password only while
// authentication is on (empty otherwise). Failures of the object are
// returned, the first one.
long WriteSharedProxySettings(ISharedSettings& shared, const tagProxyInfo& info);

// --- reading-mark timing page ---------------------------------------------
// The MarkTime of each radio, in radio order.
inline constexpr int kMarkTimes[] = {-1, 0, 1, 3, 5, 10};
// The radio of a stored MarkTime; -1 for a value no radio offers.
int MarkTimePosition(int markTime);
// What to store: the radio's value, or the stored value when no radio is on.
int MarkTimeOfPosition(int position, int storedMarkTime);

// --- automatic-update page ------------------------------------------------
inline constexpr const char* kCycles[] = {"每天", "一周", "二周", "四周"};
inline constexpr const char* kWeekdays[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
inline constexpr const char* kUpRanges[] = {"1000", "300", "200", "100", "50", "20", "10", "5"};

// The texts of the download limit list for a stored UpRange: the fixed
// eight, plus the stored value at the end when none of them shows it (-1
// shows as "1000"). `selected` receives the position showing it.
std::vector<std::string> UpRangeEntries(int upRange, int& selected);

struct UpdateEnabling {
  bool time = false;   // the time picker
  bool cycle = false;
  bool week = false;   // a weekday only for weekly cycles
  bool range = false;
};
UpdateEnabling UpdateEnablingOf(bool use, int cyclePosition);

// The hour and minute a stored Time shows: minutes after midnight, 09:00 for
// a value outside the day.
void TimeOfDay(int time, int& hour, int& minute);

// The auto-update server refuses a start at or after 23:00 (a run must end
// within the day): the page refuses it before anything is stored.
inline constexpr int kLatestUpdateHour = 22;
inline constexpr const char* kLateUpdateWarning = "自动更新时间不能晚于22:59，请重新设置更新时间。";
bool IsUpdateTimeAccepted(int hour, int minute);

}  // namespace SetupPageRules
