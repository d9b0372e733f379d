/*
 * Runs the advanced search over the open library and edits saved policies with the same controls.
 * The state of the controls travels as one LocalSearchValues: ReadValues collects it and
 * PushValues writes it back, for policies, history entries and clearing alike. DoSearch builds the
 * SQL, runs it under a wait box and hands the ids to the record list. The list reports its count
 * by WM_SEARCH_COUNT; OnSearchCount then adds the history entry and closes the dialog or brings it
 * back, using the values DoSearch kept.
 */
#include "Folivex/tools/search/LocalSearchDlg.h"
#include "SRC/WxText.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "FolIO/IClassLabel.h"
#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IdList.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Folivex/core/ConfigSections.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/FolderNodes.h"
#include "Folivex/tools/search/FolderProvider.h"
#include "Folivex/tools/search/LocalSearchSetting.h"
#include "Folivex/tools/search/PolicyNameDlg.h"
#include "Folivex/tools/search/SearchPolicies.h"
#include "Folivex/tools/search/SearchPolicyXml.h"
#include "Folivex/tools/search/SearchRecordXml.h"
#include "Folivex/tools/search/UnknownExceptionText.h"
#include "Folivex/tools/search/YearEdit.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/QueryCancel.h"
#include "Folivex/ui/WaitBox.h"
#include "Folivex/ui/controls/CheckComboBox.h"
#include "Folivex/ui/controls/DateBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/OleDate.h"
#include "Platform/UserFolders.h"
#include "SRC/CatchSite.h"

namespace {

constexpr int kSwitchToLiteraturePage = 11004;
constexpr std::int32_t kLastSearchNodeCode = 56;
constexpr WPARAM kStrategiesNode = 55;
constexpr const char* kZeroHits = "检索到0条记录，请重新输入检索条件检索";
constexpr const char* kHistoryFile = "HistoryList.xml";
constexpr int kExpressionLines = 3;

// Fields the grid never offers: links, attachments, folders and labels.
bool OfferedInGrid(const std::string& name) {
  // Compared without regard to case, so "exurl" is hidden as well as "ExUrl".
  for (const char* hidden : {"AccessTime", "ExAllFolder", "ExFullFile", "ExUrl", "ExCorrelatedFile", "ExImage",
                             "ClassLabel"})
    if (wxString::FromUTF8(name).IsSameAs(hidden, false)) return false;
  return true;
}


wxWindow* MainWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

// Takes over the date without the time of day. Months count from 0 in wxDateTime and from 1 in
// SystemTime, so March goes from 2 to 3. A date that cannot be converted becomes 0.0.
double OleDateOf(const wxDateTime& date) {
  SystemTime time;
  time.year = date.GetYear();
  time.month = date.GetMonth() + 1;
  time.day = date.GetDay();
  return SystemTimeToOleDate(time).value_or(0.0);
}

// The way back for the date boxes, with the month shifted by one again. A value that is no valid
// date shows as today.
wxDateTime DateOf(double oleDate) {
  const auto time = OleDateToSystemTime(oleDate);
  if (!time) return wxDateTime::Today();
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(time->day), static_cast<wxDateTime::Month>(time->month - 1),
                    time->year);
}

std::vector<SearchListItem> ItemsOf(CCheckComboBox& box) {
  std::vector<SearchListItem> items;
  // Starts at 1 because entry 0 is the box's caption, which FillLists adds before the real
  // choices.
  for (int i = 1; i < box.Model().Count(); ++i)
    items.push_back({box.Model().Text(i), static_cast<std::int32_t>(box.GetItemValue(i)), box.GetCheck(i) != 0});
  return items;
}

// Only the texts of the checked items are handed over; the box keeps its own entries and values.
// The items may therefore come from a stored search.
void PushItems(CCheckComboBox& box, const std::vector<SearchListItem>& items) {
  std::vector<std::string> checked;
  for (const SearchListItem& item : items)
    if (item.Checked) checked.push_back(item.Text);
  box.SetCheckedTexts(checked);
}

int Message(wxWindow* owner, const std::string& text, const char* caption, std::uint32_t flags) {
  return ShowMessageBox("", text, "", owner, caption, flags);
}


