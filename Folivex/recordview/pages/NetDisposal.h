#pragma once
// The pages of saved web pages: "NETID:<id>/<entry>" serves one entry of the
// pack registered under the id (SnapshotList). HTML entries are served with
// their scripts blocked (WebPagePolicy.h) and without a charset, so that the
// page's own declaration decides; their frames may show entries of the same
// pack and nothing else.

#include "Folivex/recordview/pages/WebDisposalBase.h"

#include <string>
#include <string_view>

class CNetDisposal : public CWebDisposalBase {
 public:
  using CWebDisposalBase::CWebDisposalBase;

  bool Process(std::string& mimeType) override;
};

// The content policy of the saved page at `urlPath` ("/NETID:<id>/..."): an
// outside page whose frames may show the entries of its own pack, when the
// id names one.
std::string SavedPageContentPolicy(std::string_view urlPath);
