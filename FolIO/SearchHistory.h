#pragma once
// SearchHistory: the engine's search-history component (ISearchHistory).
// The entries live in one process-wide list per file; this object holds
// its kinds, the file it joined and the user's last pick.
//
// "HistoryList.xml":
//   <HISTORY>
//     <ENTRY KIND="LOCAL_SEARCH"> what the setting saved </ENTRY> ...
//   </HISTORY>
// Entries of kinds no object of this process registered are kept as they
// are and written back unchanged.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "FolIO/ISearchHistory.h"
#include "Platform/ComObject.h"

namespace FolIO {

struct SearchHistoryList;

class SearchHistory final : public CComObjectRoot<ISearchHistory> {
 public:
  // The most entries a list keeps.
  static constexpr std::size_t kMaxEntries = 100;

  HRESULT RegisterSettingClass(const std::string& kind, const std::string& clsid) override;
  HRESULT Load(const std::string& path) override;
  HRESULT Save(const std::string& path) override;
  HRESULT Add(ISearchSetting* setting) override;
  HRESULT ShowHistory(HWND owner) override;
  HRESULT GetSelectedIndex(std::int32_t* index) override;
  HRESULT GetItem(std::int32_t index, ISearchSetting** setting) override;
  HRESULT GetCount(std::int32_t* count) override;

 private:
  std::map<std::string, CLSID> kinds_;
  std::string addKind_;
  std::shared_ptr<SearchHistoryList> list_;
  std::int32_t selected_ = -1;
};

}  // namespace FolIO