// The failure of the search's statement, being handled: an engine's
// complaint about the statement's own words, in expression mode, is about
// the words the user typed, and says so in Chinese; the engine's own words
// go to the log.
// The failure being handled as a fault of the user's expression, in the
// user's words; nullopt for a failure of anything else.
std::optional<std::string> ExpressionFault(const LocalSearchValues& values) {
  try {
    // Throws the exception being handled once more to find its type. This works only while a catch
    // block is active, as in DoSearch; without one the program would be terminated.
    throw;
  } catch (const CComError& error) {
    if (!values.ExpressionMode || values.Expression.empty()) return std::nullopt;
    // The text can be empty here too, when the engine's complaint is not one about the expression;
    // DoSearch then passes the failure on.
    std::optional<std::string> text = ExpressionFailureText(values.Expression, error.Description());
    if (text) TRACE_LOG(TraceLevel::Warning, "检索表达式执行失败：%s", error.Description().c_str());
    return text;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

// The order of the steps counts. The field names of the grid come from builder_, so that is made
// before the controls are filled; the policy's values are pushed only after FillLists, since the
// checked texts need entries to match. The message handler reacts to WM_SEARCH_COUNT alone.
CLocalSearchDlg::CLocalSearchDlg(wxWindow* parent, tagSearchPolicy* policy)
    : wxDialog(parent, wxID_ANY, Text("本地高级检索"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      policy_(policy),
      messages_(this, [this](UINT message, WPARAM wParam, LPARAM) {
        return message == WM_SEARCH_COUNT ? OnSearchCount(wParam) : LRESULT{0};
      }) {
  database_ = GetSysManager()->GetDatabase();
  // When this fails the dialog still opens with builder_ null: the grid then offers only the entry
  // for all fields, and DoSearch returns false.
  CatchAtSite(CATCH_SITE(this), [&] {
    builder_ = std::make_unique<LocalSearchSql>(GetSysManager()->m_pCurTemplate.Get(), database_.Get());
  });
  // Without the history component the dialog has no history.
  if (SUCCEEDED(CreateInstance(CLSID_SearchHistory, &history_)) &&
      (FAILED(history_->RegisterSettingClass(kLocalSearchKind, FormatGuid(CLSID_LocalSearchSetting))) ||
       FAILED(history_->Load(Platform::SettingsPath(kHistoryFile).string()))))
    history_ = nullptr;
  BuildControls();
  InitConditionGrid();
  FillLists();
  if (policy_) ApplyPolicyLayout();
  UpdateEnabling();
  // Comes after the policy layout, so that the minimum size is reckoned from the controls that are
  // shown.
  GetSizer()->SetSizeHints(this);
  CentreOnParent();
}

CLocalSearchDlg::~CLocalSearchDlg() {
  wait_.reset();
  if (history_) {
    // An exception that left a destructor would end the program, so a failed save is only traced.
    try {
      history_->Save(Platform::SettingsPath(kHistoryFile).string());
    } catch (...) {
      char text[256];
      SetUnknownExceptionText(text, sizeof text);
      TRACE_LOG(TraceLevel::Exception, "%s", text);
    }
  }
}

// Creates the controls of both layouts, those for searching and those for editing a policy.
// ReadValues, PushValues and UpdateEnabling can therefore use them without asking which layout is
// shown; ApplyPolicyLayout only hides, shows and moves them.
void CLocalSearchDlg::BuildControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  grid_ = new wxGrid(this, kGrid, wxDefaultPosition, FromDIP(wxSize(520, 160)));
  top->Add(grid_, 1, wxEXPAND | wxALL, FromDIP(8));

  auto* expressionRow = new wxBoxSizer(wxHORIZONTAL);
  expressionMode_ = new wxCheckBox(this, kExpressionMode, Text("检索表达式"));
  expression_ = new wxTextCtrl(this, kExpression, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
  // Three lines of the box's own font: a fixed height held barely one line
  // of a Chinese font with the toolkit's margins.
  expression_->SetMinSize(expression_->GetSizeFromTextSize(FromDIP(200), kExpressionLines * expression_->GetCharHeight()));
  edit_ = new wxButton(this, kEdit, Text("编辑"));
  edit_->Hide();
  expressionRow->Add(expressionMode_, 0, wxALIGN_TOP | wxRIGHT, FromDIP(6));
  expressionRow->Add(expression_, 1, wxEXPAND);
  top->Add(expressionRow, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(8));

  auto* yearRow = new wxBoxSizer(wxHORIZONTAL);
  pubYears_ = new wxCheckBox(this, kPubYears, Text("出版年"));
  yearFrom_ = new CYearEdit(this, kYearFrom, FromDIP(wxSize(60, -1)));
  yearFromSpin_ = new wxSpinButton(this, kYearFromSpin);
  yearsTo_ = new wxStaticText(this, kYearsTo, Text("到"));
  yearTo_ = new CYearEdit(this, kYearTo, FromDIP(wxSize(60, -1)));
  yearToSpin_ = new wxSpinButton(this, kYearToSpin);
  const int year = wxDateTime::Today().GetYear();
  // The same setup for both ends of the range: the current year in box and button, and the button
  // writes its position into the box. Nothing here carries typed text back to the button;
  // PushValues sets both.
  for (auto [box, spin] : {std::pair{yearFrom_, yearFromSpin_}, std::pair{yearTo_, yearToSpin_}}) {
    spin->SetRange(1900, 2050);
    spin->SetValue(year);
    box->ChangeValue(wxString::Format("%d", year));
    spin->Bind(wxEVT_SPIN, [box](wxSpinEvent& event) { box->ChangeValue(wxString::Format("%d", event.GetPosition())); });
  }
  for (wxWindow* w : std::initializer_list<wxWindow*>{pubYears_, yearFrom_, yearFromSpin_, yearsTo_, yearTo_, yearToSpin_})
    yearRow->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
  top->Add(yearRow, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(8));

  scopeBox_ = BuildScopeBox();
  top->Add(scopeBox_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(8));

  auto* flags = new wxBoxSizer(wxHORIZONTAL);
  fullText_ = new wxCheckBox(this, kFullText, Text("检索有全文的"));
  abstract_ = new wxCheckBox(this, kAbstract, Text("检索有摘要的"));
  note_ = new wxCheckBox(this, kNote, Text("检索有笔记的"));
  favourite_ = new wxCheckBox(this, kFavourite, Text("检索标记为收藏的"));
  for (wxWindow* w : std::initializer_list<wxWindow*>{fullText_, abstract_, note_, favourite_})
    flags->Add(w, 0, wxRIGHT, FromDIP(10));
  top->Add(flags, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(8));

  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  readStates_ = new CCheckComboBox(this, kReadStates, wxDefaultPosition, FromDIP(wxSize(160, -1)));
  classLabels_ = new CCheckComboBox(this, kClassLabels, wxDefaultPosition, FromDIP(wxSize(160, -1)));
  lists->Add(readStates_, 0, wxRIGHT, FromDIP(10));
  lists->Add(classLabels_);
  top->Add(lists, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(8));

  auto* dates = new wxBoxSizer(wxHORIZONTAL);
  dateRange_ = new wxCheckBox(this, kDateRange, Text("创建时间/修改时间"));
  dateKind_ = new wxChoice(this, kDateKind);
  dateKind_->Append(Text("创建时间"));
  dateKind_->Append(Text("修改时间"));
  // Without this the choice would start with no selection.
  dateKind_->SetSelection(0);
  dateStart_ = new CDateBox(this, kDateStart);
  dateTo_ = new wxStaticText(this, kDateTo, Text("到"));
  dateEnd_ = new CDateBox(this, kDateEnd);
  for (wxWindow* w : std::initializer_list<wxWindow*>{dateRange_, dateKind_, dateStart_, dateTo_, dateEnd_})
    dates->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
  top->Add(dates, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(8));

  auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
  nameLabel_ = new wxStaticText(this, kPolicyNameLabel, Text("名称："));
  name_ = new wxTextCtrl(this, kPolicyName, wxString(), wxDefaultPosition, FromDIP(wxSize(220, -1)));
  nameRow->Add(nameLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
  nameRow->Add(name_);
  nameLabel_->Hide();
  name_->Hide();
  top->Add(nameRow, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(8));

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  addPolicy_ = new wxButton(this, kAddPolicy, Text("添加到自定义本地检索(&A)"));
  historyButton_ = new wxButton(this, kHistory, Text("历史(&H)"));
  clear_ = new wxButton(this, kClear, Text("清空(&R)"));
  search_ = new wxButton(this, kSearch, Text("检索(&S)"));
  close_ = new wxButton(this, kClose, Text("关闭(&C)"));
  buttons->Add(addPolicy_);
  buttons->AddStretchSpacer();
  for (wxWindow* w : std::initializer_list<wxWindow*>{historyButton_, clear_, search_, close_})
    buttons->Add(w, 0, wxLEFT, FromDIP(6));
  top->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(8));
  SetSizer(top);
  // Esc then acts like the close button and takes the same path through its handler.
  SetEscapeId(kClose);

  // Check box events of the child controls travel up to the dialog, so one handler serves them
  // all; the radio buttons work the same way.
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateEnabling(); });
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateEnabling(); });
  search_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearch(); });
  clear_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClear(); });
  historyButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnHistory(); });
  addPolicy_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddPolicy(); });
  close_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // A dialog shown without a modal loop is only hidden, so its contents are there when it is
    // shown again.
    if (IsModal())
      EndModal(wxID_CANCEL);
    else
      Hide();
  });
  addFolder_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddFolder(); });
  removeFolder_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveFolder(); });
  // Enter does nothing: a search starts only from its button.
  Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_OK);
  // Clicks on cells arrive at the grid's inner window and not at the grid itself, so the handler
  // is bound there.
  grid_->GetGridWindow()->Bind(wxEVT_LEFT_DOWN, &CLocalSearchDlg::OnGridClick, this);
}

