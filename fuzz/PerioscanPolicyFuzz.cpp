// A saved strategy of the periodical plug-in as a saved task or another
// program may hand it over: whatever the bytes, reading fails cleanly or
// gives a setting that saves and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FolIO/plugin/XmlNodeObject.h"
#include "Perioscan/NSearchSetting.h"
#include "Perioscan/PolicyStream.h"
#include "Platform/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto stream = CMemoryStream::Create(std::vector<std::uint8_t>(data, data + size));
  CDomDocument document;
  CDomNode policy;
  if (FAILED(Perioscan::ReadPolicy(stream.Get(), document, policy))) return 0;
  auto setting = MakeComObject<Perioscan::CNSearchSetting>();
  setting->Load(MakeComObject<CXmlNodeObject>(policy).Get());

  auto saved = CMemoryStream::Create();
  if (FAILED(Perioscan::WritePolicy(saved.Get(), setting.Get()))) std::abort();
  saved->Seek(0, STREAM_SEEK_SET, nullptr);
  if (FAILED(Perioscan::ReadPolicy(saved.Get(), document, policy))) std::abort();
  auto again = MakeComObject<Perioscan::CNSearchSetting>();
  again->Load(MakeComObject<CXmlNodeObject>(policy).Get());
  if (again->Data().terms != setting->Data().terms || again->Data().name != setting->Data().name) std::abort();
  return 0;
}
