#pragma once
// The details of one record as the duplicate result dialog shows them: the
// folders that hold it, then every field of the general type that has a
// value, each under its caption. Written as HTML for the detail box: texts
// escaped, captions bold and padded with ideographic spaces to five
// characters so the values line up, and only http(s) addresses made links.

#include "Platform/ComPtr.h"

#include <cstdint>
#include <string>

struct ILIRecord;
struct ITemplate;
struct ITemplates;
struct IUnknownCollection;
struct IUserTable;

class CRepeatDetail {
 public:
  CRepeatDetail(CComPtr<IUserTable> database, CComPtr<ITemplate> general, CComPtr<ITemplates> types);

  // Empty when the record no longer exists. Engine failures are thrown.
  std::string Html(std::int32_t liid) const;

  // Writes the caption of a field that has a value; false (nothing
  // written) for a field that is not shown.
  bool AppendFieldCaption(ILIRecord* record, std::int32_t liid, const std::string& column,
                          const std::string& caption, std::string& html) const;
  static bool HasAdjunctOfKind(IUnknownCollection* adjuncts, std::int32_t kind);
  // A caption shorter than five characters gets ideographic spaces in
  // front; "ISSN" keeps an ASCII space before it so it lines up.
  static std::string PadCaption(const std::string& caption);
  // HTML of a plain text: escaped, line breaks kept, http(s) addresses as
  // links.
  static std::string TextToHtml(const std::string& text);

 private:
  std::string ValueText(ILIRecord* record, std::int32_t liid, const std::string& column) const;
  std::string TypeName(const std::string& guidText) const;

  CComPtr<IUserTable> database_;
  CComPtr<ITemplate> general_;
  CComPtr<ITemplates> types_;
};
