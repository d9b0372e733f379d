#pragma once
// The saved local-search strategies of a database: rows of `Sysinfo` whose
// key is "SearchPolicyList_" and the name, marked in `Content1`, with the
// name in `Content2` and the condition XML in `Content3`. At most 20 exist;
// names are told apart exactly.
//
//   CSearchPolicies policies(database);
//   if (auto message = policies.CheckSave(name, storedName); !message.empty()) ...
//   policies.Save({name, storedName, conditionXml, ""});
//
// Names and conditions are bound values, and replacing a row is one
// transaction: an apostrophe saves, and a failed write keeps the old row.

#include <cstddef>
#include <string>
#include <vector>

#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "Folivex/tools/search/LocalSearchTypes.h"

inline constexpr const char* kPolicyMark = "{13E89FCC-1BDA-4be9-8AC9-FBC138A8B521}";
inline constexpr const char* kPolicyKeyPrefix = "SearchPolicyList_";
inline constexpr std::size_t kMaxPolicies = 20;

inline constexpr const char* kMsgPoliciesFull = "本地检索策略已经满20个了，不能再添加";
inline constexpr const char* kMsgPolicyNameEmpty = "请填写策略名称。";
inline constexpr const char* kMsgPolicyNameTaken = "所填写的名称已经存在，请重新填写。";

class CSearchPolicies {
 public:
  explicit CSearchPolicies(IUserTable* database);

  // The names of the marked rows, in the order the engine returns them
  // (`ordered`: ascending, as the folder tree lists them).
  std::vector<std::string> Names(bool ordered = false) const;
  // The condition XML of a strategy; empty when there is none.
  std::string Condition(const std::string& name) const;

  // Whether one more strategy may be saved: an edit of an existing row
  // always may, a new row only below the limit. The message, or empty.
  std::string CheckCount(const std::string& storedName) const;
  // The name check of the name box: the message, or empty.
  static std::string CheckName(const std::string& name, const std::string& storedName,
                               const std::vector<std::string>& existing);

  // Replaces the row `StoredName` (none for a new strategy) by the row
  // `Name` in one transaction. Throws CComError; nothing changes then.
  void Save(const tagSearchPolicy& policy) const;
  void Delete(const std::string& name) const;

 private:
  SqlConnection sql_;
};

// Blanks cut at both ends.
std::string TrimBlanks(const std::string& text);
