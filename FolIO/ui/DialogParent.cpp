/*
 * Finds the wxWidgets parent for a dialog, from a window handle if one is given, otherwise from
 * the application.
 */
#include "FolIO/ui/DialogParent.h"

#include "Platform/MessageWindow.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace FolIO {

namespace {

// Depth first, the window itself before its children; null when nothing below it has this handle.
wxWindow* FindAttached(wxWindow* window, HWND owner)
{
    if (Platform::MessageWindow::FromWindow(window) == owner)
        return window;
    for (wxWindow* child : window->GetChildren())
        if (wxWindow* found = FindAttached(child, owner))
            return found;
    return nullptr;
}

} // namespace

wxWindow* DialogParent(HWND owner)
{
    if (owner)
        for (wxWindow* top : wxTopLevelWindows)
            if (wxWindow* found = FindAttached(top, owner))
                return found;
    return MainDialogParent();
}

wxWindow* MainDialogParent()
{
    // Null leaves the dialog without a parent.
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

bool HasWindowSystem()
{
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return app && app->IsGUI();
}

} // namespace FolIO
