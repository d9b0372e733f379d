#include "Folivex/library/folders/FolderOrders.h"

#include "SRC/Utility.h"

#include <algorithm>
#include <numeric>

SiblingOrders MoveSiblingOrders(SiblingMove move, const SiblingOrders& orders, std::size_t selected) {
  SiblingOrders result = orders;
  if (selected >= orders.size()) return result;
  const std::int32_t o = orders[selected];
  for (std::size_t i = 0; i < orders.size(); ++i) {
    const bool self = i == selected;
    switch (move) {
      case SiblingMove::kFirst:
        if (self) {
          result[i] = 1;
          return result;
        }
        result[i] = orders[i] + 1;
        break;
      case SiblingMove::kLast:
        if (self)
          result[i] = static_cast<std::int32_t>(orders.size());
        else if (orders[i] > o)
          result[i] = orders[i] - 1;
        break;
      case SiblingMove::kDown:
        if (self)
          result[i] = o + 1;
        else if (orders[i] == o + 1)
          result[i] = o;
        break;
      case SiblingMove::kUp:
        if (self)
          result[i] = o - 1;
        else if (orders[i] == o - 1)
          result[i] = o;
        break;
    }
  }
  return result;
}

bool CompareFolderNames(const std::string& a, const std::string& b, bool ascending) {
  const int compared = ComparePinyin(a, b);
  return ascending ? compared < 0 : compared > 0;
}

SiblingOrders SortSiblingOrders(const std::vector<std::string>& names, bool ascending) {
  std::vector<std::size_t> sequence(names.size());
  std::iota(sequence.begin(), sequence.end(), std::size_t{0});
  std::stable_sort(sequence.begin(), sequence.end(),
                   [&](std::size_t a, std::size_t b) { return CompareFolderNames(names[a], names[b], ascending); });
  SiblingOrders orders(names.size());
  for (std::size_t place = 0; place < sequence.size(); ++place)
    orders[sequence[place]] = static_cast<std::int32_t>(place + 1);
  return orders;
}

SiblingOrders ReinsertSiblingOrders(const SiblingOrders& orders, std::int32_t position) {
  SiblingOrders result = orders;
  for (std::int32_t& order : result) {
    if (order == -1)
      order = position;
    else if (order >= position)
      ++order;
  }
  return result;
}

SiblingOrders CloseSiblingGap(const SiblingOrders& orders, std::size_t removed) {
  SiblingOrders result = orders;
  if (removed >= orders.size()) return result;
  for (std::size_t i = 0; i < orders.size(); ++i)
    if (i != removed && orders[i] > orders[removed]) --result[i];
  return result;
}
