#pragma once
// The ribbon's pictures of the 64-bit add-in, cut from two strips of the
// add-in's own: toolbar_big.png holds 32 x 32 cells side by side,
// toolbar_small.png 16 x 16 cells. Both are read once (with wxImage, which
// needs no display) and kept for the life of the add-in object.
//
// A tag names its picture by the number that begins at its sixth character
// ("btnId12"): 2, 4 and 12 are the big cells 0, 1 and 2, with their
// see-through parts kept; any other n is the small cell at x = 16 n, laid on
// opaque white.

#include "Platform/ComBase.h"
#include "x64Adaptor/WordBridgeInterfaces.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

class CRibbonImages {
public:
    // The number of a tag; nullopt for a tag shorter than six characters.
    // A tag without a number there gives 0; numbers past the range of an
    // int64 stop at its ends, which lie outside every picture.
    static std::optional<std::int64_t> TagNumber(std::string_view tag);

    bool IsLoaded() const { return big_.has_value() && small_.has_value(); }
    // Reads both files from the folder unless read already; false when
    // either cannot be read.
    bool Load(const std::filesystem::path& folder);
    // The same from the files' bytes.
    bool LoadFromMemory(std::string_view bigPng, std::string_view smallPng);

    // S_OK with the picture; S_FALSE when the cell lies outside its strip;
    // E_INVALIDARG for a tag too short to hold a number; E_FAIL when the
    // strips are not loaded.
    HRESULT Cut(std::string_view tag, IRibbonPicture** picture) const;

private:
    struct Strip {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
    };

    static std::optional<Strip> Decode(std::string_view png);

    std::optional<Strip> big_;
    std::optional<Strip> small_;
};
