/*
 * Keeps a single opener, built on first use, and passes page requests to it; with none set the
 * answer is null.
 */
#include "Folivex/shell/frame/SearchComponents.h"

#include <utility>

namespace {

SearchPageOpener& Opener() {
  static SearchPageOpener opener;
  return opener;
}

}  // namespace

void SetSearchPageOpener(SearchPageOpener opener) { Opener() = std::move(opener); }

CComPtr<ISearchTermTarget> OpenSearchPage(int searchNode, int pageSet) {
  return Opener() ? Opener()(searchNode, pageSet) : nullptr;
}
