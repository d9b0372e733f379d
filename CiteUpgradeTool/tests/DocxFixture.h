#pragma once
// Small documents that the tests write themselves: the parts of a package
// zipped with libzip, and the markup of paragraphs, runs and fields.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Folivex::Test {
class ScopedEnv;
}

namespace CiteUpgradeTest {

// The word-processor channel's shared memory lives in the runtime folder:
// one of the test's own, below `folder`, keeps other tests' stand-in add-ins
// out. Named while `env` lives.
void UsePrivateRuntimeFolder(const std::filesystem::path& folder, std::optional<Folivex::Test::ScopedEnv>& env);

using Parts = std::vector<std::pair<std::string, std::string>>;

// The main story with the body's content, in the main namespace.
std::string DocumentXml(std::string_view body);
// A package: content types, relationships, the main story and a styles part.
Parts DocxParts(std::string_view documentXml);
void WriteZip(const std::filesystem::path& path, const Parts& parts);
// Every entry, unpacked, in the order of the zip's directory.
Parts ReadZip(const std::filesystem::path& path);
// The package's main story, unpacked.
std::string MainStory(const std::filesystem::path& path);

std::string Escape(std::string_view text);
std::string Para(std::string_view content);
std::string TextRun(std::string_view text);
std::string Begin();
std::string Instr(std::string_view code);
std::string Separate();
std::string End();
// A complex field with its code in one run and its result.
std::string Field(std::string_view code, std::string_view result = "[1]");
std::string SimpleField(std::string_view code, std::string_view result = "[1]");

// The texts of the main story's field data elements, decoded (UTF-16LE in
// base64) into UTF-8, in document order.
std::vector<std::string> FieldData(std::string_view documentXml);

// Old citation XML of records given as element texts.
std::string OldCitation(std::string_view elements);

}  // namespace CiteUpgradeTest
