/*
 * Keeps two layers in step: rows_, the attachments in the order they were kept, and the model's
 * entries_, the shown order with its group rows, which refer to rows_ by index. A change to rows_
 * shows only after Rebuild, which Clear and Populate call. Commands from the popup menu and from
 * WM_COMMAND meet in OnCommand; adding and deleting change the owner's record first and the list
 * afterwards. Clicks pass through two one-shot timers, so that a double click opens a file without
 * previewing it as well.
 */
#include "Folivex/recordview/attachments/AdjunctList.h"
#include "SRC/WxText.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>

#include "FolIO/ILIRecord.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/attachments/AdjunctWnd.h"
#include "Folivex/recordview/attachments/AttachmentCopy.h"
#include "Folivex/recordview/pages/GetIconDisposal.h"
#include "Folivex/ui/ExternalOpener.h"
#include "Folivex/ui/MessageBox.h"
#include "SRC/CatchSite.h"

namespace fs = std::filesystem;
using namespace AdjunctRules;

namespace {

constexpr int kGroupRowHeight = 28;
// The menu's id for "插入全文" (a toolkit id of its own, see OnContextMenu).
constexpr int kAddFullTextMenuId = wxID_HIGHEST + 1;
// How long after a double click a click is still taken as part of it.
constexpr int kDoubleClickHold = 1000;

// A wx filter from the program's "text|pattern|...|" form, whose trailing
// bars the toolkit would read as an empty entry.
wxString DialogFilter(std::string filter) {
  while (!filter.empty() && filter.back() == '|') filter.pop_back();
  return Text(filter);
}

std::vector<std::string> ShowOpenFilesDialog(wxWindow* owner, const std::string& filter) {
  wxFileDialog dialog(owner, wxEmptyString, wxEmptyString, wxEmptyString, DialogFilter(filter),
                      wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
  std::vector<std::string> paths;
  if (dialog.ShowModal() != wxID_OK) return paths;
  wxArrayString chosen;
  dialog.GetPaths(chosen);
  for (const wxString& path : chosen) paths.push_back(path.utf8_string());
  return paths;
}

std::string ShowSaveFileDialog(wxWindow* owner, const std::string& folder, const std::string& name,
                               const std::string& filter) {
  // The toolkit asks before a file is replaced.
  wxFileDialog dialog(owner, wxEmptyString, Text(folder), Text(name), DialogFilter(filter),
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  return dialog.ShowModal() == wxID_OK ? dialog.GetPath().utf8_string() : std::string();
}

// The dialog is one static for all lists, made on first use and returned by reference so that
// SetFileDialogs can assign to it, even before a list exists.
CAdjunctList::OpenFilesDialog& OpenDialog() {
  static CAdjunctList::OpenFilesDialog dialog = ShowOpenFilesDialog;
  return dialog;
}

CAdjunctList::SaveFileDialog& SaveDialog() {
  static CAdjunctList::SaveFileDialog dialog = ShowSaveFileDialog;
  return dialog;
}

// A COLORREF keeps red in its lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
wxColour Colour(COLORREF color) { return wxColour(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

}  // namespace

// The shown rows: a group row before each group, in the order of the group
// texts, each group's attachments in the order they were kept.
class CAdjunctListModel : public wxDataViewVirtualListModel {
 public:
  // The index, unlike a pointer, stays good when rows_ grows and moves its elements.
  struct Entry {
    std::string groupText;
    int attachment = -1;  // index into the list's rows; -1 for a group row
  };

  CAdjunctListModel(const std::vector<AdjunctRow>& rows, const CReportListPaintManager& paint)
      : rows_(rows), paint_(paint) {}

  // Collects the distinct group texts in sorted order, then walks all rows once per group. Rows
  // with the groups B, A, B give five entries: group A, row 1, group B, row 0, row 2. A group
  // without attachments gets no row.
  void Rebuild() {
    entries_.clear();
    std::vector<std::string> groups;
    for (const AdjunctRow& row : rows_) groups.push_back(row.groupText);
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    for (const std::string& group : groups) {
      entries_.push_back({group, -1});
      for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        if (rows_[static_cast<size_t>(i)].groupText == group) entries_.push_back({group, i});
    }
    // Reset comes last, because the control may then ask for any row up to the new count.
    Reset(static_cast<unsigned>(entries_.size()));
  }

  const std::vector<Entry>& Entries() const { return entries_; }

  unsigned GetColumnCount() const override { return 3; }
  wxString GetColumnType(unsigned column) const override { return column == 0 ? "wxBitmap" : "string"; }

  void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override {
    const Entry& entry = entries_.at(row);
    // Even a group row must hand over a bitmap in column 0, as GetColumnType promises one; its
    // caption goes into the title column and the path stays blank.
    if (entry.attachment < 0) {
      if (column == 0) value << wxBitmap();
      else value = column == 1 ? Text(GroupCaption(entry.groupText)) : wxString();
      return;
    }
    const AdjunctRow& attachment = rows_.at(static_cast<size_t>(entry.attachment));
    // A web address has no file type of its own: links show a page's icon.
    if (column == 0) value << Icon(attachment.kind == kLinkKind ? std::string("link.html") : attachment.link);
    else value = Text(column == 1 ? attachment.title : attachment.link);
  }

  bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

  bool GetAttrByRow(unsigned row, unsigned, wxDataViewItemAttr& attr) const override {
    if (entries_.at(row).attachment >= 0) {
      attr.SetColour(Colour(paint_.GetTextColor()));
      return true;
    }
    // Group rows are bold and not shaded.
    attr.SetBold(true);
    return true;
  }

 private:
  // The icon theme's picture for the file's type, one per extension.
  wxBitmap Icon(const std::string& path) const {
    const std::string extension = LowerExtension(path);
    // An empty bitmap is cached too, so an extension without an icon is looked up only once.
    if (const auto known = icons_.find(extension); known != icons_.end()) return known->second;
    wxBitmap bitmap;
    const std::vector<std::uint8_t> png = FileTypeIconPng(FileNameOf(path), 16);
    if (!png.empty()) {
      // wxImage owns the handler after AddHandler and deletes it itself, hence the plain new; the
      // check keeps it from being registered twice.
      if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
      // The stream reads from png without copying it, so the vector has to live until the image is
      // decoded.
      wxMemoryInputStream stream(png.data(), png.size());
      wxImage image(stream, wxBITMAP_TYPE_PNG);
      if (image.IsOk()) bitmap = wxBitmap(image);
    }
    return icons_.emplace(extension, bitmap).first->second;
  }

  const std::vector<AdjunctRow>& rows_;
  const CReportListPaintManager& paint_;
  std::vector<Entry> entries_;
  mutable std::map<std::string, wxBitmap> icons_;
};

// An empty function brings the toolkit's own dialog back.
void CAdjunctList::SetFileDialogs(OpenFilesDialog open, SaveFileDialog save) {
  OpenDialog() = open ? std::move(open) : ShowOpenFilesDialog;
  SaveDialog() = save ? std::move(save) : ShowSaveFileDialog;
}

// The model is created before rows_ and paint_ are constructed, since members follow their
// declaration order. Its constructor may therefore only bind the references and must not read
// through them.
CAdjunctList::CAdjunctList(CAdjunctWnd* owner, wxWindow* parent, wxWindowID id)
    : wxDataViewCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxDV_MULTIPLE | wxBORDER_THEME),
      owner_(owner),
      model_(new CAdjunctListModel(rows_, paint_)),
      previewTimer_(this, kPreviewTimer),
      doubleClickTimer_(this, kDoubleClickTimer),
      messages_(this, WindowNumbers::AdjunctList, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  paint_.SetGroupRowHeight(kGroupRowHeight);
  AssociateModel(model_);
  // AssociateModel took a reference of its own, so this gives up the one from new; from here on
  // the control keeps the model alive and model_ merely points to it.
  model_->DecRef();
  // The icon column stays first and fixed; the others share the rest.
  AppendBitmapColumn(wxEmptyString, 0, wxDATAVIEW_CELL_INERT, 20, wxALIGN_CENTER, 0);
  AppendTextColumn(Text("标题"), 1, wxDATAVIEW_CELL_INERT, 100, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
  AppendTextColumn(Text("存储路径"), 2, wxDATAVIEW_CELL_INERT, 100, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);

  Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &CAdjunctList::OnSelectionChanged, this);
  Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &CAdjunctList::OnActivated, this);
  Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &CAdjunctList::OnContextMenu, this);
  Bind(wxEVT_MENU, &CAdjunctList::OnMenu, this);
  Bind(wxEVT_TIMER, &CAdjunctList::OnTimerEvent, this);
}

// Stopped first, so that neither timer can fire into a list that is being taken apart.
CAdjunctList::~CAdjunctList() {
  previewTimer_.Stop();
  doubleClickTimer_.Stop();
}

// The command sits in the low 16 bits of wParam; the upper bits are masked off. Other messages are
// ignored and also answered with 0.
LRESULT CAdjunctList::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND) OnCommand(static_cast<int>(wParam & 0xFFFF));
  return 0;
}