wxSizer* CLocalSearchDlg::BuildScopeBox() {
  auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, Text("检索范围"));
  auto* radios = new wxBoxSizer(wxVERTICAL);
  const char* captions[] = {"当前目录", "全部题录", "选择目录"};
  const int ids[] = {kCurrentFolder, kAllRecords, kSelectedFolders};
  // The loop index becomes the search scope: scope_ is addressed with the kScope constants and
  // ReadValues stores the index, so captions, ids and constants have to keep one order. wxRB_GROUP
  // on the first button joins the three into one group.
  for (int i = 0; i < 3; ++i) {
    scope_[i] = new wxRadioButton(box->GetStaticBox(), ids[i], Text(captions[i]), wxDefaultPosition, wxDefaultSize,
                                  i == 0 ? wxRB_GROUP : 0);
    radios->Add(scope_[i], 0, wxBOTTOM, FromDIP(4));
  }
  scope_[kScopeAllRecords]->SetValue(true);
  folders_ = new wxListBox(box->GetStaticBox(), kFolderList, wxDefaultPosition, FromDIP(wxSize(260, 60)));
  auto* folderButtons = new wxBoxSizer(wxVERTICAL);
  addFolder_ = new wxButton(box->GetStaticBox(), kAddFolder, Text("添加"));
  removeFolder_ = new wxButton(box->GetStaticBox(), kRemoveFolder, Text("移除"));
  folderButtons->Add(addFolder_, 0, wxBOTTOM, FromDIP(4));
  folderButtons->Add(removeFolder_);
  box->Add(radios, 0, wxRIGHT, FromDIP(10));
  box->Add(folders_, 1, wxEXPAND | wxRIGHT, FromDIP(6));
  box->Add(folderButtons);
  return box;
}

// Without a builder each caption is empty.
std::string CLocalSearchDlg::GetFieldCaption(const std::string& name) const {
  return builder_ ? builder_->GetFieldCaption(name) : std::string();
}

// Sets up the columns for connector, field, match and term. The first three are chosen from lists,
// the fourth takes free text. The order is fixed by AppendGridRow and ReadValues, which address
// the columns by number.
void CLocalSearchDlg::InitConditionGrid() {
  grid_->CreateGrid(0, 4);
  grid_->HideRowLabels();
  grid_->DisableDragColMove();
  grid_->DisableDragColSize();
  grid_->DisableDragRowSize();
  grid_->SetSelectionMode(wxGrid::wxGridSelectRows);
  const char* captions[] = {"关联符", "检索字段", "匹配度", "检索词"};
  const int widths[] = {50, 150, 60, 200};
  for (int c = 0; c < 4; ++c) {
    grid_->SetColLabelValue(c, Text(captions[c]));
    grid_->SetColSize(c, FromDIP(widths[c]));
  }
  grid_->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
  wxArrayString connectors, fields, matches;
  for (const char* text : {"与", "或", "非"}) connectors.Add(Text(text));
  // Stands first and does not depend on the template, so the field list is never empty.
  fields.Add(Text(kAllFields));
  if (builder_)
    for (const auto& [name, caption] : builder_->Fields())
      if (OfferedInGrid(name)) fields.Add(Text(caption));
  matches.Add(Text(kMatchFuzzy));
  matches.Add(Text(kMatchExact));
  const wxArrayString* choices[] = {&connectors, &fields, &matches};
  for (int c = 0; c < 3; ++c) {
    auto* attr = new wxGridCellAttr;
    attr->SetEditor(new wxGridCellChoiceEditor(*choices[c]));
    if (c != 1) attr->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    // The grid takes over the attribute and with it the editor; neither is deleted here.
    grid_->SetColAttr(c, attr);
  }
  grid_->AutoSizeColLabelSize(3);
  grid_->SetColMinimalAcceptableWidth(FromDIP(40));
  ResetConditionRows();
  // The term column takes the width that is left.
  grid_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    // With 520 pixels inside and columns of 50, 150 and 60, the term column gets 260. If 60 or
    // fewer would be left, it keeps its last width and the grid scrolls.
    const int rest = grid_->GetClientSize().x - grid_->GetColSize(0) - grid_->GetColSize(1) - grid_->GetColSize(2);
    if (rest > FromDIP(60)) grid_->SetColSize(3, rest);
    // Lets the grid do its own work on the size change.
    event.Skip();
  });
}

