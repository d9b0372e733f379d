#include "Folivex/ui/WaitBoxRunner.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "Folivex/ui/WaitBox.h"

namespace {

constexpr int kDelayMs = 500;

// Work that reports progress shows `progressText` of its count instead of
// `text`; work that knows its total has its share on the bar.
EngineWorkRunner WaitBoxRunner(wxWindow* owner, std::string text,
                               std::function<std::string(std::int64_t done)> progressText = {}) {
  return [owner, text = std::move(text), progressText = std::move(progressText)](const EngineWork& work) {
    CWaitBox wait(owner, true, kDelayMs);
    wait.SetText(text);
    if (work.cancel) wait.SetCancel(work.cancel);
    const EngineWork::Progress progress = [&wait, &progressText](std::int64_t done, std::int64_t total) {
      if (progressText) wait.SetText(progressText(done));
      wait.SetProgress(done, total);
    };
    wait.Run([&] { work.run(progress); });
    wait.Close();
  };
}

}  // namespace

EngineWorkRunner ExportWaitBox(wxWindow* owner) { return WaitBoxRunner(owner, "正在导出题录，请稍候……"); }

EngineWorkRunner ImportWaitBox(wxWindow* owner) {
  return WaitBoxRunner(owner, "正在导入题录，请稍候……", [](std::int64_t done) {
    return "正在导入题录，已导入" + std::to_string(done) + "条……";
  });
}
