// The other process of the shared-settings tests. It works on the settings
// file named by FOLIVEX_SHARED_SETTINGS, like any program of the system:
//   write-sample              writes the values the parent then expects
//   check-sample              exit 0 when the values the parent wrote are there
//   set-many <prefix> <count> writes <prefix>0 .. <prefix><count-1> as VT_I4
#include "FolIO/SharedSettings.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Fail(const char* what)
{
    std::fprintf(stderr, "settings child: %s\n", what);
    return 1;
}

int WriteSample(ISharedSettings* settings)
{
    CComPtr<ISharedProxySettings> proxy;
    if (FAILED(settings->SetValue("_ImportPath_", Variant::Integer(VT_UI4, 4000000000LL))) ||
        FAILED(settings->SetValue("_CurCitFormat_", Variant("{7D2A1E44-0C3B-4D5E-9F60-1A2B3C4D5E6F}"))) ||
        FAILED(settings->SetValue("子程序的值", Variant("来自子进程"))) ||
        FAILED(settings->GetProxySettings(&proxy)) || FAILED(proxy->SetType(2)) ||
        FAILED(proxy->SetServer("proxy.example.test")) || FAILED(proxy->SetPort(3128)) ||
        FAILED(proxy->SetUserName("张三")) || FAILED(proxy->SetPassword("p@ss 密码")))
        return Fail("write-sample");
    return 0;
}

int CheckSample(ISharedSettings* settings)
{
    Variant plugin, name;
    if (FAILED(settings->GetValue("PluginInstall_Word", &plugin)) || plugin.Type() != VT_INT || plugin.IntValue() != 1)
        return Fail("PluginInstall_Word");
    if (FAILED(settings->GetValue("父程序的值", &name)) || name.Type() != VT_BSTR || name.StringValue() != "来自父进程")
        return Fail("父程序的值");
    return 0;
}

int SetMany(ISharedSettings* settings, const std::string& prefix, int count)
{
    for (int i = 0; i < count; ++i)
        if (FAILED(settings->SetValue(prefix + std::to_string(i), Variant(i))))
            return Fail("set-many");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    if (argc < 2)
        return Fail("no command");
    auto settings = MakeComObject<FolIO::SharedSettings>();
    const std::string command = argv[1];
    if (command == "write-sample")
        return WriteSample(settings);
    if (command == "check-sample")
        return CheckSample(settings);
    if (command == "set-many" && argc == 4)
        return SetMany(settings, argv[2], std::atoi(argv[3]));
    return Fail("unknown command");
}
