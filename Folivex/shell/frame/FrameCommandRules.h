#pragma once
// Which of the main frame's own commands are enabled: the frame's update
// rules as a table over what the frame can find out. A probe is asked only
// for the commands that depend on it, since the rules run at every idle
// time. nullopt: not a command of the frame's table (the chain goes on to
// the application, and a command nobody has stays disabled).
//
// Not in the table: 1264 (advanced search) belongs to the local search.

#include <functional>
#include <optional>
#include <vector>

#include "Platform/Variant.h"

namespace FrameCommandRules {

struct Probes {
  // The word-processor channel can be opened (1265, 1266).
  std::function<bool()> wordChannelOpen;
  // The online service's client program (33252) and the dictionary (33253)
  // are installed.
  std::function<bool()> clientProgramInstalled;
  std::function<bool()> dictionaryInstalled;
  // The MeSH (33804) and journal (33800) search components are registered.
  std::function<bool()> meshSearchRegistered;
  std::function<bool()> journalSearchRegistered;
  // The folder tree's answer for an import command (1239-1241): nullopt when
  // no tree answers, which leaves the command enabled.
  std::function<std::optional<bool>(int commandId)> treeImportState;
  // The undo record holds ids or a folder (3044).
  std::function<bool()> canUndo;
  // The journal page is shown, with its tree and article page (1334, 1335).
  std::function<bool()> journalPageShown;
  // The journal page's article pane shows a list of articles, not a notice.
  std::function<bool()> journalArticlesShown;
};

std::optional<bool> State(int commandId, const Probes& probes);

// The registered window that carries out a journal page's command (1334:
// the article page, 1335: the journal tree); 0 for another command.
int JournalCommandWindow(int commandId);

// The toolbar a toggle command shows or hides; 0 for another command.
int ToolbarOfToggle(int commandId);

// The folder an online search imports into: the tree's selected folder, or,
// when that is none or a special node (0, 1, 5, 99), the shared setting
// "_ImportPath_" when it is an integer (0 when it is anything else). A null
// setting (no settings object) keeps the tree's folder.
int SearchTargetFolder(int selectedFolder, const Variant* importPath);

}  // namespace FrameCommandRules
