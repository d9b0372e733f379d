#pragma once
// What the user is told when an import into a folder has run: how many
// records went in, what was left out and why (the engine's own account), or
// why nothing could be read. An import the user cancelled, in its dialog or
// while it ran, tells nothing.
//
// The engine answers S_OK for an import that lost nothing, S_FALSE with its
// account of the losses in the last error text, S_FALSE without a text when
// its dialog was cancelled, E_ABORT when it was cancelled while it ran
// (nothing stored), and a failure with its reason otherwise.

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/ComBase.h"

struct ImportReport {
  std::string text;
  // The box's icon: information for an import that lost nothing, warning
  // for one that left something out or read nothing.
  bool warning = false;
};

inline constexpr const char* kImportReportCaption = "导入";

// `imported`: the records stored; `engineText`: the engine's account (its
// last error text, or the failure's description).
std::optional<ImportReport> DescribeImport(HRESULT ran, std::int32_t imported, const std::string& engineText);
