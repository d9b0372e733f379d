#pragma once
// What the start-up shows before the main window when it is not the first
// run: the splash pictures named by "Private\fvxbanner.ini" (or the picture
// "Face\Welcome.bmp" without that file), and an intro film once after an
// installation asked for it.
//
// Reading the settings also moves them on: in loop mode each start shows
// the next picture ("current" is written back), and the film's FirstRun is
// cleared as soon as it is read, so a failing film never runs twice.

#include <filesystem>
#include <vector>

#include "Folivex/shell/startup/WelcomeRotation.h"

namespace FolivexAppSplash {

struct Settings {
  std::vector<WelcomeItem> items;
  // Milliseconds each picture stays.
  int interval = 5000;
  // The intro film runs after the main window is created.
  bool runFilm = false;
  // Milliseconds the film stays; -1 until it ends by itself.
  int filmInterval = -1;
  std::filesystem::path filmCommand;
};

Settings ReadSettings(const std::filesystem::path& programFolder);

}  // namespace FolivexAppSplash
