/*
 * Keeps the label items in memory beside the tables ClassLabel and ClassLabelNexus and turns the
 * differences into writes. FillList and TakeSnapshot both have to run before Commit: the first
 * gives the items with their loaded states, the second the rows OkBatch compares the check states
 * with. An item whose CLID is 0 lives only in items_ until Commit, or an edit of an empty text,
 * gets it a CLID through AddClassLabel. Renames, deletions and adds call the database before they
 * change items_, so an exception leaves the affected item as it was.
 */
#include "Folivex/tools/labels/ClassLabelEditor.h"

#include "FolIO/IClassLabel.h"
#include "FolIO/ICollections.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "Platform/ComError.h"

#include <algorithm>
#include <set>

namespace {

constexpr const char* kNewLabel = "新分类";
// Beyond this the next number is taken without a check.
constexpr int kLastNewLabelNumber = 99999;

// The connection is asked for anew at each call instead of being kept in a member. A null database
// is thrown as E_POINTER before it is used.
SqlConnection Connection(IUserTable* database) {
  if (!database) throw CComError(E_POINTER, "No database is open");
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
  return SqlConnection(connection.Get());
}

// Reads the engine's collection into a vector, in its order. FillList, RebuildKeys and GetVStr all
// go through here, so one foreign object in the collection fails the whole read instead of being
// skipped.
std::vector<CComPtr<IClassLabel>> Labels(IUserTable* database) {
  if (!database) throw CComError(E_POINTER, "No database is open");
  CComPtr<IUnknownCollection> labels;
  ThrowIfFailed(database->GetClassLabels(&labels), IUserTable::kIID);
  std::vector<CComPtr<IClassLabel>> result;
  std::int32_t count = 0;
  ThrowIfFailed(labels->get_Count(&count));
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IUnknown> item;
    ThrowIfFailed(labels->get_Item(i, &item));
    auto label = item.QueryInterface<IClassLabel>();
    if (!label) throw CComError(E_NOINTERFACE, "Not a class label");
    result.push_back(label);
  }
  return result;
}

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

// Parameters are compared as integers, which covers what OkBatch binds: CLIDs, LIIDs, CLNIDs and
// list positions. Text values would need another comparison.
bool LabelStatement::operator==(const LabelStatement& other) const {
  if (sql != other.sql || params.size() != other.params.size()) return false;
  for (std::size_t i = 0; i < params.size(); ++i)
    if (params[i].ToInt64() != other.params[i].ToInt64()) return false;
  return true;
}

std::string TrimLabelName(const std::string& text) {
  // U+3000 in UTF-8. It is matched as a whole three-byte sequence; its first byte can only start a
  // character, so a match at the end never cuts into another one.
  constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
  std::string_view view(text);
  // Each pass takes at most one character from either end, and the loop stops after a pass that
  // took none. This way mixed runs of ASCII blanks and ideographic spaces go in whatever order
  // they come.
  for (bool trimmed = true; trimmed && !view.empty();) {
    trimmed = false;
    if (IsBlank(static_cast<unsigned char>(view.front()))) {
      view.remove_prefix(1);
      trimmed = true;
    } else if (view.starts_with(kIdeographicSpace)) {
      view.remove_prefix(kIdeographicSpace.size());
      trimmed = true;
    }
    // The front step may have removed the last character; back() on an empty view is undefined.
    if (view.empty()) break;
    if (IsBlank(static_cast<unsigned char>(view.back()))) {
      view.remove_suffix(1);
      trimmed = true;
    } else if (view.ends_with(kIdeographicSpace)) {
      view.remove_suffix(kIdeographicSpace.size());
      trimmed = true;
    }
  }
  return std::string(view);
}

CClassLabelEditor::CClassLabelEditor(CComPtr<IUserTable> database, std::vector<std::int32_t> selected)
    : database_(std::move(database)), selected_(std::move(selected)) {}

void CClassLabelEditor::FillList() {
  items_.clear();
  keys_.clear();
  for (const auto& label : Labels(database_.Get())) {
    LabelItem item;
    std::int32_t key = 0;
    ThrowIfFailed(label->GetTitle(&item.text), IClassLabel::kIID);
    ThrowIfFailed(label->GetID(&item.clid), IClassLabel::kIID);
    ThrowIfFailed(label->GetKey(&key), IClassLabel::kIID);
    // DeleteClassLabel wants the label's key and not its CLID, so the pair is remembered here for
    // DeleteItem.
    keys_[item.clid] = key;
    std::size_t carried = 0;
    for (const std::int32_t liid : selected_) {
      VARIANT_BOOL has = VARIANT_FALSE;
      ThrowIfFailed(database_->HasClassLabel(item.clid, liid, &has), IUserTable::kIID);
      if (has != VARIANT_FALSE) ++carried;
    }
    // The test for zero comes first on purpose: with no record selected both carried and
    // selected_.size() are 0, and the label has to show as clear, not as checked. With two
    // records, carried 1 gives partly and 2 gives checked.
    item.state = carried == 0 ? kCheckClear : carried == selected_.size() ? kCheckChecked : kCheckPartly;
    item.loadedState = item.state;
    items_.push_back(std::move(item));
  }
}