void CLocalSearchDlg::AppendGridRow(const SearchGridRow& row) {
  const int index = grid_->GetNumberRows();
  grid_->AppendRows(1);
  grid_->SetCellValue(index, 0, Text(row.Connector));
  grid_->SetCellValue(index, 1, Text(row.FieldCaption));
  grid_->SetCellValue(index, 2, Text(row.Match));
  grid_->SetCellValue(index, 3, Text(row.Term));
  // The first condition has nothing before it to be joined to, so its connector cannot be edited.
  if (index == 0) grid_->SetReadOnly(0, 0);
}

void CLocalSearchDlg::ResetConditionRows() {
  // The rows are removed first because AppendGridRow takes its index from the number of rows, and
  // only index 0 gets the fixed connector.
  if (grid_->GetNumberRows() > 0) grid_->DeleteRows(0, grid_->GetNumberRows());
  AppendGridRow({"", kAllFields, kMatchFuzzy, ""});
  for (const char* name : {"Theme", "Title", "Magazine", "Abstract"})
    AppendGridRow({"与", GetFieldCaption(name), kMatchFuzzy, ""});
}

// Both boxes get a caption as entry 0, which ItemsOf skips. The value set on an entry is what the
// search uses later: a number for a read state, the label's id for a class label.
void CLocalSearchDlg::FillLists() {
  readStates_->AddString(Text("阅读状态"));
  const char* states[] = {"未读", "已读", "精华"};
  for (std::uint32_t i = 0; i < 3; ++i) readStates_->SetItemValue(readStates_->AddString(Text(states[i])), i);
  tagReadMark marks;
  GetOperateConfig().GetReadMark(marks);
  // The built-in states have the values 0 to 2, so the user's five marks follow as 3 to 7. The
  // order must stay, as the value and not the text identifies the state.
  std::uint32_t value = 3;
  for (const std::string* mark : {&marks.Tag1, &marks.Tag2, &marks.Tag3, &marks.Tag4, &marks.Tag5})
    readStates_->SetItemValue(readStates_->AddString(Text(*mark)), value++);

  classLabels_->AddString(Text("分类标签"));

  // A failure while reading is handled here; the labels added up to then stay and the dialog can
  // be used.
  CatchAtSite(CATCH_SITE(this), [&] {
    if (!database_) return;
    CComPtr<IUnknownCollection> labels;
    ThrowIfFailed(database_->GetClassLabels(&labels), IUserTable::kIID);
    std::int32_t count = 0;
    ThrowIfFailed(labels->get_Count(&count), IUnknownCollection::kIID);
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<IUnknown> item;
      CComPtr<IClassLabel> label;
      ThrowIfFailed(labels->get_Item(i, &item), IUnknownCollection::kIID);
      ThrowIfFailed(item->QueryInterface(&label), IClassLabel::kIID);
      std::string title;
      std::int32_t id = 0;
      ThrowIfFailed(label->GetTitle(&title), IClassLabel::kIID);
      ThrowIfFailed(label->GetID(&id), IClassLabel::kIID);
      classLabels_->SetItemValue(classLabels_->AddString(Text(title)), static_cast<std::uint32_t>(id));
    }
  });
}

// Turns the search dialog into the editor of *policy_: the scope, history, clear and search
// controls go, the name field comes, and the add button becomes OK. The stored condition is then
// loaded into the controls.
void CLocalSearchDlg::ApplyPolicyLayout() {
  addPolicy_->SetLabel(Text("确定(&O)"));
  close_->SetLabel(Text("取消(&C)"));
  GetSizer()->Hide(scopeBox_);
  for (wxWindow* w : std::initializer_list<wxWindow*>{historyButton_, clear_, search_}) w->Hide();
  nameLabel_->Show();
  name_->Show();
  name_->ChangeValue(Text(policy_->StoredName));
  // The OK button stands where the search button stood.
  wxSizer* buttons = addPolicy_->GetContainingSizer();
  buttons->Detach(addPolicy_);
  // The position is counted after Detach. Spacer, history, clear, search and close are left, 5
  // entries, so index 4 puts the button just before close.
  buttons->Insert(buttons->GetItemCount() - 1, addPolicy_, 0, wxLEFT, FromDIP(6));
  // The present values are the starting point, which LoadPolicyXml changes in place.
  LocalSearchValues values = ReadValues();
  LoadPolicyXml(policy_->Condition, values, treeNode_, OleDateNow());
  PushValues(values);
  Layout();
}

// Each group follows its own switch, and the grid and the expression box exclude each other.
// Disabled controls keep their contents, and ReadValues reads them all the same, so turning a
// switch off loses no input.
void CLocalSearchDlg::UpdateEnabling() {
  const bool expression = expressionMode_->GetValue();
  grid_->Enable(!expression);
  expression_->Enable(expression);
  edit_->Enable(expression);
  const bool years = pubYears_->GetValue();
  for (wxWindow* w : std::initializer_list<wxWindow*>{yearsTo_, yearFrom_, yearTo_, yearFromSpin_, yearToSpin_})
    w->Enable(years);
  const bool selected = scope_[kScopeSelectedFolders]->GetValue();
  for (wxWindow* w : std::initializer_list<wxWindow*>{folders_, addFolder_, removeFolder_}) w->Enable(selected);
  const bool dates = dateRange_->GetValue();
  for (wxWindow* w : std::initializer_list<wxWindow*>{dateKind_, dateStart_, dateTo_, dateEnd_}) w->Enable(dates);
}

