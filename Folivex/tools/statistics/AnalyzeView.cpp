/*
 * Shows the statistics tree and drives the record list and the chart from it. In basic mode the
 * root holds one node per dimension; a dimension is counted when it is expanded, its results are
 * kept in results_ and shown up to displayLimit_. The class-label and custom-mark modes put
 * counted nodes directly under the root. Selecting a node below the root queries its record ids
 * and hands them to the list and the chart. mode_ decides how a node is read, so ResetTree sets it
 * before new nodes are added. Settings come in through ApplySettings, from a new analysis and from
 * the dialog alike.
 */
#include "Folivex/tools/statistics/AnalyzeView.h"
#include "SRC/WxText.h"

#include <algorithm>
#include <set>

#include <wx/artprov.h>
#include <wx/imaglist.h>

#include "FolIO/IExportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IdList.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordsetProvider.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/tools/statistics/AnalyzeChartView.h"
#include "Folivex/tools/statistics/AnalyzeSetDlg.h"
#include "Folivex/tools/statistics/AnalyzeSettingsFile.h"
#include "Folivex/tools/statistics/AnalyzeTreeRules.h"
#include "Folivex/tools/statistics/AnalyzeWorker.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/SplitterWnd.h"
#include "Folivex/ui/WaitBoxRunner.h"
#include "Platform/ClassRegistry.h"
#include "SRC/CatchSite.h"

using Analyze::AnalyzeMode;

namespace {

// The views now alive, entered by the constructor and taken out by the destructor. GetRegistered
// searches them to get from a window handle back to the view object.
std::vector<CAnalyzeView*>& LiveViews() {
  static std::vector<CAnalyzeView*> views;
  return views;
}

// The argument has to be an element of kDimensions itself, not a copy, because the index comes
// from its address. The same index is the dimension's slot in results_.
std::size_t DimensionIndex(const Analyze::StatisticsDimension& dimension) {
  return static_cast<std::size_t>(&dimension - Analyze::kDimensions.data());
}

}  // namespace

// The item data of a node (a dimension's field id, a label's CLID, a mark's
// read state; 0 for values and roots) and the values the user removed from
// the chart while the node was selected, which go with the node.
class CAnalyzeView::NodeData : public wxTreeItemData {
 public:
  explicit NodeData(int data) : data(data) {}
  int data;
  std::vector<std::string> removed;
};

bool IsNonRootItemSelected(const wxTreeCtrl& tree) {
  const wxTreeItemId selected = tree.GetSelection();
  return selected.IsOk() && selected != tree.GetRootItem();
}

// results_ gets one slot per dimension here, which lets the later code index it with
// DimensionIndex and no range check.
CAnalyzeView::CAnalyzeView(wxWindow* parent, wxWindowID id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxBORDER_NONE),
      results_(Analyze::kDimensions.size()),
      messages_(this, WindowNumbers::AnalyzeView, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  Hide();
  auto* images = new wxImageList(16, 16, true, 2);
  // Image 0, which AppendNode uses; the folder added next is image 1, which AddRootNode uses.
  images->Add(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, wxSize(16, 16)));
  images->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, wxSize(16, 16)));
  // The tree takes ownership of the image list, so it is not deleted here.
  AssignImageList(images);
  LiveViews().push_back(this);
  CSysManager* manager = GetSysManager();
  closing_ = ListenerToken(manager, manager->AddListener(kDatabaseClosing, this, &CAnalyzeView::OnDatabaseClosing),
                           kDatabaseClosing);
  opened_ = ListenerToken(manager, manager->AddListener(kDatabaseOpened, this, &CAnalyzeView::OnDatabaseOpened),
                          kDatabaseOpened);
  Bind(wxEVT_TREE_ITEM_EXPANDED, &CAnalyzeView::OnItemExpanded, this);
  Bind(wxEVT_TREE_SEL_CHANGED, &CAnalyzeView::OnSelChanged, this);
}

