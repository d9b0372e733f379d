// "userconfig.xml" as any version or hand may have left it: picking the
// next tip of each group and recording a dismissed one must hold up.
#include <cstdint>
#include <string_view>

#include "Folivex/ui/FeatureTips.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CXmlDocument document;
  if (!document.LoadXml(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  for (int round = 0; round < 3; ++round) {
    const std::string picture = FeatureTips::PickFeatureTip(document, FeatureTips::kLiteratureGroup, 1);
    FeatureTips::TipKindOf(picture);
    FeatureTips::MarkTipDismissed(document, picture);
  }
  FeatureTips::PickFeatureTip(document, FeatureTips::kSearchGroup, 2);
  FeatureTips::PickFeatureTip(document, FeatureTips::kBrowserGroup, 3);
  FeatureTips::MarkTipDismissed(document, "Browse.bmp");
  FeatureTips::MarkTipDismissed(document, "Dir.bmp");
  return 0;
}
