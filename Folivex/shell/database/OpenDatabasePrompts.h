#pragma once
// The dialogs through which opening a database asks the user: the password
// dialog, the upgrade dialog and warning boxes over the main window.

#include "Folivex/core/SysManagerOpen.h"

class COpenDatabasePrompts : public IOpenDatabasePrompts {
public:
    bool AskPassword(const std::function<PasswordTry(const std::string&)>& tryPassword) override;
    bool ConfirmUpgrade(const std::string& path) override;
    void ShowWarning(const std::string& text, const std::string& caption) override;
};

// Gives the process's system manager these dialogs; once, at start-up,
// before the first database is opened.
void InstallOpenDatabaseDialogs();
