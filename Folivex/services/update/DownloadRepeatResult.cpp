/*
 * Shows what an update run found and writes the ticked candidates into their records. FillList
 * turns the run's results into one flat row list, in which a group row is followed by its
 * candidates or by one row saying nothing was found. The list control draws straight from these
 * rows, and ticks are kept only there. OnUpdateRecords walks the same rows in order, so a
 * candidate belongs to the nearest group row above it and the order must not change.
 */
#include "Folivex/services/update/DownloadRepeatResult.h"
#include "SRC/WxText.h"

#include "FolIO/ILIRecord.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/RecordsUpdated.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Platform/ComError.h"
#include "SRC/CatchSite.h"
#include "SRC/VariantToString.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <strings.h>

namespace {

constexpr const char* kNoneFound = "没有检索到题录信息";

// A field that can't be read gives an empty cell, so one bad field doesn't cost the whole row.
std::string CandidateField(IIORecord* record, const char* name) {
  Variant value;
  if (FAILED(record->GetField(name, &value))) return {};
  return VariantToString(value);
}

bool IsTypeField(const std::string& name) { return strcasecmp(name.c_str(), "Type") == 0; }

// Empty values add no line, so the details hold only filled fields, each as 【label】value.
void AddLine(std::string& text, const std::string& label, const std::string& value) {
  if (!value.empty()) text += "【" + label + "】" + value + "\n";
}

}  // namespace

// The rows come from the dialog's row list when they are drawn; only
// candidate rows take a tick.
class CDownloadRepeatResult::ResultList : public wxListCtrl {
 public:
  explicit ResultList(CDownloadRepeatResult* owner)
      : wxListCtrl(owner, kListId, wxDefaultPosition, wxSize(-1, 240),
                   wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_THEME),
        owner_(owner) {
    // This toolkit's list draws the tick boxes in the first column: it is
    // widened by a box, so that "第%d组" stays readable beside it.
    EnableCheckBoxes(true);
    AppendColumn(wxString(), wxLIST_FORMAT_LEFT,
                 GetTextExtent(U("第99组")).x + wxRendererNative::Get().GetCheckBoxSize(this).x + FromDIP(24));
    AppendColumn(wxString(), wxLIST_FORMAT_LEFT, FromDIP(15));
    AppendColumn(U("标题"), wxLIST_FORMAT_LEFT, FromDIP(250));
    AppendColumn(U("刊名"), wxLIST_FORMAT_LEFT, FromDIP(70));
    AppendColumn(U("出版年"), wxLIST_FORMAT_LEFT, FromDIP(70));
    AppendColumn(U("作者"), wxLIST_FORMAT_LEFT, FromDIP(70));
  }

 private:
  // The bounds are checked against the rows on each call, and an index outside them draws as empty
  // text.
  wxString OnGetItemText(long item, long column) const override {
    const auto& rows = owner_->rows_;
    if (item < 0 || static_cast<std::size_t>(item) >= rows.size() || column < 0 || column > 5) return {};
    return U(rows[static_cast<std::size_t>(item)].cells[static_cast<std::size_t>(column)]);
  }
  // The box has no state of its own: a changed tick shows only once the row is drawn again.
  bool OnGetItemIsChecked(long item) const override {
    const auto& rows = owner_->rows_;
    return item >= 0 && static_cast<std::size_t>(item) < rows.size() && rows[static_cast<std::size_t>(item)].ticked;
  }

  CDownloadRepeatResult* owner_;
};