LocalSearchValues CLocalSearchDlg::ReadValues() const {
  LocalSearchValues values;
  // The text of a cell still being edited is not in the grid's table yet. Without this a term
  // typed just before the click on the search button would be missing.
  if (grid_->IsCellEditControlEnabled()) grid_->SaveEditControlValue();
  // Rows are taken as they stand, also those without a term.
  for (int r = 0; r < grid_->GetNumberRows(); ++r)
    values.Rows.push_back({grid_->GetCellValue(r, 0).utf8_string(), grid_->GetCellValue(r, 1).utf8_string(),
                           grid_->GetCellValue(r, 2).utf8_string(), grid_->GetCellValue(r, 3).utf8_string()});
  values.ExpressionMode = expressionMode_->GetValue();
  values.Expression = expression_->GetValue().utf8_string();
  values.PubYears = pubYears_->GetValue();
  values.YearFrom = yearFrom_->GetValue().utf8_string();
  values.YearTo = yearTo_->GetValue().utf8_string();
  values.FullText = fullText_->GetValue();
  values.Abstract = abstract_->GetValue();
  values.Note = note_->GetValue();
  values.Favourite = favourite_->GetValue();
  values.DateRange = dateRange_->GetValue();
  // GetSelection gives -1 when nothing is chosen; that counts as the first kind, the creation
  // time.
  values.DateKind = std::max(0, dateKind_->GetSelection());
  values.DateStart = OleDateOf(dateStart_->GetDate());
  values.DateEnd = OleDateOf(dateEnd_->GetDate());
  values.ReadStates = ItemsOf(*readStates_);
  values.ClassLabels = ItemsOf(*classLabels_);
  for (int i = 0; i < 3; ++i)
    if (scope_[i]->GetValue()) values.Scope = i;
  // The folder's id is stored in the client data pointer itself, not in memory it points to. It is
  // cast back here, and nothing has to be freed when a line is removed.
  for (unsigned i = 0; i < folders_->GetCount(); ++i)
    values.Folders.emplace_back(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(folders_->GetClientData(i))),
                                folders_->GetString(i).utf8_string());
  // The folder tree is asked at each call, so the values hold the node selected at this moment.
  values.CurrentNode = SelectedTreeNode();
  if (policy_) values.Filter = policy_->Filter;
  return values;
}

