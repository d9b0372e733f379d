#pragma once
// What the class-label dialog decides and writes, without the dialog: the
// label items with their check states, the snapshot of ClassLabelNexus
// taken at opening, new names, moves, renames, deletions, batch adds and
// the batch that OK writes.
//
// Renames, deletions and batch adds are written at once; new labels of the
// add button, the order and the assignments to the selected records wait
// for OK, which writes them in one transaction with bound values: a failure
// rolls everything back and leaves the items as they were, so OK can be
// pressed again.

#include "Platform/ComPtr.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct IUserTable;

enum CheckState : int {
  kCheckClear = 0,
  kCheckChecked = 1,
  kCheckPartly = 2,
};

struct LabelItem {
  std::string text;
  // The label's CLID; 0 for a label that exists only in the dialog so far.
  std::int32_t clid = 0;
  int state = kCheckClear;
  // The state the item had when the dialog filled it: a partly checked
  // label the user did not touch changes no record.
  int loadedState = kCheckClear;
};

// One row of ClassLabelNexus.
struct LabelNexus {
  std::int32_t clnid = 0;
  std::int32_t clid = 0;
  std::int32_t liid = 0;
};

// One statement of the OK batch with its values.
struct LabelStatement {
  std::string sql;
  std::vector<Variant> params;
  bool operator==(const LabelStatement& other) const;
};

class CClassLabelEditor {
 public:
  CClassLabelEditor(CComPtr<IUserTable> database, std::vector<std::int32_t> selected);

  // The labels in the engine's order with their check states over the
  // selected records, and the snapshot. A failure is thrown; the items
  // read so far stay.
  void FillList();
  void TakeSnapshot();

  std::vector<LabelItem>& Items() { return items_; }
  const std::vector<LabelItem>& Items() const { return items_; }
  const std::vector<LabelNexus>& Snapshot() const { return snapshot_; }
  const std::vector<std::int32_t>& Selected() const { return selected_; }

  // "新分类", else "新分类%d" with the first number no item has.
  std::string NewLabelName() const;
  // Appends an unsaved item with a new name; its index.
  int AddNewItem();
  // Moves the item one place up (-1) or down (1) with its data and states;
  // false when it cannot move.
  bool Move(int index, int delta);
  // Clicking the box: 1 becomes 0, anything else 1. Double click: 0
  // becomes 1, anything else 0.
  void ToggleByBox(int index);
  void ToggleByDoubleClick(int index);

  // A refusal of a name typed over an item: "分类标签名称 \"%s\"已存在" when
  // another item has exactly that text, "请输入分类标签名称" when it is
  // blank; nullopt when it is accepted.
  std::optional<std::string> CheckEditedName(int index, const std::string& text) const;
  // After an accepted edit: -1 when the text did not change; otherwise the
  // item takes the text and a saved label is renamed at once by its CLID
  // (an item whose former text was empty is added as a label). A failure
  // is thrown with the item unchanged.
  int OnItemEdited(int index, const std::string& newText);

  // Whether deleting asks first: the label is saved and records carry it.
  bool IsUsed(int index) const;
  // Deletes a saved label at once and takes the item out. A failure is
  // thrown with the item kept, so the list shows what the database holds.
  void DeleteItem(int index);

  // The names of a batch add: one a line, blanks at both ends trimmed,
  // empty lines skipped. A name equal to an item of the list (saved or
  // not), to a label of the database, or to an earlier line is refused:
  // `refused` gets it and the result is empty.
  std::vector<std::string> ParseBatchNames(const std::string& text, std::string* refused) const;
  // Adds the names as labels at once, after the present items.
  void AddBatch(const std::vector<std::string>& names);
  // The titles of every label of the database, in the engine's order.
  std::vector<std::string> GetVStr() const;

  // The assignments and the order OK writes, for items whose labels exist
  // (new items are given their CLIDs first by Commit).
  std::vector<LabelStatement> OkBatch(const std::vector<LabelItem>& items) const;
  // New labels, the batch and the order in one transaction. On success the
  // new items hold their CLIDs; on failure (thrown) nothing changed.
  void Commit();

 private:
  std::int32_t AddClassLabel(const std::string& name, int position) const;
  void RebuildKeys();

  CComPtr<IUserTable> database_;
  std::vector<std::int32_t> selected_;
  std::vector<LabelItem> items_;
  std::vector<LabelNexus> snapshot_;
  std::map<std::int32_t, std::int32_t> keys_;
};

// Trims ASCII white space and ideographic spaces at both ends.
std::string TrimLabelName(const std::string& text);
