#pragma once
// The questions of the start choice and the recent-file commands, as message
// boxes and the save-file dialog for a new database.

#include "Folivex/shell/database/StartDatabaseChoice.h"

class CStartChoiceDialogs : public IStartChoiceUi {
public:
    bool AskCreateNewDatabase() override;
    std::string ChooseNewDatabaseFile() override;
    void ShowWarning(const std::string& text, const std::string& caption) override;
};