void CAdjunctList::OnMenu(wxCommandEvent& event) {
  OnCommand(event.GetId() == kAddFullTextMenuId ? kAddFullText : event.GetId());
}

// A WM_COMMAND gets here without the enabled check that the menu makes, so each command has to
// cope by itself with an empty or unsuitable selection.
void CAdjunctList::OnCommand(int command) {
  switch (command) {
    case kAddPicture:
      AddPictureFile();
      break;
    case kAddFullText:
      AddFullTextFile();
      break;
    case kAddRelatedFile:
      AddRelatedFile();
      break;
    case kOpenExternally:
      OpenExternally();
      break;
    case kShowInFolder:
      ShowInExplorer();
      break;
    case kDelete:
      DeleteSelected();
      break;
    case kSelectAll:
      SelectAll();
      break;
    case kSaveAs:
      SaveAs();
      break;
    default:
      break;
  }
}

// The model is rebuilt at once because its entries would otherwise index rows that are gone. The
// owner's empty state is left alone until Populate.
void CAdjunctList::Clear() {
  rows_.clear();
  model_->Rebuild();
}

// The new row stays hidden until Populate. Appending does not shift the indices already in use,
// but it can invalidate pointers obtained from GetAttachment.
void CAdjunctList::AddRow(const AdjunctRow& row) { rows_.push_back(row); }

