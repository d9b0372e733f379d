#pragma once
// The files that pages of the program's web views offer for download are
// the program's to save. Left to itself the browser saves each one, unasked
// and untold, into the user's Downloads folder (the home folder where there
// is none), whatever started it: a hidden frame, a timer, a redirect. Here:
//
// - a download that no click or key of the user started is refused before
//   a byte of it is written, and the refusal goes into the trace log;
// - one the user started asks where to save it, in the program's chooser
//   over the view's window, starting in the user's Downloads folder, with
//   the site's name made a plain file name (DownloadFileName.h); a name the
//   browser cannot take, or one the user chose that cannot be used, is
//   refused in a box, in the user's words;
// - a download that fails, or that anything but the user's answer cancels,
//   says so in a box.
//
// Whether the user started a download, the browser tells only of the
// navigation it comes of, as it decides it (its user-gesture mark; a
// server's redirect keeps the mark of the navigation it redirects). The
// addresses of navigations the user started are noted then, process-wide
// (a link the user clicks may open in a new tab, a view of its own), and
// the download of such an address takes its note; a page's response that
// is a download and has no note is refused before the browser turns it
// into one. Notes of navigations whose reply was a page go with the reply.
//
// The browser's downloads belong to its one web context of the process:
// every view of the program is put under this rule when it is made, and a
// download of a view that is not refuses as one nobody started.
//
//   wxWebView* view = wxWebView::New(parent, wxID_ANY);
//   KeepDownloads(view);
//
// User-interface thread only.

#include <filesystem>

class wxWebView;

void KeepDownloads(wxWebView* view);

// Where the chooser starts: the desktop's Downloads folder (XDG's
// user-dirs), else "Downloads" in the home folder when there is one, else
// the home folder.
std::filesystem::path DownloadsFolder();
