/*
 * Provides in-memory feed items and a manager that finds them by ID, for tests of code that
 * reaches the feeds through the system manager. Creating a FeedsInstalled puts its manager there
 * and destroying it takes the manager out, so it must live as long as the code under test runs.
 * AddItem stores an empty item and returns it for the test to fill; GetRssItem later hands out
 * that same object. Calls outside item look-up do nothing or report that they are not implemented.
 */
#pragma once
// A feed manager holding a few items in memory, standing in for the feed
// engine where only item look-ups matter.

#include <array>
#include <map>

#include "Folivex/core/SysManager.h"
#include "Platform/ComObject.h"
#include "rss/IRssManager.h"

namespace Folivex::Test {

class FakeRssItem final : public CComObjectRoot<IRssItem> {
 public:
  std::array<Variant, emRIFieldCount> values;

  HRESULT get_State(RI_STATE* pVal) override {
    *pVal = static_cast<RI_STATE>(0);
    return S_OK;
  }
  HRESULT put_State(RI_STATE) override { return S_OK; }
  HRESULT get_Value(RI_Field field, Variant* pVal) override {
    if (!pVal) return E_POINTER;
    // The field is used as an array index, so it is checked against both ends first.
    if (field < 0 || field >= emRIFieldCount) return E_INVALIDARG;
    *pVal = values[static_cast<size_t>(field)];
    return S_OK;
  }
  HRESULT Delete() override { return S_OK; }
};

class FakeRssManager final : public CComObjectRoot<IRssManager> {
 public:
  std::map<ULONG, CComPtr<FakeRssItem>> items;

  HRESULT Open(const std::string&) override { return S_OK; }
  HRESULT get_RootFolders(IRssFolderCollection**) override { return E_NOTIMPL; }
  HRESULT AddFolder(const std::string&, IRssFolder**) override { return E_NOTIMPL; }
  HRESULT get_DownManager(IRssDownManager**) override { return S_FALSE; }
  // Follows the COM rules: the result is null before the search, an unknown ID gives S_FALSE
  // rather than an error, and a found item gets a reference that the caller must release.
  HRESULT GetRssItem(ULONG id, IRssItem** item) override {
    *item = nullptr;
    const auto it = items.find(id);
    if (it == items.end()) return S_FALSE;
    *item = it->second.Get();
    (*item)->AddRef();
    return S_OK;
  }
};

// Puts the fake into the system manager for one test.
class FeedsInstalled {
 public:
  FeedsInstalled() : manager(MakeComObject<FakeRssManager>()) {
    GetSysManager()->m_pRssManager = CComPtr<IUnknown>(static_cast<IUnknown*>(static_cast<IRssManager*>(manager.Get())));
  }
  // Sets the pointer to null rather than back to an earlier manager, so two of these must not
  // overlap.
  ~FeedsInstalled() { GetSysManager()->m_pRssManager = nullptr; }

  // The reference stays valid because the map holds the item. Adding the same ID again replaces
  // the item, and the earlier reference must not be used after that.
  FakeRssItem& AddItem(ULONG id) {
    CComPtr<FakeRssItem> item = MakeComObject<FakeRssItem>();
    manager->items[id] = item;
    return *item;
  }

  CComPtr<FakeRssManager> manager;
};

}  // namespace Folivex::Test
