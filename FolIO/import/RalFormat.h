#pragma once
// RAL, the exchange format of records with their notes, attachments and
// folders: the backup upload writes it, the restore of a backup, ".ral"
// files and the journal service's article replies are read from it. The
// reader and the writer below are its one definition; docs/ral-format.md
// describes it for people.
//
//   <RAL>
//     <Records pathstring="Count=2;\Heart:7;\Heart\Valves:7,9;">
//       <Record ID="7">
//         <Type>{041D4F77-279E-4405-0002-4388361B9CFF}</Type>
//         <Title>...</Title> ... one element per `Literature` column
//         <Note><Content>...</Content><FmtContent>...</FmtContent></Note>
//         <Adjunct Tag="1"><Title/><Link/><Describe/><Data>base64</Data></Adjunct>
//       </Record>
//     </Records>
//   </RAL>
//
// `pathstring` lists, after the number of ids it names, the folders below
// the import's target ("\" is the target itself) with the `ID`s of the
// records that go there, in the text the folder tree builds for an export.
// A whole library's list (its one top folder holds "收藏夹" and "回收站", or
// its top does) is read from the library's root instead: the records' paths
// then say ImportRecord::pathsFromRoot, and the folders without records are
// ImportResult::rootFolders.

#include "FolIO/import/ImportReader.h"
#include "Platform/IStream.h"
#include "SRC/XMLWrite.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace FolIO {

// The failure of a well-formed RAL file that holds no record (a backup of
// an empty folder made elsewhere): a restore tells it from a broken file.
inline constexpr std::string_view kRalWithoutRecordsText = "RAL文件中没有记录（“/RAL/Records/Record”元素）";

class RalReader final : public ImportReader {
public:
    // A RAL text already in UTF-8 (the journal page hands over its reply so);
    // an encoding named in its declaration is not applied again.
    void ReadTextInto(std::string_view text, ImportResult& result) const override;
    // A RAL file in the encoding its declaration names (UTF-8 without one).
    void ReadFileInto(const std::filesystem::path& path, ImportResult& result) const override;
};

// Writes records as a RAL document into a stream (which it empties first),
// one record at a time. Writing throws CComError when the stream fails.
class RalWriter {
public:
    // `pathString` becomes the `pathstring` of `Records`; none when empty.
    // `checkCancel`, when given, is called while the path string is written
    // (a tree's can run to millions of names) and may throw to end it.
    RalWriter(IStream* stream, std::string_view pathString, const std::function<void()>& checkCancel = {});
    RalWriter(const RalWriter&) = delete;
    RalWriter& operator=(const RalWriter&) = delete;

    // The record's `sourceId` becomes its `ID` (none for 0). An attachment
    // with data is written with its bytes.
    void Write(const ImportRecord& record);
    // Pushes what was written so far into the stream; false when the stream
    // did not take it.
    bool Flush();
    // Ends the document; false when the stream did not take it.
    bool Finish();
    // The folder names of the path string that XML cannot carry (control
    // characters, text that is no UTF-8), each with the cleaned name
    // (CleanFolderName) the file holds instead.
    const std::vector<std::pair<std::string, std::string>>& RenamedFolders() const { return renamedFolders_; }
    // The folders of the path string deeper than kFolderDepthLimit, which
    // the file lists at their ancestor on that level.
    std::size_t DeepFolders() const { return deepFolders_; }

private:
    void WriteText(std::string_view element, std::string_view text);
    void WriteAttachment(const ImportAttachment& attachment);

    CXMLWrite writer_;
    CXMLAttrib attributes_;
    std::vector<std::pair<std::string, std::string>> renamedFolders_;
    std::size_t deepFolders_ = 0;
};

// The `pathstring` of records: every record with a source id under each of
// its folder paths (the target itself when it has none).
std::string MakeRalPathString(const std::vector<ImportRecord>& records);

} // namespace FolIO
