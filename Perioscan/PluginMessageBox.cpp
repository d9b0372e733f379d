/*
 * Shows a modal wxWidgets message dialog from UTF-8 texts, adding wxCENTRE to the caller's style,
 * and returns ShowModal's answer.
 */
#include "Perioscan/PluginMessageBox.h"

#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

namespace Perioscan {

int ShowPluginMessage(wxWindow* parent, const std::string& text, const std::string& caption, long style)
{
    wxGenericMessageDialog box(parent, wxString::FromUTF8(text), wxString::FromUTF8(caption), style | wxCENTRE);
    return box.ShowModal();
}

} // namespace Perioscan
