#pragma once
// "GetIcon?File=report.pdf&Type=1": the icon theme's picture for the file's
// type, as PNG with transparency, for the attachment lists of the pages.
// Only the name counts (the file need not exist); Type 1 asks for the small
// icon (16 pixels), anything else for the large one (32).

#include <cstdint>
#include <string>
#include <vector>

#include "Folivex/recordview/pages/WebDisposalBase.h"

// The icon theme's picture for a file name's type at `size` pixels, as PNG
// with transparency; empty when the theme has none. The attachment list
// shows the same icons.
std::vector<std::uint8_t> FileTypeIconPng(const std::string& fileName, int size);

class CGetIconDisposal : public CWebDisposalBase {
 public:
  static constexpr int kSmallIcon = 16;
  static constexpr int kLargeIcon = 32;

  using CWebDisposalBase::CWebDisposalBase;

  // No page when the theme has no icon for the type.
  bool Process(std::string& mimeType) override;
};
