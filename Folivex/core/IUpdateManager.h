#pragma once
// The auto-update server's objects live with the server; the main program
// includes them from here.

#include "FolAtUpd/IUpdateManager.h"
