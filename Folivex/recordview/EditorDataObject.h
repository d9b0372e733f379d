#pragma once
// The record data objects the record editor fills and the record page reads
// (IEditorDataObject.h): named values, an item list, and items with an id
// text and children.
//
//   auto data = MakeComObject<CEditorDataObject>();
//   data->SetValue("Template", Variant(templateObject));
//   CComPtr<CEditorItem> title = data->AddItem("Title");
//   title->SetValue("UID", Variant(std::int32_t{7}));

#include <map>
#include <string>
#include <vector>

#include "Folivex/recordview/IEditorDataObject.h"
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
  HRESULT Count(std::int32_t* count) override;
  HRESULT Item(std::int32_t index, IEditorItem** item) override;

  CComPtr<CEditorItem> Add(std::string id);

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
  CComPtr<CEditorItem> AddChild(std::string id) { return children_->Add(std::move(id)); }

 private:
  std::string id_;
  CEditorValues values_;
  CComPtr<CEditorItemList> children_;
};

class CEditorDataObject final : public CComObjectRoot<IEditorDataObject> {
 public:
  CEditorDataObject();

  HRESULT GetValue(const std::string& name, Variant* value) override;
  HRESULT Items(IEditorItemList** items) override;

  void SetValue(const std::string& name, Variant value) { values_.Set(name, std::move(value)); }
  CComPtr<CEditorItem> AddItem(std::string id) { return items_->Add(std::move(id)); }

 private:
  CEditorValues values_;
  CComPtr<CEditorItemList> items_;
};
