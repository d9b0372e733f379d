#pragma once
// The seam between a search and its windows: the search form, the result
// list, the record-update form, the wait box and the message boxes. The
// window library installs the factory; without it a search has no windows,
// its window methods fail and its messages to the user are dropped (a
// search without the user needs none of them). Called on the user-interface
// thread.

#include "Platform/WindowMessages.h"

#include <functional>
#include <memory>
#include <string>

namespace Perioscan {

class PerioscanSearch;

class ISearchWindows {
public:
    virtual ~ISearchWindows() = default;
    // The embedded search form inside `parent`, made on the first call;
    // null when it cannot be made.
    virtual HWND CreateSearchWindow(HWND parent, bool hide, bool updateTask) = 0;
    // The result list inside `parent` (the host page), made on the first
    // call; null when it cannot be made.
    virtual HWND CreateResultWindow(HWND parent, bool hide, bool reduced) = 0;
    virtual HWND SearchWindow() const = 0;
    virtual HWND ResultWindow() const = 0;
    // The page that holds the result list, to which the search posts its
    // busy and import messages.
    virtual HWND HostPage() const = 0;
    // The result count, once the site reported it.
    virtual void ShowCount(int total, int pageCount) = 0;
    // A search the driver took is under way: the result list says so until
    // its count comes or ShowFailure ends it.
    virtual void ShowSearching() {}
    // The driver gave up (the site and the cause).
    virtual void ShowFailure(const std::string& /*text*/) {}
    // The record-update form, modal: true when the user started the search.
    virtual bool ShowUpdateForm() = 0;
    // The wait box of a record update; `cancel` runs when the user stops it.
    virtual void ShowWaitBox(const std::string& text, std::function<void()> cancel) = 0;
    // Closes the wait box when one is shown.
    virtual void CloseWaitBox() = 0;
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // A failure the user must read, with the error icon.
    virtual void ShowError(const std::string& text, const std::string& caption) = 0;
    // Destroys both windows.
    virtual void DestroyWindows() = 0;
    // Shows the task's setting in the search form, when there is one.
    virtual void ShowSetting() {}
};

using SearchWindowsFactory = std::function<std::unique_ptr<ISearchWindows>(PerioscanSearch&)>;
void SetSearchWindowsFactory(SearchWindowsFactory factory);
std::unique_ptr<ISearchWindows> MakeSearchWindows(PerioscanSearch& search);

} // namespace Perioscan
