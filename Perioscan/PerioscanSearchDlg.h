#pragma once
// CPerioscanSearchDlg: the plug-in's search form. The user picks the field
// of each term row, types terms, chooses the years and presses 检索; the
// form writes the terms, the database and the years into the search
// setting of its search's task. Two forms: embedded in the online-search
// page (its search button asks the page to search), and the modal
// "Perioscan文献检索" of a record update (its search button closes it with
// OK). The databases and fields come from "PluginConfig.xml".

#include "Perioscan/PluginConfig.h"
#include "Perioscan/SearchListPaintManager.h"
#include "Perioscan/TermRecord.h"
#include "Platform/MessageWindow.h"

#include <memory>
#include <optional>
#include <vector>

#include <wx/panel.h>

class wxGrid;
struct ISearchSetting;

namespace Perioscan {

class CYearComBoBox;
class CXInfoTip;
class PerioscanSearch;

class CPerioscanSearchDlg : public wxPanel {
public:
    enum Form { kUpdateForm = 1, kEmbeddedForm = 2 };
    // The record-update form's dialog is named by its template number.
    static constexpr int kUpdateTemplate = 5000;

    CPerioscanSearchDlg(wxWindow* parent, PerioscanSearch& search, Form form);
    ~CPerioscanSearchDlg() override;

    // Loads the configuration and fills the form; false, after telling the
    // user, when the configuration cannot be loaded: the form is then to be
    // closed.
    bool Init();

    // The modal record-update form over `parent`: wxID_OK when the user
    // started the search.
    static int RunUpdateForm(wxWindow* parent, PerioscanSearch& search);

    // Puts a setting (the task's when null) into the controls.
    void ShowSetting(ISearchSetting* setting = nullptr);

    HWND GetSafeHwnd() const { return messages_.GetSafeHwnd(); }
    CXInfoTip* InfoTip() const { return infoTip_; }

private:
    void CreateControls();
    void RebuildTermList();
    void SelectEntry(std::size_t entry);
    void CommitGridEdit();

    void OnSearch();
    void OnClear();
    void OnHistory();
    void OnClose();
    // Ends the form with a code: the modal form ends, the embedded one
    // goes.
    void EndForm(int code);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void HideTipOnPress(wxWindow* window);

    PerioscanSearch& search_;
    Form form_;
    PerioscanConfig config_;
    std::vector<DatabaseEntry> entries_;
    std::optional<std::size_t> selected_;
    std::vector<SearchField> fields_;
    std::vector<CTermRecord> rows_;
    CSearchListPaintManager paint_;

    wxGrid* terms_ = nullptr;
    CYearComBoBox* beginYear_ = nullptr;
    CYearComBoBox* endYear_ = nullptr;
    CXInfoTip* infoTip_ = nullptr;
    Platform::MessageWindow messages_;
};

} // namespace Perioscan