CAnalyzeView::~CAnalyzeView() {
  // The listeners go first, so that the system manager no longer calls into a view that is being
  // destroyed.
  closing_.Remove();
  opened_.Remove();
  std::erase(LiveViews(), this);
}

CAnalyzeView* CAnalyzeView::GetRegistered() {
  const HWND registered = GetRegisteredWindow(WindowNumbers::AnalyzeView);
  // Gives null when no window is registered under the number, and also when the registered one
  // belongs to no live view.
  for (CAnalyzeView* view : LiveViews())
    if (registered && view->messages_.GetSafeHwnd() == registered) return view;
  return nullptr;
}

// --- messages and commands ---------------------------------------------------

LRESULT CAnalyzeView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const int command = static_cast<int>(wParam);
  // A test of the id range alone. An id inside it that RunCommand does not handle makes RunCommand
  // return false, and the message then answers 0.
  const bool ours = command >= CommandIds::kAnalyzeExport && command <= CommandIds::kAnalyzeSecondary;
  switch (message) {
    case WM_ACTIVATE_PAGE:
      return OnActivatePage();
    case WM_COMMAND:
      return ours && RunCommand(command) ? 1 : 0;
    case WM_UPDATE_COMMAND_UI:
      if (!ours) return 0;
      // The list asks whether the export is this page's: only while the
      // page is on the screen, and then for a node below the root.
      if (lParam == kAskWhileShown) {
        if (!IsShownOnScreen()) return 0;
        return IsNonRootItemSelected(*this) ? kCommandEnabled : kCommandDisabled;
      }
      if (command == CommandIds::kAnalyzeSelectRecords)
        return OnUpdateSelectFolder() ? kCommandEnabled : kCommandDisabled;
      if (command == CommandIds::kAnalyzeSecondary) return CanSecondAnalyze() ? kCommandEnabled : kCommandDisabled;
      return kCommandEnabled;
    default:
      return 0;
  }
}

bool CAnalyzeView::RunCommand(int command) {
  switch (command) {
    case CommandIds::kAnalyzeExport:
      OnExport();
      return true;
    case CommandIds::kAnalyzeSettings:
      OnSetting();
      return true;
    case CommandIds::kAnalyzeClassLabels:
      OnClassifyLabel();
      return true;
    case CommandIds::kAnalyzeBasic:
      OnBasicAnalyze();
      return true;
    case CommandIds::kAnalyzeCustomMarks:
      OnCustomMark();
      return true;
    case CommandIds::kAnalyzeSelectRecords:
      // The condition is checked again, as a command can arrive without its state having been
      // asked for. It counts as handled even when the condition refuses it.
      if (OnUpdateSelectFolder()) OnAnalyzeSelectFolder();
      return true;
    case CommandIds::kAnalyzeSecondary:
      if (CanSecondAnalyze()) OnSecondAnalyze();
      return true;
    default:
      return false;
  }
}

LRESULT CAnalyzeView::OnActivatePage() {
  // A tree that has a root is kept, so coming back to the page neither counts again nor loses a
  // chosen folder.
  if (!GetRootItem().IsOk()) OnBasicAnalyze();
  return 0;
}

void CAnalyzeView::OnBasicAnalyze() {
  // A basic tree stays whatever folder it covers. OnAnalyzeSelectFolder calls AnalyzeFolder
  // directly and so gets past this test.
  if (mode_ == AnalyzeMode::kBasic) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    // Without a library nothing can be counted; the next activation tries
    // again.
    if (!database) return;
    if (CAnalyzeChartView* chart = CAnalyzeChartView::GetRegistered()) chart->HideControls();
    ShowChartColumn(true);
    CComPtr<ILIFolder> root;
    ThrowIfFailed(database->GetBuiltInFolder(1, &root), IUserTable::kIID);
    AnalyzeFolder(root.Get());
  });
}

void CAnalyzeView::OnSetting() {
  CAnalyzeSetDlg dialog(this);
  // The return value is not needed: on OK the dialog has called ApplySettings on the registered
  // view before ShowModal returns.
  dialog.ShowModal();
}

