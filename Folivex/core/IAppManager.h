#pragma once
// The application interface is shared with the auto-update server; the main
// program includes it from here.

#include "SRC/IAppManager.h"
