#pragma once
// CLivePage: the page a browser view shows, read on the user-interface
// thread by a serialiser of the program's own. The serialiser runs in a
// script world of its own, so the page's script can neither change it nor
// see it, and it changes nothing of the page. It covers the frames of the
// page's origin, the style elements' texts, the current values of inputs
// and the selection; frames of another origin and linked style sheets are
// left to the packer, which fetches them. What it hands back is read as
// outside input (CSerializedPage).
//
//   std::string error;
//   if (auto page = CLivePage::Read(webView, error)) menu->SaveAllToDB(page.get());

#include "FolIE/SerializedPage.h"

#include <memory>
#include <string>

class wxWebView;

class CLivePage {
 public:
  // The script world the serialiser runs in.
  static constexpr const char* kWorld = "folivex-capture";

  // Null with `error` set when the page cannot be read within the time.
  // For `selection`, the page is the document that holds the selection: the
  // shown one, or a frame of its origin in which the user selected.
  static std::shared_ptr<const IHtmlPage> Read(wxWebView* view, std::string& error, bool selection = false);
};