void CAnalyzeView::OnSecondAnalyze() {
  if (CAnalyzeChartView* chart = CAnalyzeChartView::GetRegistered()) chart->ShowChartWithChoices();
}

bool CAnalyzeView::CanSecondAnalyze() const {
  if (mode_ != AnalyzeMode::kBasic) return false;
  const wxTreeItemId selected = GetSelection();
  if (!selected.IsOk()) return false;
  // A value node has a dimension above it and the root above that. For a dimension the second
  // parent is invalid, for the root already the first.
  const wxTreeItemId parent = GetItemParent(selected);
  return parent.IsOk() && GetItemParent(parent).IsOk();
}

void CAnalyzeView::OnExport() {
  CatchAtSite(CATCH_SITE(this), [&] {
    // An open editor is asked whether its record can be left, and the answer 0 stops the export
    // before it starts. Without a registered editor the question is skipped.
    if (const HWND editor = GetRegisteredWindow(WindowNumbers::EditHtmView))
      if (!SendMessage(editor, WM_CAN_LEAVE_RECORD, 0, 0)) return;
    const CComPtr<IExportManage> manage = GetSysManager()->m_pExportManage;
    if (!manage) throw CComError(E_POINTER, "No export manager");
    RecordsetProvider provider;
    provider.m_nExportType = 6;
    provider.m_nSourceKind = 4;
    // Written on a worker behind the wait box like the list's export: the
    // records of a whole analysis take their time.
    const HRESULT exported = manage->ExportWith(&provider, GetSysManager()->GetDatabase().Get(),
                                                ExportWaitBox(wxGetTopLevelParent(this)));
    // 取消 in the wait box before the file was whole: nothing saved, and
    // the user is told so.
    if (exported == E_ABORT) {
      ShowMessageBox("", kExportCancelledText, "", this, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
      return;
    }
    ThrowIfFailed(exported, IExportManage::kIID);
    // Success codes other than S_OK end without a message.
    if (exported == S_OK)
      ShowMessageBox("", ExportDoneText(manage.Get()), "", this, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
  });
}

void CAnalyzeView::OnAnalyzeSelectFolder() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    if (!database) throw CComError(E_POINTER, "No database is open");
    CComPtr<IFolderChooser> chooser;
    ThrowIfFailed(CreateInstance(CLSID_FolderChooser, &chooser), IFolderChooser::kIID);
    ThrowIfFailed(chooser->SetDatabase(database.Get()), IFolderChooser::kIID);
    ThrowIfFailed(chooser->SetMode(kChooserSingleFolder), IFolderChooser::kIID);
    ThrowIfFailed(chooser->SetOptions(kChooserExpandAll), IFolderChooser::kIID);
    // Leaving the chooser without a choice keeps the present tree and mode, since nothing is reset
    // until AnalyzeFolder runs.
    if (chooser->ShowDialog(GetSafeHwnd()) != S_OK) return;
    CComPtr<ILIFolder> folder;
    if (chooser->GetSelectedFolder(&folder) != S_OK || !folder) return;
    AnalyzeFolder(folder.Get());
  });
}

// --- the basic analysis ------------------------------------------------------

void CAnalyzeView::ResetTree(AnalyzeMode mode) {
  ClearList();
  // Set before the items go, so an event raised by the deletion is judged by the new mode.
  // results_ is not touched here: a slot is replaced when its dimension is next filled.
  mode_ = mode;
  DeleteAllItems();
  scope_.clear();
}

wxTreeItemId CAnalyzeView::AddRootNode(const std::string& caption) {
  const wxTreeItemId root = AddRoot(Text(caption), 1, 1, new NodeData(0));
  // The tree selects a new root by itself, without telling: a click on the
  // root must still count as a selection.
  Unselect();
  return root;
}

