/*
 * Chooses a row's background by asking a callback about its serial.
 */
#include "Perioscan/ResultListPaintManager.h"

namespace Perioscan {

wxColour CResultListPaintManager::RowBackground(int serial) const
{
    // Without a callback no row counts as imported.
    return imported_ && imported_(serial) ? ImportedColour() : CReportListPaintManager::RowBackground(serial);
}

} // namespace Perioscan
