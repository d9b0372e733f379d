#include "Folivex/onlinesearch/SetupSearchDlg.h"
#include "SRC/WxText.h"

#include <algorithm>
#include <cstdint>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Folivex/core/OperateConfig.h"
#include "Folivex/onlinesearch/SearchPluginOrder.h"
#include "Folivex/ui/MessageBox.h"

namespace {

constexpr const char* kPrompt = "中文文献题录检索自动更新时，按照如下数据库优先级进行检索，点击上移下移修改排序！";

// The list's item data is the database number itself, not a pointer.
void* AsClientData(int number) { return reinterpret_cast<void*>(static_cast<intptr_t>(number)); }
int FromClientData(void* data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

// The toolkit's Wrap breaks only at blanks, and Chinese text has none: the
// line breaks wherever its next character would pass the width.
wxString WrapToWidth(const wxWindow& window, const wxString& text, int width) {
  wxString wrapped;
  wxString line;
  for (const wxUniChar c : text) {
    const wxString longer = line + c;
    if (!line.empty() && window.GetTextExtent(longer).x > width) {
      wrapped += line + '\n';
      line = c;
    } else {
      line = longer;
    }
  }
  return wrapped + line;
}

}  // namespace

CSetupSearchDlg::CSetupSearchDlg(wxWindow* parent, HWND notify) : CSetupPage(parent, notify, false) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, Text("提示：")), 0, wxLEFT | wxTOP | wxRIGHT, 6);
  auto* prompt = new wxStaticText(this, wxID_ANY, Text(kPrompt));
  sizer->Add(prompt, 0, wxEXPAND | wxALL, 6);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  list_ = new wxListBox(this, kListId, wxDefaultPosition, wxSize(-1, 90), 0, nullptr, wxLB_SINGLE);
  row->Add(list_, 1, wxEXPAND | wxRIGHT, 6);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  up_ = new wxButton(this, kUpId, Text("↑"), wxDefaultPosition, wxSize(40, -1));
  down_ = new wxButton(this, kDownId, Text("↓"), wxDefaultPosition, wxSize(40, -1));
  buttons->Add(up_, 0, wxBOTTOM, 6);
  buttons->Add(down_);
  row->Add(buttons);
  sizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
  SetSizer(sizer);
  // The prompt wraps within the page once the settings window has sized it.
  Bind(wxEVT_SIZE, [this, prompt](wxSizeEvent& event) {
    prompt->SetLabel(WrapToWidth(*prompt, Text(kPrompt), std::max(event.GetSize().x - 12, 60)));
    Layout();
    event.Skip();
  });

  up_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedUp(); });
  down_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedDown(); });
  list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); });
  // The toolkit's idle-time update stands in for a polling timer: a
  // selection made without an event (a click on an empty row) is caught too.
  for (wxButton* button : {up_, down_}) button->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent&) { UpdateButtons(); });
  OnInitDialog();
}

void CSetupSearchDlg::OnInitDialog() {
  for (int number : SearchPluginOrder::Parse(GetOperateConfig().GetSearchPluginOrder()))
    list_->Append(Text(SearchPluginOrder::FindDatabase(number)->Name), AsClientData(number));
  UpdateButtons();
}

void CSetupSearchDlg::UpdateButtons() {
  const int selected = list_->GetSelection();
  const int count = static_cast<int>(list_->GetCount());
  up_->Enable(selected > 0);
  down_->Enable(selected != wxNOT_FOUND && selected < count - 1);
}

void CSetupSearchDlg::MoveSelected(int offset) {
  const int from = list_->GetSelection();
  const int to = from + offset;
  if (from == wxNOT_FOUND || to < 0 || to >= static_cast<int>(list_->GetCount())) return;
  const wxString name = list_->GetString(from);
  void* number = list_->GetClientData(from);
  list_->Delete(from);
  list_->Insert(name, to, number);
  list_->SetSelection(to);
  UpdateButtons();
  NotifyChanged();
}

std::vector<int> CSetupSearchDlg::ListedOrder() const {
  std::vector<int> numbers;
  for (unsigned int i = 0; i < list_->GetCount(); ++i) numbers.push_back(FromClientData(list_->GetClientData(i)));
  return numbers;
}

bool CSetupSearchDlg::SaveOrder() {
  if (GetOperateConfig().SetSearchPluginOrder(SearchPluginOrder::Format(ListedOrder()))) return true;
  ShowMessageBox("", "无法写入设置文件“Config.xml”，数据库的检索顺序没有保存。请确认该文件不是只读的。", "", this,
                 kCaptionError, MB_OK | MB_ICONERROR);
  return false;
}