void CAnalyzeView::AnalyzeFolder(ILIFolder* folder) {
  ResetTree(AnalyzeMode::kBasic);
  Analyze::AnalyzeSettingsFile file;
  if (!file.Load(Analyze::AnalyzeSettingsFile::DefaultPath())) return;
  const Analyze::AnalyzeSettings settings = Analyze::ToAnalyzeSettings(file.Read());
  // Set ahead of ApplySettings, which then finds the former and the new values equal.
  pinyinOrder_ = settings.pinyinOrder;
  displayLimit_ = Analyze::DisplayLimit(settings.displayChoice);
  const Analyze::AnalyzeScope scope =
      Analyze::MakeAnalyzeScope(GetSysManager()->GetDatabase().Get(), folder, settings.includeChildFolders);
  const wxTreeItemId root = AddRootNode(scope.rootCaption);
  // Has to be in place before a dimension is expanded, because the counting and the record queries
  // read it.
  scope_ = scope.folders;
  ApplySettings(settings);
  // Expanding the root counts nothing: OnItemExpanded passes over it, and the dimension nodes
  // start collapsed.
  Expand(root);
}

// Takes over the settings, forgets the values removed by the user and, in basic mode, creates or
// adjusts the dimension nodes. On a tree without a root it just stores the settings.
void CAnalyzeView::ApplySettings(const Analyze::AnalyzeSettings& settings) {
  // The former values are read before they are overwritten; UpdateDimensionNode compares them with
  // the new ones.
  const bool formerPinyin = pinyinOrder_;
  const int formerLimit = displayLimit_;
  pinyinOrder_ = settings.pinyinOrder;
  displayLimit_ = Analyze::DisplayLimit(settings.displayChoice);
  filterWords_.clear();
  // Stays empty while the filter is off, so CountDimension can use filterWords_ without asking for
  // the switch.
  if (settings.useFilter) filterWords_ = settings.filterWords;
  const wxTreeItemId root = GetRootItem();
  if (!root.IsOk()) return;
  // An explicit stack reaches the nodes at every depth. Emptying their lists lets removed values
  // come back at the next count.
  std::vector<wxTreeItemId> pending{root};
  while (!pending.empty()) {
    const wxTreeItemId item = pending.back();
    pending.pop_back();
    if (NodeData* data = DataOf(item)) data->removed.clear();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
      pending.push_back(child);
  }
  // The class-label and custom-mark trees have no dimension nodes: the
  // settings wait for the next basic analysis.
  if (mode_ != AnalyzeMode::kBasic) return;
  for (const Analyze::StatisticsDimension& dimension : Analyze::kDimensions)
    UpdateDimensionNode(settings, dimension, formerPinyin, formerLimit);
}

void CAnalyzeView::UpdateDimensionNode(const Analyze::AnalyzeSettings& settings,
                                       const Analyze::StatisticsDimension& dimension, bool formerPinyin,
                                       int formerLimit) {
  const wxTreeItemId node = FindTopNodeByData(dimension.fieldId);
  if (!node.IsOk()) {
    const wxTreeItemId added = AppendNode(GetRootItem(), dimension.caption, dimension.fieldId);
    // The placeholder child gives the node its expand button. Its text has no count, so selecting
    // it shows no records, and FillDimensionNode deletes it at the first expansion.
    AppendNode(added, dimension.caption, 0);
    return;
  }
  // A collapsed node needs no work now, since expanding it counts again with the settings then in
  // force.
  if (!IsExpanded(node)) return;
  Analyze::DimensionResults& results = results_[DimensionIndex(dimension)];
  const bool orderChanged = formerPinyin != pinyinOrder_;
  // Sorted before the plan is carried out, because kReinsert takes the leading results in the new
  // order.
  if (orderChanged) Analyze::SortResults(results, pinyinOrder_);
  const Analyze::LimitChange change =
      Analyze::PlanLimitChange(orderChanged, formerLimit, displayLimit_, static_cast<int>(results.size()));
  switch (change.kind) {
    case Analyze::LimitChange::kReinsert:
      DeleteChildren(node);
      InsertValueNodes(node, results, change.from, change.to);
      break;
    case Analyze::LimitChange::kAppend:
      InsertValueNodes(node, results, change.from, change.to);
      break;
    case Analyze::LimitChange::kTrim: {
      // Collected first and deleted afterwards, as deleting during the walk would upset the
      // iteration. With `to` at 20, positions 0 to 19 stay.
      std::vector<wxTreeItemId> surplus;
      wxTreeItemIdValue cookie;
      int position = 0;
      for (wxTreeItemId child = GetFirstChild(node, cookie); child.IsOk(); child = GetNextChild(node, cookie))
        if (position++ >= change.to) surplus.push_back(child);
      for (const wxTreeItemId& child : surplus) Delete(child);
      break;
    }
    case Analyze::LimitChange::kNothing:
      break;
  }
  // With the filter on, matching nodes are taken out of the tree without a new count. With it off
  // the dimension is counted again, which brings back values an earlier filter had left out.
  if (settings.useFilter)
    DeleteFilteredChildren(node);
  else
    FillDimensionNode(node);
}

