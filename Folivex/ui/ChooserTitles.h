#pragma once
// The toolkit's file and folder choosers show the title they are given, and
// most of the program's choosers are given none (the desktop the program
// came from named them itself): their title bar stayed empty. Every chooser
// passes this hook on its way in, and one without a title gets the usual
// name of its kind: "打开" to open, "另存为" to save, "浏览文件夹" for a
// folder. A title the caller chose stays.

#include <string>

#include <wx/modalhook.h>

class CChooserTitles : public wxModalDialogHook {
 public:
  // The process's hook, registered with the toolkit on first use.
  static CChooserTitles& Instance();

  // The title a chooser of that kind gets when its caller gave none:
  // `save` for a save chooser, `folder` for a folder chooser.
  static std::string DefaultTitle(bool save, bool folder);

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog*) override {}

 private:
  CChooserTitles();
};