// Reads the rows of all records, not just the selected ones; OkBatch picks out the pairs it needs.
// A NULL column counts as 0.
void CClassLabelEditor::TakeSnapshot() {
  snapshot_.clear();
  Connection(database_.Get()).ForEach("SELECT CLNID,CLID,LIID FROM ClassLabelNexus", {},
                                      [&](int, const char* const* values, const int*) {
                                        snapshot_.push_back({std::atoi(values[0] ? values[0] : "0"),
                                                             std::atoi(values[1] ? values[1] : "0"),
                                                             std::atoi(values[2] ? values[2] : "0")});
                                        return 1;
                                      });
}

std::string CClassLabelEditor::NewLabelName() const {
  const auto taken = [&](const std::string& name) {
    return std::any_of(items_.begin(), items_.end(), [&](const LabelItem& item) { return item.text == name; });
  };
  if (!taken(kNewLabel)) return kNewLabel;
  // Tries 1 to 99998; 99999 is returned without a look at the items. With "新分类" and "新分类1" in the
  // list the answer is "新分类2".
  for (int n = 1; n < kLastNewLabelNumber; ++n) {
    std::string name = kNewLabel + std::to_string(n);
    if (!taken(name)) return name;
  }
  return kNewLabel + std::to_string(kLastNewLabelNumber);
}

int CClassLabelEditor::AddNewItem() {
  // CLID 0 marks the item as unsaved; the database is not touched before Commit.
  items_.push_back({NewLabelName(), 0, kCheckClear, kCheckClear});
  return static_cast<int>(items_.size()) - 1;
}

bool CClassLabelEditor::Move(int index, int delta) {
  const int target = index + delta;
  if ((delta != 1 && delta != -1) || index < 0 || target < 0 || index >= static_cast<int>(items_.size()) ||
      target >= static_cast<int>(items_.size()))
    return false;
  // The whole item is swapped, so CLID, state and loaded state travel with the text. The new place
  // reaches LabelIndex only through OkBatch.
  std::swap(items_[static_cast<std::size_t>(index)], items_[static_cast<std::size_t>(target)]);
  return true;
}

void CClassLabelEditor::ToggleByBox(int index) {
  LabelItem& item = items_.at(static_cast<std::size_t>(index));
  // The box and the double click differ only for a partly checked label: the box makes it checked,
  // the double click clear.
  item.state = item.state == kCheckChecked ? kCheckClear : kCheckChecked;
}

void CClassLabelEditor::ToggleByDoubleClick(int index) {
  LabelItem& item = items_.at(static_cast<std::size_t>(index));
  item.state = item.state == kCheckClear ? kCheckChecked : kCheckClear;
}

std::optional<std::string> CClassLabelEditor::CheckEditedName(int index, const std::string& text) const {
  // The item's own row is left out, so confirming a name without a change is accepted.
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (static_cast<int>(i) != index && items_[i].text == text) return "分类标签名称 \"" + text + "\"已存在";
  if (TrimLabelName(text).empty()) return std::string("请输入分类标签名称");
  return std::nullopt;
}

int CClassLabelEditor::OnItemEdited(int index, const std::string& newText) {
  LabelItem& item = items_.at(static_cast<std::size_t>(index));
  if (item.text == newText) return -1;
  // Three cases follow: an empty former text adds a label at this position, a saved item is
  // renamed by CLID, and an unsaved item with a text touches only the list.
  if (item.text.empty()) {
    item.clid = AddClassLabel(newText, index);
  } else if (item.clid != 0) {
    ThrowIfFailed(database_->RenameClassLabelById(item.clid, newText), IUserTable::kIID);
  }
  // Reached only after the database call succeeded; a throw above keeps the old text.
  item.text = newText;
  return 0;
}

bool CClassLabelEditor::IsUsed(int index) const {
  const LabelItem& item = items_.at(static_cast<std::size_t>(index));
  // An unsaved label cannot be on any record, and there is no CLID to ask the engine about.
  if (item.clid == 0) return false;
  std::string usage;
  ThrowIfFailed(database_->GetClassLabelUsage(item.clid, &usage), IUserTable::kIID);
  return !usage.empty();
}

void CClassLabelEditor::DeleteItem(int index) {
  const LabelItem& item = items_.at(static_cast<std::size_t>(index));
  if (item.clid != 0) {
    const auto key = keys_.find(item.clid);
    // A label without an entry in keys_, such as one added after FillList, is passed by its CLID.
    ThrowIfFailed(database_->DeleteClassLabel(key != keys_.end() ? key->second : item.clid), IUserTable::kIID);
    // The keys are read again after each deletion, so the next DeleteItem does not use one from
    // before it.
    RebuildKeys();
  }
  items_.erase(items_.begin() + index);
}

