// Link and path texts of records (typed, imported, left by other programs)
// as the opener and the attachments tab read them: the decision, the file
// address decoding and the names cut out of stored paths must hold up.
#include <cstdint>
#include <string_view>

#include "Folivex/recordview/attachments/AdjunctRules.h"
#include "Folivex/ui/ExternalOpener.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ExternalOpenDecision decision = DecideExternalOpen(text);
  if (decision.kind != ExternalOpenKind::Refused && decision.target.empty()) __builtin_trap();
  if (decision.kind == ExternalOpenKind::Refused && decision.message.empty()) __builtin_trap();
  AdjunctRules::TitleOfPath(text);
  AdjunctRules::DropKind(text);
  AdjunctRules::ClickPreviewPage(text);
  AdjunctRules::FirstPreviewPage(text, true);
  AdjunctRules::ProposeSaveAs(text);
  return 0;
}
