// The medical dictionary reader over garbled files: the bytes become a file
// that is opened and, when it is accepted, searched with each kind of query
// and read back hit by hit.
#include "Folivex/recordview/translation/MedicalDictionary.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("fuzz-dictionary-" + std::to_string(getpid()) + ".dic");
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  MedicalDictionary dictionary;
  std::string header;
  if (!dictionary.OpenDictionary(path, header)) return 0;
  struct Query {
    const char* text;
    int kind;
    bool anyCase;
  };
  for (const Query& q : {Query{"cell", 1, true}, Query{"Cell", 1, false}, Query{"c", 2, true}, Query{"c", 2, false},
                         Query{"c*l", 1, true}, Query{"c?ll", 1, false}, Query{"", 2, true}}) {
    const int hits = dictionary.LookupDictionary(q.text, q.kind, q.anyCase);
    for (int i = 0; i <= hits; ++i) {
      std::string line;
      dictionary.ReadDictionaryHit(i, line);
    }
  }
  return 0;
}
