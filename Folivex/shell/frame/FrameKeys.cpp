#include "Folivex/shell/frame/FrameKeys.h"

namespace FrameKeys {
namespace {

struct Entry {
  int code;
  bool ctrl;
  int command;
};

// Delete reads Shift itself (delete for good), so it is in the table with
// and without it.
constexpr Entry kTable[] = {
    {'A', true, 57642},     // 全选
    {'C', true, 3042},      // 复制
    {'X', true, 3043},      // 剪切
    {'V', true, 3045},      // 粘贴
    {'P', true, 57607},     // 打印
    {kDelete, false, 3046}, // 删除
    {kDelete, true, 33276}, // 从所有文件夹删除
};

}  // namespace

int CommandOf(const Key& key, bool focusTakesText) {
  if (focusTakesText || key.alt) return 0;
  for (const Entry& entry : kTable) {
    if (entry.code != key.code || entry.ctrl != key.ctrl) continue;
    if (key.shift && key.code != kDelete) return 0;
    return entry.command;
  }
  return 0;
}

}  // namespace FrameKeys
