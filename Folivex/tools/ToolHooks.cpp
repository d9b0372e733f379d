#include "Folivex/tools/ToolHooks.h"

#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/views/LibraryToolHooks.h"
#include "Folivex/tools/ListToolCommands.h"
#include "Folivex/tools/search/LocalSearchDlg.h"
#include "Folivex/tools/search/SearchPolicies.h"

namespace {

// The folder tree's strategy runner: one search window kept for the
// database it was made for, and the record that window reads.
class StrategyRunner final : public IStrategyRunner {
 public:
  StrategyRunner(wxWindow* owner, IUserTable* database) : owner_(owner), database_(database) {}
  ~StrategyRunner() override { delete dialog_; }

  void Run(const std::string& name, const std::string& filter) override {
    record_ = {"", name, CSearchPolicies(database_.Get()).Condition(name), filter};
    if (!dialog_) dialog_ = new CLocalSearchDlg(owner_);
    dialog_->SetStrategyRecord(&record_);
    dialog_->RunSavedStrategy();
  }

  void Close() override {
    if (dialog_) dialog_->Destroy();
    dialog_ = nullptr;
  }

 private:
  wxWindow* owner_;
  CComPtr<IUserTable> database_;
  CLocalSearchDlg* dialog_ = nullptr;
  tagSearchPolicy record_;
};

bool EditStrategy(wxWindow* parent, std::string& name) {
  tagSearchPolicy record;
  if (!name.empty()) record = {"", name, CSearchPolicies(GetSysManager()->GetDatabase().Get()).Condition(name), ""};
  CLocalSearchDlg dialog(parent, &record);
  if (dialog.ShowModal() != wxID_OK) return false;
  name = record.Name;
  return true;
}

}  // namespace

void RegisterLibraryToolHooks() {
  SetLibraryToolHooks({.listMessage = ListToolCommands::OnListMessage,
                       .editStrategy = EditStrategy,
                       .makeStrategyRunner = [](wxWindow* owner, IUserTable* database) -> std::unique_ptr<IStrategyRunner> {
                         return std::make_unique<StrategyRunner>(owner, database);
                       }});
}
