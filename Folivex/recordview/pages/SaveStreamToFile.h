#pragma once
// Copies a whole stream into a file, replacing the file. Used for the copies
// of rendered pages that the "Temp" folder collects.

#include <filesystem>

#include "Platform/IStream.h"

// Rewinds the stream and copies it in blocks of 4096 bytes until a read
// gives nothing; the stream is left at its end. False only when the file
// cannot be created.
bool SaveStreamToFile(IStream* stream, const std::filesystem::path& file);
