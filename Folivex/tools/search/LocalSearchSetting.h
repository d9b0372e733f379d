#pragma once
// CLocalSearchSetting: one local search in the search history. It keeps the
// entry's `ITEM` node (which holds the search's `RECORD`), the summary the
// history list shows, the expression text, the moment and the count, and
// saves them as the `ITEM` node and an `InfoEx` element.

#include <cstdint>
#include <string>

#include "FolIO/plugin/ISearchSetting.h"
#include "Platform/ComObject.h"
#include "SRC/DomDocument.h"

// Stored in the history file's registrations: cannot change.
constexpr CLSID CLSID_LocalSearchSetting = GuidLiteral("{4178EF15-90B2-4943-90EC-E6B29C950E42}");
// The kind of the history's local-search entries.
inline constexpr const char* kLocalSearchKind = "LOCAL_SEARCH";

class CLocalSearchSetting final : public CComObjectRoot<ISearchSetting> {
 public:
  // Result 0, the current local time and an empty `ITEM`.
  CLocalSearchSetting();
  // A new initialised entry.
  static CComPtr<CLocalSearchSetting> Create();

  HRESULT Load(IUnknown* node) override;
  HRESULT Save(IUnknown* node) override;
  HRESULT QueryFlag(std::int32_t unused, VARIANT_BOOL* flag) override;
  HRESULT GetColumns(std::string* columns) override;
  HRESULT GetColumnValue(const std::string& column, Variant* value) override;
  HRESULT SetValue(const std::string& name, const Variant* value) override;
  HRESULT Clone(ISearchSetting** copy) override;
  HRESULT get_Name(std::string* name) override;
  HRESULT put_Name(const std::string& name) override;
  HRESULT get_Remark(std::string* remark) override;
  HRESULT put_Remark(const std::string& remark) override;

  CDomNode ItemNode() const { return item_; }
  std::string TreeExpressionForUser;
  std::string TreeExpression;
  double Time = 0;  // OLE date, local time
  std::int32_t Result = 0;

 private:
  CDomDocument document_;
  CDomNode item_;
  std::string name_;
  std::string remark_;
};

// Makes the entries creatable by class id for the search history, once at
// start-up; false when the class object cannot be registered.
bool RegisterLocalSearchSetting();
