#pragma once
// The record editor's record data: what the editor shows of one record, in
// display order, and what the record page's document is written from. The
// editor fills it from the engine's record (Template, LTRecord) and one item
// per displayed field (UID, SID, Content, FmtContent); the items of the
// attachment and folder fields (80 to 84) hold one child per attachment or
// folder (Delete, Link, Describe, Title).
//
// They are reference-counted objects because the page address names the
// record data through the live-object table, which holds a reference.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>

struct IEditorItem;

struct IEditorItemList : IUnknown {
  static constexpr IID kIID = GuidLiteral("{6C3C0E5B-3F1A-4E62-9B8E-2D1E7F0A9C41}");

  virtual HRESULT Count(std::int32_t* count) = 0;
  // E_INVALIDARG outside 0..count-1.
  virtual HRESULT Item(std::int32_t index, IEditorItem** item) = 0;
};

struct IEditorItem : IUnknown {
  static constexpr IID kIID = GuidLiteral("{1F9A4D27-8B0E-4C5D-A3E6-77C2B9D0E158}");

  // VT_EMPTY for a name never set (names compared ignoring case).
  virtual HRESULT GetValue(const std::string& name, Variant* value) = 0;
  virtual HRESULT Children(IEditorItemList** children) = 0;
  // The identifier the editor's page knows the item by.
  virtual HRESULT GetId(std::string* id) = 0;
};

struct IEditorDataObject : IUnknown {
  static constexpr IID kIID = GuidLiteral("{B07E5C93-2A64-4F18-8D1B-5E9C3A7F2D60}");

  virtual HRESULT GetValue(const std::string& name, Variant* value) = 0;
  virtual HRESULT Items(IEditorItemList** items) = 0;
};