// The selection goes first, since after the rebuild the same row numbers may stand for other
// attachments. The count passed to the owner includes group rows, and is 0 exactly when there are
// no attachments.
void CAdjunctList::Populate() {
  UnselectAll();
  model_->Rebuild();
  owner_->ShowEmptyStateOf(GetRowCount());
}

// Goes by the shown order, so the first file of the first group wins, whichever was added first;
// links are passed over.
void CAdjunctList::PreviewFirst() {
  for (int row = 0; row < GetRowCount(); ++row) {
    if (const AdjunctRow* attachment = GetAttachment(row); attachment && attachment->kind != kLinkKind) {
      owner_->Preview(FirstPreviewPage(attachment->link, IsAcrobatInstalled()));
      return;
    }
  }
}

void CAdjunctList::AddFiles(std::int32_t kind) {
  std::string filter = "所有文件(*.*)|*.*|";
  // The picture filter is put in front, which makes it the dialog's initial choice, with all files
  // still on offer.
  if (kind == 4) filter = "所有图像文件(*.bmp;*.jpg;*.gif;*.png)|*.bmp;*.jpg;*.gif;*.png|" + filter;
  const std::vector<std::string> paths = OpenDialog()(this, filter);
  if (paths.empty()) return;
  // The first failure ends the run, but files added before it stay. Of three paths with the second
  // failing, the first is kept and shown, and the third is not tried.
  for (const std::string& path : paths)
    if (!AddAttachment(kind, path)) break;
  Populate();
}

