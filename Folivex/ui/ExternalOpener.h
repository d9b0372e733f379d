#pragma once
// Opening something outside the program: a web or mail address, a stored
// attachment, a linked file or folder. Every such text comes from a record
// (typed by the user or imported from someone else's file), so it is decided
// here before anything is handed to the desktop: web and mail addresses go to
// the desktop's handler; a file or folder opens with its default application
// unless it is a program, a script or a launcher, which an imported record
// could otherwise start; any other kind of address is refused.
//
// The decision is window-free; the hand-over goes through a launcher that
// tests replace.

#include <filesystem>
#include <string>
#include <string_view>

enum class ExternalOpenKind {
  Refused,
  Address,  // http, https or mailto: the desktop's handler for the address
  File,     // a file or folder: its default application
};

struct ExternalOpenDecision {
  ExternalOpenKind kind = ExternalOpenKind::Refused;
  // What is handed over: the address as written (without surrounding
  // blanks) or the file's resolved path.
  std::string target;
  // Why it was refused, in words for the user; empty otherwise.
  std::string message;
};

// Decides what opening the text (an address, an absolute path or a
// "file:" address) means. Looks at the file system for paths.
ExternalOpenDecision DecideExternalOpen(std::string_view text);

// Hands a decided target to the desktop. Answers false when it could not.
class IExternalLauncher {
 public:
  virtual ~IExternalLauncher() = default;
  virtual bool OpenAddress(const std::string& address) = 0;
  virtual bool OpenFile(const std::filesystem::path& path) = 0;
};

// The desktop's own handlers (GIO's default application for a URI).
class CDesktopLauncher final : public IExternalLauncher {
 public:
  bool OpenAddress(const std::string& address) override;
  bool OpenFile(const std::filesystem::path& path) override;
};

// The launcher every open of the program goes through: the desktop's unless
// one was installed. Installing nullptr puts the desktop's back. Answers the
// launcher installed before.
IExternalLauncher& ExternalLauncher();
IExternalLauncher* SetExternalLauncher(IExternalLauncher* launcher);

struct ExternalOpenResult {
  bool opened = false;
  // What to tell the user when nothing was opened (refusal or a desktop
  // without a handler); empty when opened.
  std::string message;
};

// Decides and, when allowed, hands the target to the installed launcher.
ExternalOpenResult OpenExternal(std::string_view text);

// Shows a stored file in its folder: the desktop's file manager selects it
// (org.freedesktop.FileManager1.ShowItems on the session bus); without a
// file manager answering, the folder that holds it opens as OpenExternal
// opens a folder.
ExternalOpenResult ShowInFolder(std::string_view path);
