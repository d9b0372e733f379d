/*
 * Holds the columns of the literature list between the config document and its users. Load
 * remembers the element that Save later rewrites, so that element must stay alive in between;
 * without one, Save only passes the call on to its owner.
 */
#include "Folivex/core/FieldList.h"

#include <algorithm>

#include "Folivex/core/LiteratureFieldTable.h"
#include "Folivex/core/OperateConfig.h"
#include "SRC/XmlHelper.h"

namespace {

// A column the field table does not know keeps id 0: the list shows it by
// name and has no record slot for it.
int FieldIdOf(const std::string& name) {
  const auto& map = FieldIdMap();
  const auto it = map.find(name);
  return it == map.end() ? 0 : it->second;
}

}  // namespace

bool CFieldList::Load(xmlNodePtr fieldList) {
  element_ = fieldList;
  fields_.clear();
  for (xmlNodePtr field : SelectXmlNodes(fieldList, "FIELD")) {
    tagFieldInfo info;
    ConfigSections::Read(field, info);
    info.FieldId = FieldIdOf(info.Name);
    fields_.push_back(std::move(info));
  }
  return true;
}

void CFieldList::Save() {
  if (element_) {
    // Starts from the first child each time, as a freed node's next pointer cannot be followed.
    // Text nodes go too.
    while (xmlNodePtr child = element_->children) {
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    }
    for (const tagFieldInfo& info : fields_) ConfigSections::Write(CreateXmlPath(element_, "FIELD"), info);
  }
  owner_.Save();
}

void CFieldList::GetDisplayFields(std::vector<tagFieldInfo>& fields) const {
  fields.clear();
  std::copy_if(fields_.begin(), fields_.end(), std::back_inserter(fields),
               [](const tagFieldInfo& info) { return info.Display; });
  // Columns with equal Order keep their file order: orders 2, 0, 0 come out as second, third,
  // first.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const tagFieldInfo& a, const tagFieldInfo& b) { return a.Order < b.Order; });
}
