#pragma once
// CTabPageReadMarkDlg, the tab "自定义标记" of the reading-mark page: the
// meanings of the five record tags, each with its tag's icon beside it.

#include <wx/bitmap.h>

#include "Folivex/ui/SetupPage.h"

class wxTextCtrl;

class CTabPageReadMarkDlg : public CSetupPage {
 public:
  static constexpr int kIds[5] = {1137, 1138, 1139, 1044, 1045};

  CTabPageReadMarkDlg(wxWindow* parent, HWND notify);
  SaveResult Save() override;

  // The five tag icons side by side, tag one at the left.
  static wxBitmap MakeIconStrip();

 private:
  void OnPaint(wxPaintEvent& event);
  wxTextCtrl* boxes_[5] = {};
  wxBitmap strip_;
};
