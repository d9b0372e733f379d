/*
 * Gives wxWidgets grids and list controls a common header look, and grids a row height as well. A
 * grid gets an attribute provider whose renderer paints a gradient behind the default header
 * border; a list control's header takes a single background colour, the gradient's bottom one. Row
 * height and background are virtual, so a subclass can change them without touching Apply.
 */
#include "Perioscan/ReportListPaintManager.h"

#include <wx/dc.h>
#include <wx/grid.h>
#include <wx/listctrl.h>

namespace Perioscan {

namespace {

// The header colours of the program's first theme, as the program stores
// them (0x00BBGGRR): 16776700 and 16768452.
constexpr unsigned long kHeaderTopRef = 16776700;
constexpr unsigned long kHeaderBottomRef = 16768452;

wxColour FromColorRef(unsigned long ref)
{
    // The lowest byte is red: 16776700 is 0xFFFDFC, which gives red 252, green 253 and blue 255.
    return wxColour(static_cast<unsigned char>(ref & 0xFF), static_cast<unsigned char>((ref >> 8) & 0xFF),
                    static_cast<unsigned char>((ref >> 16) & 0xFF));
}

class GradientHeaderRenderer final : public wxGridColumnHeaderRendererDefault {
public:
    void DrawBorder(const wxGrid& grid, wxDC& dc, wxRect& rect) const override
    {
        // Painted first, or the gradient would cover the border.
        dc.GradientFillLinear(rect, CReportListPaintManager::HeaderTop(), CReportListPaintManager::HeaderBottom(),
                              wxSOUTH);
        wxGridColumnHeaderRendererDefault::DrawBorder(grid, dc, rect);
    }
};

class HeaderAttrProvider final : public wxGridCellAttrProvider {
public:
    const wxGridColumnHeaderRenderer& GetColumnHeaderRenderer(int) override { return renderer_; }

private:
    GradientHeaderRenderer renderer_;
};

} // namespace

wxColour CReportListPaintManager::HeaderTop()
{
    return FromColorRef(kHeaderTopRef);
}

wxColour CReportListPaintManager::HeaderBottom()
{
    return FromColorRef(kHeaderBottomRef);
}

wxColour CReportListPaintManager::RowBackground(int) const
{
    return wxColour();
}

void CReportListPaintManager::Apply(wxGrid& grid) const
{
    // The table takes ownership of the provider, hence the plain new.
    if (wxGridTableBase* table = grid.GetTable())
        table->SetAttrProvider(new HeaderAttrProvider);
    // A native header is drawn by the platform and would bypass the renderer.
    grid.UseNativeColHeader(false);
    // The height is scaled for the display's resolution, and the true resizes the existing rows
    // too.
    if (RowHeight() > 0)
        grid.SetDefaultRowSize(grid.FromDIP(RowHeight()), true);
}

void CReportListPaintManager::Apply(wxListCtrl& list) const
{
    list.SetHeaderAttr(wxItemAttr(wxNullColour, HeaderBottom(), wxNullFont));
}

} // namespace Perioscan
