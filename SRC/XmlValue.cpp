/*
 * Turns the stored variant into text on the first request, then reuses it.
 */
#include "SRC/XmlValue.h"

#include "SRC/VariantToString.h"

const std::string& CXmlValue::GetWideText() const {
  if (!text_) text_ = VariantToString(value_);
  return *text_;
}
