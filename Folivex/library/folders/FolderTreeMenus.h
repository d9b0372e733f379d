#pragma once
// The folder tree's context menus: "menu_pop" for an ordinary folder,
// "recycle_bin" for the recycle bin and what lies in it, "search_policy" for
// the strategy node and the strategies, each with the positions the choice
// takes out.

#include "Folivex/library/folders/FolderCommandStates.h"

#include <memory>

class wxMenu;

// Menu items take ids below 32767, which the tree's command numbers
// (32998, 33217, 57607 ...) are not: each command's item has an id of its
// own, mapped back to the command when the item is chosen.
int FolderMenuItemId(int command);
// The command of a menu item; 0 for an item that is none of the tree's.
int FolderMenuItemCommand(int itemId);
int FirstFolderMenuItemId();
int LastFolderMenuItemId();

// Null for a node without a menu.
std::unique_ptr<wxMenu> MakeFolderTreeMenu(const FolderMenuChoice& choice);
