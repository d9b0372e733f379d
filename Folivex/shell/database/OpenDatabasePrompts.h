#pragma once
// The dialogs through which opening a database asks the user: the password
// dialog, the upgrade dialog and warning boxes over the main window.

#include "Folivex/core/SysManagerOpen.h"

class wxWindow;

class COpenDatabasePrompts : public IOpenDatabasePrompts {
public:
    bool AskPassword(const std::function<PasswordTry(const std::string&)>& tryPassword) override;
    bool ConfirmUpgrade(const std::string& path) override;
    void ShowWarning(const std::string& text, const std::string& caption) override;
};

// The owner of the questions of opening a database and of the start: the
// program's top window, the splash while the program starts and the main
// window after. A dialog left to find its own owner takes the active
// window, which may be a drop-down that is gone before the dialog ends.
wxWindow* DatabaseQuestionOwner();

// Gives the process's system manager these dialogs; once, at start-up,
// before the first database is opened.
void InstallOpenDatabaseDialogs();
