#include "Folivex/ui/StockButtonLabels.h"
#include "SRC/WxText.h"

#include <wx/msgdlg.h>

CStockButtonLabels& CStockButtonLabels::Instance() {
  static CStockButtonLabels hook;
  return hook;
}

CStockButtonLabels::CStockButtonLabels() { Register(); }

int CStockButtonLabels::Enter(wxDialog* dialog) {
  auto* box = dynamic_cast<wxMessageDialog*>(dialog);
  if (!box) return wxID_NONE;
  // A label the caller chose stays; only the toolkit's defaults are
  // replaced. The toolkit answers its default for an unset label.
  wxMessageDialog defaults(box, wxString());
  const bool ok = box->GetOKLabel() == defaults.GetOKLabel();
  const bool cancel = box->GetCancelLabel() == defaults.GetCancelLabel();
  const bool yesNo = box->GetYesLabel() == defaults.GetYesLabel() && box->GetNoLabel() == defaults.GetNoLabel();
  // The toolkit sets its labels in pairs; a pair with one chosen label is
  // left whole, as setting it again would spoil the chosen one.
  if (ok) box->SetOKLabel(Text("确定"));
  if (yesNo && cancel)
    box->SetYesNoCancelLabels(Text("是"), Text("否"), Text("取消"));
  else if (yesNo)
    box->SetYesNoLabels(Text("是"), Text("否"));
  else if (ok && cancel)
    box->SetOKCancelLabels(Text("确定"), Text("取消"));
  return wxID_NONE;
}