CDownloadRepeatResult::CDownloadRepeatResult(wxWindow* parent, std::unique_ptr<UpdateResultList> list)
    : wxDialog(parent, wxID_ANY, U("更新列表"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      results_(std::move(list)) {
  list_ = new ResultList(this);
  detail_ = new wxTextCtrl(this, kDetailId, wxString(), wxDefaultPosition, wxSize(-1, 160),
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
  // The buttons keep their distance to the bottom right corner; the list
  // widens with the dialog, the details grow both ways.
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, kClearId, U("清除所选")), 0, wxLEFT, 8);
  buttons->Add(new wxButton(this, wxID_OK, U("更新数据库题录")), 0, wxLEFT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, U("关闭")), 0, wxLEFT, 8);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(list_, 0, wxEXPAND | wxALL, 8);
  top->Add(new wxStaticText(this, wxID_ANY, U("详细信息：")), 0, wxLEFT | wxRIGHT, 8);
  top->Add(detail_, 1, wxEXPAND | wxALL, 8);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizer(top);
  SetSize(FromDIP(wxSize(640, 520)));
  CentreOnParent();

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClearSelection(); }, kClearId);
  // The handler doesn't skip the event, so wxDialog's own OK handling doesn't close the dialog;
  // OnUpdateRecords closes it after success. Cancel has no handler here and keeps the default
  // closing.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnUpdateRecords(); }, wxID_OK);
  list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) { ShowDetails(event.GetIndex()); });
  // Both events share this handler, and the event type tells ticking from unticking.
  const auto tick = [this](wxListEvent& event) {
    const long row = event.GetIndex();
    if (row >= 0) SetTicked(static_cast<std::size_t>(row), event.GetEventType() == wxEVT_LIST_ITEM_CHECKED);
  };
  list_->Bind(wxEVT_LIST_ITEM_CHECKED, tick);
  list_->Bind(wxEVT_LIST_ITEM_UNCHECKED, tick);

  // Comes last because it needs list_ to exist.
  FillList();
}

CDownloadRepeatResult::~CDownloadRepeatResult() = default;

void CDownloadRepeatResult::FillList() {
  rows_.clear();
  int group = 0;
  for (const auto& [id, item] : results_ ? results_->Pairs() : UpdateResultPairs{}) {
    Row head;
    head.kind = Row::kGroup;
    head.recordId = id;
    head.cells = {"第" + std::to_string(++group) + "组", "", item->Title(), item->Magazine(), item->Year(),
                  item->Author()};
    rows_.push_back(std::move(head));
    std::int32_t count = 0;
    // A missing result set or a failed count is treated as zero candidates, which leads to the
    // "none found" row below.
    IIORecordset* found = item->Results();
    if (found && FAILED(found->get_Count(&count))) count = 0;
    bool first = true;
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<IUnknown> element;
      if (FAILED(found->get_Item(i, &element)) || !element) continue;
      const CComQIPtr<IIORecord> record(element.Get());
      if (!record) continue;
      Row row;
      row.kind = Row::kCandidate;
      row.candidate = element;
      row.cells = {"", "", CandidateField(record.Get(), "Title"), CandidateField(record.Get(), "Magazine"),
                   CandidateField(record.Get(), "PubYear"), CandidateField(record.Get(), "Author")};
      // The first usable candidate is ticked, not simply item 0: if item 0 is null and item 1 is a
      // record, item 1 gets the tick.
      row.ticked = first;
      first = false;
      rows_.push_back(std::move(row));
    }
    // Still true only when no candidate row was added, also when there were items but none was
    // usable.
    if (first) {
      Row none;
      none.kind = Row::kNoneFound;
      none.cells[2] = kNoneFound;
      rows_.push_back(std::move(none));
    }
  }
  // A virtual list needs only the count; the refresh makes it ask for the texts and ticks again.
  list_->SetItemCount(static_cast<long>(rows_.size()));
  list_->Refresh();
}

void CDownloadRepeatResult::SetTicked(std::size_t row, bool ticked) {
  if (row >= rows_.size()) return;
  // A tick on a group or "none found" row is turned down here, and the redraw below then shows its
  // box empty again.
  rows_[row].ticked = ticked && rows_[row].kind == Row::kCandidate;
  list_->RefreshItem(static_cast<long>(row));
}

