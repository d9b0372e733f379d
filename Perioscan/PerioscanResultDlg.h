#pragma once
// CPerioscanResultDlg: the result list of a search, one page of ten records
// at a time, inside the online-search page. The user ticks records, moves
// between pages, chooses the target folder and imports; the clicked
// record's fields show in the detail box. Records imported through the
// search show on light yellow rows. The reduced form is the plain list.

#include "Perioscan/ResultListPaintManager.h"
#include "Platform/ComPtr.h"
#include "Platform/MessageWindow.h"

#include <map>
#include <memory>
#include <string>

#include <wx/panel.h>

class wxButton;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;
struct ILIFolder;

namespace Perioscan {

class CEditMultiline;
class PerioscanSearch;

// Database values of the target folder (decimal folder ids).
inline constexpr const char* kResultFolderKey = "IMPORTPATH_PERIOSCANOL";
inline constexpr const char* kPluginFolderKey = "IMPORTPATH_PLUGIN";

class CPerioscanResultDlg : public wxPanel {
public:
    CPerioscanResultDlg(wxWindow* parent, PerioscanSearch& search, HWND hostPage, bool reduced);
    ~CPerioscanResultDlg() override;

    // The target folder, the columns and the first size.
    void Init();
    // The site's hit count: the label, the page box, the search history.
    void ShowCount(int total, int pageCount);
    // A new search under way: the label says so, the last rows go.
    void ShowSearching();
    // The search or a page failed: the label says so while no count stands,
    // the detail box gives the site and the cause.
    void ShowFailure(const std::string& text);
    // Lists page `page` of the record map.
    void ShowPage(int page);
    // The "..." button: the user picks the target folder.
    void ChooseFolderForImport();

    HWND GetSafeHwnd() const { return messages_.GetSafeHwnd(); }

private:
    void CreateControls();
    void LayoutControls();
    void LayoutPagingRow(int top);
    void ShowTargetFolder(ILIFolder* folder);
    // The folder the chooser opens at.
    CComPtr<ILIFolder> DefaultImportFolder();
    bool StoreFolderKey(const char* key, ILIFolder* folder);

    void OnRowClicked(wxListEvent& event);
    void OnRowChecked(wxListEvent& event, bool checked);
    // Ticks or unticks the row on screen without touching the choice.
    void ShowTick(long row, bool ticked);
    void ShowDetail(int serial);
    void OnGoToPage();
    void OnPreviousPage();
    void OnNextPage();
    void OnCheckPage();
    void OnCheckAllPages();
    void OnImport();
    int PageBoxNumber() const;
    void FitSerialColumn();
    int LeastColumnWidth(int column) const;
    void PaintRows();
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    PerioscanSearch& search_;
    HWND hostPage_;
    bool reduced_;
    // Set while the dialog ticks rows itself: the list reports those ticks
    // as the user's, but the choices live in the search's records only.
    bool settingTicks_ = false;
    CResultListPaintManager paint_;
    std::unique_ptr<std::map<std::string, std::string>> captions_; // loaded at the first click

    wxListCtrl* list_ = nullptr;
    wxCheckBox* checkPage_ = nullptr;
    wxCheckBox* checkAll_ = nullptr;
    wxButton* import_ = nullptr;
    wxButton* previous_ = nullptr;
    wxTextCtrl* pageBox_ = nullptr;
    wxButton* go_ = nullptr;
    wxButton* next_ = nullptr;
    wxStaticText* count_ = nullptr;
    CEditMultiline* detail_ = nullptr;
    wxStaticText* folderLabel_ = nullptr;
    wxTextCtrl* folder_ = nullptr;
    wxButton* chooseFolder_ = nullptr;
    wxStaticText* note_ = nullptr;
    Platform::MessageWindow messages_;
};

} // namespace Perioscan
