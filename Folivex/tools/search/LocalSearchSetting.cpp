#include "Folivex/tools/search/LocalSearchSetting.h"

#include "FolIO/plugin/XmlNodeObject.h"
#include "Platform/ClassRegistry.h"
#include "Platform/OleDate.h"
#include "SRC/DomNodeList.h"

namespace {

CDomNode Child(const CDomNode& parent, std::string_view name) {
  const CDomNodeList children = parent.GetChildNodes();
  for (long i = 0; i < children.GetLength(); ++i) {
    const CDomNode child = children.GetItem(i);
    if (child.GetNode()->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(child.GetNode()->name))
      return child;
  }
  return {};
}

}  // namespace

CLocalSearchSetting::CLocalSearchSetting() : Time(OleDateNow()) {
  document_.Create();
  item_ = document_.CreateRoot("ITEM");
}

CComPtr<CLocalSearchSetting> CLocalSearchSetting::Create() { return MakeComObject<CLocalSearchSetting>(); }

HRESULT CLocalSearchSetting::Load(IUnknown* node) {
  const CDomNode holder = XmlNodeOf(node);
  if (holder.IsNull()) return S_OK;
  if (const CDomNode item = Child(holder, "ITEM"); !item.IsNull()) item_ = item;
  const CDomNode info = Child(holder, "InfoEx");
  Result = info.GetAttribute("Result").GetValue().ToInt32().value_or(0);
  TreeExpression = info.GetAttribute("TreeExpression").GetWideText();
  TreeExpressionForUser = info.GetAttribute("TreeExpressionForUser").GetWideText();
  name_ = info.GetAttribute("Name").GetWideText();
  remark_ = info.GetAttribute("Remark").GetWideText();
  Time = info.GetAttribute("Time").GetValue().ToDouble().value_or(0.0);
  return S_OK;
}

HRESULT CLocalSearchSetting::Save(IUnknown* node) {
  CDomNode holder = XmlNodeOf(node);
  if (holder.IsNull()) return E_INVALIDARG;
  holder.AppendChild(item_);
  CDomNode info = holder.AppendElement("InfoEx");
  info.SetAttributeString("Name", name_);
  info.SetAttributeString("Remark", remark_);
  info.SetAttributeString("TreeExpression", TreeExpression);
  info.SetAttributeString("TreeExpressionForUser", TreeExpressionForUser);
  info.SetAttributeInt("Result", Result);
  info.SetAttributeDouble("Time", Time);
  return S_OK;
}

HRESULT CLocalSearchSetting::QueryFlag(std::int32_t, VARIANT_BOOL* flag) {
  if (flag) *flag = VARIANT_FALSE;
  return S_OK;
}

HRESULT CLocalSearchSetting::GetColumns(std::string* columns) {
  if (!columns) return E_POINTER;
  *columns = "检索策略;检索结果;检索时间;备注";
  return S_OK;
}

HRESULT CLocalSearchSetting::GetColumnValue(const std::string& column, Variant* value) {
  if (!value) return E_FAIL;
  std::string text;
  if (column == "名称")
    text = name_;
  else if (column == "备注")
    text = remark_;
  else if (column == "检索策略")
    text = TreeExpressionForUser;
  else if (column == "检索时间")
    text = FormatOleDate(Time, "%Y-%m-%d %H:%M:%S").value_or("");
  else if (column == "检索结果")
    text = std::to_string(Result) + "条";
  *value = Variant(text);
  return S_OK;
}

HRESULT CLocalSearchSetting::SetValue(const std::string&, const Variant*) { return E_FAIL; }

HRESULT CLocalSearchSetting::Clone(ISearchSetting**) { return E_FAIL; }

HRESULT CLocalSearchSetting::get_Name(std::string* name) {
  if (name) *name = name_;
  return S_OK;
}

HRESULT CLocalSearchSetting::put_Name(const std::string& name) {
  name_ = name;
  return S_OK;
}

HRESULT CLocalSearchSetting::get_Remark(std::string* remark) {
  if (remark) *remark = remark_;
  return S_OK;
}

HRESULT CLocalSearchSetting::put_Remark(const std::string& remark) {
  remark_ = remark;
  return S_OK;
}

bool RegisterLocalSearchSetting() {
  try {
    CClassRegistry::Instance().RegisterCreatableClass<CLocalSearchSetting>(CLSID_LocalSearchSetting);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
