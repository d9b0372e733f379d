#pragma once
// The result list of the full form: a row whose record went into an import
// through this search is light yellow, the colour of the note that explains
// it.

#include "Perioscan/ReportListPaintManager.h"

#include <functional>

namespace Perioscan {

class CResultListPaintManager final : public CReportListPaintManager {
public:
    // Tells whether the record under a serial was imported.
    explicit CResultListPaintManager(std::function<bool(int serial)> imported) : imported_(std::move(imported)) {}

    static wxColour ImportedColour() { return wxColour(255, 255, 192); }
    wxColour RowBackground(int serial) const override;

private:
    std::function<bool(int)> imported_;
};

} // namespace Perioscan
