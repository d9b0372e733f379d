#pragma once
// What opening a database (CSysManager::OpenDatabase) asks the user. The
// system manager holds no windows: the shell's dialogs answer through this
// interface, and tests answer with fakes.

#include <functional>
#include <string>

// The result of trying one typed password against the database's.
enum class PasswordTry {
    kRight,
    kWrong,
    // The engine failed for another reason: asking again would not help.
    kFailed,
};

struct IOpenDatabasePrompts {
    virtual ~IOpenDatabasePrompts() = default;

    // The password dialog: asks until `tryPassword` says kRight (true), the
    // user cancels, the third wrong password was typed or a try failed
    // (false).
    virtual bool AskPassword(const std::function<PasswordTry(const std::string& typed)>& tryPassword) = 0;
    // The upgrade dialog for the database file at `path`, with its offer to
    // back up the file and its attachment folder first. True to upgrade now.
    virtual bool ConfirmUpgrade(const std::string& path) = 0;
    // A warning box over the main window (or none).
    virtual void ShowWarning(const std::string& text, const std::string& caption) = 0;
};
