#include "CiteUpgradeTool/CiteUpgrade.h"

#include "CiteUpgradeTool/CiteUpgradeTexts.h"
#include "CiteUpgradeTool/DocxDocument.h"
#include "SRC/TraceLog.h"
#include "SRC/WordAddinChannel.h"

namespace fs = std::filesystem;

namespace {

// The add-in reloads its view of the document when told; a missing add-in
// is no failure, and one that does not answer costs only that notice.
void TellAddin() {
  const auto result = WordAddinChannel::Send(WordAddinChannel::kDocumentConverted, Variant(std::int32_t{0}));
  if (result == WordAddinChannel::CallResult::kFailed)
    TRACE_LOG(TraceLevel::Warning, "The word-processor add-in was not told of the converted document");
}

}  // namespace

CiteUpgradeOutcome CCiteUpgrade::Run(const fs::path& source, const fs::path& target) const {
  CDocxDocument document;
  switch (document.Open(source)) {
    case CDocxDocument::OpenResult::kOk: break;
    case CDocxDocument::OpenResult::kUnreadable: return {CiteUpgradeTexts::kOpenFailed, {}, {}};
    case CDocxDocument::OpenResult::kNotPackage: return {CiteUpgradeTexts::kNotDocx, {}, {}};
    case CDocxDocument::OpenResult::kTooLarge: return {CiteUpgradeTexts::kTooLarge, {}, {}};
    case CDocxDocument::OpenResult::kUnsafeNames: return {CiteUpgradeTexts::kUnsafeNames, {}, {}};
    case CDocxDocument::OpenResult::kDamaged: return {CiteUpgradeTexts::kDamaged, {}, {}};
    case CDocxDocument::OpenResult::kBinaryDoc: return {CiteUpgradeTexts::kBinaryDoc, {}, {}};
    case CDocxDocument::OpenResult::kNoFields: return {CiteUpgradeTexts::kNoFields, {}, {}};
  }
  const CitationConversion conversion = converter_(document);
  if (conversion.failed) {
    TRACE_LOG(TraceLevel::Error, "Converting the citation fields of %s failed: %s", source.c_str(), conversion.error.c_str());
    return {CiteUpgradeTexts::kConvertFailed, {}, {}};
  }
  // Nothing converted is no upgrade: no copy is written and the user is told.
  if (conversion.updated == 0) return {{}, CiteUpgradeTexts::kNothingConverted, conversion.report};
  if (!document.SaveAs(target)) return {CiteUpgradeTexts::kSaveFailed, {}, {}};
  TellAddin();
  return {{}, {}, conversion.report};
}

std::string ProposeTargetPath(const std::string& source) {
  const size_t name = source.find_last_of('/') == std::string::npos ? 0 : source.find_last_of('/') + 1;
  const size_t dot = source.find_last_of('.');
  if (dot == std::string::npos || dot < name) return source + "_new";
  return source.substr(0, dot) + "_new" + source.substr(dot);
}

std::string CompleteTargetPath(const std::string& target, const std::string& source) {
  if (fs::path(target).filename().string().find('.') != std::string::npos) return target;
  const fs::path extension = fs::path(source).extension();
  return target + (extension.empty() ? std::string(".docx") : extension.string());
}

bool NeedsReplaceQuestion(const std::string& source, const std::string& target) {
  std::error_code ec;
  return target != source && fs::exists(target, ec);
}
