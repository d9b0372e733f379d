// WordBridge86: registers or unregisters itself, or serves Adaptor86 objects
// on the session bus until the last one is released.

#include "Platform/ComError.h"
#include "Platform/ProgramFolder.h"
#include "x64Adaptor/Adaptor86Server.h"
#include "x64Adaptor/WordBridge86CommandLine.h"

#include <clocale>
#include <cstdio>
#include <string>

#include <sdbus-c++/Error.h>

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::string text;
    for (int i = 1; i < argc; ++i)
        text += (i > 1 ? " " : "") + std::string(argv[i]);

    HRESULT hr = S_OK;
    switch (WordBridge86CommandLine::Parse(text)) {
    case WordBridge86CommandLine::Action::kRegister:
        hr = WordBridge86CommandLine::Register(Platform::GetExecutablePath().string());
        break;
    case WordBridge86CommandLine::Action::kUnregister:
        hr = WordBridge86CommandLine::Unregister();
        break;
    case WordBridge86CommandLine::Action::kRunServer:
        try {
            CAdaptor86Server server;
            if (!server.Start())
                return 1;
            server.Run();
            return 0;
        } catch (const sdbus::Error& error) {
            std::fprintf(stderr, "WordBridge86: %s\n", error.getMessage().c_str());
            return 1;
        }
    }
    if (FAILED(hr)) {
        const auto info = TakeErrorInfo();
        std::fprintf(stderr, "WordBridge86: 0x%08X %s\n", static_cast<unsigned>(hr), info ? info->description.c_str() : "");
        return 1;
    }
    return 0;
}
