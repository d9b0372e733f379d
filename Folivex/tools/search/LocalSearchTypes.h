#pragma once
// The records the advanced local search keeps: a condition of the grid, the
// values of the dialog that a search reads, the last-search record that the
// search history stores, and the saved-strategy record the folder tree
// hands to the dialog.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SRC/DomNode.h"

// One grid row as the search keeps it. The term is kept as the user typed
// it: values reach SQL bound, and history records give it back unchanged.
struct tagSearchCondition {
  std::string Connector;  // "AND", "OR", "AND NOT" or empty
  std::string FieldCaption;
  std::string Match;  // "模糊" or "精确"
  std::string Term;
};

// One grid row as the dialog shows it.
struct SearchGridRow {
  std::string Connector;  // "与", "或", "非" or empty
  std::string FieldCaption;
  std::string Match;
  std::string Term;
  friend bool operator==(const SearchGridRow&, const SearchGridRow&) = default;
};

enum SearchScope : int {
  kScopeCurrentFolder = 0,
  kScopeAllRecords = 1,
  kScopeSelectedFolders = 2,
};

// The folder tree's selected node as the current-folder scope reads it.
struct SearchTreeNode {
  bool selected = false;
  int kind = 0;  // 0 folder, 1 virtual node, 2 saved strategy
  std::int32_t folderId = 0;
};

// One item of the read-state or class-label list: its text, its value (the
// read-state number or the label's CLID) and whether it is checked.
struct SearchListItem {
  std::string Text;
  std::int32_t Value = 0;
  bool Checked = false;
};

// The dialog's values, as its controls hold them.
struct LocalSearchValues {
  std::vector<SearchGridRow> Rows;
  bool ExpressionMode = false;
  std::string Expression;  // the text of the expression box
  bool PubYears = false;
  std::string YearFrom;
  std::string YearTo;
  bool FullText = false;
  bool Abstract = false;
  bool Note = false;
  bool Favourite = false;
  bool DateRange = false;
  int DateKind = 0;  // 0 "创建时间", 1 "修改时间"
  double DateStart = 0;  // OLE dates of the two pickers
  double DateEnd = 0;
  std::vector<SearchListItem> ReadStates;   // without the title item
  std::vector<SearchListItem> ClassLabels;  // without the title item
  int Scope = kScopeAllRecords;
  // The folder list of the selected-folders scope: id and path text.
  std::vector<std::pair<std::int32_t, std::string>> Folders;
  SearchTreeNode CurrentNode;
  // Searched in all fields besides a saved strategy's conditions.
  std::string Filter;
};

// The last search, as the search history keeps it. Flags are "TRUE" or
// "FALSE".
struct tagSearchRecord {
  std::string ResultNum, Time, Reserved, PubYearStart, PubYearEnd, DirType;
  std::string FullFile, Abstract, HasNote, Favorite, CreateModifyTime;
  std::string TimeType, TimeStart, TimeEnd;
  std::vector<std::string> ReadStatus;
  std::vector<std::string> ClassLabel;
  std::vector<tagSearchCondition> Rows;
  std::map<std::int32_t, std::string> Folders;
  CDomNode Node;
};

// The saved strategy a caller hands to the dialog.
struct tagSearchPolicy {
  std::string Name;        // filled by the dialog when the user confirms
  std::string StoredName;  // the row being edited; empty for a new one
  std::string Condition;   // the condition XML
  std::string Filter;
};
