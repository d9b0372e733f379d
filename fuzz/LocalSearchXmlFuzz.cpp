// Bytes that the local search reads back: a saved strategy's condition XML
// (a database row any program may have written), a history entry's RECORD
// and a whole "HistoryList.xml". Each is loaded as the dialog would, then
// written and read again: what was read must come back the same.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "FolIO/ISearchHistory.h"
#include "Folivex/tools/search/LocalSearchSetting.h"
#include "Folivex/tools/search/SearchPolicyXml.h"
#include "Folivex/tools/search/SearchRecordXml.h"
#include "Platform/ClassRegistry.h"
#include "Platform/Guid.h"
#include "SRC/DomDocument.h"

namespace {

// Aborts in every build, NDEBUG included, so libFuzzer records the input as a crash.
void Check(bool condition) {
  if (!condition) std::abort();
}

// Both loads of a round trip start from equal values, so a difference can only come from the XML.
LocalSearchValues Defaults() {
  LocalSearchValues values;
  values.Rows = {{"", "所有字段", "模糊", ""}, {"与", "标题", "模糊", ""}};
  values.ReadStates = {{"未读", 0, false}, {"精华", 2, false}};
  values.ClassLabels = {{"重要", 1, false}};
  return values;
}

// The input itself is not compared with the first save, because it may be laid out differently.
// Only text that SavePolicyXml wrote has to come back byte for byte.
void Policy(const std::string& text) {
  LocalSearchValues values = Defaults();
  CDomNode tree;
  if (!LoadPolicyXml(text, values, tree, 45000.0)) return;
  const std::string saved = SavePolicyXml(values, tree);
  LocalSearchValues again = Defaults();
  CDomNode treeAgain;
  Check(LoadPolicyXml(saved, again, treeAgain, 45000.0));
  Check(SavePolicyXml(again, treeAgain) == saved);
}

// Text that is not XML ends the check early. Otherwise the record is applied and summarised
// without judging the results, then written and reread.
void Record(const std::string& text) {
  CDomDocument document;
  if (!document.LoadXml(text)) return;
  tagSearchRecord record;
  ReadSearchRecordXml(document.GetRoot(), record, {"重点", "", "", "", ""});
  LocalSearchValues values = Defaults();
  ApplySearchRecord(record, values, nullptr, 45000.0);
  SearchSummary(record, "");
  CSearchRecordDocument holder;
  WriteSearchRecordXml(holder, record, record.Node);
  CDomDocument entry;
  // The written record is wrapped in an ITEM element because ReadSearchRecordXml is given the
  // parent of the record, here the new root.
  Check(entry.LoadXml("<ITEM>" + holder.Record().GetXml() + "</ITEM>"));
  tagSearchRecord again;
  ReadSearchRecordXml(entry.GetRoot(), again, {});
  // Only the number of rows and the folders are compared, not the contents of the rows.
  Check(again.Rows.size() == record.Rows.size());
  Check(again.Folders == record.Folders);
}

void History(const std::string& text) {
  // The process id keeps parallel fuzzing processes from overwriting each other's file.
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fuzz-history-" + std::to_string(getpid()) + ".xml");
  // The temporary stream closes at the end of this statement, so the bytes are on disk before Load
  // opens the file.
  std::ofstream(file, std::ios::binary) << text;
  CComPtr<ISearchHistory> history;
  Check(SUCCEEDED(CreateInstance(CLSID_SearchHistory, &history)));
  history->RegisterSettingClass(kLocalSearchKind, FormatGuid(CLSID_LocalSearchSetting));
  // Load has to succeed for any bytes, even those that are not XML.
  Check(SUCCEEDED(history->Load(file.string())));
  std::int32_t count = 0;
  history->GetCount(&count);
  Check(count <= 100);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ISearchSetting> entry;
    // An entry that cannot be handed out is skipped and does not count as a failure.
    if (FAILED(history->GetItem(i, &entry))) continue;
    Variant value;
    entry->GetColumnValue("检索时间", &value);
  }
  std::filesystem::remove(file);
  // Removing a file that does not exist is no error, so this holds whether or not a ".bad" file
  // was left.
  std::filesystem::remove(file.string() + ".bad");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static runs the registration once, on the first input; later inputs reuse its result.
  static const bool registered = RegisterLocalSearchSetting();
  Check(registered);
  const std::string text(reinterpret_cast<const char*>(data), size);
  Policy(text);
  Record(text);
  History(text);
  return 0;
}
