/*
 * Holds the decisions of the settings pages as functions without windows, so the pages only pass
 * values in and apply the answers. Most come in pairs with a stored value on one side and a list
 * or radio position on the other. WriteSharedProxySettings is the exception, as it writes to an
 * object.
 */
#include "Folivex/shell/setup/SetupPageRules.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "FolIO/ISharedSettings.h"
#include "Platform/ComPtr.h"
#include "SRC/ProxySettings.h"

namespace SetupPageRules {

// The two functions undo each other for 1, 3 and 7; 5 days gives position 0, which gives back 1.
int PeriodPosition(int days) { return days == 3 ? 1 : days == 7 ? 2 : 0; }
int PositionPeriod(int position) { return position == 1 ? 3 : position == 2 ? 7 : 1; }

ProxyEnabling ProxyEnablingOf(int type, bool authentication) {
  const bool box = type == 1 || type == 2;
  return ProxyEnabling{type == 2, box, box && authentication};
}

std::optional<ProxyRefusal> CheckProxy(int type, std::string_view ip, std::string_view portText, int& port) {
  const ProxyRefusal noAddress{"请输入IP地址", 1044};
  const ProxyRefusal noPort{"请输入端口号", 1041};
  // The download code pastes an own server into a proxy URL: a scheme, a
  // user part or a path there would send every request astray.
  if (type == 2 && !IsProxyHost(ip)) return noAddress;
  if (type == 2 && portText.empty()) return noPort;
  // The port is 0 on every later path that does not parse a valid number.
  port = 0;
  if (portText.empty()) return std::nullopt;
  const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // The whole text must be the number: "80a" stops early, "70000" is out of range, and both are
  // refused for types 0 and 1 as well.
  if (error != std::errc() || end != portText.data() + portText.size() || port < 0 || port > 65535 ||
      (type == 2 && !IsProxyPort(port))) {
    port = 0;
    return noPort;
  }
  return std::nullopt;
}

long WriteSharedProxySettings(ISharedSettings& shared, const tagProxyInfo& info) {
  CComPtr<ISharedProxySettings> proxy;
  HRESULT hr = shared.GetProxySettings(&proxy);
  // Success without an object still has to reach the caller as a failure.
  if (FAILED(hr) || !proxy) return FAILED(hr) ? hr : E_POINTER;
  const bool withCredentials = info.Type != 0 && info.Authentication;
  // Building the list runs all five setters before the loop looks at a result, so a failed SetType
  // does not keep the others from running.
  for (HRESULT step : {proxy->SetType(info.Type), proxy->SetServer(info.IP), proxy->SetPort(info.Port),
                       proxy->SetUserName(withCredentials ? info.UserName : std::string()),
                       proxy->SetPassword(withCredentials ? info.Password : std::string())})
    if (FAILED(step)) return step;
  return S_OK;
}

int MarkTimePosition(int markTime) {
  // A stored 5 gives position 4; a stored 2 gives -1, and MarkTimeOfPosition then hands the 2 back
  // unchanged.
  const auto* found = std::find(std::begin(kMarkTimes), std::end(kMarkTimes), markTime);
  return found == std::end(kMarkTimes) ? -1 : static_cast<int>(found - std::begin(kMarkTimes));
}

int MarkTimeOfPosition(int position, int storedMarkTime) {
  return position >= 0 && position < static_cast<int>(std::size(kMarkTimes)) ? kMarkTimes[position] : storedMarkTime;
}

std::vector<std::string> UpRangeEntries(int upRange, int& selected) {
  std::vector<std::string> entries(std::begin(kUpRanges), std::end(kUpRanges));
  const std::string shown = upRange == -1 ? "1000" : std::to_string(upRange);
  // 300 is found at position 1, while 70 is appended as a ninth entry and selected at 8.
  const auto found = std::find(entries.begin(), entries.end(), shown);
  if (found != entries.end()) {
    selected = static_cast<int>(found - entries.begin());
  } else {
    entries.push_back(shown);
    selected = static_cast<int>(entries.size()) - 1;
  }
  return entries;
}

UpdateEnabling UpdateEnablingOf(bool use, int cyclePosition) {
  return UpdateEnabling{use, use, use && cyclePosition != 0, use};
}

void TimeOfDay(int time, int& hour, int& minute) {
  // 1440 is already the next day and becomes 540, shown as 9:00; 545 gives 9:05.
  if (time < 0 || time >= 1440) time = 540;
  hour = time / 60;
  minute = time % 60;
}

bool IsUpdateTimeAccepted(int hour, int minute) {
  return hour >= 0 && hour <= kLatestUpdateHour && minute >= 0 && minute < 60;
}

}  // namespace SetupPageRules