// Works on the shown nodes and leaves results_ alone. Whole values are compared: the word "cell"
// takes out "Cell [7]" but not "Stem cell [3]".
void CAnalyzeView::DeleteFilteredChildren(const wxTreeItemId& node) {
  std::vector<wxTreeItemId> filtered;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(node, cookie); child.IsOk(); child = GetNextChild(node, cookie)) {
    const std::string value = Analyze::NodeValue(Utf8(GetItemText(child)));
    if (std::ranges::any_of(filterWords_, [&](const std::string& word) { return Analyze::EqualNoCase(value, word); }))
      filtered.push_back(child);
  }
  for (const wxTreeItemId& child : filtered) Delete(child);
}

// Counts, sorts, stores and then rebuilds the children. Nothing is changed before the count
// returns, so an exception from it leaves the former results and nodes in place.
void CAnalyzeView::FillDimensionNode(const wxTreeItemId& node) {
  const Analyze::StatisticsDimension* dimension = Analyze::DimensionByField(Data(*this, node));
  if (!dimension) return;
  Analyze::DimensionResults counted = CountDimension(node);
  Analyze::SortResults(counted, pinyinOrder_);
  const int count = static_cast<int>(counted.size());
  // With a limit of 20 and 35 values, 20 nodes are shown while results_ keeps all 35.
  const int shown = displayLimit_ != -1 && displayLimit_ < count ? displayLimit_ : count;
  // The results stay even when the nodes cannot be rebuilt: a later limit
  // change appends from them.
  Analyze::DimensionResults& results = results_[DimensionIndex(*dimension)];
  results = std::move(counted);
  DeleteChildren(node);
  InsertValueNodes(node, results, 0, shown);
}

Analyze::DimensionResults CAnalyzeView::CountDimension(const wxTreeItemId& node) {
  const Analyze::StatisticsDimension* dimension = Analyze::DimensionByField(Data(*this, node));
  if (!dimension) return {};
  // Joins the filter words with the values removed on this node. Both are in lower case already:
  // ToAnalyzeSettings lowers the first, RemoveValue the second.
  Analyze::LeftOut leftOut(filterWords_.begin(), filterWords_.end());
  if (const NodeData* data = DataOf(node)) leftOut.insert(data->removed.begin(), data->removed.end());
  Analyze::DimensionResults results;
  // The callback fills a local that is returned right afterwards, so this relies on
  // RunAnalyzeQuery finishing the callback before it returns. The record queries further down rely
  // on the same.
  RunAnalyzeQuery(this, [&](const Analyze::AnalyzeCounter& counter) {
    results = counter.CountDimension(*dimension, scope_, leftOut);
  });
  return results;
}

void CAnalyzeView::InsertValueNodes(const wxTreeItemId& node, const Analyze::DimensionResults& results, int from,
                                    int to) {
  // OnSelChanged ignores events while the tree is frozen, so inserting nodes starts no record
  // query.
  Freeze();
  // The range is half open and clamped to the results: from 20 to 35 inserts the indexes 20 to 34.
  for (int i = std::max(from, 0); i < to && i < static_cast<int>(results.size()); ++i)
    AppendNode(node, Analyze::ValueNodeText(results[static_cast<std::size_t>(i)].value,
                                            results[static_cast<std::size_t>(i)].count),
               0);
  Thaw();
}

