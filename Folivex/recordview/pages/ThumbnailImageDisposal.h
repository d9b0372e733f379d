#pragma once
// "ThumbnailImage?File=<path>&Width=48&Height=48&Scale=1&AbsSize=0": a PNG
// thumbnail of a picture file for the pages (ThumbnailLayout.h says where
// the picture goes). No page for a missing file, one that is no picture,
// the sizes ThumbnailLayout refuses, and a file CServedFiles does not hold.

#include "Folivex/recordview/pages/WebDisposalBase.h"

class CThumbnailImageDisposal : public CWebDisposalBase {
 public:
  using CWebDisposalBase::CWebDisposalBase;

  bool Process(std::string& mimeType) override;
};
