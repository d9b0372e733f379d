#pragma once
// The toolkit's own message boxes (wxMessageBox and wxMessageDialog, used
// by a few windows for a plain question) take their button texts from the
// desktop's language: under an English or "C" locale a Chinese question got
// "Yes" and "No". Every such box passes this hook on its way in, before it
// is built, and the buttons whose texts were left to the toolkit get the
// program's own: "确定", "取消", "是", "否".

#include <wx/modalhook.h>

class CStockButtonLabels : public wxModalDialogHook {
 public:
  // The process's hook, registered with the toolkit on first use.
  static CStockButtonLabels& Instance();

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog*) override {}

 private:
  CStockButtonLabels();
};