void CAnalyzeView::RemoveValue(const std::string& text) {
  const std::string lower = Analyze::LowerCase(text);
  const wxTreeItemId selected = GetSelection();
  if (!selected.IsOk()) return;
  // Kept with the selected node: if that is a dimension, its next counts leave the value out until
  // ApplySettings empties the list.
  if (NodeData* data = DataOf(selected)) data->removed.push_back(lower);
  // Value nodes hang below the root's children, so for any other selection there is no child to
  // take out.
  if (GetItemParent(selected) != GetRootItem()) return;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(selected, cookie); child.IsOk(); child = GetNextChild(selected, cookie)) {
    // The count is cut off before comparing, and the search ends at the first match. results_
    // still holds the value until the next count.
    if (Analyze::EqualNoCase(Analyze::NodeValue(Utf8(GetItemText(child))), lower)) {
      Delete(child);
      return;
    }
  }
}

const Analyze::DimensionResults& CAnalyzeView::GetResults(int fieldId) const {
  // Static, so that the reference returned for an unknown field id stays valid. For a dimension
  // the reference leads to the live slot, whose content the next count replaces.
  static const Analyze::DimensionResults kNone;
  const Analyze::StatisticsDimension* dimension = Analyze::DimensionByField(fieldId);
  return dimension ? results_[DimensionIndex(*dimension)] : kNone;
}

std::vector<std::string> CAnalyzeView::GetSelectedRemovedValues() const {
  const NodeData* data = DataOf(GetSelection());
  return data ? data->removed : std::vector<std::string>{};
}

// --- nodes ----------------------------------------------------------------------

int CAnalyzeView::Data(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  // 0 stands for an invalid item and for a node without data, the same number that value nodes and
  // roots carry.
  if (!item.IsOk()) return 0;
  const auto* data = dynamic_cast<const NodeData*>(tree.GetItemData(item));
  return data ? data->data : 0;
}

CAnalyzeView::NodeData* CAnalyzeView::DataOf(const wxTreeItemId& item) const {
  return item.IsOk() ? dynamic_cast<NodeData*>(GetItemData(item)) : nullptr;
}

wxTreeItemId CAnalyzeView::AppendNode(const wxTreeItemId& parent, const std::string& text, int data) {
  return AppendItem(parent, Text(text), 0, 0, new NodeData(data));
}

// An invalid id means that there is no root or no such child; UpdateDimensionNode takes that as
// the sign to add the node.
wxTreeItemId CAnalyzeView::FindTopNodeByData(int data) const {
  const wxTreeItemId root = GetRootItem();
  if (!root.IsOk()) return {};
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(root, cookie); child.IsOk(); child = GetNextChild(root, cookie))
    if (Data(*this, child) == data) return child;
  return {};
}

// Compares the value without its count and outer blanks, so "Cell [7]" answers to "Cell" but not
// to "cell". The result is 0 when nothing matches.
int CAnalyzeView::FindTopNodeDataByName(const std::string& name) const {
  const wxTreeItemId root = GetRootItem();
  if (!root.IsOk()) return 0;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(root, cookie); child.IsOk(); child = GetNextChild(root, cookie))
    if (Analyze::TrimBlanks(Analyze::NodeValue(Utf8(GetItemText(child)))) == name) return Data(*this, child);
  return 0;
}

void CAnalyzeView::OnItemExpanded(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  // Lets just the dimension nodes of a basic tree through. They are filled at every expansion, not
  // just the first, so reopening one counts it again.
  if (!item.IsOk() || GetItemParent(item) != GetRootItem() || mode_ != AnalyzeMode::kBasic) return;
  CatchAtSite(CATCH_SITE(this), [&] { FillDimensionNode(item); });
}

// --- records ---------------------------------------------------------------------

