#pragma once
// CCiteUpgrade: one press of "确定(&O)" after the replace question, without
// windows: the source document is opened, its old citation fields converted,
// the result written to the target and the running word-processor add-in
// told. Nothing is written when a step fails, and the target is replaced
// only as a whole (see CDocxPackage::SaveAs).

#include <filesystem>
#include <functional>
#include <string>

#include "CiteUpgradeTool/CitationFieldConverter.h"

struct CiteUpgradeOutcome {
  // The failure to show with the caption "错误"; empty on success.
  std::string error;
  // Nothing failed, but nothing was done either: told with the caption
  // "提示" (no fields to convert).
  std::string notice;
  // The converter's report for the status text; empty when it failed.
  std::string report;
};

class CCiteUpgrade {
 public:
  using Converter = std::function<CitationConversion(IDocFields&)>;
  // Tests plant a failing converter here.
  explicit CCiteUpgrade(Converter converter = ConvertCitationFields) : converter_(std::move(converter)) {}

  CiteUpgradeOutcome Run(const std::filesystem::path& source, const std::filesystem::path& target) const;

 private:
  Converter converter_;
};

// The target proposed for a chosen source: "_new" before the extension of
// the file name, or after the name when it has none.
std::string ProposeTargetPath(const std::string& source);
// A chosen target without an extension gets the source's (".docx" when the
// source has none either).
std::string CompleteTargetPath(const std::string& target, const std::string& source);
// Whether the replace question is asked: the target exists and is not the
// source itself.
bool NeedsReplaceQuestion(const std::string& source, const std::string& target);