// Replaces the contents of the controls, grid rows and folder list included. ReadValues afterwards
// gives the same conditions back, which RunSavedStrategy relies on.
void CLocalSearchDlg::PushValues(const LocalSearchValues& values) {
  // An open cell editor belongs to a row that is about to be deleted, so it is closed first.
  if (grid_->IsCellEditControlEnabled()) grid_->DisableCellEditControl();
  if (grid_->GetNumberRows() > 0) grid_->DeleteRows(0, grid_->GetNumberRows());
  for (const SearchGridRow& row : values.Rows) AppendGridRow(row);
  expressionMode_->SetValue(values.ExpressionMode);
  expression_->ChangeValue(Text(values.Expression));
  pubYears_->SetValue(values.PubYears);
  yearFrom_->ChangeValue(Text(values.YearFrom));
  yearTo_->ChangeValue(Text(values.YearTo));
  // The button only takes 1900 to 2050: for a year of 1850 it stands at 1900, while the box keeps
  // the text it was given.
  yearFromSpin_->SetValue(std::clamp(LocalSearchSql::YearOf(values.YearFrom), 1900, 2050));
  yearToSpin_->SetValue(std::clamp(LocalSearchSql::YearOf(values.YearTo), 1900, 2050));
  fullText_->SetValue(values.FullText);
  abstract_->SetValue(values.Abstract);
  note_->SetValue(values.Note);
  favourite_->SetValue(values.Favourite);
  dateRange_->SetValue(values.DateRange);
  dateKind_->SetSelection(values.DateKind);
  dateStart_->SetDate(DateOf(values.DateStart));
  dateEnd_->SetDate(DateOf(values.DateEnd));
  PushItems(*readStates_, values.ReadStates);
  PushItems(*classLabels_, values.ClassLabels);
  // The value can come from stored XML; clamping keeps it inside the array of three buttons.
  scope_[std::clamp(values.Scope, 0, 2)]->SetValue(true);
  folders_->Clear();
  for (const auto& [id, path] : values.Folders)
    folders_->Append(Text(path), reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
  // Setting the check boxes from code sends no events, so the enabling has to be brought up to
  // date by hand.
  UpdateEnabling();
  grid_->ForceRefresh();
}

// Asks the folder tree for its selected node and copies what the search needs, so the tree's
// pointer is not kept. Kind 0 is a folder, 2 a strategy and 1 anything else. Without a selection
// the node comes back in its initial state.
SearchTreeNode CLocalSearchDlg::SelectedTreeNode() const {
  SearchTreeNode node;
  const HWND tree = GetRegisteredWindow(WindowNumbers::LIFolderView);
  const auto* data = reinterpret_cast<const FolderNodeData*>(SendMessage(tree, LibraryMessages::WM_GET_SELECTED_NODE));
  if (!data) return node;
  node.selected = true;
  node.kind = data->IsFolder() ? 0 : data->kind == kStrategyNode ? 2 : 1;
  node.folderId = data->id;
  return node;
}

// Returns true only when the record list has accepted the ids; the wait box then stays until
// OnSearchCount. After false the dialog can be used as before. Failures that are neither a
// refusal, a cancel nor a fault of the expression are thrown with the wait box still up, and the
// caller has to remove it.
bool CLocalSearchDlg::DoSearch() {
  SendMessage(GetRegisteredWindow(WindowNumbers::LeftView), WM_COMMAND, kSwitchToLiteraturePage);
  if (!builder_ || !database_) return false;
  const LocalSearchValues values = ReadValues();
  const LocalSearchBuild build = builder_->Build(values);
  // A message means that the conditions cannot be searched. Nothing has been hidden or started
  // yet, so there is nothing to undo.
  if (!build.Message.empty()) {
    Message(this, build.Message, kCaptionNotice, MB_OK | MB_ICONWARNING);
    return false;
  }
  // Kept for OnSearchCount: the history entry must describe the search that ran, whatever the
  // controls hold by then.
  sql_ = build.Query.Sql;
  conditions_ = build.Conditions;
  lastValues_ = values;
  // A modal dialog that hides ends its modal loop: it waits disabled
  // instead, under the wait box.
  if (IsModal())
    Disable();
  else
    Hide();
  // The box belongs to the main window because this dialog is hidden or disabled during the
  // search.
  wait_ = std::make_unique<CWaitBox>(MainWindow(), true, 1000);
  wait_->SetText("正在检索，请稍候……");
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database_->GetConnection(&connection), IUserTable::kIID);
  const SqlConnection sql(connection.Get());
  // An expression can ask for work that never ends: 取消 interrupts the
  // statement, and the dialog comes back as it was.
  CQueryCancel cancel;
  // The handler refers to the local `cancel`, while wait_ outlives this function after a success.
  // That is why an empty handler replaces it before the ids go to the list.
  wait_->SetCancel([&cancel] { cancel.Cancel(); });
  try {
    lastIds_ = wait_->Run([&] {
      // The search reads through a connection of its own, opened inside the work and released with
      // it.
      CComPtr<ISqlDatabase> worker;
      ThrowIfFailed(sql->OpenWorkerConnection(&worker), ISqlDatabase::kIID);
      // Ties the cancel button to this connection. Declared after `worker`, it is destroyed before
      // it, so a cancel never meets a connection already released.
      const CQueryCancel::Attached reading(cancel, worker.Get());
      return RunLocalSearch(worker.Get(), build.Query);
    });
    // A cancel can come just as the statement ends by itself. It still counts: the general handler
    // below then finds Cancelled() set and brings the dialog back without a message.
    cancel.ThrowIfCancelled();
  } catch (const LocalSearchRefused& refused) {
    // The wait box goes first and the dialog returns before the message, which then has a visible
    // and enabled owner.
    wait_.reset();
    ShowAgain();
    Message(this, refused.what(), kCaptionNotice, MB_OK | MB_ICONWARNING);
    return false;
  } catch (...) {
    // A fault of the expression is told as the program's own checks tell
    // theirs (an incomplete one, a stray ")"): the user's to mend, not an
    // error of the program.
    const std::optional<std::string> fault = cancel.Cancelled() ? std::nullopt : ExpressionFault(values);
    // Neither cancelled nor a fault of the expression: the caller's handler deals with it.
    if (!cancel.Cancelled() && !fault) throw;
    wait_.reset();
    ShowAgain();
    if (fault) Message(this, *fault, kCaptionNotice, MB_OK | MB_ICONWARNING);
    return false;
  }
  // The list's load that follows ends by itself.
  wait_->SetCancel({});
  ListShowRequest request;
  request.kind = ListShowRequest::kIdList;
  request.force = 1;
  // The list sends its count to this window, where OnSearchCount takes it.
  request.notifyWindow = GetSafeHwnd();
  request.idList = FolIO::JoinIds(lastIds_);
  // SendMessage returns only after the list has handled the request, so the pointer to the local
  // structure is good for as long as it is needed.
  if (SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_SHOW_RECORDS,
                  reinterpret_cast<WPARAM>(&request)) == 0) {
    // The list kept its record: it loads nothing and reports no count.
    wait_.reset();
    ShowAgain();
    return false;
  }
  return true;
}

void CLocalSearchDlg::OnSearch() {
  CatchAtSite(CATCH_SITE(this), [&] {
    try {
      // After false nothing reached the list, so the last search and the tree's selection stay as
      // they were.
      if (!DoSearch()) return;
    } catch (...) {
      // The dialog is brought back before the exception goes on, so that the report does not
      // appear over a wait box with the dialog gone.
      wait_.reset();
      ShowAgain();
      throw;
    }
    // The ids are stored before the tree is told to select the node of the last search, so
    // whatever that selection reads finds the new result.
    ThrowIfFailed(database_->SetNamedValue("LastSearch", FolIO::JoinIds(lastIds_)), IUserTable::kIID);
    FolderSelectRequest select{0, 0, kLastSearchNodeCode};
    SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_SELECT_FOLDER, reinterpret_cast<WPARAM>(&select),
                -1);
  });
}