bool CAdjunctList::AddAttachment(std::int32_t kind, const std::string& path) {
  return CatchAtSite(
      CATCH_SITE(this),
      [&] {
        CComPtr<ILIRecord> record = owner_->EditorRecord();
        if (!record) return false;
        // A kept file is copied first, outside the engine's lock.
        std::string keptCopy;
        // A copy is made only for a kind whose value has kAdjunctSaveToDB, and only from a path
        // with a folder. Without a store keptCopy stays empty and the original path is linked; if
        // the copying itself gives nothing, the record is not touched.
        if ((AdjunctRules::KindValueForAdding(kind) & kAdjunctSaveToDB) && AdjunctRules::HasFolderSeparator(path)) {
          if (const auto store = CAttachmentCopy::OfOpenDatabase()) {
            const std::optional<std::string> copy = CAttachmentCopy(this, *store).Copy(path);
            if (!copy) return false;
            keptCopy = *copy;
          }
        }
        const std::optional<AdjunctRow> row = AddAdjunctRow(record, kind, path, keptCopy);
        if (!row) return false;
        // Only kept here, not shown: AddFiles calls Populate once after all files, and a direct
        // caller has to do so as well.
        rows_.push_back(*row);
        // Posted, so the report window handles it later and not inside this call. The record id
        // travels in wParam here, but in lParam in the message DeleteSelected sends.
        if (kind == 1)
          PostMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_RECORD_ADJUNCTS_CHANGED,
                      static_cast<WPARAM>(owner_->EditorRecordId()));
        return true;
      },
      false);
}

// Selected rows come sorted by position, so a selected group row above the attachment makes this
// null. The result points into rows_ and is good only until rows are added or removed.
const AdjunctRow* CAdjunctList::FirstSelectedAttachment() const {
  const std::vector<int> selected = GetSelectedRows();
  return selected.empty() ? nullptr : GetAttachment(selected.front());
}

void CAdjunctList::OpenExternally() {
  if (const AdjunctRow* attachment = FirstSelectedAttachment()) Open(*attachment);
}

void CAdjunctList::Open(const AdjunctRow& attachment) {
  std::string target = attachment.link;
  if (attachment.kind == kLinkKind) {
    // What gets opened is the address LinkToOpen returns, not the stored text; without one, the
    // refusal is shown and nothing is started.
    const std::optional<std::string> address = LinkToOpen(attachment.link);
    if (!address) {
      ShowFailure(LinkRefusal(attachment.link));
      return;
    }
    target = *address;
  }
  const ExternalOpenResult result = OpenExternal(target);
  if (!result.opened) ShowFailure(result.message);
}

void CAdjunctList::ShowInExplorer() {
  const AdjunctRow* attachment = FirstSelectedAttachment();
  // A path without a folder part names no place to show, so the command quietly does nothing, as
  // it does for links.
  if (!attachment || attachment->kind == kLinkKind || !HasFolderSeparator(attachment->link)) return;
  const ExternalOpenResult result = ShowInFolder(attachment->link);
  if (!result.opened) ShowFailure(result.message);
}

void CAdjunctList::SaveAs() {
  const AdjunctRow* attachment = FirstSelectedAttachment();
  if (!attachment || attachment->kind == kLinkKind) return;
  const std::optional<SaveAsProposal> proposal = ProposeSaveAs(attachment->link);
  if (!proposal) return;
  // Copied before the dialog opens: events still run while it is up, and the pointer into rows_
  // should not be needed afterwards.
  const std::string source = attachment->link;
  const std::string target = SaveDialog()(
      this, wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Desktop).utf8_string(), proposal->baseName,
      proposal->filter);
  if (target.empty()) return;
  // With the error code, copy_file reports trouble instead of throwing, so a failed copy ends in a
  // message and not in an exception out of an event handler.
  std::error_code ec;
  // The dialog asked before an existing file is replaced.
  if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec) || ec)
    ShowFailure("复制文件失败：" + target);
}

