#include "Folivex/ui/MessageBoxLogic.h"

#include <algorithm>
#include <map>

namespace {

constexpr MsgBoxButton kOk{IDOK, "确定(&O)"};
constexpr MsgBoxButton kCancel{IDCANCEL, "取消(&C)"};
constexpr MsgBoxButton kAbort{IDABORT, "中止(&A)"};
constexpr MsgBoxButton kRetry{IDRETRY, "重试(&R)"};
constexpr MsgBoxButton kIgnore{IDIGNORE, "忽略(&I)"};
constexpr MsgBoxButton kYes{IDYES, "是(&Y)"};
constexpr MsgBoxButton kNo{IDNO, "否(&N)"};
constexpr MsgBoxButton kTryAgain{IDTRYAGAIN, "再次尝试(&T)"};
constexpr MsgBoxButton kContinue{IDCONTINUE, "继续(&U)"};
constexpr MsgBoxButton kSkip{IDSKIP, "跳过(&S)"};
constexpr MsgBoxButton kSkipAll{IDSKIPALL, "全部跳过(&K)"};
constexpr MsgBoxButton kIgnoreAll{IDIGNOREALL, "全部忽略(&G)"};
constexpr MsgBoxButton kYesToAll{IDYESTOALL, "全部是(&E)"};
constexpr MsgBoxButton kNoToAll{IDNOTOALL, "全部否(&O)"};
constexpr MsgBoxButton kDetails{IDDETAILS, "详细内容(&D)"};

std::vector<MsgBoxButton> ButtonsOfSet(std::uint32_t flags) {
  auto yesNo = [flags](bool withCancel) {
    std::vector<MsgBoxButton> buttons{kYes};
    if (flags & MB_YESTOALL) buttons.push_back(kYesToAll);
    buttons.push_back(kNo);
    if (flags & MB_NOTOALL) buttons.push_back(kNoToAll);
    if (withCancel) buttons.push_back(kCancel);
    return buttons;
  };
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {kOk, kCancel};
    case MB_ABORTRETRYIGNORE: return {kAbort, kRetry, kIgnore};
    case MB_YESNOCANCEL: return yesNo(true);
    case MB_YESNO: return yesNo(false);
    case MB_RETRYCANCEL: return {kRetry, kCancel};
    case MB_CANCELTRYCONTINUE: return {kCancel, kTryAgain, kContinue};
    case MB_CONTINUEABORT: return {kContinue, kAbort};
    case MB_SKIPSKIPALLCANCEL: return {kSkip, kSkipAll, kCancel};
    case MB_IGNOREIGNOREALLCANCEL: return {kIgnore, kIgnoreAll, kCancel};
    default: return {kOk};
  }
}

bool SetHasCancel(std::uint32_t set) {
  switch (set) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
    case MB_CANCELTRYCONTINUE:
    case MB_SKIPSKIPALLCANCEL:
    case MB_IGNOREIGNOREALLCANCEL: return true;
    default: return false;
  }
}

MsgBoxIcon IconOf(std::uint32_t flags) {
  switch (flags & MB_ICONMASK) {
    case 0: return MsgBoxIcon::None;
    case MB_ICONERROR: return MsgBoxIcon::Error;
    case MB_ICONQUESTION: return MsgBoxIcon::Question;
    case MB_ICONINFORMATION: return MsgBoxIcon::Information;
    default: return MsgBoxIcon::Warning;
  }
}

std::map<std::string, int, std::less<>>& RememberedAnswers() {
  static std::map<std::string, int, std::less<>> answers;
  return answers;
}

std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

void WrapParagraph(std::string_view paragraph, int widthLimit,
                   const std::function<int(std::string_view)>& measure, std::string& out) {
  std::string line;
  for (std::size_t i = 0; i < paragraph.size();) {
    const std::size_t length = std::min(Utf8Length(static_cast<unsigned char>(paragraph[i])), paragraph.size() - i);
    const std::string_view character = paragraph.substr(i, length);
    i += length;
    std::string candidate = line + std::string(character);
    if (line.empty() || measure(candidate) <= widthLimit) {
      line = std::move(candidate);
      continue;
    }
    const std::size_t blank = line.find_last_of(' ');
    if (blank != std::string::npos && blank > 0) {
      out += line.substr(0, blank);
      out += '\n';
      std::string rest = line.substr(blank + 1);
      // The rest fitted before; with the new character it may not.
      if (!rest.empty() && measure(rest + std::string(character)) > widthLimit) {
        out += rest;
        out += '\n';
        rest.clear();
      }
      line = rest + std::string(character);
    } else {
      out += line;
      out += '\n';
      line = std::string(character);
    }
    if (line == " ") line.clear();
  }
  out += line;
}

}  // namespace

