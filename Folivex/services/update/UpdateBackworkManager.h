#pragma once
// The record update from the online databases (background task kind 2):
// CUpdateBackworkManager runs one UpdateBackworkItem per record on a pool of
// two workers; each item asks the search plug-ins, one after the other,
// for candidates of its record. When every item has ended, the whole list
// goes to the main window as an UpdateResultList with WM_TASK_FINISHED, and
// the result dialog shows it.
//
// Items are owned by the list that holds them (the manager's, then the
// result list). An owner gives an item up with Destroy; an item a worker
// still holds goes when the worker lets it go (OnAfterRun), so neither a
// plug-in call that outlasts the pool's stop nor a record added twice
// leaves an item freed under its worker or never freed.

#include "Folivex/services/update/IUpdateBackworkManager.h"
#include "FolIO/plugin/IIORecordset.h"
#include "Platform/ComPtr.h"
#include "SRC/RunObject.h"
#include "SRC/ThreadPoolEx.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CUpdateBackworkManager;

// The search plug-ins a record update asks, with the numbers of the plug-in
// order setting ("2,3," asks CNKI, then Wanfang).
namespace UpdatePlugins {
inline constexpr const char* kPubMed = "{1B1599E9-53A9-49fa-923A-090C190123F1}";
inline constexpr const char* kCnki = "{1913AA3D-DF03-4c40-AC26-CFC0EA7F19A4}";
inline constexpr const char* kWanfang = "{B875E263-B966-4ce1-AA8F-1BF17DDF898D}";
inline constexpr const char* kPerioscan = "{B875E263-B966-4ce1-AA8F-1BF17DDF898E}";
// The plug-ins for titles with characters above U+00FF, in the order the
// setting's text gives (a number given twice is asked twice); CNKI,
// Wanfang, Perioscan when it names none.
std::vector<std::string> ChineseList(const std::string& order);
// Whether a UTF-8 title holds a character above U+00FF.
bool NeedsChineseList(const std::string& title);
}  // namespace UpdatePlugins

// The link an item reports its end through; the manager cuts it when it
// goes, so an item that outlives it ends without a report.
struct UpdateManagerLink {
  std::mutex lock;
  CUpdateBackworkManager* manager = nullptr;
};

class UpdateBackworkItem final : public IRunObject {
 public:
  enum Status : int { kWaiting = 0, kRecordGone = 1, kDone = 2 };

  UpdateBackworkItem(std::uint32_t recordId, std::vector<std::string> plugins, std::vector<std::string> englishPlugins,
                     std::shared_ptr<UpdateManagerLink> manager);

  void OnBeforeRun() override {}
  void Run() override;
  bool IsAutoDelete() override { return false; }
  // The owner gives the item up: it goes now, or once its worker lets it go.
  void Destroy() override;
  bool IsSame(IRunObject* other) override;
  void Cancel() override { cancel_ = true; }
  void OnAfterRun() override;

  std::uint32_t GetRecordId() const { return recordId_; }
  int GetStatus() const { return status_.load(); }
  const std::string& Title() const { return title_; }
  const std::string& Magazine() const { return magazine_; }
  const std::string& Year() const { return year_; }
  const std::string& Author() const { return author_; }
  // The candidates of the last plug-in asked; null when none answered.
  IIORecordset* Results() const { return results_.Get(); }

 private:
  ~UpdateBackworkItem() = default;
  void Search();
  // Asks one plug-in; true when it found a candidate. Throws when it fails.
  bool Ask(const std::string& pluginId);
  void Report();

  const std::uint32_t recordId_;
  // Both lists, chosen by the title once it is read.
  const std::vector<std::string> chinesePlugins_;
  const std::vector<std::string> englishPlugins_;
  const std::shared_ptr<UpdateManagerLink> manager_;
  std::atomic<bool> cancel_{false};
  std::atomic<int> status_{kWaiting};
  std::string title_, magazine_, year_, author_;
  CComPtr<IIORecordset> results_;
  // From Run to OnAfterRun the worker holds the item; a Destroy in that
  // time leaves the deletion to OnAfterRun.
  std::mutex holdLock_;
  bool held_ = false;
  bool given_up_ = false;
};

// The records of a run in the order they were added, each with its item.
using UpdateResultPairs = std::vector<std::pair<std::uint32_t, UpdateBackworkItem*>>;

// The list a finished run hands to the main window (WM_TASK_FINISHED, kind
// 2, lParam the list); whoever holds it owns the items.
class UpdateResultList {
 public:
  explicit UpdateResultList(UpdateResultPairs pairs) : pairs_(std::move(pairs)) {}
  ~UpdateResultList();
  UpdateResultList(const UpdateResultList&) = delete;
  UpdateResultList& operator=(const UpdateResultList&) = delete;
  const UpdateResultPairs& Pairs() const { return pairs_; }

 private:
  UpdateResultPairs pairs_;
};

class CUpdateBackworkManager : public IUpdateBackworkManager {
 public:
  static constexpr int kWorkers = 2;
  // Shows the result dialog modally over the owner; it owns the list.
  using ResultShower = std::function<void(std::unique_ptr<UpdateResultList> list, HWND owner)>;

  CUpdateBackworkManager(HWND mainWindow, ResultShower showResults);
  ~CUpdateBackworkManager() override;

  void AddItems(const std::vector<std::uint32_t>& recordIds) override;
  bool HasUnfinishedItem() const override { return IsRunning(); }
  void Clear() override;
  void RequestReset() override;
  void ShowResults(LPARAM resultList, HWND owner) override;

  bool IsRunning() const;
  // Rebuilds both plug-in lists from the plug-in order setting, unless an
  // item is running; then the rebuild waits for the next AddItems.
  void RebuildPluginLists();
  // An item ended: when none is left waiting, the list goes to the main
  // window.
  void OnItemDone();

  std::vector<std::string> ChinesePlugins() const;
  std::vector<std::string> EnglishPlugins() const;

 private:
  bool AnyWaiting() const;

  HWND mainWindow_;
  ResultShower showResults_;
  std::shared_ptr<UpdateManagerLink> link_;
  mutable std::recursive_mutex lock_;
  UpdateResultPairs items_;
  // Earlier items of records added again: cancelled, given up once ended.
  std::vector<UpdateBackworkItem*> superseded_;
  std::vector<std::string> englishPlugins_;
  std::vector<std::string> chinesePlugins_;
  bool rebuild_ = false;
  CThreadPoolEx pool_{kWorkers};
};
