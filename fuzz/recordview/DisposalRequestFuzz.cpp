// Page addresses come from any page the browser shows: split them, look
// their parameters up and choose their handler.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Folivex/recordview/pages/DisposalRequest.h"
#include "Folivex/recordview/pages/UrlText.h"
#include "Platform/TextCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  CDisposalRequest request;
  if (request.Parse(url)) {
    for (const DisposalParam& param : request.Params)
      if (!Platform::IsValidUtf8(param.name) || !Platform::IsValidUtf8(param.value)) __builtin_trap();
    request.GetParamInt("ID", -1);
    request.GetParam("File");
    if (request.UrlPath.size() > CDisposalRequest::kMaxUrlPath || request.ExtraInfo.size() > CDisposalRequest::kMaxExtraInfo)
      __builtin_trap();
  }
  if (!Platform::IsValidUtf8(DecodeUrlText(url, true))) __builtin_trap();
  return 0;
}