// The second half of a search, run when the list reports how many records it shows. With hits the
// dialog ends; with none it comes back with a notice, so that the conditions can be changed.
// Policies and saved strategies get neither a history entry nor the notice.
LRESULT CLocalSearchDlg::OnSearchCount(WPARAM wParam) {
  const int count = static_cast<int>(wParam);
  // There may be no wait box left when a count arrives.
  if (wait_) {
    wait_->Close();
    wait_.reset();
  }
  const bool strategy = policy_ || strategyRun_;
  int firstYear = 0;
  int lastYear = 0;
  // Both years stay 0 when the search was not limited by year.
  if (lastValues_.PubYears) {
    firstYear = LocalSearchSql::YearOf(lastValues_.YearFrom);
    lastYear = LocalSearchSql::YearOf(lastValues_.YearTo);
  }
  if (!strategy) AddHistoryEntry(count, firstYear, lastYear);
  if (count > 0) {
    EndSearchDialog();
  } else if (!strategy) {
    ShowAgain();
    Message(this, kZeroHits, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
  }
  return 0;
}

// Undoes both ways in which DoSearch puts the dialog away: disabled when modal, hidden otherwise.
// The call that is not needed changes nothing.
void CLocalSearchDlg::ShowAgain() {
  Enable();
  // The folder tree's strategy runner stays hidden.
  if (!strategyRun_) Show();
}

void CLocalSearchDlg::EndSearchDialog() {
  // DoSearch may have left the dialog disabled; it must not stay so when it is closed or hidden.
  Enable();
  if (IsModal())
    EndModal(wxID_OK);
  else
    Hide();
}

void CLocalSearchDlg::RunSavedStrategy() {
  // Set before the search starts, because ShowAgain and OnSearchCount decide by it whether to show
  // the dialog.
  strategyRun_ = true;
  CatchAtSite(CATCH_SITE(this), [&] {
    LocalSearchValues values = ReadValues();
    LoadPolicyXml(policy_ ? policy_->Condition : std::string(), values, treeNode_, OleDateNow());
    // A saved strategy runs over all records whatever scope its XML holds; OnAddPolicy asks the
    // user about this when a policy is added with another scope.
    values.Scope = kScopeAllRecords;
    // DoSearch reads the controls again, so the values have to go through them even though the
    // dialog is not shown.
    PushValues(values);
    try {
      DoSearch();
    } catch (...) {
      wait_.reset();
      throw;
    }
  });
}

// Describes the search by lastValues_ and conditions_, not by the controls. An exception is
// swallowed, since the result is already in the list and should not be lost to the user for a
// missing entry.
void CLocalSearchDlg::AddHistoryEntry(int count, int firstYear, int lastYear) {
  if (!history_) return;
  try {
    const tagSearchRecord record =
        MakeSearchRecord(lastValues_, conditions_, count, firstYear, lastYear, database_.Get(), OleDateNow());
    CSearchRecordDocument holder;
    WriteSearchRecordXml(holder, record, treeNode_);
    CComPtr<CLocalSearchSetting> entry = CLocalSearchSetting::Create();
    // Two forms are kept: a summary to be read in the list and the raw expression, which
    // LoadHistoryEntry puts back into the box. The raw one is empty when the search was made with
    // the grid.
    entry->TreeExpressionForUser = SearchSummary(record, lastValues_.ExpressionMode ? lastValues_.Expression : "");
    entry->TreeExpression = lastValues_.ExpressionMode ? lastValues_.Expression : std::string();
    entry->Result = count;
    entry->ItemNode().AppendChild(holder.Record());
    // Adding writes the list; a file that cannot be written is said once.
    if (history_->Add(entry.Get()) == STG_E_WRITEFAULT && !historyFailureSaid_) {
      historyFailureSaid_ = true;
      ShowMessageBox("", "无法保存检索历史，文件不能写入：\n" + Platform::SettingsPath(kHistoryFile).string(), "",
                     this, kCaptionError, MB_OK | MB_ICONERROR);
    }
  } catch (const std::exception&) {
    // A search whose history entry cannot be made still counts.
  }
}

void CLocalSearchDlg::OnHistory() {
  if (!history_) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    ThrowIfFailed(history_->ShowHistory(GetSafeHwnd()), ISearchHistory::kIID);
    // Stays -1 when the user closes the history without a choice, and then nothing is loaded.
    std::int32_t index = -1;
    history_->GetSelectedIndex(&index);
    if (index < 0) return;
    CComPtr<ISearchSetting> entry;
    ThrowIfFailed(history_->GetItem(index, &entry), ISearchHistory::kIID);
    LoadHistoryEntry(entry.Get());
  });
}

void CLocalSearchDlg::LoadHistoryEntry(ISearchSetting* entry) {
  // The history hands out a general interface; an entry of another class has no record this dialog
  // could read and is ignored.
  auto* setting = dynamic_cast<CLocalSearchSetting*>(entry);
  if (!setting) return;
  tagSearchRecord record;
  tagReadMark marks;
  GetOperateConfig().GetReadMark(marks);
  ReadSearchRecordXml(setting->ItemNode(), record, {marks.Tag1, marks.Tag2, marks.Tag3, marks.Tag4, marks.Tag5});
  // Cleared first, so that conditions the record does not mention do not remain from the last
  // search. This also resets treeNode_, so the record's node has to be assigned later.
  OnClear();
  LocalSearchValues values = ReadValues();
  // The messages below use the same key. Clearing it means that an answer remembered from an
  // earlier entry does not hide them for this one.
  ClearSessionAnswer("OriginalFolderDeleted");
  // Gives back the paths of folders that no longer exist; they are reported once the rest of the
  // search is in the controls.
  const std::vector<std::string> missing = ApplySearchRecord(record, values, database_.Get(), OleDateNow());
  treeNode_ = record.Node;
  // The box shows what the search ran, so that running it again is the
  // same search.
  values.Expression = setting->TreeExpression;
  PushValues(values);
  for (const std::string& path : missing) {
    char text[1024];
    // The output is limited to the buffer, so a very long path is cut.
    std::snprintf(text, sizeof text, "原有目录 %s 已被删除。", path.c_str());
    ShowMessageBox("OriginalFolderDeleted", text, "", this, kCaptionNotice, MB_OK | MB_ICONINFORMATION);
  }
}

// Starts from ReadValues, not from empty values, so that the entries of the two check lists are
// kept and only lose their marks. The grid is reset before the reading, which makes the fresh rows
// part of the values. The expression's text is emptied, but the choice between grid and expression
// stays.
void CLocalSearchDlg::OnClear() {
  LocalSearchValues values;
  ResetConditionRows();
  values = ReadValues();
  values.FullText = values.Abstract = values.Note = values.Favourite = false;
  values.DateRange = values.PubYears = false;
  values.Scope = kScopeCurrentFolder;
  values.Folders.clear();
  values.DateKind = 0;
  values.DateStart = values.DateEnd = OleDateNow();
  values.YearFrom = values.YearTo = YearText(OleDateNow());
  values.Expression.clear();
  for (auto& item : values.ReadStates) item.Checked = false;
  for (auto& item : values.ClassLabels) item.Checked = false;
  treeNode_ = CDomNode();
  PushValues(values);
}

