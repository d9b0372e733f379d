#pragma once
// A saved search strategy in a stream: a 4-byte little-endian byte count,
// then the UTF-16LE text of the XML document "Root/Policy" under which the
// search setting saved itself. Saved tasks carry it (IImportPlugin's
// SavePolicy and LoadPolicy).

#include "FolIO/plugin/ISearchSetting.h"
#include "Platform/IStream.h"
#include "SRC/DomDocument.h"
#include "SRC/DomNode.h"

#include <cstdint>

namespace Perioscan {

// The largest strategy read back; a longer count is a damaged stream.
inline constexpr std::uint32_t kMaxPolicyBytes = 1u << 20;

HRESULT WritePolicy(IStream* stream, ISearchSetting* setting);

// Reads one strategy and hands back its "Policy" node (kept alive by
// `document`). E_FAIL, with the stream's bytes consumed as far as read, for
// a short stream, an odd or oversized count or a text that is not the
// document; nothing is loaded then.
HRESULT ReadPolicy(IStream* stream, CDomDocument& document, CDomNode& policy);

} // namespace Perioscan
