#pragma once
// CDocxDocument: a word-processor document in its zip package, with the
// fields of its main story ("word/document.xml") in the order of their
// starts. Complex fields (nested ones each an item of their own, whose code
// is only their own instruction text) and simple fields are listed. A field
// that cannot be changed safely is not listed at all: one that begins in one
// paragraph and ends in another, one whose code is deleted text of a tracked
// change, and one whose marks do not pair up (a second separate mark, a
// begin without an end). Everything the tool does not change is kept.

#include <filesystem>
#include <memory>
#include <vector>

#include "CiteUpgradeTool/DocxField.h"
#include "CiteUpgradeTool/DocxPackage.h"
#include "CiteUpgradeTool/IDocFields.h"
#include "SRC/XmlHelper.h"

class CDocxDocument : public IDocFields {
 public:
  enum class OpenResult {
    kOk,
    kUnreadable,   // these five: see CDocxPackage
    kNotPackage,
    kTooLarge,
    kUnsafeNames,
    kDamaged,
    kBinaryDoc,
    kNoFields,    // the main story is missing or does not parse
  };

  OpenResult Open(const std::filesystem::path& path);

  long Count() override;
  std::unique_ptr<IDocField> Item(long index) override;

  bool IsModified() const { return modified_; }
  // Writes the package to `target` (see CDocxPackage::SaveAs); an unchanged
  // document is written with every part as read.
  bool SaveAs(const std::filesystem::path& target) const;

 private:
  static void OnChange(void* owner, bool structure);
  void Scan();

  CDocxPackage package_;
  XmlDocPtr doc_;
  std::vector<DocxFieldNodes> fields_;
  bool stale_ = true;
  bool modified_ = false;
};
