#pragma once
// What the program's message box decides, apart from showing it: the buttons
// a set of flags asks for and which of them is the default, what a click,
// Escape or the close command answers, where the box's parts go, and the
// answers the user asked it to remember for the rest of the process.
//
// The flags are the system message box's in their low 24 bits, plus the
// program's own in the high byte: a "don't ask again" check box in three
// wordings, "yes to all" and "no to all" buttons, and silence.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Button sets (bits 0x0000000F).
inline constexpr std::uint32_t MB_OK = 0x00000000;
inline constexpr std::uint32_t MB_OKCANCEL = 0x00000001;
inline constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr std::uint32_t MB_YESNOCANCEL = 0x00000003;
inline constexpr std::uint32_t MB_YESNO = 0x00000004;
inline constexpr std::uint32_t MB_RETRYCANCEL = 0x00000005;
inline constexpr std::uint32_t MB_CANCELTRYCONTINUE = 0x00000006;
inline constexpr std::uint32_t MB_CONTINUEABORT = 0x00000007;
inline constexpr std::uint32_t MB_SKIPSKIPALLCANCEL = 0x00000008;
inline constexpr std::uint32_t MB_IGNOREIGNOREALLCANCEL = 0x00000009;
inline constexpr std::uint32_t MB_TYPEMASK = 0x0000000F;

// Icons (bits 0x000000F0); any other non-zero value is the warning icon.
inline constexpr std::uint32_t MB_ICONERROR = 0x00000010;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x00000020;
inline constexpr std::uint32_t MB_ICONWARNING = 0x00000030;
inline constexpr std::uint32_t MB_ICONINFORMATION = 0x00000040;
inline constexpr std::uint32_t MB_ICONMASK = 0x000000F0;

// The default button's place, counted from 0 (bits 0x00000F00).
inline constexpr std::uint32_t MB_DEFBUTTON1 = 0x00000000;
inline constexpr std::uint32_t MB_DEFBUTTON2 = 0x00000100;
inline constexpr std::uint32_t MB_DEFBUTTON3 = 0x00000200;
inline constexpr std::uint32_t MB_DEFBUTTON4 = 0x00000300;
inline constexpr std::uint32_t MB_DEFMASK = 0x00000F00;

inline constexpr std::uint32_t MB_SYSTEMMODAL = 0x00001000;
inline constexpr std::uint32_t MB_HELP = 0x00004000;
inline constexpr std::uint32_t MB_SETFOREGROUND = 0x00010000;
inline constexpr std::uint32_t MB_TOPMOST = 0x00040000;

// The check box; the first bit present chooses the wording.
inline constexpr std::uint32_t MB_DONT_ASK_AGAIN = 0x01000000;   // "不要再询问我"
inline constexpr std::uint32_t MB_DONT_TELL_AGAIN = 0x02000000;  // "不要再告诉我"
inline constexpr std::uint32_t MB_DONT_SHOW_AGAIN = 0x04000000;  // "不要再显示"
inline constexpr std::uint32_t MB_CHECKBOXMASK = 0x07000000;
inline constexpr std::uint32_t MB_YESTOALL = 0x08000000;
inline constexpr std::uint32_t MB_NOTOALL = 0x10000000;
inline constexpr std::uint32_t MB_NOSOUND = 0x40000000;

// Answers: the id of the pressed button, plus the check box's bit when it
// was ticked.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;
inline constexpr int IDSKIP = 14;
inline constexpr int IDSKIPALL = 15;
inline constexpr int IDIGNOREALL = 16;
inline constexpr int IDYESTOALL = 19;
inline constexpr int IDNOTOALL = 20;
inline constexpr int IDDETAILS = 302;

// Captions the program gives its boxes.
inline constexpr const char* kCaptionMessage = "消息";
inline constexpr const char* kCaptionError = "错误";
inline constexpr const char* kCaptionQuestion = "询问";
inline constexpr const char* kCaptionNotice = "提示";

enum class MsgBoxIcon { None, Error, Question, Information, Warning };

