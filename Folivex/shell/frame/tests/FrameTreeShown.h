#pragma once
// The main frame's folder tree selects its first folder once built and shows
// it in the list after its selection timer: tests of a frame made by hand
// wait for that load before they start their own.

#include <gtest/gtest.h>

#include <string>

#include "Folivex/library/views/LIFolderView.h"
#include "tests/support/EventWait.h"
#include "tests/support/FindDescendant.h"

namespace Folivex::Test {

inline testing::AssertionResult FrameTreeShown(wxWindow* frame) {
  auto* tree = FindDescendant<CLIFolderView>(frame);
  if (!tree) return testing::AssertionFailure() << "the frame has no folder tree";
  return WaitFor([&] { return tree->IsBuilt() && !tree->IsSelectionPending(); },
                 "the frame's folder tree to show its first folder",
                 [&] { return std::string(tree->IsBuilt() ? "built" : "not built") + ", a selection pending"; });
}

}  // namespace Folivex::Test