// A click below the last row adds a condition and puts the cursor into its term cell. That click
// is not passed on, so the grid does not move the cursor again; a click on a row goes to the grid
// as usual.
void CLocalSearchDlg::OnGridClick(wxMouseEvent& event) {
  // The event counts from the visible corner, YToRow from the top of the whole grid. In a scrolled
  // grid the two differ.
  const wxPoint position = grid_->CalcUnscrolledPosition(event.GetPosition());
  if (grid_->YToRow(position.y) == wxNOT_FOUND) {
    AppendGridRow({"与", kAllFields, kMatchFuzzy, ""});
    const int row = grid_->GetNumberRows() - 1;
    grid_->ForceRefresh();
    grid_->SetGridCursor(row, 3);
    grid_->MakeCellVisible(row, 3);
    return;
  }
  event.Skip();
}

void CLocalSearchDlg::OnAddFolder() {
  try {
    CComPtr<IFolderChooser> chooser;
    ThrowIfFailed(CreateInstance(CLSID_FolderChooser, &chooser), IFolderChooser::kIID);
    ThrowIfFailed(chooser->SetDatabase(database_.Get()), IFolderChooser::kIID);
    // The chooser gets the ids listed now and can refuse them itself, so the line appended below
    // needs no further check for duplicates.
    CComPtr<FolderProvider> provider = MakeComObject<FolderProvider>();
    for (unsigned i = 0; i < folders_->GetCount(); ++i)
      provider->AddFolder(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(folders_->GetClientData(i))));
    ThrowIfFailed(chooser->SetCallback(provider.Get()), IFolderChooser::kIID);
    // S_FALSE is a success code as well, so the comparison is with S_OK and not by FAILED.
    if (chooser->ShowDialog(GetSafeHwnd()) != S_OK) return;
    CComPtr<ILIFolder> folder;
    if (chooser->GetSelectedFolder(&folder) != S_OK || !folder) return;
    std::int32_t id = 0;
    std::string path;
    ThrowIfFailed(folder->GetId(&id), ILIFolder::kIID);
    ThrowIfFailed(folder->GetPath(&path), ILIFolder::kIID);
    // The id is stored as the pointer's value, the form ReadValues expects.
    folders_->Append(Text(path), reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
  } catch (const std::exception&) {
    // Nothing is added; the chooser told the user what it could.
  }
}

void CLocalSearchDlg::OnRemoveFolder() {
  // With nothing in the list there is nothing to choose, so the request to select a folder would
  // make no sense.
  if (folders_->IsEmpty()) return;
  const int selected = folders_->GetSelection();
  if (selected == wxNOT_FOUND) {
    Message(this, "请选择要删除的目录", kCaptionNotice, MB_OK | MB_ICONWARNING);
    return;
  }
  folders_->Delete(static_cast<unsigned>(selected));
}

// One path for two tasks: with policy_ set it changes that policy under the name in the field,
// otherwise it makes a new one and asks for the name. The checks of number, name and scope all
// come before anything is written.
void CLocalSearchDlg::OnAddPolicy() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const CSearchPolicies policies(database_.Get());
    const bool editing = policy_ != nullptr;
    if (const std::string full = policies.CheckCount(editing ? policy_->StoredName : ""); !full.empty()) {
      Message(this, full, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
      return;
    }
    const std::vector<std::string> names = policies.Names();
    const LocalSearchValues values = ReadValues();
    tagSearchPolicy made;
    // When editing, name and condition go straight into the caller's object; a new policy lives
    // only in `made` until it is saved.
    tagSearchPolicy& policy = editing ? *policy_ : made;
    if (editing) {
      const std::string name = TrimBlanks(name_->GetValue().utf8_string());
      // The stored name is passed along with the list of names, which contains it, so the check
      // can tell the policy's own name from another's.
      if (const std::string problem = CSearchPolicies::CheckName(name, policy_->StoredName, names);
          !problem.empty()) {
        Message(this, problem, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
        name_->SetFocus();
        return;
      }
      policy.Name = name;
    } else {
      // Asked only for a new policy: the scope controls are hidden while one is edited.
      if (values.Scope != kScopeAllRecords &&
          Message(this, "检索范围必须是所有题录，是否继续？", kCaptionNotice, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
      CPolicyNameDlg ask(names, this);
      if (ask.ShowModal() != wxID_OK) return;
      policy.Name = ask.Name();
    }
    try {
      policy.Condition = SavePolicyXml(values, treeNode_);
      policies.Save(policy);
      // An empty StoredName marks a policy that was just added, so the strategies node of the tree
      // is refreshed for it. The message below decides between added and changed in the same way.
      if (policy.StoredName.empty())
        SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_REFRESH_FOLDER, kStrategiesNode, 0);
    } catch (const std::exception&) {
      Message(this, "对不起，添加失败！", "失败", MB_OK | MB_ICONWARNING);
      return;
    }
    Message(this, policy.StoredName.empty() ? "添加成功！" : "修改成功！", "成功", MB_OK | MB_ICONINFORMATION);
    // Editing is finished after one save; after an addition the dialog stays open for searching.
    if (editing) EndModal(wxID_OK);
  });
}

// Does nothing without an open database. The dialog lives only for this call and runs modally, so
// DoSearch disables it during a search instead of hiding it, and its destructor saves the history
// at the end.
void RunAdvancedSearch(wxWindow* owner) {
  if (!GetSysManager()->GetDatabase()) return;
  CLocalSearchDlg dialog(owner);
  dialog.ShowModal();
}
