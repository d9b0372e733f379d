#pragma once
// The search form's term list: rows of a fixed 26 pixels, room for the
// drop-downs of the logic word and the field.

#include "Perioscan/ReportListPaintManager.h"

namespace Perioscan {

class CSearchListPaintManager final : public CReportListPaintManager {
public:
    static constexpr int kRowHeight = 26;
    int RowHeight() const override { return kRowHeight; }
};

} // namespace Perioscan
