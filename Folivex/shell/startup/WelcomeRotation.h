#pragma once
// The splash window's order of pictures. The first item that can be shown
// opens the splash; when it was a picture, the timer then shows the items
// from the second one of the list on, one per tick, whatever the first shown
// item was: a list whose first picture is missing shows its second picture
// twice. The splash stays for the number of items times the interval.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

// What a splash item is: a picture to show, or a program that plays a film.
inline constexpr int kWelcomePicture = 1;
inline constexpr int kWelcomeProgram = 2;

struct WelcomeItem {
  std::filesystem::path path;
  int kind = kWelcomePicture;
};

class CWelcomeRotation {
 public:
  void AddItem(WelcomeItem item) { items_.push_back(std::move(item)); }
  const std::vector<WelcomeItem>& Items() const { return items_; }

  // Offers the items whose files exist, in order, to `show` until one of
  // them is shown; returns that item. When it is a picture, the rotation
  // starts.
  const WelcomeItem* Start(const std::function<bool(const WelcomeItem&)>& show);

  // The item the next timer tick shows, or null when the rotation is over;
  // each call moves on by one.
  const WelcomeItem* NextTick();
  bool IsRotating() const { return next_.has_value(); }

  // How long the splash stays, from the moment it is first shown; 0 or less
  // means no waiting.
  long long TotalTime(int interval) const { return static_cast<long long>(items_.size()) * interval; }

 private:
  std::vector<WelcomeItem> items_;
  std::optional<std::size_t> next_;
};
