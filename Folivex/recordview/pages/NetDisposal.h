#pragma once
// The pages of saved web pages: "NETID:<id>/<entry>" serves one entry of the
// pack registered under the id (SnapshotList). HTML entries are served with
// their scripts blocked (PagePolicy.h) and without a charset, so that the
// page's own declaration decides.

#include "Folivex/recordview/pages/WebDisposalBase.h"

class CNetDisposal : public CWebDisposalBase {
 public:
  using CWebDisposalBase::CWebDisposalBase;

  bool Process(std::string& mimeType) override;
};
