#include "Folivex/tools/duplicates/SearchRepeatResultDlg.h"
#include "SRC/WxText.h"

#include "Folivex/core/ConfigSections.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/tools/duplicates/RepeatDetail.h"
#include "Folivex/tools/duplicates/SearchRepeatSetupDlg.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/WaitBox.h"
#include "SRC/CatchSite.h"
#include "SRC/VariantToString.h"

#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <strings.h>

namespace {

bool IsWebAddress(const wxString& link) {
  const wxString lower = link.Lower();
  return lower.StartsWith("http://") || lower.StartsWith("https://");
}

}  // namespace

// The rows come from the dialog's groups when they are drawn.
class CSearchRepeatResultDlg::ResultList : public wxListCtrl {
 public:
  ResultList(CSearchRepeatResultDlg* owner)
      : wxListCtrl(owner, kListId, wxDefaultPosition, wxSize(-1, 260),
                   wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_THEME),
        owner_(owner) {
    EnableCheckBoxes(true);
    AppendColumn(wxString(), wxLIST_FORMAT_LEFT, 80);
    AppendColumn(U("标题"), wxLIST_FORMAT_LEFT, 420);
    AppendColumn(U("修改日期"), wxLIST_FORMAT_LEFT, 150);
  }

 private:
  wxString OnGetItemText(long item, long column) const override {
    const auto& rows = owner_->rows_;
    if (item < 0 || static_cast<std::size_t>(item) >= rows.size()) return {};
    const CRepeatRemoval::Row& row = rows[static_cast<std::size_t>(item)];
    const RepeatRecord& record = owner_->removal_.RecordAt(row);
    switch (column) {
      case 0:
        return row.index == 0 ? U("第" + std::to_string(row.group + 1) + "组") : wxString();
      case 1:
        return U(record.Title);
      default: {
        const std::size_t value = static_cast<std::size_t>(column - 2);
        if (value < owner_->valueColumns_.size()) {
          const std::size_t field = owner_->valueColumns_[value];
          if (field >= record.Shown.size()) return {};
          const Variant& shown = record.Shown[field];
          return U(shown.Type() == VT_BSTR ? shown.StringValue() : VariantToString(shown));
        }
        const double time = record.SortTime > 0 ? record.SortTime : record.CreateTime;
        return U(VariantToString(Variant::Date(time)));
      }
    }
  }
  bool OnGetItemIsChecked(long item) const override {
    return item >= 0 && static_cast<std::size_t>(item) < owner_->checked_.size() &&
           owner_->checked_[static_cast<std::size_t>(item)];
  }

  CSearchRepeatResultDlg* owner_;
};

CSearchRepeatResultDlg::CSearchRepeatResultDlg(wxWindow* parent, std::vector<RepeatGroup> groups)
    : wxDialog(parent, wxID_ANY, U("查重/除重结果"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      removal_(std::move(groups)) {
  list_ = new ResultList(this);
  detail_ = new wxHtmlWindow(this, kDetailId, wxDefaultPosition, wxSize(-1, 220), wxHW_SCROLLBAR_AUTO | wxBORDER_THEME);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  for (const auto& [id, text] : {std::pair{kClearId, "清除所选"}, std::pair{kDeleteId, "删除选中文献"},
                                 std::pair{kAutoDeleteId, "开始自动除重"}, std::pair{kSetupId, "自动除重设置"},
                                 std::pair{static_cast<int>(wxID_CANCEL), "关闭"}})
    buttons->Add(new wxButton(this, id, U(text)), 0, wxLEFT, 8);
  buttons->AddStretchSpacer();
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, kComparedId, wxString()), 0, wxLEFT | wxRIGHT | wxTOP, 8);
  top->Add(list_, 0, wxEXPAND | wxALL, 8);
  top->Add(new wxStaticText(this, wxID_ANY, U("详细信息：")), 0, wxLEFT | wxRIGHT, 8);
  top->Add(detail_, 1, wxEXPAND | wxALL, 8);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizer(top);
  SetSize(FromDIP(wxSize(720, 620)));
  CentreOnScreen();

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedClearSelection(); }, kClearId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedDelete(); }, kDeleteId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedAutoDelete(); }, kAutoDeleteId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedSetup(); }, kSetupId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
    if (!stopSearch_) return event.Skip();
    const std::function<void()> stop = std::move(stopSearch_);
    stopSearch_ = nullptr;
    stop();
    Hide();
  }, wxID_CANCEL);
  list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) { OnClickList(event.GetIndex()); });
  const auto check = [this](wxListEvent& event) {
    const long row = event.GetIndex();
    if (row >= 0 && static_cast<std::size_t>(row) < checked_.size())
      checked_[static_cast<std::size_t>(row)] = event.GetEventType() == wxEVT_LIST_ITEM_CHECKED;
    list_->RefreshItem(row);
  };
  list_->Bind(wxEVT_LIST_ITEM_CHECKED, check);
  list_->Bind(wxEVT_LIST_ITEM_UNCHECKED, check);
  detail_->Bind(wxEVT_HTML_LINK_CLICKED, &CSearchRepeatResultDlg::OnLinkDetail, this);

  FillList();
  MarkDefault();
  CatchAtSite(CATCH_SITE(this), [&] {
    tagSearchRepeat settings;
    GetOperateConfig().GetSearchRepeat(settings);
    flags_ = ToRemovalFlags(settings);
  });
}

