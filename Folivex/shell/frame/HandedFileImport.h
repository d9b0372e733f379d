#pragma once
// The main frame's import of a file that a second start handed over: the user
// picks the target folder, the engine imports the file there with the filter
// the file name calls for behind the import's progress box, the literature
// page is told of the records stored there, and the user gets the import's
// answer as the import command gives it.

#include "Folivex/shell/startup/HandedFile.h"

class wxWindow;

class CHandedFileImport : public IHandedFileTarget {
 public:
  explicit CHandedFileImport(wxWindow* owner) : owner_(owner) {}

  void ImportHandedFile(const std::string& fileName, std::string_view filterId) override;
  void RefuseHandedFile(const std::string& message) override;

 private:
  wxWindow* owner_;
};
