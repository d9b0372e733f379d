#pragma once
// The search history: the searches a user ran, newest first, kept in one
// file of the program folder ("HistoryList.xml") and shown in a list from
// which the user picks one to run again.
//
// Each entry is a search setting (ISearchSetting) of a registered kind,
// which saves itself into and loads itself from an XML node handed over as
// an IXmlNodeObject. All objects of the process that load the same file
// share one list, and every change is written to the file at once (beside
// it, then renamed over it), so several dialogs that keep a history object
// each never overwrite one another's entries. User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "FolIO/plugin/ISearchSetting.h"
#include "Platform/ComBase.h"
#include "Platform/WindowMessages.h"

// Stored in the programs' class registrations: cannot change.
constexpr CLSID CLSID_SearchHistory = GuidLiteral("{DDEDACBB-49CC-4C46-8A40-87AD2F96B213}");
// The list window (the engine's window library).
constexpr CLSID CLSID_SearchHistoryWindow = GuidLiteral("{5C0F6B52-3E0B-4B8D-9D61-2A7C44E1D0B3}");

struct ISearchHistory : IUnknown {
  static constexpr IID kIID = GuidLiteral("{9837E048-8171-4F88-B040-38605A2AAD4C}");

  // Entries of `kind` are objects of the class `clsid` (a braced CLSID
  // text); entries this object adds are of the last kind registered.
  virtual HRESULT RegisterSettingClass(const std::string& kind, const std::string& clsid) = 0;
  // Joins the process's list of the file, reading the file when no object
  // has read it yet. A file that does not parse is renamed aside (".bad"),
  // logged, and the list starts empty; a missing file is an empty list.
  virtual HRESULT Load(const std::string& path) = 0;
  // Writes the list to the file.
  virtual HRESULT Save(const std::string& path) = 0;
  // Puts the setting first; the oldest entries beyond 100 go.
  virtual HRESULT Add(ISearchSetting* setting) = 0;
  // Shows the list modally over `owner`; GetSelectedIndex then tells what
  // the user picked.
  virtual HRESULT ShowHistory(HWND owner) = 0;
  // The entry the user picked in the last ShowHistory, or -1.
  virtual HRESULT GetSelectedIndex(std::int32_t* index) = 0;
  // E_INVALIDARG outside the list.
  virtual HRESULT GetItem(std::int32_t index, ISearchSetting** setting) = 0;
  virtual HRESULT GetCount(std::int32_t* count) = 0;
};

// The list window behind ShowHistory.
struct ISearchHistoryWindow : IUnknown {
  static constexpr IID kIID = GuidLiteral("{0B7E3C1A-8F0B-4C54-9E2D-6F1B9A3C7D21}");

  // `columns` are the captions, each row one text per column. S_OK with the
  // picked row in `selected`, S_FALSE and -1 when the user picked none.
  virtual HRESULT ShowList(HWND owner, const std::vector<std::string>& columns,
                           const std::vector<std::vector<std::string>>& rows, std::int32_t* selected) = 0;
};
