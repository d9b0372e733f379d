#pragma once
// The banner of the main window's left pane (and, through ShowFile, the base
// of the literature page's banner): pictures in turn on a timer, each with a
// link that a click opens and a tip that shows under the mouse. Films
// (".swf") need a film player control that this system does not have: they
// are skipped and the banner shows pictures only.
//
//   auto* banner = new CAdWnd(theme);
//   banner->Create(this, 1001);
//   banner->AddItem(file, link, tip, 60, 260);
//   banner->ShowNextItem();
//   banner->StartRotation(interval);

#include <filesystem>
#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "Folivex/ui/AdItems.h"

namespace Platform {
class MessageWindow;
}

class CTipWnd;

class CAdWnd : public wxWindow {
 public:
  // The colour theme (1 to 8) chooses the background; other numbers keep
  // white.
  explicit CAdWnd(int colorTheme);
  ~CAdWnd() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);

  void AddItem(const std::filesystem::path& file, const std::string& link, const std::string& tip,
               int movieHeight, int movieWidth);
  // Shows the next item (the first after the last) and takes its tip.
  void ShowNextItem();
  // Moves on to the next item every `interval` ms; nothing for 0 or less.
  void StartRotation(int interval);
  int GetContentHeight() const;
  bool HasContent() const { return hasPicture_ || hasMovie_; }
  void SetLeftMargin(int pixels) { leftMargin_ = pixels; }
  // Colour theme 1 to 8 (the main window's theme message); others are
  // ignored. The next painting shows it.
  virtual void SetColorTheme(int theme);
  // The tip of the shown item, beside the mouse pointer when it rests.
  CTipWnd* GetHoverTip() const { return tip_; }

 protected:
  // Shows one item's file; the literature page's banner shows its own way.
  virtual void ShowFile(const std::filesystem::path& path);

  wxBitmap picture_;
  bool hasPicture_ = false;
  bool hasMovie_ = false;
  wxColour background_;
  int leftMargin_ = 0;
  CAdItems items_;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnTimer();
  void OpenLink(const std::string& link);

  wxTimer timer_;
  CTipWnd* tip_ = nullptr;
  std::unique_ptr<Platform::MessageWindow> messages_;
};
