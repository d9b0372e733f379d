#pragma once
// The journal service answers the chosen articles as RAL records
// (/RAL/Records/Record). Before the RAL import takes them, each record gets
// its position as "ID" (1..N) and /RAL/Records the "pathstring"
// "Count=N;\:1,2,…," that puts every record into the chosen folder itself.

#include <optional>
#include <string>
#include <string_view>

struct RalRewriteResult {
  enum class Status { kDone, kNotXml, kNoRecords };
  Status status = Status::kNotXml;
  // Why the reply is no RAL document, as the user reads it (kNotXml).
  std::string fault;
  int count = 0;
  // The root element as XML text.
  std::string xml;
};

RalRewriteResult RewriteRalRecords(std::string_view reply);
