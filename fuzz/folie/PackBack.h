#pragma once
// Packs a page as the capture does, with nothing fetched, and reads every
// entry back through the snapshot page's reader.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "FolIE/HtmlSnapshot.h"
#include "Folivex/recordview/pages/SnapshotPack.h"
#include "Platform/MemoryStream.h"

inline void PackAndReadBack(const IHtmlPage& page, bool selection) {
  CaptureLimits limits;
  limits.maxResources = 0;
  CHtmlSnapshot snapshot(limits);
  auto stream = CMemoryStream::Create();
  if (!snapshot.SnapshotToStream(page, stream.Get(), selection)) __builtin_trap();
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("folivex-fuzz-capture-" + std::to_string(getpid()) + ".kni")).string();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(stream->Bytes().data()), static_cast<std::streamsize>(stream->Bytes().size()));
  }
  CSnapshotPack pack;
  // A pack the capture wrote always opens and holds its page.
  if (!pack.Open(path) || !pack.Extract("Content.htm")) __builtin_trap();
}
