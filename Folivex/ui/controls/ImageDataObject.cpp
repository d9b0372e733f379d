#include "Folivex/ui/controls/ImageDataObject.h"

#include <wx/richtext/richtextctrl.h>

#include "Platform/ComError.h"

void CImageDataObject::InsertBitmap(wxRichTextCtrl& editor, const wxBitmap& bitmap) {
  if (!bitmap.IsOk() || !editor.WriteImage(bitmap, wxBITMAP_TYPE_PNG))
    throw CComError(E_FAIL, "Cannot insert the picture");
}
