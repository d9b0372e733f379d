/*
 * Copies a chosen file into the attachment store of the open database behind a wait box with a
 * percentage and a cancel. The progress callback both updates the text and answers whether to go
 * on, so a cancel takes effect at its next call.
 */
#include "Folivex/recordview/attachments/AttachmentCopy.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include <wx/window.h>

#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/recordview/attachments/AdjunctRules.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/WaitBox.h"
#include "Platform/ComError.h"

namespace fs = std::filesystem;

std::optional<FolIO::AttachmentStore> CAttachmentCopy::OfOpenDatabase() {
  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  std::string path;
  if (!database || FAILED(database->GetFilePath(&path)) || path.empty()) return std::nullopt;
  return FolIO::AttachmentStore(fs::path(path));
}

std::optional<std::string> CAttachmentCopy::Copy(const std::string& source) const {
  const std::string name = AdjunctRules::FileNameOf(source);
  std::error_code error;
  const std::uintmax_t size = fs::file_size(source, error);
  // An unreadable size skips the question and leaves the failure to the copy itself. Exactly 500
  // MB is not asked about.
  if (!error && size > AdjunctRules::kLargeFileBytes &&
      ShowMessageBox({}, AdjunctRules::LargeFileQuestion(name, size), {}, owner_, "添加附件",
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
    return std::nullopt;
  wxWindow* top = owner_ ? wxGetTopLevelParent(owner_) : nullptr;
  CWaitBox wait(top, true, waitDelayMs_);
  wait.SetText(AdjunctRules::CopyProgressText(0, size));
  // Atomic because the cancel handler and the copying work may run on different threads.
  std::atomic<bool> stop{false};
  wait.SetCancel([&stop] { stop = true; });
  try {
    int shown = 0;
    const std::string kept = wait.Run([&] {
      return store_.StoreFile(source, name, [&](std::uint64_t done, std::uint64_t total) {
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        // Sets the text only when the whole percent changes, not at each callback.
        if (percent != shown) {
          shown = percent;
          wait.SetText(AdjunctRules::CopyProgressText(done, total));
        }
        return !stop.load();
      });
    });
    wait.Close();
    return store_.PathOf(kept).string();
  } catch (const CComError& failure) {
    wait.Close();
    // E_ABORT counts as a cancel and gives the same answer as a declined question; other errors
    // reach the caller.
    if (failure.Error() == E_ABORT) return std::nullopt;
    throw;
  }
}