void CAnalyzeView::OnSelChanged(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  if (!item.IsOk() || IsFrozen()) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    const wxTreeItemId parent = GetItemParent(item);
    // What a node right under the root means depends on the mode: a label, a mark or a dimension.
    if (parent.IsOk() && parent == GetRootItem()) {
      if (mode_ == AnalyzeMode::kClassLabels)
        ShowClassLabelRecords(item);
      else if (mode_ == AnalyzeMode::kCustomMarks)
        ShowMarkRecords(item);
      else
        ShowDimensionRecords(Data(*this, item));
      return;
    }
    // The label and mark trees have a single level below the root, so here the root itself was
    // selected, and the chart gets all its children.
    if (mode_ == AnalyzeMode::kClassLabels || mode_ == AnalyzeMode::kCustomMarks) {
      FillChartFromRoot();
      return;
    }
    if (mode_ != AnalyzeMode::kBasic || !parent.IsOk()) return;
    // The value is read back from the node's text, since a value node's data is 0. The dimension
    // comes from the parent's data.
    const std::optional<Analyze::ValueNode> node = Analyze::ParseValueNode(Utf8(GetItemText(item)));
    if (node) ShowValueRecords(Data(*this, parent), node->value);
  });
}

void CAnalyzeView::ShowDimensionRecords(int fieldId) {
  if (!Analyze::DimensionByField(fieldId)) return;
  Analyze::Ids ids;
  // The query takes the scope alone, so the same records are listed for every dimension; the field
  // id goes on to the chart.
  RunAnalyzeQuery(this, [&](const Analyze::AnalyzeCounter& counter) { ids = counter.ScopeRecords(scope_); });
  // With no records the list and the chart stay as they are. The three methods below do the same.
  if (!ids.empty()) ShowIds(ids, fieldId);
}

void CAnalyzeView::ShowValueRecords(int fieldId, const std::string& value) {
  const Analyze::StatisticsDimension* dimension = Analyze::DimensionByField(fieldId);
  if (!dimension) return;
  Analyze::Ids ids;
  RunAnalyzeQuery(this, [&](const Analyze::AnalyzeCounter& counter) { ids = counter.ValueRecords(*dimension, scope_, value); });
  if (!ids.empty()) ShowIds(ids, 0);
}

void CAnalyzeView::ShowClassLabelRecords(const wxTreeItemId& node) {
  Analyze::Ids ids;
  // The label's id was stored as the node's data by OnClassifyLabel.
  RunAnalyzeQuery(this, [&](const Analyze::AnalyzeCounter& counter) { ids = counter.ClassLabelRecords(Data(*this, node)); });
  if (!ids.empty()) ShowIds(ids, 0);
}

void CAnalyzeView::ShowMarkRecords(const wxTreeItemId& node) {
  Analyze::Ids ids;
  RunAnalyzeQuery(this, [&](const Analyze::AnalyzeCounter& counter) { ids = counter.MarkRecords(Data(*this, node)); });
  if (!ids.empty()) ShowIds(ids, 0);
}

void CAnalyzeView::ShowIds(const Analyze::Ids& ids, int chartFieldId) {
  shownRecords_ = FolIO::JoinIds(ids);
  ListShowRequest request;
  request.kind = ListShowRequest::kIdList;
  request.force = 1;
  request.tab = -1;
  // No record becomes current: the rows are only listed.
  request.selectRecord = -1;
  request.notifyWindow = GetSafeHwnd();
  request.idList = shownRecords_;
  // SendMessage returns after the list has handled the message, so a pointer to this local request
  // is enough.
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&request));
  if (CAnalyzeChartView* chart = CAnalyzeChartView::GetRegistered()) chart->ShowRecords(shownRecords_, chartFieldId);
}

void CAnalyzeView::ClearList() {
  ListShowRequest request;
  request.kind = ListShowRequest::kClear;
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&request));
}

