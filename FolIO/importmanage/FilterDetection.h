#pragma once
// Which import filter reads a source nobody named a filter for: the web
// page capture's text, a file handed over without a known extension, the
// general import command. A file's extension decides first; otherwise the
// first lines of the text do (the marks each format begins its records
// with).

#include <filesystem>
#include <string_view>

namespace FolIO {

// The filter id for a file name's extension; empty when it says nothing.
std::string_view FilterIdForExtension(const std::filesystem::path& file);

// The filter id for a text's first lines; empty when no filter knows it.
std::string_view FilterIdForText(std::string_view text);

} // namespace FolIO