void CAdjunctList::DeleteSelected() {
  const std::vector<int> selected = GetSelectedRows();
  // A selection of group rows alone ends here, before any question is asked.
  if (GetSelectionState().selectedAttachments == 0) return;
  if (ShowMessageBox({}, DeleteQuestion(static_cast<int>(selected.size())), {}, this, "删除附件",
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Ids are gathered from the shown rows now, because the engine knows attachments by id and not
  // by position.
  std::vector<std::int32_t> ids;
  for (int row : selected)
    if (const AdjunctRow* attachment = GetAttachment(row)) ids.push_back(attachment->id);
  const bool deleted = CatchAtSite(
      CATCH_SITE(this),
      [&] {
        CComPtr<ILIRecord> record = owner_->EditorRecord();
        if (!record) return false;
        DeleteAdjunctRows(record, ids);
        return true;
      },
      false);
  // rows_ is changed only after the record was, so a failed deletion leaves the list as it stood.
  if (!deleted) return;
  std::vector<int> kept;
  for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
    const AdjunctRow* attachment = GetAttachment(*row);
    if (!attachment) continue;
    // The pane is blanked if it was last given this very path, so that it does not go on showing a
    // deleted attachment.
    if (!lastPreviewedPath_.empty() && lastPreviewedPath_ == attachment->link) {
      lastPreviewedPath_.clear();
      owner_->Preview(kBlankPage);
    }
    kept.push_back(model_->Entries().at(static_cast<size_t>(*row)).attachment);
  }
  // Indices are erased from the highest down, since each erase shifts the rows behind it. For 1
  // and 3, erasing 1 first would move row 3 to 2, and the second erase would hit the wrong one.
  std::sort(kept.rbegin(), kept.rend());
  for (int index : kept) rows_.erase(rows_.begin() + index);
  Populate();
  // Sent and not posted: the report window has dealt with the change by the time this returns.
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_RECORD_SAVED, 0,
              static_cast<LPARAM>(owner_->EditorRecordId()));
}

void CAdjunctList::SelectAll() {
  std::vector<int> rows;
  for (int row = 0; row < GetRowCount(); ++row)
    if (!IsGroupRow(row)) rows.push_back(row);
  SelectRows(rows);
}

// The preview waits for the system's double-click time, or 500 ms when the toolkit knows none, so
// that a second click can still turn it into an open. Clicks within the hold after a double click
// are dropped.
void CAdjunctList::OnClick(int row) {
  if (doubleClickSeen_) return;
  clickedRow_ = row;
  const int interval = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
  previewTimer_.StartOnce(interval > 0 ? interval : 500);
}

void CAdjunctList::OnDoubleClick(int row) {
  // Set before Open, which may show a message box: a preview timer firing meanwhile then finds the
  // flag and does nothing. The hold of 1000 ms starts once Open has returned.
  doubleClickSeen_ = true;
  if (const AdjunctRow* attachment = GetAttachment(row)) Open(*attachment);
  doubleClickTimer_.StartOnce(kDoubleClickHold);
}

void CAdjunctList::OnTimer(int timer) {
  if (timer == kDoubleClickTimer) {
    doubleClickTimer_.Stop();
    doubleClickSeen_ = false;
    return;
  }
  previewTimer_.Stop();
  if (doubleClickSeen_) return;
  // The range is checked again because the list may have shrunk between the click and the timer.
  const AdjunctRow* attachment = clickedRow_ >= 0 && clickedRow_ < GetRowCount() ? GetAttachment(clickedRow_) : nullptr;
  // An outside address is never loaded into the preview pane.
  if (!attachment || attachment->kind == kLinkKind) return;
  // A file without a preview page leaves the pane as it is. The page is remembered for
  // DeleteSelected to compare.
  if (const std::optional<std::string> page = ClickPreviewPage(attachment->link)) {
    owner_->Preview(*page);
    lastPreviewedPath_ = *page;
  }
}

void CAdjunctList::OnTimerEvent(wxTimerEvent& event) { OnTimer(event.GetId()); }

void CAdjunctList::SetTheme(int theme) {
  paint_.SetTheme(theme);
  Refresh();
}

int CAdjunctList::GetRowCount() const { return static_cast<int>(model_->Entries().size()); }