void CSearchRepeatResultDlg::FillList() {
  removal_.SortNewestFirst();
  rows_ = removal_.Rows();
  checked_.assign(rows_.size(), false);
  list_->SetItemCount(static_cast<long>(rows_.size()));
  list_->Refresh();
}

void CSearchRepeatResultDlg::AddGroups(std::vector<RepeatGroup> groups) {
  if (groups.empty()) return;
  const std::size_t first = removal_.Groups().size();
  removal_.Append(std::move(groups));
  const std::vector<RepeatGroup>& all = removal_.Groups();
  for (std::size_t g = first; g < all.size(); ++g)
    for (std::size_t i = 0; i < all[g].size(); ++i) {
      rows_.push_back({static_cast<int>(g), static_cast<int>(i)});
      checked_.push_back(i != 0);
    }
  list_->SetItemCount(static_cast<long>(rows_.size()));
  list_->Refresh();
}

void CSearchRepeatResultDlg::SetSearching(std::function<void()> stop) {
  stopSearch_ = std::move(stop);
  for (const int id : {kDeleteId, kAutoDeleteId}) FindWindow(id)->Enable(!stopSearch_);
}

void CSearchRepeatResultDlg::SetComparedFields(std::vector<RepeatField> fields) {
  compared_ = std::move(fields);
  for (std::size_t i = valueColumns_.size(); i-- > 0;) list_->DeleteColumn(static_cast<long>(i + 2));
  valueColumns_.clear();
  // The title has its column already.
  for (std::size_t i = 0; i < compared_.size(); ++i) {
    if (strcasecmp(compared_[i].name.c_str(), "Title") == 0) continue;
    list_->InsertColumn(static_cast<long>(valueColumns_.size() + 2), U(compared_[i].caption), wxLIST_FORMAT_LEFT, 100);
    valueColumns_.push_back(i);
  }
  // The title gives up room to the values, so the dates stay in view.
  list_->SetColumnWidth(1, std::max(200, 420 - 100 * static_cast<int>(valueColumns_.size())));
  FindWindow(kComparedId)->SetLabel(compared_.empty() ? wxString() : U("比较的字段：" + ComparedNames()));
  Layout();
  list_->Refresh();
}

std::string CSearchRepeatResultDlg::ComparedNames() const {
  std::string names;
  for (const RepeatField& field : compared_) names += (names.empty() ? "" : "、") + field.caption;
  return names.empty() ? names : "“" + names + "”";
}

void CSearchRepeatResultDlg::MarkDefault() {
  checked_ = removal_.DefaultMarks();
  list_->Refresh();
}

void CSearchRepeatResultDlg::OnBnClickedClearSelection() {
  checked_.assign(rows_.size(), false);
  list_->Refresh();
}

