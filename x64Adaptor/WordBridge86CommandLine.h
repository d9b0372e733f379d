#pragma once
// WordBridge86CommandLine: what a start of WordBridge86 is asked to do. The
// argument text is lower-cased and every "/" and "-" at either end is
// dropped, so "/register", "-REGISTER" and "register" are one switch.
// Every class entry here is the user's own, so the per-user switches of
// the standard local-server start do the same as the plain ones.

#include "Platform/ComBase.h"

#include <string>
#include <string_view>

class WordBridge86CommandLine {
public:
    enum class Action { kRunServer, kRegister, kUnregister };

    // `text` is the whole argument text (the arguments joined by spaces).
    static Action Parse(std::string_view text);

    // Write or remove the class entry of Adaptor86, naming this program.
    static HRESULT Register(const std::string& programPath);
    static HRESULT Unregister();
};
