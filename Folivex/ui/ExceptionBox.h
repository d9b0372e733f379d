#pragma once
// The process's answer to a failure that a catch site hands on: an error box
// with the failure's problem in the user's words. A site in a window class
// passes its window, and the box, captioned "错误", opens over it; a site
// without a window gets the application's box, captioned with the
// application's name. The log keeps the whole text with its code.

#include <string>

class wxWindow;

// Installs ShowExceptionBox as the handler of every module in the process,
// and a reporter that logs what the message delivery catches. Called once at
// start-up, after the application object exists. False when the handler
// cannot be installed.
bool InstallTraceExceptionHandler();

// For the application's main loop, called inside its catch of a failure that
// escaped an event handler: a failure of the kinds this program throws (an
// engine error, a standard exception) is logged and shown in the exception
// box, and true lets the program go on; anything else is logged and gives
// false, which ends the main loop.
bool ReportExceptionInMainLoop();

// The handler. On a worker thread the box opens later on the user-interface
// thread, over the application's window: a window may be gone by then.
void ShowExceptionBox(const std::string& text, wxWindow* owner);

inline constexpr const char* kExceptionBoxCaption = "错误";
inline constexpr const char* kUnknownFailureText = "发生了未知错误";
// What the box says for a failure text: the problem without the log's
// "Exception:" or "Exception[0x...]:" before it, a database engine's problem
// in the user's words (EngineProblems.h).
std::string ExceptionBoxText(const std::string& text);
