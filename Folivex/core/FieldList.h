#pragma once
// CFieldList: the columns of the literature list, as CONFIG/FIELDLIST of
// "Config.xml" holds them. Read once when the configuration loads; the list
// changes Display, Width and Order of the entries in place and calls Save.

#include <vector>

#include <libxml/tree.h>

#include "Folivex/core/ConfigSections.h"

class COperateConfig;

class CFieldList {
 public:
  explicit CFieldList(COperateConfig& owner) : owner_(owner) {}
  CFieldList(const CFieldList&) = delete;
  CFieldList& operator=(const CFieldList&) = delete;

  // Keeps the element and reads its FIELD children in file order. A column
  // name the field-id map lacks is added to it with id 0.
  bool Load(xmlNodePtr fieldList);
  // Rewrites every FIELD from the entries, in list order, and saves the file.
  void Save();

  // The displayed entries, by Order; equal Orders keep their file order.
  void GetDisplayFields(std::vector<tagFieldInfo>& fields) const;

  std::vector<tagFieldInfo>& GetFields() { return fields_; }
  const std::vector<tagFieldInfo>& GetFields() const { return fields_; }

 private:
  COperateConfig& owner_;
  xmlNodePtr element_ = nullptr;  // owned by the configuration's document
  std::vector<tagFieldInfo> fields_;
};
