/*
 * Turns a command id into a bitmap and fades a bitmap for the disabled state. RibbonIcon first
 * tries the platform's artwork through the id table and falls back to Tile, which paints a
 * coloured square with the first character of the caption that RibbonLayout::CaptionOf finds. A
 * command therefore needs no entry here to have a picture. DisabledRibbonIcon works on a finished
 * bitmap, whichever way it was made.
 */
#include "Folivex/shell/frame/RibbonIcons.h"

#include <map>

#include <wx/artprov.h>
#include <wx/dcmemory.h>

#include "Folivex/shell/frame/RibbonLayout.h"
#include "Folivex/ui/CommandIds.h"

namespace {

using namespace CommandIds;

const std::map<int, wxArtID>& DesktopIcons() {
  static const std::map<int, wxArtID> icons = {
      {kNewRecord, wxART_NEW},          {kDelete, wxART_DELETE},        {kSaveRecord, wxART_FILE_SAVE},
      {kCopy, wxART_COPY},              {kCut, wxART_CUT},              {kUndo, wxART_UNDO},
      {kPaste, wxART_PASTE},            {kFindReplace, wxART_FIND_AND_REPLACE},
      {kAdvancedSearch, wxART_FIND},    {kOpenDatabase, wxART_FILE_OPEN}, {kNewDatabase, wxART_NEW_DIR},
      {kHelp, wxART_HELP},              {kFeedDelete, wxART_DELETE},    {kAutoUpdateDelete, wxART_DELETE},
      {kFeedCut, wxART_CUT},            {kFeedPaste, wxART_PASTE},      {kJournalSearch, wxART_FIND},
      {kMeshSearch, wxART_FIND},        {kAbout, wxART_INFORMATION},    {kGuide, wxART_TIP},
      {kAppealDelete, wxART_DELETE},    {kFeedImport, wxART_GO_DOWN},   {kFeedExport, wxART_GO_UP},
      {kImportMore, wxART_GO_DOWN},     {kExport, wxART_GO_UP},
  };
  return icons;
}

// The colour follows from the id alone, so a command keeps it from run to run: 5203 % 6 = 1 picks
// the second entry. The cast to unsigned keeps the index from going negative.
wxColour Tint(int commandId) {
  static const wxColour tints[] = {{0x2F, 0x6E, 0xBA}, {0x3C, 0x8D, 0x4F}, {0xB3, 0x6B, 0x1F},
                                   {0x8A, 0x3F, 0x9E}, {0x1F, 0x8C, 0x8C}, {0xA8, 0x3A, 0x3A}};
  return tints[static_cast<unsigned>(commandId) % std::size(tints)];
}

wxBitmap Tile(int commandId, int pixels) {
  wxBitmap bitmap(pixels, pixels, 32);
  bitmap.UseAlpha();
  {
    // The inner scope ends the DC's hold on the bitmap before the bitmap is returned.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(0, 0, 0, wxALPHA_TRANSPARENT)));
    dc.Clear();
    dc.SetPen(wxPen(Tint(commandId).ChangeLightness(70)));
    dc.SetBrush(wxBrush(Tint(commandId)));
    dc.DrawRoundedRectangle(1, 1, pixels - 2, pixels - 2, pixels / 6.0);
    const wxString caption = wxString::FromUTF8(RibbonLayout::CaptionOf(commandId));
    if (!caption.empty()) {
      // The letter is 18 points on a 32-pixel tile and 9 on a 16-pixel one. A command without a
      // caption keeps the plain tile.
      wxFont font(wxFontInfo(pixels * 9 / 16).Bold());
      dc.SetFont(font);
      dc.SetTextForeground(*wxWHITE);
      const wxString letter = caption.Left(1);
      const wxSize extent = dc.GetTextExtent(letter);
      dc.DrawText(letter, (pixels - extent.x) / 2, (pixels - extent.y) / 2);
    }
  }
  return bitmap;
}

}  // namespace

wxBitmap DisabledRibbonIcon(const wxBitmap& icon) {
  if (!icon.IsOk()) return icon;
  wxImage image = icon.ConvertToImage().ConvertToGreyscale();
  // The loop below scales an alpha channel, so one has to exist before GetAlpha is called; without
  // it the pointer would be null.
  if (!image.HasAlpha()) image.InitAlpha();
  // A third of the picture's own opacity, and lighter: faded against any
  // of the ribbon's colour schemes.
  constexpr int kOpacityPercent = 35;
  unsigned char* alpha = image.GetAlpha();
  unsigned char* rgb = image.GetData();
  const std::size_t pixels = static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight());
  for (std::size_t i = 0; i < pixels; ++i) {
    // An opaque 255 becomes 89, and the colour range 0-255 is squeezed into 128-255, so neither
    // result overflows a byte.
    alpha[i] = static_cast<unsigned char>(alpha[i] * kOpacityPercent / 100);
    for (std::size_t c = 0; c < 3; ++c) rgb[i * 3 + c] = static_cast<unsigned char>(128 + rgb[i * 3 + c] / 2);
  }
  return wxBitmap(image);
}

wxBitmap RibbonIcon(int commandId, int pixels) {
  if (auto it = DesktopIcons().find(commandId); it != DesktopIcons().end()) {
    wxBitmap bitmap = wxArtProvider::GetBitmap(it->second, wxART_TOOLBAR, wxSize(pixels, pixels));
    // The art provider may have nothing for the id and then gives an invalid bitmap; the tile
    // takes its place.
    if (bitmap.IsOk()) return bitmap;
  }
  return Tile(commandId, pixels);
}
