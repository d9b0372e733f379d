#pragma once
// The least form of the word processor's field collection that the citation
// converter walks: a document's fields in the order of their starts, 1-based,
// read again after every change (a deleted field's successor takes its index).
// Failures throw std::exception; the converter ends its walk on one.

#include <memory>
#include <string>
#include <string_view>

// Field types as the word processor numbers them: only the add-in field is
// told apart, every other field reads as kFieldOther.
inline constexpr int kFieldAddin = 81;
inline constexpr int kFieldOther = -1;

class IDocField {
 public:
  virtual ~IDocField() = default;
  virtual int Type() const = 0;
  // The field's code as its own text (a nested field's code is not part of
  // the code of the field around it). UTF-8.
  virtual std::string GetCodeText() const = 0;
  virtual void SetCodeText(std::string_view text) = 0;
  // The field's private data, stored as the word processor stores it.
  virtual void SetData(std::string_view text) = 0;
  // Removes the field with its result.
  virtual void Delete() = 0;
};

class IDocFields {
 public:
  virtual ~IDocFields() = default;
  virtual long Count() = 0;
  // 1 .. Count(); throws std::out_of_range outside.
  virtual std::unique_ptr<IDocField> Item(long index) = 0;
};
