#pragma once
// The name under which a file a web page offers is saved. The name comes
// from the site (its Content-Disposition header, a link's "download"
// attribute, the address) and is outside text: it is made a plain name of
// one folder entry that every system the user copies the file to takes,
// before the user sees it in the chooser; a name the user types there is
// checked by the same rules.

#include <cstddef>
#include <string>
#include <string_view>

// The file system takes 255 bytes for a name, and the browser writes the
// file under its name plus ".wkdownload" (11 bytes) until it is whole.
inline constexpr std::size_t kMaxDownloadNameBytes = 244;

// The name to propose: the last part after any "/" or "\", without control
// characters, without dots and spaces at either end (".." is nothing, and
// Windows drops them at the end), a device name of Windows ("CON",
// "nul.pdf", "COM1.txt") with "_" before it, and at most
// kMaxDownloadNameBytes bytes, cut at a whole character before its
// extension. "下载" when nothing is left.
std::string CleanDownloadName(std::string_view suggested);

// Why the user's chosen name cannot be used, in the user's words; empty
// when it can.
std::string DownloadNameRefusal(std::string_view name);

// A Content-Disposition header as the browser reads it: whether it makes
// the reply a download, and the name it gives (its filename* decoded,
// else its filename), before any cleaning.
struct ContentDisposition {
  bool attachment = false;
  std::string filename;
  // Some name of it, given or decoded, holds a "/". The browser's HTTP
  // library (libsoup 2.74) aborts on such a name when it reads it for a
  // download, and the downloads and pages of every view end with it.
  bool slashInName = false;
};
ContentDisposition ReadContentDisposition(std::string_view header);
