#include "Folivex/library/views/ReportCells.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReportCellsTest, AnIconCellShowsANewNumberOnceApplied) {
  CItemIcon icon(3);
  ReportItemMetrics metrics;
  icon.GetItemMetrics(metrics);
  EXPECT_EQ(metrics.icon, 3);
  icon.SetIconNumber(7);
  EXPECT_EQ(icon.GetIconIndex(), 3);
  icon.ApplyIcon();
  EXPECT_EQ(icon.GetIconIndex(), 7);
}

}  // namespace
