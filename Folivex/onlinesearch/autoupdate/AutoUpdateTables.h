#pragma once
// The rules of the search tree's auto-update nodes that need no window: the
// site of a task from its type, the pictures of a task's run state, when the
// tree's commands are enabled, and which history links may be followed.

#include <cstdint>
#include <string>

namespace AutoUpdateTables {

// Node codes of the auto-update part of the search tree.
inline constexpr int kAutoUpdateRoot = 50;
inline constexpr int kPubMedBranch = 51;
inline constexpr int kCnkiBranch = 52;
inline constexpr int kWanfangBranch = 54;
inline constexpr int kPubMedTask = 60;
inline constexpr int kCnkiTask = 61;
inline constexpr int kWanfangTask = 62;

// Pictures of the tree's image list.
inline constexpr int kWaitingImage = 3;
inline constexpr int kRunningImage = 4;
inline constexpr int kIdleImage = 5;

inline bool IsTaskCode(int code) { return code >= kPubMedTask && code <= kWanfangTask; }
inline bool IsBranchCode(int code) { return code == kPubMedBranch || code == kCnkiBranch || code == kWanfangBranch; }

// 60, 61 or 62 for a task of a site shown in the tree (the type compared
// without letter case); 0 for every other type, the literature-alert and
// usage-statistics tasks among them.
int TaskCodeOfType(const std::string& type);
// The task code of a branch or task code (51/60, 52/61, 54/62); 0 otherwise.
int TaskCodeOfNode(int code);
// The branch of a task code; 0 otherwise.
int BranchOfTaskCode(int taskCode);
// The site of the online-search page (1 PubMed, 2 CNKI, 3 Wanfang) of a
// task code; 0 otherwise.
int SiteOfTaskCode(int taskCode);
// The task code of a site 1-3; 0 otherwise.
int TaskCodeOfSite(int site);
// The search plug-in's id, the type of the site's tasks; empty for another
// code.
std::string PluginIdOfTaskCode(int taskCode);

// The picture of a task from the run state the server reports (waiting 2,
// running 3; anything else idle).
int TaskImageOfRunState(std::int32_t runState);
// The picture after a state change event (1 waiting, 2 downloading, 3
// finished); another number keeps `current`.
int TaskImageOfChangeState(std::int32_t state, int current);

// What the enabling of the tree's commands looks at.
struct NodeFacts {
  bool selected = false;
  int code = 0;      // the selected node's code
  int mapCode = 0;   // its entry in the task node map (0 when none)
  int image = 0;     // its picture
  bool serverPresent = false;
  std::int32_t runState = 0;  // of a task node, while the server is there
  // A node other than a task with no task below it: its runs and stops
  // would do nothing.
  bool withoutTasks = false;
};
// Whether command 1228-1232, 33713 or 33267 is enabled.
bool CommandEnabled(int command, const NodeFacts& facts);

// A run's record list as the history stores it may be followed only when it
// is decimal ids separated by single commas.
bool IsIdList(const std::string& text);

}  // namespace AutoUpdateTables
