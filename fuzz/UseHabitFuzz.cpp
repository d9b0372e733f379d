// "UseHabit.xml" as a crash or another program may have left it: the
// recorder takes it (or a fresh root), counts and times uses in it and
// writes a file that reads back.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Folivex/core/UseHabit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("fuzz-usehabit-" + std::to_string(::getpid())) / "UseHabit.xml";
  std::filesystem::create_directories(path.parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::int64_t now = 1'700'000'000'000;
  {
    CUseHabit habit(path, [&now] { return now += 700; });
    habit.AddRecord("6.1.0.0.Linux.64", "", "4.0.0.0");
    habit.RecordUse("LI_MANAGE");
    habit.RecordNetInfo();
    habit.RecordUse("PDF_UPDATE");
    habit.RecordTabUse(2);
    habit.StopTiming();
    habit.RecordClose();
    if (!habit.Save()) return 0;
  }
  CXmlDocument written;
  if (!written.Load(path)) std::abort();
  return 0;
}
