/*
 * Maps the item code of a clicked search-tree node to the fixed text recorded for that click, in
 * one switch without state.
 */
#include "Folivex/onlinesearch/search/SearchNodes.h"

namespace SearchNodes {

const char* UsageKeyOf(int code) {
  switch (code) {
    case 3: return "OnlineSearchPubmed";
    case 4: return "OnlineSearchCnki";
    case 5: return "OnlineSearchWanfang";
    case 6: return "OnlineSearchPerioscan";
    case 7: return "OnlineSearchGoogleScholar";
    case 31: return "BrowserSearchPubmed";
    case 32: return "BrowserSearchCnki";
    case 33: return "BrowserSearchGoogle";
    case 34: return "BrowserSearchWebOfScience";
    case 51: return "PUBMED";
    case 52: return "CNKI";
    case 54: return "WANFANG";
    case 60: return "PUBMED_TASK";
    case 61: return "CNKI_TASK";
    case 62: return "WANFANG_TASK";
    // The heading nodes 0, 2, 30 and 50 end here, so callers must expect null.
    default: return nullptr;
  }
}

}  // namespace SearchNodes
