#pragma once
// CLiFolderSheet: the attribute sheet of a folder or virtual node, one page
// (CAttribPage), OK and Cancel, no Apply and no Help. It lives on the
// caller's stack for one modal run.

#include <wx/propdlg.h>

class CAttribPage;

class CLiFolderSheet : public wxPropertySheetDialog {
 public:
  explicit CLiFolderSheet(wxWindow* parent);

  CAttribPage& GetPage() const { return *page_; }

  // Lays the page out for what the caller filled in, then shows it.
  int ShowModal() override;

 private:
  CAttribPage* page_ = nullptr;
};
