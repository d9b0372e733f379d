#pragma once
// CImageDataObject: puts a bitmap into a rich-text editor as a picture at
// the caret.

#include <wx/bitmap.h>

class wxRichTextCtrl;

class CImageDataObject {
 public:
  // Throws CComError (E_FAIL) when the picture cannot be inserted.
  static void InsertBitmap(wxRichTextCtrl& editor, const wxBitmap& bitmap);
};
