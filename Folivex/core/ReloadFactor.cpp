#include "Folivex/core/ReloadFactor.h"

#include "Folivex/core/JournalFactorTable.h"

HRESULT CReloadFactor::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IUnknown::kIID && iid != IReloadFactor::kIID) return E_NOINTERFACE;
  *object = static_cast<IReloadFactor*>(this);
  return S_OK;
}

HRESULT CReloadFactor::Reload() {
  // The component calls across its own boundary: nothing may escape.
  try {
    GetJournalFactorTable().Reload();
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}