void CSearchRepeatResultDlg::OnBnClickedDelete() {
  switch (removal_.CheckManual(checked_)) {
    case CRepeatRemoval::Refusal::WholeGroupChecked:
      ShowMessageBox("", "删除重复文献时，每组至少保留一篇文献不被删除", "", this, kCaptionNotice,
                     MB_OK | MB_ICONWARNING);
      return;
    case CRepeatRemoval::Refusal::NothingChecked:
      ShowMessageBox("", "请选择要删除的文献", "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
      return;
    case CRepeatRemoval::Refusal::None:
      break;
  }
  const std::vector<std::int32_t> ids = removal_.CheckedIds(checked_);
  const std::string count = std::to_string(ids.size());
  // The question on a line of its own, what follows from it below: on one
  // line the box ran across half the screen.
  const std::string why = compared_.empty() ? "" : "每组文献的" + ComparedNames() + "相同。\n";
  const std::string question =
      flags_.deleteToRecycle
          ? "确实要把选中的" + count + "篇文献放入回收站吗？\n" + why + "它们的笔记和附件随之放入回收站，" +
                "它们所在的文件夹和标签转给每组保留的文献。"
          : "确实要彻底删除选中的" + count + "篇文献吗？\n" + why + "它们的笔记和附件随之删除，" +
                "它们所在的文件夹和标签转给每组保留的文献。";
  if (ShowMessageBox("", question, "", this, kCaptionNotice, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  Remove(ids, "正在删除文献，请稍候……", false);
}

void CSearchRepeatResultDlg::OnBnClickedAutoDelete() { Remove({}, "正在自动除重，请稍候……", true); }

bool CSearchRepeatResultDlg::Remove(const std::vector<std::int32_t>& chosen, const char* waitText, bool automatic) {
  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  const RemovalFlags flags = flags_;
  std::vector<std::int32_t> ids = chosen;
  std::exception_ptr failure;
  {
    // The worker only reads the groups: the list keeps drawing them.
    CWaitBox wait(this);
    wait.SetText(waitText);
    try {
      wait.Run([&] {
        if (automatic)
          ids = removal_.PlanAutomatic(
              flags, [&](std::int32_t liid) { return CRepeatRemoval::ReadTraits(database.Get(), liid, flags); });
        removal_.DeleteRecords(database.Get(), ids, flags.deleteToRecycle);
      });
    } catch (...) {
      failure = std::current_exception();
    }
    wait.Close();
  }
  if (failure) {
    CatchAtSite(CATCH_SITE(this), [&] { std::rethrow_exception(failure); });
    return false;
  }
  const int removed = removal_.Drop(ids);
  if (removed == 0) {
    ShowMessageBox("", "没有符合删除条件的文献", "", this, kCaptionNotice, MB_OK | MB_ICONINFORMATION);
    return true;
  }
  ReportRemoved(removed, flags.deleteToRecycle);
  return true;
}

void CSearchRepeatResultDlg::ReportRemoved(int count, bool toRecycleBin) {
  list_->Freeze();
  FillList();
  list_->Thaw();
  detail_->SetPage(wxString());
  ::SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_RELOAD_LIST, 1, 0);
  // Records that went to the bin can be restored from there: the user
  // reads where they are, not that they are gone.
  const std::string counted = std::to_string(count) + " 条重复文献";
  ShowMessageBox("", toRecycleBin ? "已将 " + counted + "移入回收站" : "删除了 " + counted, "", this, kCaptionNotice,
                 MB_OK | MB_ICONINFORMATION);
}

void CSearchRepeatResultDlg::OnBnClickedSetup() {
  CSearchRepeatSetupDlg setup(this);
  setup.SetFlags(flags_);
  setup.ShowModal();
  flags_ = setup.GetFlags();
}

void CSearchRepeatResultDlg::OnClickList(long row) {
  detail_->SetPage(wxString());
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
  const std::int32_t liid = removal_.RecordAt(rows_[static_cast<std::size_t>(row)]).LIID;
  CatchAtSite(CATCH_SITE(this), [&] {
    CSysManager* manager = GetSysManager();
    const CRepeatDetail detail(manager->GetDatabase(), manager->m_pCurTemplate, manager->m_pTemplates);
    detail_->SetPage(U("<html><body>" + detail.Html(liid) + "</body></html>"));
  });
}

void CSearchRepeatResultDlg::OnLinkDetail(wxHtmlLinkEvent& event) {
  // Only web addresses open, and only in the browser: a record's text must
  // not start programs or open local files.
  const wxString link = event.GetLinkInfo().GetHref();
  if (IsWebAddress(link)) wxLaunchDefaultBrowser(link);
}
