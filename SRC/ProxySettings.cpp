#include "SRC/ProxySettings.h"

#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/ComPtr.h"
#include "SRC/TraceLog.h"

#include <exception>

ProxySettings ReadProxySettings() {
  try {
    CComPtr<IProxySettingsSource> source;
    if (FAILED(CreateInstance(CLSID_ProxySettingsSource, &source)) || !source)
      return {};
    ProxySettings settings;
    if (const HRESULT hr = source->ReadProxySettings(&settings); FAILED(hr)) {
      const auto info = TakeErrorInfo();
      TRACE_LOG(TraceLevel::Error, "代理设置无法读取，本次使用系统的代理设置：%s",
                info ? info->description.c_str() : SystemMessageText(hr).c_str());
      return {};
    }
    return settings;
  } catch (const std::exception& e) {
    TRACE_LOG(TraceLevel::Error, "代理设置无法读取，本次使用系统的代理设置：%s", e.what());
    return {};
  }
}
