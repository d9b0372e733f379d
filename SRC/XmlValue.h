#pragma once
// CXmlValue: a value read from a DOM node (an attribute, a node's text). An
// absent attribute is a null value, whose text is empty.

#include <optional>
#include <string>

#include "Platform/Variant.h"

class CXmlValue {
 public:
  CXmlValue() = default;
  explicit CXmlValue(Variant value) : value_(std::move(value)) {}

  const Variant& GetValue() const { return value_; }
  // The value as text (UTF-8), formatted once and kept while the value lives.
  const std::string& GetWideText() const;

 private:
  Variant value_;
  mutable std::optional<std::string> text_;
};
