/*
 * Turns one feed item into a page. Process checks the ID, fetches the item from the system
 * manager's feed manager, has WriteItemXml put its values into a memory stream and gives that
 * stream to the style sheet. Bad IDs end in ShowError, while failed interface calls throw.
 */
#include "Folivex/recordview/pages/RssDisposal.h"

#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "SRC/FeedDescriptionSanitizer.h"
#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"
#include "Platform/OleDate.h"
#include "SRC/VariantToString.h"
#include "SRC/XMLWrite.h"
#include "rss/IRssManager.h"

namespace {

constexpr size_t kMaxDateText = 256;

Variant ItemValue(IRssItem* item, RI_Field field) {
  Variant value;
  // A field that cannot be read throws, so no page is built from half an item.
  ThrowIfFailed(item->get_Value(field, &value), IRssItem::kIID);
  return value;
}

std::string ItemText(IRssItem* item, RI_Field field) { return VariantToString(ItemValue(item, field)); }

}  // namespace

std::string FormatVariantDate(const Variant& value, const char* format, const std::string& fallback) {
  if (value.Type() != VT_DATE || !format) return fallback;
  // No text, or more than 256 bytes of it, counts as not converted; exactly 256 passes.
  const std::optional<std::string> text = FormatOleDate(value.DoubleValue(), format);
  if (!text || text->size() > kMaxDateText) return fallback;
  return *text;
}

bool CRssDisposal::Process(std::string& mimeType) {
  const int id = Request().GetParamInt("ID", -1);
  if (id == -1) return ShowError("无效的RSS记录号！");

  CComPtr<IUnknown> feeds = GetSysManager()->m_pRssManager;
  CComPtr<IRssManager> manager = feeds.QueryInterface<IRssManager>();
  if (!manager) throw CComError(E_POINTER, "", "WebDisposal", IRssManager::kIID);
  CComPtr<IRssItem> item;
  ThrowIfFailed(manager->GetRssItem(static_cast<ULONG>(id), &item), IRssManager::kIID);
  // A call that succeeds without an item means an unknown ID, which gets its own message instead
  // of an exception.
  if (!item) return ShowError("无效的RSS记录号[%d]！", id);

  CComPtr<IStream> xml(CMemoryStream::Create().Get());
  WriteItemXml(item, xml);
  Render("rss.xslt", xml);
  mimeType = m_mimeType;
  return true;
}

void CRssDisposal::WriteItemXml(IRssItem* item, IStream* stream) {
  const Variant published = ItemValue(item, emPubDate);
  // Zero is 30 December 1899 in OLE dates, so a date of zero or below is taken as unset.
  const bool dated = published.Type() == VT_DATE && published.DoubleValue() > 0;

  CXMLWrite writer;
  CXMLAttrib attributes;
  writer.Create();
  attributes.Create();
  writer.StartDocument(stream, "UTF-8");
  writer.StartElement("ROOT");
  writer.StartElement("TEMPLATE");
  writer.Characters(std::to_string(GetOperateConfig().GetRssViewStyle()));
  writer.EndElement();
  attributes.AddAttribute("TITLE", ItemText(item, emTitle));
  attributes.AddAttribute("LINK", ItemText(item, emLink));
  attributes.AddAttribute("PUB_DATE", dated ? FormatVariantDate(published, "%Y-%m-%d %H:%M:%S", "未知") : "未知");
  attributes.AddAttribute("AUTHOR", ItemText(item, emAuthor));
  // The attributes go out with the start tag, so they are all collected before this call.
  writer.StartElement("RECORD", &attributes);
  // The sheet copies the description as markup: only harmless markup goes in.
  writer.Characters(SanitizeFeedDescription(ItemText(item, emDescription), false));
  writer.EndElement();
  writer.EndElement();
  writer.EndDocument();
}
