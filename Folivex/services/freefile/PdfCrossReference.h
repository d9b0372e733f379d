#pragma once
// Whether a PDF's cross-reference holds: every object it names as in use
// starts where it says. The PDF reader looks an object up only when a page
// needs it, so a file cut in its middle whose end still names the old
// offsets opens, and its later pages come out blank or not at all; checked
// here, the file is known broken before it is kept.
//
// The check follows the sections from the last "startxref" through each
// /Prev (and a hybrid file's /XRefStm): tables ("xref" ... "trailer") and
// cross-reference streams (uncompressed or FlateDecode, with or without a
// PNG predictor). Objects kept inside object streams have no offset of
// their own and are left to the reader.

#include <string_view>

enum class CrossReference {
  kHolds,
  // A section is missing or unreadable, or an offset does not point at
  // "<number> <generation> obj" of its own object.
  kBroken,
  // Written in a form this check does not decode (another filter or
  // predictor): judged by the reader alone.
  kUnchecked,
};

// `pdf` ends with the file's last "%%EOF"; offsets count from its start.
CrossReference CheckCrossReference(std::string_view pdf);