struct MsgBoxButton {
  int id;
  const char* text;
};

// The box a set of flags describes.
struct MsgBoxPlan {
  std::vector<MsgBoxButton> buttons;  // left to right, Details last
  std::size_t defaultButton = 0;      // index into buttons
  bool okOnly = false;                // set 0: Escape answers OK
  bool hasCancel = false;             // Escape answers Cancel
  std::uint32_t checkBoxKind = 0;     // one of the MB_DONT_* bits, or 0
  const char* checkBoxText = nullptr;
  MsgBoxIcon icon = MsgBoxIcon::None;

  // A box that can be neither cancelled nor acknowledged has its close
  // command greyed: the user must pick an answer.
  bool CanClose() const { return okOnly || hasCancel; }
};

MsgBoxPlan PlanMessageBox(std::uint32_t flags, bool hasDetails);

// What Escape and the close command answer; nothing for a box that must be
// answered with a button.
std::optional<int> EscapeAnswer(const MsgBoxPlan& plan);

// The answer of a button: its id, with the check box's bit added when ticked.
int ButtonAnswer(const MsgBoxPlan& plan, int buttonId, bool checked);

// The button whose access key (the letter after "&" in its text) is `key`,
// a letter in either case or a digit: in a message box the key alone
// presses it, without Alt, as no field takes typing. 0 for none.
int MnemonicButton(const MsgBoxPlan& plan, int key);

// Remembered answers. One map for the process, in memory only, for the user
// interface thread.
// The answer stored under the key when the flags offer the check box, the
// key is not empty and the stored answer carries a check box bit.
std::optional<int> GetRememberedAnswer(std::string_view key, std::uint32_t flags);
// Stores the answer under a non-empty key, replacing an earlier one.
void RememberAnswer(std::string_view key, int answer);
// Forgets the answer stored under the key, so that the next box asks again.
void ClearSessionAnswer(std::string_view key);

// Where the parts of a box go, in pixels of its client area. The measured
// sizes come from the window that shows the box.
struct MsgBoxRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct MsgBoxMetrics {
  int textWidth = 0, textHeight = 0;  // the wrapped message
  int iconWidth = 0, iconHeight = 0;  // 0 without an icon
  int buttonWidth = 78, buttonHeight = 23;
  int checkBoxTextWidth = 0;          // the check box's text on one line
  int checkBoxHeight = 16;
  bool hasDetails = false;
};

struct MsgBoxLayout {
  MsgBoxRect icon, text, checkBox;
  std::vector<MsgBoxRect> buttons;
  int width = 0, height = 0;
};

// Unfolding the details adds this much height and widens the box to at
// least the details width; the field is a little lower than the added room.
inline constexpr int kDetailsExtraHeight = 316;
inline constexpr int kDetailsFieldHeight = 308;
inline constexpr int kDetailsMinWidth = 600;
inline constexpr int kMinWidthWithDetails = 250;

// The widest a line of the message may be: half the screen, plus 80 pixels
// without an icon, or plus 64 less the icon's width with one.
int MessageWidthLimit(int screenWidth, int iconWidth);

MsgBoxLayout LayOutMessageBox(const MsgBoxPlan& plan, const MsgBoxMetrics& metrics);

// Breaks the message into lines no wider than the limit: at the last blank
// that fits, or between two characters where a line has no blank (Chinese
// text has none). Existing line breaks stay; a single character wider than
// the limit keeps a line of its own.
std::string WrapMessageText(std::string_view text, int widthLimit,
                            const std::function<int(std::string_view)>& measure);

// The answer to a "save the change?" question (是/否/取消) carried out, the
// one way every place that leaves changed work goes: 是 stores, and only a
// store that happened lets the user go; 否 drops the change; 取消 or a
// closed box stays. True when leaving loses nothing the user wanted kept.
inline bool MayLeaveChanged(int answer, const std::function<bool()>& store, const std::function<void()>& drop) {
  switch (answer) {
    case IDYES:
      return store();
    case IDNO:
      drop();
      return true;
    default:
      return false;
  }
}
