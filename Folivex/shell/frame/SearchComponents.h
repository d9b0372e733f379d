#pragma once
// The two outside search components the main frame drives, and the search
// object of an online-search page that takes their results. The components
// are installed separately: their commands are enabled only while their
// classes are registered.

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/ComBase.h"
#include "Platform/ComPtr.h"
#include "Platform/WindowMessages.h"

struct ISysTable;
struct IReloadFactor;

namespace SearchComponentClasses {
inline constexpr CLSID MeshSearch = GuidLiteral("{C41A37AA-7C75-4DDD-9B40-4787EA37CD87}");
inline constexpr CLSID JournalSearch = GuidLiteral("{A2F23620-3289-466A-AD40-F722118564B8}");
}  // namespace SearchComponentClasses

// The search object of an online-search page.
struct ISearchTermTarget : IUnknown {
  static constexpr IID kIID = GuidLiteral("{57CCEFD4-6D60-4A62-9440-E8F9E2C39094}");
  virtual HRESULT SetMeshSearch(IUnknown* component) = 0;
  virtual HRESULT SetJournalSearch(IUnknown* component) = 0;
  // Kind 1 a MeSH term, 2 a journal.
  virtual HRESULT AddItem(const std::string& text, std::int32_t kind) = 0;
};

// What both components offer: set-up, their modal dialog, and the chosen
// terms handed over one at a time to an attached search object.
struct ISearchComponent : IUnknown {
  virtual HRESULT Initialize(HWND owner, ISysTable* systemTable) = 0;
  virtual HRESULT ShowDialog(std::int32_t first, std::int32_t second) = 0;
  virtual HRESULT GetPendingCount(std::int32_t* count) = 0;
  virtual HRESULT TakeNext(std::int32_t flags, std::string* text) = 0;
  virtual HRESULT SetTarget(ISearchTermTarget* target) = 0;
};

struct IMeshSearch : ISearchComponent {
  static constexpr IID kIID = GuidLiteral("{D61D5443-C64D-40F5-A640-0BF2DACAD44F}");
};

struct IJournalSearch : ISearchComponent {
  static constexpr IID kIID = GuidLiteral("{24CD8061-BCB3-434E-B040-96318FC1A14E}");
  virtual HRESULT SetReloadCallback(IReloadFactor* callback) = 0;
  // 1 an English search, 2 a Chinese search, other values none.
  virtual HRESULT GetKind(std::int32_t* kind) = 0;
};

// The online-search page's side, installed by the online search while its
// windows exist: selects the search tree's node whose item data is
// `searchNode` and answers the search object of the first page of page set
// `pageSet` (0 the first, 1 the second), or null. Without it the components'
// choices have nowhere to go.
using SearchPageOpener = std::function<CComPtr<ISearchTermTarget>(int searchNode, int pageSet)>;
void SetSearchPageOpener(SearchPageOpener opener);
CComPtr<ISearchTermTarget> OpenSearchPage(int searchNode, int pageSet);
