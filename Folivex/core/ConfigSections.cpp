/*
 * Copies settings between XML elements and plain records, with one Read and one Write overload for
 * each record type. Nothing here opens or saves the file: the caller passes the element and saves
 * the document afterwards. The defaults in the Read functions repeat the records' member
 * initialisers, so the two must change together. Some pairs are not mirror images: the proxy
 * password, the date of the news window, the field list of the duplicate search and the field id
 * are each treated differently on the two ways.
 */
#include "Folivex/core/ConfigSections.h"

#include "SRC/XmlHelper.h"

namespace ConfigSections {

namespace {

// The file holds colours as signed numbers and the cast restores the bits: 0x00FFFFFF is read from
// 16777215, and 0xFF000000 from -16777216. A missing key gives 0, which is black in a COLORREF.
std::uint32_t GetColor(xmlNodePtr section, const char* name) {
  return static_cast<std::uint32_t>(GetXmlInt(section, name, 0));
}

// Must stay the reverse of GetColor, or values with the top bit set would not survive a save and a
// load.
void SetColor(xmlNodePtr section, const char* name, std::uint32_t value) {
  SetXmlInt(section, name, static_cast<int>(value));
}

}  // namespace

// The password is not kept here: COperateConfig stores it where only its
// owner can read it. A file of an older version may still hold @PASSWORD;
// it is read until the next save of the file moves it to the store.
void Read(xmlNodePtr section, tagProxyInfo& info) {
  // With all keys missing the result equals a fresh tagProxyInfo: type 0, no proxy.
  info.Type = GetXmlInt(section, "@TYPE", 0);
  info.IP = GetXmlText(section, "@IP", "");
  info.Port = GetXmlInt(section, "@PORT", 0);
  info.Authentication = GetXmlBool(section, "@AUTHENTICATION", false);
  info.UserName = GetXmlText(section, "@USERNAME", "");
  info.Password = GetXmlText(section, "@PASSWORD", "");
}

void Write(xmlNodePtr section, const tagProxyInfo& info) {
  SetXmlInt(section, "@TYPE", info.Type);
  SetXmlText(section, "@IP", info.IP);
  SetXmlInt(section, "@PORT", info.Port);
  SetXmlBool(section, "@AUTHENTICATION", info.Authentication);
  SetXmlText(section, "@USERNAME", info.UserName);
  // info.Password is not written, so the caller must have stored it before the old attribute goes.
  // xmlUnsetProp takes the bare name without the @, and the guard keeps it away from a null
  // section or a node that is not an element.
  if (section && section->type == XML_ELEMENT_NODE) xmlUnsetProp(section, BAD_CAST "PASSWORD");
}

// Leaves the three shortcut flags as they are, so the caller's record keeps whatever it held
// there.
void Read(xmlNodePtr section, tagNormalInfo& info, double defaultDate) {
  info.AutoDetectUpdateInfo = GetXmlBool(section, "@AUTO_DETECT_UPDATE_INFO", false);
  info.TodayInfoPeriod = GetXmlInt(section, "@TODAY_INFO_PERIOD", 0);
  info.LastTodayDate = GetXmlDate(section, "@LAST_TODAY_DATE", defaultDate);
}

void Write(xmlNodePtr section, const tagNormalInfo& info, double now) {
  SetXmlBool(section, "@AUTO_DETECT_UPDATE_INFO", info.AutoDetectUpdateInfo);
  SetXmlInt(section, "@TODAY_INFO_PERIOD", info.TodayInfoPeriod);
  // info.LastTodayDate is ignored, so the caller's record still holds the earlier date after the
  // write until it is read again.
  SetXmlDate(section, "@LAST_TODAY_DATE", now);
}

// Each tag has its own numbered key, so an empty one keeps its place: with Tag2 empty, Tag3 still
// reads back as Tag3.
void Read(xmlNodePtr section, tagReadMark& info) {
  info.MarkTime = GetXmlInt(section, "@MARK_TIME", 5);
  info.Tag1 = GetXmlText(section, "@TAG1", "");
  info.Tag2 = GetXmlText(section, "@TAG2", "");
  info.Tag3 = GetXmlText(section, "@TAG3", "");
  info.Tag4 = GetXmlText(section, "@TAG4", "");
  info.Tag5 = GetXmlText(section, "@TAG5", "");
}

void Write(xmlNodePtr section, const tagReadMark& info) {
  SetXmlInt(section, "@MARK_TIME", info.MarkTime);
  SetXmlText(section, "@TAG1", info.Tag1);
  SetXmlText(section, "@TAG2", info.Tag2);
  SetXmlText(section, "@TAG3", info.Tag3);
  SetXmlText(section, "@TAG4", info.Tag4);
  SetXmlText(section, "@TAG5", info.Tag5);
}

// These keys carry no @ and are in mixed case. XML names are case-sensitive, so Read and Write
// must spell them alike, down to the small f in SelectedLineNofocus.
void Read(xmlNodePtr section, tagListColor& info) {
  info.Background = GetColor(section, "Background");
  info.OddLine = GetColor(section, "OddLine");
  info.EvenLine = GetColor(section, "EvenLine");
  info.SelectedLine = GetColor(section, "SelectedLine");
  info.SelectedLineNofocus = GetColor(section, "SelectedLineNofocus");
  info.Text = GetColor(section, "Text");
  info.SelectedText = GetColor(section, "SelectedText");
}

void Write(xmlNodePtr section, const tagListColor& info) {
  SetColor(section, "Background", info.Background);
  SetColor(section, "OddLine", info.OddLine);
  SetColor(section, "EvenLine", info.EvenLine);
  SetColor(section, "SelectedLine", info.SelectedLine);
  SetColor(section, "SelectedLineNofocus", info.SelectedLineNofocus);
  SetColor(section, "Text", info.Text);
  SetColor(section, "SelectedText", info.SelectedText);
}

// Missing keys read as true, so a file without some of them hides no node that the user did not
// switch off.
void Read(xmlNodePtr section, tagFolderDisplay& info) {
  info.Root = GetXmlBool(section, "@VFOLDER_ROOT", true);
  info.Import = GetXmlBool(section, "@VFOLDER_IMPORT", true);
  info.Modify = GetXmlBool(section, "@VFOLDER_MODIFY", true);
  info.Read = GetXmlBool(section, "@VFOLDER_READ", true);
  info.Update = GetXmlBool(section, "@VFOLDER_UPDATE", true);
  info.Search = GetXmlBool(section, "@VFOLDER_SEARCH", true);
  info.Recycle = GetXmlBool(section, "@VFOLDER_RECYCLE", true);
}

// Writes all seven flags whatever their values, so after one save the defaults in Read no longer
// decide anything for this section.
void Write(xmlNodePtr section, const tagFolderDisplay& info) {
  SetXmlBool(section, "@VFOLDER_ROOT", info.Root);
  SetXmlBool(section, "@VFOLDER_IMPORT", info.Import);
  SetXmlBool(section, "@VFOLDER_MODIFY", info.Modify);
  SetXmlBool(section, "@VFOLDER_READ", info.Read);
  SetXmlBool(section, "@VFOLDER_UPDATE", info.Update);
  SetXmlBool(section, "@VFOLDER_SEARCH", info.Search);
  SetXmlBool(section, "@VFOLDER_RECYCLE", info.Recycle);
}

// The last key is "@FULLTEXT" in one word, unlike "@READ_MARK"; Write has to use the same spelling
// or the saved value would not be found.
void Read(xmlNodePtr section, tagLiteratureList& info) {
  info.Num = GetXmlBool(section, "@NUM", true);
  info.ReadMark = GetXmlBool(section, "@READ_MARK", true);
  info.Abstract = GetXmlBool(section, "@ABSTRACT", true);
  info.FullText = GetXmlBool(section, "@FULLTEXT", true);
}

void Write(xmlNodePtr section, const tagLiteratureList& info) {
  SetXmlBool(section, "@NUM", info.Num);
  SetXmlBool(section, "@READ_MARK", info.ReadMark);
  SetXmlBool(section, "@ABSTRACT", info.Abstract);
  SetXmlBool(section, "@FULLTEXT", info.FullText);
}

// The caller chooses which font element to pass; the fallback of 宋体 at size 12 is the same for
// each of them.
void Read(xmlNodePtr section, tagFontInfo& info) {
  info.Name = GetXmlText(section, "@NAME", "宋体");
  info.Size = GetXmlInt(section, "@SIZE", 12);
  info.Bold = GetXmlBool(section, "@BOLD", false);
  info.Italic = GetXmlBool(section, "@ITALIC", false);
  info.Underline = GetXmlBool(section, "@UNDERLINE", false);
}

void Write(xmlNodePtr section, const tagFontInfo& info) {
  SetXmlText(section, "@NAME", info.Name);
  SetXmlInt(section, "@SIZE", info.Size);
  SetXmlBool(section, "@BOLD", info.Bold);
  SetXmlBool(section, "@ITALIC", info.Italic);
  SetXmlBool(section, "@UNDERLINE", info.Underline);
}

// Missing keys give a daily update at 540 minutes after midnight, which is 09:00 (540 / 60 = 9),
// for 50 records. The update server uses the same names and defaults, so a change here needs the
// same change there.
void Read(xmlNodePtr section, tagUpdateInfo& info) {
  info.Use = GetXmlBool(section, "@USE", true);
  info.Cycle = GetXmlInt(section, "@CYCLE", 0);
  info.Week = GetXmlInt(section, "@WEEK", 1);
  info.Time = GetXmlInt(section, "@TIME", 540);
  info.UpRange = GetXmlInt(section, "@UPRANGE", 50);
  info.ShowTip = GetXmlBool(section, "@SHOWTIP", true);
}

// Numbers are stored as they come, so the caller has to keep Week within 0 to 6 and Time below
// 1440, the minutes of a day.
void Write(xmlNodePtr section, const tagUpdateInfo& info) {
  SetXmlBool(section, "@USE", info.Use);
  SetXmlInt(section, "@CYCLE", info.Cycle);
  SetXmlInt(section, "@WEEK", info.Week);
  SetXmlInt(section, "@TIME", info.Time);
  SetXmlInt(section, "@UPRANGE", info.UpRange);
  SetXmlBool(section, "@SHOWTIP", info.ShowTip);
}

void Read(xmlNodePtr section, tagSearchRepeat& info) {
  info.Latest = GetXmlBool(section, "@LATEST", false);
  info.WithFullFile = GetXmlBool(section, "@WITH_FULL_FILE", false);
  info.WithPic = GetXmlBool(section, "@WITH_PIC", false);
  info.WithNote = GetXmlBool(section, "@WITH_NOTE", false);
  // Removed duplicates go where they can be restored unless the user chose
  // otherwise.
  info.DeleteToRecycle = GetXmlBool(section, "@DELETE_TO_RECYCLE", true);
  // Emptied first, so a record that is read into again keeps no field that this section lacks.
  info.Fields.clear();
  // A FIELD without CHECKED is entered as false. When two share a NAME, the later one overwrites
  // the earlier.
  for (xmlNodePtr field : SelectXmlNodes(section, "FIELD"))
    info.Fields[GetXmlText(field, "@NAME", "")] = GetXmlBool(field, "@CHECKED", false);
}

void Write(xmlNodePtr section, const tagSearchRepeat& info) {
  SetXmlBool(section, "@LATEST", info.Latest);
  SetXmlBool(section, "@WITH_FULL_FILE", info.WithFullFile);
  SetXmlBool(section, "@WITH_PIC", info.WithPic);
  SetXmlBool(section, "@WITH_NOTE", info.WithNote);
  SetXmlBool(section, "@DELETE_TO_RECYCLE", info.DeleteToRecycle);
  // Goes by the file's fields, not by the map. With Title and Author in the file and Title and
  // Year in the map, only Title is written: Author keeps its CHECKED and Year is dropped.
  for (xmlNodePtr field : SelectXmlNodes(section, "FIELD")) {
    const auto it = info.Fields.find(GetXmlText(field, "@NAME", ""));
    if (it != info.Fields.end()) SetXmlBool(field, "@CHECKED", it->second);
  }
}

// FieldId is not in the file and is left as it was; CFieldList::Load fills it in from the name
// afterwards.
void Read(xmlNodePtr field, tagFieldInfo& info) {
  info.Display = GetXmlBool(field, "@DISPLAY", true);
  info.Main = GetXmlBool(field, "@MAIN", true);
  info.Order = GetXmlInt(field, "@ORDER", 0);
  info.Name = GetXmlText(field, "@NAME", "");
  info.Caption = GetXmlText(field, "@CAPTION", "");
  info.Width = GetXmlInt(field, "@WIDTH", 100);
  info.AdvancedSortIndex = GetXmlInt(field, "@ADVANCED_SORT_INDEX", 0);
  info.AdvancedSortOrder = GetXmlText(field, "@ADVANCED_SORT_ORDER", "");
}

// Leaves FieldId out, since the name is enough to find it again on the next load.
void Write(xmlNodePtr field, const tagFieldInfo& info) {
  SetXmlBool(field, "@DISPLAY", info.Display);
  SetXmlBool(field, "@MAIN", info.Main);
  SetXmlInt(field, "@ORDER", info.Order);
  SetXmlText(field, "@NAME", info.Name);
  SetXmlText(field, "@CAPTION", info.Caption);
  SetXmlInt(field, "@WIDTH", info.Width);
  SetXmlInt(field, "@ADVANCED_SORT_INDEX", info.AdvancedSortIndex);
  SetXmlText(field, "@ADVANCED_SORT_ORDER", info.AdvancedSortOrder);
}

}  // namespace ConfigSections