// A candidate lists its own fields in its own order, and the current type only supplies captions.
// A group row reads the record from the database and follows the type's field order, so without a
// type its text is empty. A "none found" row also gives empty text.
std::string CDownloadRepeatResult::DetailsText(const Row& row) const {
  CSysManager* system = GetSysManager();
  const CComPtr<ITemplate> type = system->m_pCurTemplate;
  std::string text;
  if (row.kind == Row::kCandidate) {
    const CComQIPtr<IIORecord> record(row.candidate.Get());
    if (!record) return text;
    std::int32_t count = 0;
    ThrowIfFailed(record->GetFieldCount(&count));
    for (std::int32_t i = 0; i < count; ++i) {
      std::string name;
      if (FAILED(record->GetFieldName(i, &name)) || IsTypeField(name)) continue;
      std::string label = name;
      CComPtr<ITemplateField> field;
      // The field's own name stays as the label when the current type doesn't know the field.
      if (type && type->GetField(Variant(name), &field) == S_OK && field) field->GetCaption(&label);
      Variant value;
      record->GetField(name, &value);
      AddLine(text, label, VariantToString(value));
    }
  } else if (row.kind == Row::kGroup) {
    const CComPtr<IUserTable> database = system->GetDatabase();
    CComPtr<ILIRecord> record;
    // Row ids are unsigned but GetRecord takes a signed 32-bit number; a larger id would turn
    // negative in the cast.
    if (!database || !type || row.recordId > 0x7FFFFFFFu) return text;
    database->GetRecord(static_cast<std::int32_t>(row.recordId), nullptr, &record);
    if (!record) return text;
    std::int32_t count = 0;
    ThrowIfFailed(type->GetFieldCount(&count));
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<ITemplateField> field;
      if (FAILED(type->GetField(Variant(i), &field)) || !field) continue;
      std::string name, caption;
      field->GetName(&name);
      field->GetCaption(&caption);
      if (IsTypeField(name)) continue;
      Variant value;
      if (FAILED(record->GetField(Variant(name), &value))) continue;
      AddLine(text, caption, VariantToString(value));
    }
  }
  return text;
}

void CDownloadRepeatResult::ShowDetails(long row) {
  // Cleared first, so a bad row number or a failure while reading leaves an empty pane and not the
  // previous row's text.
  detail_->Clear();
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
  CatchAtSite(CATCH_SITE(this), [&] { detail_->SetValue(U(DetailsText(rows_[static_cast<std::size_t>(row)]))); });
}

void CDownloadRepeatResult::OnClearSelection() {
  for (Row& row : rows_) row.ticked = false;
  list_->Refresh();
}

void CDownloadRepeatResult::OnUpdateRecords() {
  const bool saved = CatchAtSite(
      CATCH_SITE(this),
      [&] {
        const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
        CComPtr<ILIRecord> record;
        CComPtr<IUnknown> candidate;
        // Records changed in the first loop wait here. Saving starts only after every ticked
        // candidate was copied without an error, so a failed copy leaves this run's Save calls
        // unmade.
        std::vector<CComPtr<ILIRecord>> noted;
        for (const Row& row : rows_) {
          if (row.kind == Row::kCandidate) {
            candidate = row.candidate;
          } else if (row.kind == Row::kGroup) {
            // Both are reset at each group: if GetRecord then fails, record stays null and the
            // group's candidates are passed over, not copied into the previous group's record.
            record = nullptr;
            candidate = nullptr;
            if (database && row.recordId <= 0x7FFFFFFFu)
              database->GetRecord(static_cast<std::int32_t>(row.recordId), nullptr, &record);
          }
          // Group and "none found" rows end here too, since they are never ticked.
          if (!row.ticked || !record || !candidate) continue;
          std::int32_t changed = 0;
          ThrowIfFailed(record->UpdateFrom(candidate.Get(), &changed), ILIRecord::kIID);
          // Records in which the copy changed nothing are neither saved nor announced.
          if (changed > 0) noted.push_back(record);
        }
        std::vector<std::int32_t> ids;
        for (const CComPtr<ILIRecord>& changedRecord : noted) {
          ThrowIfFailed(changedRecord->Save(), ILIRecord::kIID);
          Variant liid;
          // The record's id is read by position, as field 0, after the save; a value that is no
          // integer is passed on as 0.
          ThrowIfFailed(changedRecord->GetField(Variant(std::int32_t{0}), &liid), ILIRecord::kIID);
          ids.push_back(liid.ToInt32().value_or(0));
        }
        NotifyRecordsUpdated(ids);
        return true;
      },
      false);
  // A failure was shown; the ticks stay for another try.
  if (saved) EndModal(wxID_OK);
}