// False also for a row outside the list, so it does not prove that there is an attachment;
// GetAttachment does.
bool CAdjunctList::IsGroupRow(int row) const {
  return row >= 0 && row < GetRowCount() && model_->Entries()[static_cast<size_t>(row)].attachment < 0;
}

const AdjunctRow* CAdjunctList::GetAttachment(int row) const {
  if (row < 0 || row >= GetRowCount()) return nullptr;
  const int index = model_->Entries()[static_cast<size_t>(row)].attachment;
  return index < 0 ? nullptr : &rows_[static_cast<size_t>(index)];
}

std::string CAdjunctList::GetRowText(int row) const {
  if (const AdjunctRow* attachment = GetAttachment(row)) return attachment->title;
  return row >= 0 && row < GetRowCount() ? GroupCaption(model_->Entries()[static_cast<size_t>(row)].groupText)
                                         : std::string();
}

int CAdjunctList::RowOf(const wxDataViewItem& item) const {
  return item.IsOk() ? static_cast<int>(model_->GetRow(item)) : -1;
}

std::vector<int> CAdjunctList::GetSelectedRows() const {
  wxDataViewItemArray items;
  GetSelections(items);
  std::vector<int> rows;
  for (const wxDataViewItem& item : items) rows.push_back(RowOf(item));
  // FirstSelectedAttachment relies on this order to find the topmost row.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void CAdjunctList::SelectRows(const std::vector<int>& rows) {
  wxDataViewItemArray items;
  for (int row : rows)
    if (row >= 0 && row < GetRowCount()) items.push_back(model_->GetItem(static_cast<unsigned>(row)));
  SetSelections(items);
}

// Group rows count as selected rows but not as attachments. A group row with two attachments below
// it, the upper one a link, gives selectedRows 3, selectedAttachments 2 and firstIsLink true.
ListSelection CAdjunctList::GetSelectionState() const {
  ListSelection state;
  for (int row : GetSelectedRows()) {
    ++state.selectedRows;
    const AdjunctRow* attachment = GetAttachment(row);
    if (!attachment) continue;
    if (state.selectedAttachments++ == 0) state.firstIsLink = attachment->kind == kLinkKind;
  }
  state.rowCount = GetRowCount();
  return state;
}

bool CAdjunctList::IsCommandEnabled(int command) const { return IsMenuCommandEnabled(command, GetSelectionState()); }

void CAdjunctList::OnSelectionChanged(wxDataViewEvent& event) {
  // With several rows selected, the current item, not the whole selection, decides what is
  // previewed.
  const int row = RowOf(GetCurrentItem());
  if (row >= 0) OnClick(row);
  event.Skip();
}

void CAdjunctList::OnActivated(wxDataViewEvent& event) {
  const int row = RowOf(event.GetItem());
  if (row >= 0) OnDoubleClick(row);
}

void CAdjunctList::OnContextMenu(wxDataViewEvent&) {
  wxMenu menu;
  const struct {
    int id;
    const char* text;
  } items[] = {{kAddFullText, "插入全文"},   {kAddRelatedFile, "添加链接文件"}, {kAddPicture, "添加图片文件"},
               {0, nullptr},                 {kOpenExternally, "在外部打开"},   {kShowInFolder, "打开路径"},
               {kDelete, "删除"},            {kSaveAs, "另存为"},               {kSelectAll, "全部选择  CTRL+A"}};
  for (const auto& item : items) {
    if (!item.text) {
      menu.AppendSeparator();
      continue;
    }
    // 5003 is also the toolkit's "save", which would show its Ctrl+S.
    const int menuId = item.id == kAddFullText ? kAddFullTextMenuId : item.id;
    menu.Append(menuId, Text(item.text));
    // The question is put with the program's command, the answer applied to the menu's id; the two
    // differ for the full text entry, and OnMenu maps it back.
    menu.Enable(menuId, IsCommandEnabled(item.id));
  }
  PopupMenu(&menu);
}

void CAdjunctList::ShowFailure(const std::string& message) {
  if (!message.empty()) ShowMessageBox({}, message, {}, this, kCaptionError, MB_OK | MB_ICONERROR);
}