void CAnalyzeView::FillChartFromRoot() {
  CAnalyzeChartView* chart = CAnalyzeChartView::GetRegistered();
  if (!chart) return;
  std::vector<Analyze::ChartItem> items;
  const wxTreeItemId root = GetRootItem();
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(root, cookie); child.IsOk(); child = GetNextChild(root, cookie)) {
    const std::string text = Utf8(GetItemText(child));
    // A child whose text has no count still becomes a chart item, with the count 0.
    const std::optional<Analyze::ValueNode> node = Analyze::ParseValueNode(text);
    items.push_back({std::string(Analyze::TrimBlanks(node ? node->value : text)), node ? node->count : 0});
  }
  chart->GetModel().ReplaceItems(std::move(items));
  chart->SetTitle(mode_ == AnalyzeMode::kCustomMarks ? "自定义标记" : "分类标签");
  // Comes last, when both the new items and the title are in place.
  chart->RefreshChart();
}

void CAnalyzeView::ShowChartColumn(bool show) {
  CAnalyzeChartView* chart = CAnalyzeChartView::GetRegistered();
  auto* splitter = chart ? dynamic_cast<ST_SplitterWnd*>(chart->GetParent()) : nullptr;
  // Equality means that the pane is in the opposite state to the one wanted, so a toggle is right.
  // A repeated call with the same argument changes nothing.
  if (splitter && splitter->IsPaneHidden(0) == show) splitter->TogglePane(0);
}

// --- marks and labels ------------------------------------------------------------

void CAnalyzeView::OnCustomMark() {
  if (mode_ == AnalyzeMode::kCustomMarks) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    if (!GetSysManager()->GetDatabase()) return;
    ResetTree(AnalyzeMode::kCustomMarks);
    const wxTreeItemId root = AddRootNode("自定义标记");
    tagReadMark marks;
    GetOperateConfig().GetReadMark(marks);
    // In the order of the counts, as the loop below pairs names and counts by position.
    const std::string* names[] = {&marks.Tag1, &marks.Tag2, &marks.Tag3, &marks.Tag4, &marks.Tag5};
    std::array<int, 5> counts{};
    RunAnalyzeQuery(this, [&](const Analyze::AnalyzeCounter& counter) { counts = counter.CountMarks(); });
    // A mark without records gets no node. The data is the position plus 3: counts of 0, 4, 0, 0,
    // 1 give Tag2 the data 4 and Tag5 the data 7, which MarkRecords later receives.
    for (std::size_t i = 0; i < counts.size(); ++i)
      if (counts[i] >= 1) AppendNode(root, Analyze::ValueNodeText(*names[i], counts[i]), static_cast<int>(i) + 3);
    Expand(root);
  });
  // Outside the block above, so the column is hidden even when the block returned early for want
  // of a library.
  ShowChartColumn(false);
}

void CAnalyzeView::OnClassifyLabel() {
  if (mode_ == AnalyzeMode::kClassLabels) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    if (!database) return;
    ResetTree(AnalyzeMode::kClassLabels);
    const wxTreeItemId root = AddRootNode("分类标签");
    // Unlike the marks, labels get a node whatever their count; the id becomes the node's data.
    for (const Analyze::LabelCount& label : Analyze::CountClassLabels(database.Get()))
      AppendNode(root, Analyze::ValueNodeText(label.title, label.count), label.id);
    Expand(root);
  });
  ShowChartColumn(false);
}

// --- the database changes ----------------------------------------------------------

// The tree counts the library that was open: it is emptied with it, so the
// next showing of the page analyses the new one.
void CAnalyzeView::OnDatabaseClosing(IUserTable*) {
  DeleteAllItems();
  // Needed for the next library: OnBasicAnalyze returns at once while the mode is still kBasic.
  mode_ = AnalyzeMode::kNone;
  scope_.clear();
  shownRecords_.clear();
  // The slots are emptied but not removed, since DimensionIndex goes on addressing one per
  // dimension.
  for (Analyze::DimensionResults& results : results_) results.clear();
}

void CAnalyzeView::OnDatabaseOpened(IUserTable*) {
  // A hidden page waits: its next WM_ACTIVATE_PAGE finds no root and starts the analysis then.
  if (IsShownOnScreen()) OnActivatePage();
}
