/*
 * Checks that a folder provider refuses an id it already lists, and that its reference counting
 * and interface lookup behave. The first test takes a table of lists and ids through a new
 * provider each, while a hook answers the message box a refusal raises. The second test works on
 * the bare object without any window.
 */
#include "Folivex/tools/search/FolderProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>

#include "Folivex/ui/MessageBox.h"
#include "Platform/MessageWindow.h"
#include "tests/support/ModalWatchdog.h"

using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;

namespace {

struct ProviderCase {
  const char* label;
  std::vector<std::int32_t> listed;
  std::int32_t checked;
  HRESULT expected;
};

// Folder 12 lies below folder 4 in the fixtures the dialogs use; only the
// same id is refused.
const ProviderCase kCases[] = {
    {"empty list accepts the root", {}, 0, S_OK},
    {"empty list accepts any folder", {}, 7, S_OK},
    {"listed folder refused", {4, 9}, 9, S_FALSE},
    {"first listed folder refused", {4, 9}, 4, S_FALSE},
    {"folder below a listed one accepted", {4}, 12, S_OK},
    {"listed root refused", {0, 3}, 0, S_FALSE},
    {"unlisted id accepted", {4, 9}, 5, S_OK},
};

TEST(FolderProviderTest, RefusesOnlyListedIdsWithTheMessage) {
  wxFrame chooser(nullptr, wxID_ANY, "chooser");
  // Gives the chooser the window handle that CheckFolder takes as owner. The box's parent is later
  // compared with the chooser frame itself.
  Platform::MessageWindow chooserMessages(&chooser, [](UINT, WPARAM, LPARAM) { return LRESULT{0}; });
  for (const ProviderCase& c : kCases) {
    SCOPED_TRACE(c.label);
    ModalWatchdog watchdog;
    std::vector<std::string> shown;
    wxWindow* owner = nullptr;
    // Stands in for the user: it notes text, title and parent while the box still exists, then
    // ends the modal loop so that CheckFolder can return.
    OnModal<CMessageBox> user([&](CMessageBox& box) {
      shown.push_back(box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string() + "|" +
                      box.GetTitle().utf8_string());
      owner = box.GetParent();
      box.EndModal(IDOK);
    });
    // A new provider for each row keeps the ids of earlier rows out of the list.
    CComPtr<FolderProvider> provider = MakeComObject<FolderProvider>();
    for (std::int32_t id : c.listed) provider->AddFolder(id);
    EXPECT_EQ(provider->CheckFolder(c.checked, chooserMessages.GetSafeHwnd()), c.expected);
    EXPECT_FALSE(watchdog.Fired());
    if (c.expected == S_FALSE) {
      // Comparing with a list of one entry also proves that the box came up exactly once.
      EXPECT_EQ(shown, std::vector<std::string>{"您已经添加了此目录。|消息"});
      EXPECT_EQ(owner, &chooser) << "the message belongs to the chooser";
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
}

TEST(FolderProviderTest, CountsReferencesAndAnswersOnlyItsInterfaces) {
  CComPtr<FolderProvider> provider = MakeComObject<FolderProvider>();
  ISelectLIFolderCB* callback = nullptr;
  EXPECT_EQ(provider->QueryInterface(ISelectLIFolderCB::kIID, reinterpret_cast<void**>(&callback)), S_OK);
  // An assertion that stops the test, because the next line calls through this pointer.
  ASSERT_EQ(callback, static_cast<ISelectLIFolderCB*>(provider.Get()));
  // QueryInterface added a reference, so this release leaves the one the smart pointer holds.
  EXPECT_EQ(callback->Release(), 1u);
  IUnknown* unknown = nullptr;
  EXPECT_EQ(provider->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(&unknown)), S_OK);
  unknown->Release();
  // A non-null start value shows that a failed query clears the caller's pointer.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(provider->QueryInterface(IFolderChooser::kIID, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
}

}  // namespace
