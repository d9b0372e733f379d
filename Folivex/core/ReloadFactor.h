#pragma once
// CReloadFactor: the callback the journal search component calls when it
// has changed the journals' impact factors. It reads the factor table anew,
// which tells the literature list to redraw its factor column.
//
// The caller keeps it on its stack for the component's lifetime: its
// reference count does nothing.

#include "Platform/ComBase.h"

struct IReloadFactor : IUnknown {
  static constexpr IID kIID = GuidLiteral("{3C3B8C71-4F0E-4E7D-9B2A-6D1E3F5A8C20}");
  virtual HRESULT Reload() = 0;
};

class CReloadFactor final : public IReloadFactor {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override;
  using IUnknown::QueryInterface;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // S_OK; E_FAIL when the table could not be read (it is empty then).
  HRESULT Reload() override;
};
