/*
 * Stores the record data as a tree: the data object owns named values and a list, and each item in
 * a list owns values and a child list of its own. Lists hold counted references to their items,
 * while an item points back to its list with a plain pointer, so the two do not keep each other
 * alive. The list sets that pointer when it adds an item and clears it before letting the item go.
 */
#include "Folivex/recordview/pages/EditorDataObject.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace {

// Set and Get both fold the name, so "UID" and "uid" share one entry and the spelling used by the
// caller is not kept.
std::string Folded(const std::string& name) {
  std::string folded = name;
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return folded;
}

// Adds the reference the caller has to release. A null object is no error: it gives S_OK and a
// null pointer.
template <class T>
HRESULT HandOut(T* object, T** out) {
  if (!out) return E_POINTER;
  *out = object;
  if (object) object->AddRef();
  return S_OK;
}

}  // namespace

void CEditorValues::Set(const std::string& name, Variant value) { values_[Folded(name)] = std::move(value); }

Variant CEditorValues::Get(const std::string& name) const {
  const auto it = values_.find(Folded(name));
  return it == values_.end() ? Variant() : it->second;
}

HRESULT CEditorItemList::Count(std::int32_t* count) {
  if (!count) return E_POINTER;
  *count = static_cast<std::int32_t>(items_.size());
  return S_OK;
}

HRESULT CEditorItemList::Item(std::int32_t index, IEditorItem** item) {
  if (!item) return E_POINTER;
  *item = nullptr;
  // The result is already null at this point, so a caller that ignores the error does not go on
  // with an old pointer.
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return E_INVALIDARG;
  return HandOut<IEditorItem>(items_[static_cast<size_t>(index)].Get(), item);
}

// The id is taken as given, without a check for duplicates; FindItem returns the first match.
CComPtr<CEditorItem> CEditorItemList::Add(std::string id) {
  items_.push_back(MakeComObject<CEditorItem>(std::move(id)));
  items_.back()->parent_ = this;
  return items_.back();
}

// Compares by address, not by id. The back pointer is cleared before the erase, which may drop the
// last reference and destroy the item.
bool CEditorItemList::Remove(const CEditorItem* item) {
  const auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& held) { return held.Get() == item; });
  if (it == items_.end()) return false;
  (*it)->parent_ = nullptr;
  items_.erase(it);
  return true;
}

void CEditorItemList::Clear() {
  // Others may still hold items after the list is gone. With the back pointer cleared, their
  // Remove returns false instead of reaching into a destroyed list.
  for (const auto& item : items_) item->parent_ = nullptr;
  items_.clear();
}

// The counter is atomic, so two threads cannot draw the same number. The first id is "i1".
std::string CEditorItem::NewItemId() {
  static std::atomic<std::uint64_t> next{0};
  return "i" + std::to_string(++next);
}

// The list may hold the last reference, so the item can be destroyed inside this call and no
// member may be used after it.
bool CEditorItem::Remove() { return parent_ && parent_->Remove(this); }

CEditorItem::CEditorItem(std::string id) : id_(std::move(id)), children_(MakeComObject<CEditorItemList>()) {}

HRESULT CEditorItem::GetValue(const std::string& name, Variant* value) {
  if (!value) return E_POINTER;
  *value = values_.Get(name);
  return S_OK;
}

HRESULT CEditorItem::Children(IEditorItemList** children) { return HandOut<IEditorItemList>(children_.Get(), children); }

HRESULT CEditorItem::GetId(std::string* id) {
  if (!id) return E_POINTER;
  *id = id_;
  return S_OK;
}

CEditorDataObject::CEditorDataObject() : items_(MakeComObject<CEditorItemList>()) {}

HRESULT CEditorDataObject::GetValue(const std::string& name, Variant* value) {
  if (!value) return E_POINTER;
  *value = values_.Get(name);
  return S_OK;
}

HRESULT CEditorDataObject::Items(IEditorItemList** items) { return HandOut<IEditorItemList>(items_.Get(), items); }

void CEditorDataObject::Clear() {
  values_ = CEditorValues();
  // Empties the list without replacing it, so a list pointer handed out by Items stays the one in
  // use.
  items_->Clear();
}

namespace {

// Searches depth first: an item, then everything below it, then its next sibling. The result holds
// a reference, so it outlives a later removal from the list.
CComPtr<CEditorItem> FindIn(CEditorItemList& list, const std::string& id) {
  for (std::size_t i = 0; i < list.Size(); ++i) {
    CEditorItem* item = list.At(i);
    if (item->Id() == id) return CComPtr<CEditorItem>(item);
    if (CComPtr<CEditorItem> child = FindIn(item->ChildList(), id)) return child;
  }
  return nullptr;
}

}  // namespace

CComPtr<CEditorItem> CEditorDataObject::FindItem(const std::string& id) const {
  // An item can be added with an empty id, but it cannot be found by it.
  if (id.empty()) return nullptr;
  return FindIn(*items_, id);
}
