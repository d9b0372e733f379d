#pragma once
// The running auto-update server as the configuration sees it: when the
// auto-update schedule changes, the new values are pushed to the server so
// that it need not be restarted. A server that does not run reads
// CONFIG/UPDATE of "Config.xml" itself when it starts.

#include "Platform/ComBase.h"

class IUpdateInfoSink {
 public:
  virtual ~IUpdateInfoSink() = default;

  // True when the server runs and could be reached (started if need be);
  // only then are the calls below made.
  virtual bool Connect() = 0;

  // Records one update fetches.
  virtual HRESULT SetOneCount(long count) = 0;
  virtual HRESULT SetShowUpdateTip(bool show) = 0;
  virtual HRESULT GetUseAutoUpdate(bool* use) = 0;
  virtual HRESULT SetUseAutoUpdate(bool use) = 0;
  // E_INVALIDARG for a schedule the server refuses (cycle above 3, weekday
  // above 6, a time negative or at or after 23:00).
  virtual HRESULT SetPolicyTimer(long cycle, long week, long time) = 0;
  // Makes the next pass due at once (the server writes its stamp).
  virtual HRESULT MarkUpdateDue() = 0;
};
