// One field's code as a document carries it, walked by the citation
// converter: the old XML is parsed, repaired and turned into new data.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "CiteUpgradeTool/CitationFieldConverter.h"

namespace {

// The word processor's collection with the one field.
class OneField : public IDocFields, public IDocField {
 public:
  explicit OneField(std::string code) : code_(std::move(code)) {}
  long Count() override { return deleted_ ? 0 : 1; }
  std::unique_ptr<IDocField> Item(long) override { return std::make_unique<Ref>(*this); }
  int Type() const override { return kFieldAddin; }
  std::string GetCodeText() const override { return code_; }
  void SetCodeText(std::string_view text) override { code_ = text; }
  void SetData(std::string_view text) override { data_ = text; }
  void Delete() override { deleted_ = true; }

  std::string data_;

 private:
  struct Ref : IDocField {
    explicit Ref(OneField& field) : field(field) {}
    int Type() const override { return field.Type(); }
    std::string GetCodeText() const override { return field.GetCodeText(); }
    void SetCodeText(std::string_view text) override { field.SetCodeText(text); }
    void SetData(std::string_view text) override { field.SetData(text); }
    void Delete() override { field.Delete(); }
    OneField& field;
  };
  std::string code_;
  bool deleted_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OneField field(std::string(reinterpret_cast<const char*>(data), size));
  const CitationConversion result = ConvertCitationFields(field);
  // Converted data always fits the add-in's buffer.
  if (result.updated == 1 && (field.data_.empty() || field.data_.size() > 3 * kMaxFieldData)) __builtin_trap();
  std::string text(reinterpret_cast<const char*>(data), size);
  RepairOldNoteXml(text, OldCitationFieldNames());
  return 0;
}
