/*
 * Passes each settings call on to the IUpdateManager that Connect obtains and keeps in server_.
 * Connect has to succeed first: before that, and after a failed Connect, the other methods return
 * E_POINTER without reaching a server.
 */
#include "Folivex/core/UpdateServerSink.h"

bool CUpdateServerSink::Connect() {
  // Cleared first, so a failed reconnect doesn't leave the earlier server in use.
  server_ = nullptr;
  IUnknown* server = getServer_ ? getServer_() : nullptr;
  return server && SUCCEEDED(server->QueryInterface(&server_)) && server_;
}

HRESULT CUpdateServerSink::SetOneCount(long count) {
  return server_ ? server_->put_OneCount(static_cast<std::int32_t>(count)) : E_POINTER;
}

HRESULT CUpdateServerSink::SetShowUpdateTip(bool show) {
  return server_ ? server_->put_ShowUpdateTip(show ? VARIANT_TRUE : VARIANT_FALSE) : E_POINTER;
}

HRESULT CUpdateServerSink::GetUseAutoUpdate(bool* use) {
  if (!server_ || !use) return E_POINTER;
  VARIANT_BOOL value = VARIANT_FALSE;
  // *use is written even when this call fails, so callers must check the result before they rely
  // on it.
  const HRESULT hr = server_->get_UseAutoUpdate(&value);
  *use = value != VARIANT_FALSE;
  return hr;
}

HRESULT CUpdateServerSink::SetUseAutoUpdate(bool use) {
  return server_ ? server_->put_UseAutoUpdate(use ? VARIANT_TRUE : VARIANT_FALSE) : E_POINTER;
}

HRESULT CUpdateServerSink::SetPolicyTimer(long cycle, long week, long time) {
  return server_ ? server_->SetPolicyTimer(static_cast<std::int32_t>(cycle), static_cast<std::int32_t>(week),
                                           static_cast<std::int32_t>(time))
                 : E_POINTER;
}

HRESULT CUpdateServerSink::MarkUpdateDue() { return server_ ? server_->MarkUpdateDue() : E_POINTER; }
