#pragma once
// Steps on the literature page of the running program that several whole-
// program tests take: finding the folder tree, putting a record with a link
// into a folder as an import leaves it, and showing a folder in the list
// with one record selected.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LILeftFolderWnd.h"
#include "Folivex/shell/frame/LeftView.h"
#include "Folivex/shell/frame/MainFrame.h"
#include "Platform/Variant.h"
#include "Platform/WindowMessages.h"

namespace Folivex::Test {

inline CLIFolderView* FolderTree(CMainFrame* frame) {
  auto* host = dynamic_cast<CLILeftFolderWnd*>(frame->GetLeftView()->GetPane(CLeftView::kFolderTreeHost));
  return host ? dynamic_cast<CLIFolderView*>(host->GetFolderTree()) : nullptr;
}

// A new record titled `title` in `folder` whose one attachment is `link`,
// of the attachment kind `kind`; `liid` gets its id.
inline void AddLinkedRecord(ILIFolder* folder, const std::string& title, const std::string& linkTitle,
                            const std::string& link, std::int32_t kind, std::int32_t& liid) {
  CComPtr<ILIRecord> record;
  ASSERT_EQ(folder->NewRecord(&record), S_OK);
  ASSERT_EQ(record->PutField(Variant(std::int32_t{7}), Variant(title)), S_OK);
  ASSERT_EQ(record->Save(), S_OK);
  ASSERT_EQ(record->AddAdjunct(linkTitle, Variant(link), "", kind, nullptr), S_OK);
  Variant id;
  ASSERT_EQ(record->GetField(Variant(std::int32_t{0}), &id), S_OK);
  liid = static_cast<std::int32_t>(id.IntValue());
}

// Shows the folder in the literature list with the record selected; false
// when the list refused.
inline bool ShowFolder(std::int32_t folder, std::int32_t select) {
  ListShowRequest show;
  show.kind = ListShowRequest::kNode;
  show.force = 1;
  show.nodeCode = folder;
  show.selectRecord = select;
  return SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_SHOW_RECORDS,
                     reinterpret_cast<WPARAM>(&show)) == 1;
}

}  // namespace Folivex::Test
