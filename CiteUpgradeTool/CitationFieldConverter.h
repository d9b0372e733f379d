#pragma once
// Old citation fields into the current form. The old add-in kept the cited
// records as XML ("<BramblyNote>") in an add-in field's code; the current one
// reads the code " ADDIN BmFolivex2008REF:REF" and the records, in its own
// XML ("<BmFvNotes>"), from the field's data. Empty old fields
// ("addin BramblyNoteRef") carry nothing and are deleted.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CiteUpgradeTool/IDocFields.h"

inline constexpr int kCitationFieldCount = 45;
// The current add-in stores a field's data in a buffer of this many UTF-16
// units, terminator included.
inline constexpr std::size_t kMaxFieldData = 0x7F00;

struct CitationConversion {
  int updated = 0;
  // "处理完成\n共更新 %d 个Word域" with the number of rewritten fields.
  std::string report;
  // Set when an error ended the walk (the fields before it stay converted).
  bool failed = false;
  std::string error;
};

// Walks the fields, rewriting old citations and deleting empty ones.
CitationConversion ConvertCitationFields(IDocFields& fields);

// The field names of the old format (read, any letter case) and the ids the
// current one writes, by position.
const std::array<std::string, kCitationFieldCount>& OldCitationFieldNames();
const std::array<std::string, kCitationFieldCount>& NewCitationFieldIds();

// Escapes the markup characters in the values of old XML that does not
// parse; changes the text in place.
void RepairOldNoteXml(std::string& text, const std::array<std::string, kCitationFieldCount>& oldNames);

// Removes the decimal digits at the end of the text and returns them as a
// number: 0 when there are none, the largest value when they overflow it.
std::uint64_t SplitTrailingNumber(std::string& text);