MsgBoxPlan PlanMessageBox(std::uint32_t flags, bool hasDetails) {
  MsgBoxPlan plan;
  plan.buttons = ButtonsOfSet(flags);
  if (hasDetails) plan.buttons.push_back(kDetails);

  const std::size_t ordinal = (flags & MB_DEFMASK) >> 8;
  plan.defaultButton = ordinal < plan.buttons.size() ? ordinal : 0;

  const std::uint32_t set = flags & MB_TYPEMASK;
  plan.okOnly = set == MB_OK;
  plan.hasCancel = SetHasCancel(set);

  if (flags & MB_DONT_ASK_AGAIN) {
    plan.checkBoxKind = MB_DONT_ASK_AGAIN;
    plan.checkBoxText = "不要再询问我";
  } else if (flags & MB_DONT_TELL_AGAIN) {
    plan.checkBoxKind = MB_DONT_TELL_AGAIN;
    plan.checkBoxText = "不要再告诉我";
  } else if (flags & MB_DONT_SHOW_AGAIN) {
    plan.checkBoxKind = MB_DONT_SHOW_AGAIN;
    plan.checkBoxText = "不要再显示";
  }
  plan.icon = IconOf(flags);
  return plan;
}

std::optional<int> EscapeAnswer(const MsgBoxPlan& plan) {
  if (plan.hasCancel) return IDCANCEL;
  if (plan.okOnly) return IDOK;
  return std::nullopt;
}

int MnemonicButton(const MsgBoxPlan& plan, int key) {
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return 0;
  for (const MsgBoxButton& button : plan.buttons) {
    const std::string_view text = button.text;
    const std::size_t amp = text.find('&');
    if (amp == std::string_view::npos || amp + 1 >= text.size()) continue;
    char letter = text[amp + 1];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - ('a' - 'A'));
    if (letter == key) return button.id;
  }
  return 0;
}

int ButtonAnswer(const MsgBoxPlan& plan, int buttonId, bool checked) {
  return checked ? buttonId + static_cast<int>(plan.checkBoxKind) : buttonId;
}

std::optional<int> GetRememberedAnswer(std::string_view key, std::uint32_t flags) {
  if (!(flags & MB_CHECKBOXMASK) || key.empty()) return std::nullopt;
  const auto& answers = RememberedAnswers();
  const auto it = answers.find(key);
  const int stored = it == answers.end() ? 0 : it->second;
  if (static_cast<std::uint32_t>(stored) & MB_CHECKBOXMASK) return stored;
  return std::nullopt;
}

void RememberAnswer(std::string_view key, int answer) {
  if (key.empty()) return;
  RememberedAnswers().insert_or_assign(std::string(key), answer);
}

void ClearSessionAnswer(std::string_view key) {
  auto& answers = RememberedAnswers();
  if (const auto it = answers.find(key); it != answers.end()) answers.erase(it);
}

int MessageWidthLimit(int screenWidth, int iconWidth) {
  return iconWidth > 0 ? screenWidth / 2 + 64 - iconWidth : screenWidth / 2 + 80;
}

MsgBoxLayout LayOutMessageBox(const MsgBoxPlan& plan, const MsgBoxMetrics& metrics) {
  MsgBoxLayout layout;
  layout.text = {16, 16, metrics.textWidth + 28, metrics.textHeight + 21};
  layout.width = metrics.textWidth + 28;
  int upperBottom = layout.text.bottom;
  if (metrics.iconWidth > 0) {
    const int shift = metrics.iconWidth + 8;
    layout.text.left += shift;
    layout.text.right += shift;
    layout.width = layout.text.right + 8;
    layout.icon = {8, 8, metrics.iconWidth + 10, metrics.iconHeight + 10};
    upperBottom = std::max(upperBottom, layout.icon.bottom);
  }

  const int count = static_cast<int>(plan.buttons.size());
  const int step = metrics.buttonWidth + 6;
  const int rowWidth = count * step - 6;
  const int rowTop = upperBottom + 10;
  layout.height = rowTop + metrics.buttonHeight + 12;
  layout.width = std::max(layout.width, rowWidth + 32);
  if (metrics.hasDetails) layout.width = std::max(layout.width, kMinWidthWithDetails);
  const int rowLeft = (layout.width - rowWidth) / 2;
  for (int i = 0; i < count; ++i) {
    const int left = rowLeft + i * step;
    layout.buttons.push_back({left, rowTop, left + metrics.buttonWidth, rowTop + metrics.buttonHeight});
  }

  if (plan.checkBoxKind != 0) {
    const int top = rowTop + metrics.buttonHeight + 12;
    const int width = metrics.checkBoxTextWidth + metrics.checkBoxTextWidth / 3;
    layout.checkBox = {17, top, 17 + width, top + metrics.checkBoxHeight};
    layout.height = layout.checkBox.bottom + 8;
    layout.width = std::max(layout.width, width + 17);
  }
  return layout;
}

std::string WrapMessageText(std::string_view text, int widthLimit,
                            const std::function<int(std::string_view)>& measure) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view paragraph = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    WrapParagraph(paragraph, widthLimit, measure, out);
    if (end == std::string_view::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}
