#include "x64Adaptor/WordBridge86CommandLine.h"

#include "Platform/ClassRegistrationFile.h"
#include "x64Adaptor/WordBridgeInterfaces.h"

WordBridge86CommandLine::Action WordBridge86CommandLine::Parse(std::string_view text)
{
    std::string word;
    for (const char c : text)
        word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    const auto first = word.find_first_not_of("/-");
    if (first == std::string::npos)
        return Action::kRunServer;
    word = word.substr(first, word.find_last_not_of("/-") - first + 1);
    if (word == "register" || word == "regserver" || word == "regserverperuser")
        return Action::kRegister;
    if (word == "unregister" || word == "unregserver" || word == "unregserverperuser")
        return Action::kUnregister;
    return Action::kRunServer;
}

HRESULT WordBridge86CommandLine::Register(const std::string& programPath)
{
    ClassEntry entry;
    entry.clsid = WordBridge::CLSID_Adaptor86;
    entry.name = "Adaptor86 Class";
    entry.localServer = programPath;
    return RegisterClassEntry(entry);
}

HRESULT WordBridge86CommandLine::Unregister() { return UnregisterClassEntry(WordBridge::CLSID_Adaptor86); }