void CClassLabelEditor::RebuildKeys() {
  keys_.clear();
  for (const auto& label : Labels(database_.Get())) {
    std::int32_t id = 0;
    std::int32_t key = 0;
    ThrowIfFailed(label->GetID(&id), IClassLabel::kIID);
    ThrowIfFailed(label->GetKey(&key), IClassLabel::kIID);
    keys_[id] = key;
  }
}

std::vector<std::string> CClassLabelEditor::GetVStr() const {
  std::vector<std::string> titles;
  for (const auto& label : Labels(database_.Get())) {
    std::string title;
    ThrowIfFailed(label->GetTitle(&title), IClassLabel::kIID);
    titles.push_back(std::move(title));
  }
  return titles;
}

// All or nothing: the first refused name empties the result. An empty result with `refused`
// untouched means that the text held no names. `refused` may be null.
std::vector<std::string> CClassLabelEditor::ParseBatchNames(const std::string& text, std::string* refused) const {
  std::set<std::string> taken;
  for (const LabelItem& item : items_) taken.insert(item.text);
  // The list and the database can differ, since unsaved items are only in the first, so both count
  // as taken.
  for (std::string& title : GetVStr()) taken.insert(std::move(title));
  std::vector<std::string> names;
  std::size_t start = 0;
  // For "四\n甲", 7 bytes long, the lines end at 3 and 7; start then becomes 8 and the loop ends. A
  // "\r" before the line break goes with the trimming.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string name = TrimLabelName(text.substr(start, end - start));
    start = end + 1;
    if (name.empty()) continue;
    // Accepted names join the set as well, which is how a repetition within the input is found.
    if (!taken.insert(name).second) {
      if (refused) *refused = name;
      return {};
    }
    names.push_back(std::move(name));
  }
  return names;
}

void CClassLabelEditor::AddBatch(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // The position counts unsaved items too. The item is appended only once its label exists, so a
    // failure halfway leaves the names already added in the list.
    const std::int32_t clid = AddClassLabel(name, static_cast<int>(items_.size()));
    items_.push_back({name, clid, kCheckClear, kCheckClear});
  }
}

std::int32_t CClassLabelEditor::AddClassLabel(const std::string& name, int position) const {
  if (!database_) throw CComError(E_POINTER, "No database is open");
  CComPtr<IClassLabel> label;
  ThrowIfFailed(database_->AddClassLabel(name, position, &label), IUserTable::kIID);
  if (!label) throw CComError(E_POINTER, "The engine gave no class label");
  std::int32_t clid = 0;
  ThrowIfFailed(label->GetID(&clid), IClassLabel::kIID);
  return clid;
}

// Works out the statements without running them, from the items, the selected records and the
// snapshot alone. They come back as inserts, then deletes, then one order update per item, changed
// or not.
std::vector<LabelStatement> CClassLabelEditor::OkBatch(const std::vector<LabelItem>& items) const {
  std::vector<LabelStatement> inserts;
  std::vector<LabelStatement> deletes;
  std::vector<LabelStatement> updates;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const LabelItem& item = items[i];
    for (const std::int32_t liid : selected_) {
      const auto carries = [&](const LabelNexus& row) { return row.clid == item.clid && row.liid == liid; };
      // A label loaded as partly checked and left so enters neither branch, so its records keep
      // what they have. For a checked one only the records without a row get an insert, which
      // avoids double pairs.
      if (item.state == kCheckChecked ||
          (item.state == kCheckPartly && item.loadedState != kCheckPartly)) {
        if (std::none_of(snapshot_.begin(), snapshot_.end(), carries))
          inserts.push_back({"INSERT INTO ClassLabelNexus (CLID,LIID) VALUES (?,?)", {Variant(item.clid), Variant(liid)}});
      } else if (item.state == kCheckClear) {
        // Every row of the pair: one left behind would keep the label on
        // the record.
        for (const LabelNexus& row : snapshot_)
          if (carries(row)) deletes.push_back({"DELETE FROM ClassLabelNexus WHERE ROWID=?", {Variant(row.clnid)}});
      }
    }
    updates.push_back({"UPDATE ClassLabel SET LabelIndex=? WHERE ROWID=?",
                       {Variant(static_cast<std::int32_t>(i)), Variant(item.clid)}});
  }
  inserts.insert(inserts.end(), deletes.begin(), deletes.end());
  inserts.insert(inserts.end(), updates.begin(), updates.end());
  return inserts;
}

void CClassLabelEditor::Commit() {
  const SqlConnection sql = Connection(database_.Get());
  // All work is done on a copy. It replaces items_ only after the transaction is committed, so
  // after a failure new items still have CLID 0 and the next attempt adds them again.
  std::vector<LabelItem> items = items_;
  SqlTransaction transaction(sql);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].clid == 0) items[i].clid = AddClassLabel(items[i].text, static_cast<int>(i));
  for (const LabelStatement& statement : OkBatch(items)) sql.Execute(statement.sql, statement.params);
  transaction.Commit();
  items_ = std::move(items);
}
