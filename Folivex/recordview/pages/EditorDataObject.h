#pragma once
// The record data objects the record editor fills and the record page reads
// (IEditorDataObject.h): named values, an item list, and items with an id
// text and children.
//
//   auto data = MakeComObject<CEditorDataObject>();
//   data->SetValue("Template", Variant(templateObject));
//   CComPtr<CEditorItem> title = data->AddItem();
//   title->SetValue("UID", Variant(std::int32_t{7}));
//   data->FindItem(title->Id());                  // the item again
//
// Items made without an id get one of their own that no other item of the
// process ever had, so an id a page kept from an older page finds nothing.

#include <map>
#include <string>
#include <vector>

#include "Folivex/recordview/pages/IEditorDataObject.h"
#include "Platform/ComObject.h"
#include "Platform/ComPtr.h"

// Named values, names compared ignoring (ASCII) case.
class CEditorValues {
 public:
  void Set(const std::string& name, Variant value);
  Variant Get(const std::string& name) const;

 private:
  std::map<std::string, Variant> values_;
};

class CEditorItem;

class CEditorItemList final : public CComObjectRoot<IEditorItemList> {
 public:
  ~CEditorItemList() override { Clear(); }
  HRESULT Count(std::int32_t* count) override;
  HRESULT Item(std::int32_t index, IEditorItem** item) override;

  CComPtr<CEditorItem> Add(std::string id);
  // False when the item is not in this list.
  bool Remove(const CEditorItem* item);
  void Clear();
  std::size_t Size() const { return items_.size(); }
  CEditorItem* At(std::size_t index) const { return items_[index].Get(); }

 private:
  std::vector<CComPtr<CEditorItem>> items_;
};

class CEditorItem final : public CComObjectRoot<IEditorItem> {
 public:
  explicit CEditorItem(std::string id);

  HRESULT GetValue(const std::string& name, Variant* value) override;
  HRESULT Children(IEditorItemList** children) override;
  HRESULT GetId(std::string* id) override;

  void SetValue(const std::string& name, Variant value) { values_.Set(name, std::move(value)); }
  Variant Value(const std::string& name) const { return values_.Get(name); }
  const std::string& Id() const { return id_; }
  CComPtr<CEditorItem> AddChild(std::string id) { return children_->Add(std::move(id)); }
  CComPtr<CEditorItem> AddChild() { return children_->Add(NewItemId()); }
  CEditorItemList& ChildList() { return *children_; }
  // Takes the item out of its parent's list; false when it is in none.
  bool Remove();

  // A new id, never given before in this process.
  static std::string NewItemId();

 private:
  friend class CEditorItemList;
  std::string id_;
  CEditorItemList* parent_ = nullptr;
  CEditorValues values_;
  CComPtr<CEditorItemList> children_;
};

class CEditorDataObject final : public CComObjectRoot<IEditorDataObject> {
 public:
  CEditorDataObject();

  HRESULT GetValue(const std::string& name, Variant* value) override;
  HRESULT Items(IEditorItemList** items) override;

  void SetValue(const std::string& name, Variant value) { values_.Set(name, std::move(value)); }
  Variant Value(const std::string& name) const { return values_.Get(name); }
  CComPtr<CEditorItem> AddItem(std::string id) { return items_->Add(std::move(id)); }
  CComPtr<CEditorItem> AddItem() { return items_->Add(CEditorItem::NewItemId()); }
  CEditorItemList& ItemList() { return *items_; }
  // No values and no items afterwards.
  void Clear();
  // The item or child with that id; null for none.
  CComPtr<CEditorItem> FindItem(const std::string& id) const;

 private:
  CEditorValues values_;
  CComPtr<CEditorItemList> items_;
};
