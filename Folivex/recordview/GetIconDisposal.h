#pragma once
// "GetIcon?File=report.pdf&Type=1": the icon theme's picture for the file's
// type, as PNG with transparency, for the attachment lists of the pages.
// Only the name counts (the file need not exist); Type 1 asks for the small
// icon (16 pixels), anything else for the large one (32).

#include "Folivex/recordview/WebDisposalBase.h"

class CGetIconDisposal : public CWebDisposalBase {
 public:
  static constexpr int kSmallIcon = 16;
  static constexpr int kLargeIcon = 32;

  using CWebDisposalBase::CWebDisposalBase;

  // No page when the theme has no icon for the type.
  bool Process(std::string& mimeType) override;
};
