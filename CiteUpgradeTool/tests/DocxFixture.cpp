#include "CiteUpgradeTool/tests/DocxFixture.h"

#include <openssl/evp.h>
#include <zip.h>

#include <algorithm>
#include <stdexcept>

#include "Platform/TextCodec.h"
#include "tests/support/TempProgramFolder.h"

namespace CiteUpgradeTest {

void UsePrivateRuntimeFolder(const std::filesystem::path& folder, std::optional<Folivex::Test::ScopedEnv>& env) {
  const std::filesystem::path runtime = folder / "run";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  env.emplace("XDG_RUNTIME_DIR", runtime.c_str());
}

std::string DocumentXml(std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>" +
         std::string(body) + "<w:sectPr/></w:body></w:document>";
}

Parts DocxParts(std::string_view documentXml) {
  return {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
       "content-types\"><Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
       "2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
       "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml", std::string(documentXml)},
      {"word/styles.xml", "<?xml version=\"1.0\"?><w:styles xmlns:w=\"urn:x\">  <w:style/>  </w:styles>"},
  };
}

void WriteZip(const std::filesystem::path& path, const Parts& parts) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot create " + path.string());
  for (const auto& [name, bytes] : parts) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("cannot add " + name);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + path.string());
}

Parts ReadZip(const std::filesystem::path& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) throw std::runtime_error("cannot open " + path.string());
  Parts parts;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    std::string bytes(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!file || zip_fread(file, bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size()))
      throw std::runtime_error("cannot read " + std::string(stat.name));
    zip_fclose(file);
    parts.emplace_back(stat.name, std::move(bytes));
  }
  zip_discard(archive);
  return parts;
}

std::string MainStory(const std::filesystem::path& path) {
  for (auto& [name, bytes] : ReadZip(path))
    if (name == "word/document.xml") return bytes;
  return {};
}

std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

std::string Para(std::string_view content) { return "<w:p>" + std::string(content) + "</w:p>"; }
std::string TextRun(std::string_view text) { return "<w:r><w:t xml:space=\"preserve\">" + Escape(text) + "</w:t></w:r>"; }
std::string Begin() { return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"; }
std::string Instr(std::string_view code) {
  return "<w:r><w:instrText xml:space=\"preserve\">" + Escape(code) + "</w:instrText></w:r>";
}
std::string Separate() { return "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"; }
std::string End() { return "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"; }
std::string Field(std::string_view code, std::string_view result) {
  return Begin() + Instr(code) + Separate() + TextRun(result) + End();
}
std::string SimpleField(std::string_view code, std::string_view result) {
  return "<w:fldSimple w:instr=\"" + Escape(code) + "\">" + TextRun(result) + "</w:fldSimple>";
}

std::vector<std::string> FieldData(std::string_view xml) {
  std::vector<std::string> data;
  constexpr std::string_view kOpen = "<w:fldData>";
  for (size_t at = xml.find(kOpen); at != std::string_view::npos; at = xml.find(kOpen, at + 1)) {
    const size_t start = at + kOpen.size();
    const std::string base64(xml.substr(start, xml.find("</w:fldData>", start) - start));
    std::string bytes(base64.size(), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                            reinterpret_cast<const unsigned char*>(base64.data()), static_cast<int>(base64.size()));
    if (n < 0) throw std::runtime_error("field data is not base64");
    n -= static_cast<int>(std::count(base64.end() - std::min<size_t>(2, base64.size()), base64.end(), '='));
    std::u16string units;
    for (int i = 0; i + 1 < n; i += 2)
      units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    data.push_back(Platform::Utf16ToUtf8(units));
  }
  return data;
}

std::string OldCitation(std::string_view elements) { return " ADDIN <BramblyNote>" + std::string(elements) + "</BramblyNote>"; }

}  // namespace CiteUpgradeTest
