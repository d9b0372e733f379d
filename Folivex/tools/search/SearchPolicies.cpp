/*
 * Keeps named search conditions in rows of Sysinfo through one SQL connection taken from the open
 * database. The two checks return a message for the user and write nothing. Save and Delete do not
 * call them, so a caller has to run the checks first.
 */
#include "Folivex/tools/search/SearchPolicies.h"

#include <algorithm>

#include "Platform/ComError.h"

namespace {

// Runs in the constructor's initializer list, so a null database throws E_POINTER before sql_ is
// made.
SqlConnection ConnectionOf(IUserTable* database) {
  if (!database) ThrowIfFailed(E_POINTER, "no database is open");
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
  return SqlConnection(connection.Get());
}

}  // namespace

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

CSearchPolicies::CSearchPolicies(IUserTable* database) : sql_(ConnectionOf(database)) {}

std::vector<std::string> CSearchPolicies::Names(bool ordered) const {
  std::vector<std::string> names;
  sql_.ForEach(std::string("SELECT Content2 FROM Sysinfo WHERE Content1=?") + (ordered ? " ORDER BY Content2" : ""),
               {Variant(kPolicyMark)}, [&](int, const char* const* values, const int*) {
                 names.emplace_back(values[0] ? values[0] : "");
                 return 1;
               });
  return names;
}

std::string CSearchPolicies::Condition(const std::string& name) const {
  return sql_.Scalar("SELECT Content3 FROM Sysinfo WHERE SID=?", {Variant(kPolicyKeyPrefix + name)});
}

std::string CSearchPolicies::CheckCount(const std::string& storedName) const {
  const std::vector<std::string> names = Names();
  // A stored name that has left the table counts as new: with 20 rows it gets the full message,
  // with 19 it passes.
  const bool edit = !storedName.empty() && std::find(names.begin(), names.end(), storedName) != names.end();
  return !edit && names.size() >= kMaxPolicies ? kMsgPoliciesFull : "";
}

std::string CSearchPolicies::CheckName(const std::string& name, const std::string& storedName,
                                       const std::vector<std::string>& existing) {
  if (name.empty()) return kMsgPolicyNameEmpty;
  // Keeping the strategy's own stored name is no clash.
  if (name != storedName && std::find(existing.begin(), existing.end(), name) != existing.end())
    return kMsgPolicyNameTaken;
  return {};
}

void CSearchPolicies::Save(const tagSearchPolicy& policy) const {
  SqlTransaction transaction(sql_);
  // Renaming A to B deletes the row keyed by A and then inserts B; without the delete both would
  // remain.
  if (!policy.StoredName.empty())
    sql_.Execute("DELETE FROM Sysinfo WHERE SID=?", {Variant(kPolicyKeyPrefix + policy.StoredName)});
  // The values go in by column position, so they must follow the table's order: key, mark, name,
  // condition, then two empty columns.
  sql_.Execute("INSERT INTO Sysinfo VALUES(?,?,?,?,'','')",
               {Variant(kPolicyKeyPrefix + policy.Name), Variant(kPolicyMark), Variant(policy.Name),
                Variant(policy.Condition)});
  transaction.Commit();
}

void CSearchPolicies::Delete(const std::string& name) const {
  sql_.Execute("DELETE FROM Sysinfo WHERE Content1=? AND Content2=?", {Variant(kPolicyMark), Variant(name)});
}
