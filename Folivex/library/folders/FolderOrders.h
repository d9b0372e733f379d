#pragma once
// The order arithmetic of sibling folders. Every folder keeps a 1-based
// position among its siblings (its order); the tree shows the children of a
// folder by it. These functions take the orders of one parent's child
// folders in the engine's listing order and answer the orders to write, so
// that the rules are tested without a database.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using SiblingOrders = std::vector<std::int32_t>;

enum class SiblingMove { kFirst, kUp, kDown, kLast };

// The orders after moving the child at `selected` first, up, down or last.
// Move first walks the children in the listing order and stops at the
// selected one: the children met before it move one place down.
SiblingOrders MoveSiblingOrders(SiblingMove move, const SiblingOrders& orders, std::size_t selected);

// The sort predicate of sibling folders by name: ascending, `a` goes before
// `b` when ComparePinyin puts it first; descending, when it puts it after.
// Equal names are not ordered (a predicate that answered true for them would
// not be an ordering a sort can rely on).
bool CompareFolderNames(const std::string& a, const std::string& b, bool ascending);

// The orders 1..n that sort the children by name with ComparePinyin,
// ascending or descending; equal names keep their listing order.
SiblingOrders SortSiblingOrders(const std::vector<std::string>& names, bool ascending);

// The orders after a folder came back among its siblings at `position`
// (above 0): the folder marked -1 takes the position and every sibling at
// or after it moves one place down.
SiblingOrders ReinsertSiblingOrders(const SiblingOrders& orders, std::int32_t position);

// The orders after the child at `removed` left: every sibling after it
// moves one place up. The removed child's own entry is kept as it was.
SiblingOrders CloseSiblingGap(const SiblingOrders& orders, std::size_t removed);
