/*
 * Turns a page into the entries of one archive. A walk over the page calls back into WriteTag and
 * WriteOutput, which build the rewritten markup as UTF-8 in one string; resources met on the way
 * are fetched, named and added to the pack at once, and the page's own entry is added last, when
 * the walk has ended. Documents in frames go through a nested object with its own output text but
 * the same cache, pack and name map, so a URL already stored is referred to again, not stored
 * twice.
 */
#include "FolIE/HtmlSnapshot.h"

#include "FolIE/CssUrls.h"
#include "FolIE/HtmlElements.h"
#include "FolIE/HtmlText.h"
#include "FolIE/PackWriter.h"
#include "FolIE/ParsedPage.h"
#include "FolIE/SaveHelpers.h"
#include "Platform/TextCodec.h"
#include "SRC/ParseURL.h"
#include "SRC/TraceLog.h"

#include <cerrno>

// What one capture shares with the captures of its frames.
struct CHtmlSnapshot::Capture {
  Capture(CaptureLimits limits, DownloadStopFlag stop) : cache(limits, std::move(stop)) {}
  CResourceCache cache;
  // Style sheets whose imports were followed: an @import cycle ends.
  std::set<std::string> visitedSheets;
};

CHtmlSnapshot::CHtmlSnapshot(CaptureLimits limits, DownloadStopFlag stop)
    : ownCapture_(std::make_unique<Capture>(limits, std::move(stop))), capture_(ownCapture_.get()) {}

// A nested object borrows the Capture and leaves ownCapture_ empty, so the object that owns it
// must outlive this one.
CHtmlSnapshot::CHtmlSnapshot(Capture& capture, int depth) : capture_(&capture), depth_(depth) {}

CHtmlSnapshot::~CHtmlSnapshot() = default;

bool CHtmlSnapshot::Run(const IHtmlPage& page, CPackWriter& pack, bool selection) {
  ResourceMap map;
  prefix_ = true;
  SnapshotDocument(page, pack, kContentEntry, kContentFolder, selection, map);
  return !capture_->cache.Stopped();
}

bool CHtmlSnapshot::Snapshot(const IHtmlPage& page, const std::filesystem::path& path, bool selection) {
  errorText_.clear();
  CPackWriter pack;
  const auto failed = [&] {
    errorText_ = "无法创建文件：" + path.string() + "[" + FormatLastErrorText(-1) + "]";
    TraceLogPrintf(TraceLogLocation{__FILE__, __LINE__, "CHtmlSnapshot::Snapshot", TraceLevel::Error}, "%s",
                   errorText_.c_str());
    return false;
  };
  if (!pack.CreateFile(path)) return failed();
  if (!Run(page, pack, selection)) return false;
  if (!pack.Close()) return failed();
  return true;
}

bool CHtmlSnapshot::SnapshotToStream(const IHtmlPage& page, IStream* stream, bool selection) {
  errorText_.clear();
  CPackWriter pack;
  std::vector<std::uint8_t> bytes;
  // The tests run in order and stop at the first failure, so the stream gets nothing until the
  // whole pack is closed into bytes.
  if (!stream || !pack.CreateInMemory() || !Run(page, pack, selection) || !pack.Close(&bytes)) return false;
  ULONG written = 0;
  return SUCCEEDED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)) &&
         written == bytes.size();
}

bool CHtmlSnapshot::SnapshotDocument(const IHtmlPage& page, CPackWriter& pack, const std::string& entryPath,
                                     const std::string& folder, bool selection, ResourceMap& map) {
  // The per-document state is set before the walk, since the callbacks read it; the markup stays
  // UTF-8 until it is encoded as a whole below.
  page_ = &page;
  pack_ = &pack;
  map_ = &map;
  folder_ = folder;
  base_ = page.Location();
  encoding_ = std::make_unique<CPackEncoding>(page.Charset());
  output_.clear();
  WalkMarkup(selection);
  return pack.AddBytes(entryPath, encoding_->ByteOrderMark() + encoding_->Encode(output_, false));
}

void CHtmlSnapshot::WalkMarkup(bool selection) {
  if (selection)
    page_->WalkSelection(*this);
  else
    page_->Walk(*this);
}

void CHtmlSnapshot::OnText(std::string_view text) { WriteOutput(EscapeHtmlRun(text)); }

void CHtmlSnapshot::OnElement(const HtmlNode& element, HtmlEvent event) { WriteTag(element, event); }

void CHtmlSnapshot::WriteOutput(std::string_view text) { output_.append(text); }

namespace {

// A comment written back must end where it ended: no "--" and no ">" at
// its start can close it early and let markup after it through.
std::string CommentMarkup(std::string_view text) {
  std::string body;
  for (const char c : text) {
    // A blank splits each pair of hyphens: "a--b" becomes "a- -b".
    if (c == '-' && !body.empty() && body.back() == '-') body += ' ';
    body += c;
  }
  if (!body.empty() && (body.front() == '>' || body.front() == '-')) body.insert(body.begin(), ' ');
  if (!body.empty() && body.back() == '-') body += ' ';
  return "<!--" + body + "-->";
}

bool IsRefresh(const HtmlNode& element) {
  const std::string* equiv = element.Attribute("http-equiv");
  return equiv && EqualsNoCase(*equiv, "refresh");
}

// A style text inside a STYLE element must not close it.
std::string GuardStyleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // The backslash breaks up an end tag, while CSS reads an escaped slash as a plain slash.
    if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') out += '\\';
  }
  return out;
}

}  // namespace

void CHtmlSnapshot::WriteTag(const HtmlNode& element, HtmlEvent event) {
  if (element.kind == HtmlNode::Kind::Comment) {
    if (event != HtmlEvent::Exit) WriteOutput(CommentMarkup(element.text));
    return;
  }
  if (element.kind != HtmlNode::Kind::Element) return;
  const int tag = HtmlTagIdOf(element.tag);
  const std::string& name = element.tag;
  if (tag == kTagScript) {
    WriteOutput("\r\n");
    return;
  }
  if (tag == kUnknownTag) return;
  // Tested before the Exit branch, so neither a start nor an end tag is written for a refreshing
  // META.
  if (tag == kTagMeta && IsRefresh(element)) return;
  if (event == HtmlEvent::Exit) {
    WriteOutput("</" + name + ">");
    return;
  }
  std::string text = IsHtmlBlockTag(name) ? "\r\n" : "";
  // The start tag stays open for the attributes; every case below supplies its closing bracket.
  WriteOutput(text + "<" + name);
  WriteAttributes(element, tag);
  text.clear();
  switch (tag) {
    case kTagBase: text = " />"; break;
    case kTagIFrame: text = "></" + name + ">"; break;
    case kTagObject:
      // Goes out first so that whatever DisposeChildren writes lands inside the element.
      WriteOutput(">");
      CHtmlObjectElement(*this, element).DisposeChildren();
      text = "</" + name + ">";
      break;
    case kTagStyle: {
      const HtmlStyleSheet sheet = element.sheet.value_or(HtmlStyleSheet{});
      const std::string sheetText = sheet.text.value_or(std::string());
      // Imports are stored before the rewrite. In the other order an import address met by
      // RewriteCssUrls would be stored as fetched, and SaveStyleSheets would find it mapped and
      // leave its addresses unrewritten.
      SaveStyleSheets(ImportsOf(sheet, sheetText), base_);
      text = ">\r\n" + GuardStyleText(RewriteCssUrls(sheetText, base_)) + "\r\n</" + name + ">";
      break;
    }
    case kTagTitle:
      text = element.text.empty() ? "></" + name + ">" : ">" + EscapeHtmlRun(element.text) + "</" + name + ">";
      break;
    case kTagNoScript: text = "></" + name + ">"; break;
    default: text = event == HtmlEvent::NoScope ? " />" : ">";
  }
  WriteOutput(text);
}

void CHtmlSnapshot::WriteAttributes(const HtmlNode& element, int tag) {
  // A BASE element keeps no attribute: the pack's references are its own.
  if (tag == kTagBase) return;
  const auto writer = CHtmlElementBase::Create(*this, element, tag);
  for (const auto& [name, value] : element.attributes) writer->DisposeAttrib(name, value);
  writer->Flush();
}

std::string CHtmlSnapshot::CombineUrl(std::string_view url, std::string_view base) const {
  const std::string against(base.empty() ? std::string_view(base_) : base);
  std::string combined = CParseURL::Resolve(against, std::string(url));
  return combined.empty() ? std::string(url) : combined;
}

std::optional<std::string> CHtmlSnapshot::FindResource(std::string_view url) const {
  const auto name = map_->FindUrl(url);
  if (!name) return std::nullopt;
  // For an entry "a.png" the page, which lies beside the folder, gets "__Content__/a.png"; a sheet
  // or frame inside the folder gets "a.png".
  return prefix_ ? folder_ + "/" + *name : *name;
}

bool CHtmlSnapshot::SaveResource(const std::string& url, std::string& reference, bool addFile) {
  if (auto found = FindResource(url)) {
    reference = *found;
    return true;
  }
  const CResourceCache::Entry* entry = capture_->cache.Fetch(url);
  if (!entry) return false;
  const std::string name = map_->UniqueName(SanitizeEntryName(entry->name));
  // Added to the pack before the map, so a failed add leaves no reference to an absent entry. With
  // addFile false only the name is mapped, and the entry itself is still to be written;
  // SnapshotFrame writes under such a mapped name.
  if (addFile && !pack_->AddFile(folder_ + "/" + name, entry->file)) return false;
  map_->Add(url, name);
  reference = *FindResource(url);
  return true;
}

void CHtmlSnapshot::SaveText(const std::string& url, const std::string& text) {
  if (map_->FindUrl(url)) return;
  const std::string segment = LastPathSegment(url);
  const std::string name = map_->UniqueName(segment.empty() ? "fol_rand.css" : SanitizeEntryName(segment));
  AddTextEntry(text, folder_ + "/" + name);
  map_->Add(url, name);
}

void CHtmlSnapshot::AddTextEntry(const std::string& text, const std::string& entry) {
  // Sheets take the encoding of the document being packed, whatever their own was, and get no byte
  // order mark.
  pack_->AddBytes(entry, encoding_->Encode(text, true));
}

std::string CHtmlSnapshot::ReplaceUrlAttribute(const std::string& value) {
  std::string reference;
  return SaveResource(CombineUrl(value), reference, true) ? reference : value;
}

std::string CHtmlSnapshot::RewriteCssUrls(std::string_view text, std::string_view base) {
  const std::string against(base.empty() ? std::string_view(base_) : base);
  return ReplaceCssUrls(text, [&](std::string_view url) {
    std::string reference;
    return SaveResource(CombineUrl(url, against), reference, true) ? reference : std::string();
  });
}

void CHtmlSnapshot::PushPrefixFlag(bool value) {
  prefixStack_.push_back(prefix_);
  prefix_ = value;
}

void CHtmlSnapshot::PopPrefixFlag() {
  if (prefixStack_.empty()) return;
  prefix_ = prefixStack_.back();
  prefixStack_.pop_back();
}

std::vector<HtmlStyleSheet> CHtmlSnapshot::ImportsOf(const HtmlStyleSheet& sheet, const std::string& text) const {
  // A list the page supplied wins over a scan, even when it is empty. Imports found by scanning
  // hold an address only, so their text has to be fetched later.
  if (sheet.imports) return *sheet.imports;
  std::vector<HtmlStyleSheet> imports;
  for (std::string& href : FindCssImports(text)) imports.push_back({std::move(href), std::nullopt, std::nullopt});
  return imports;
}

std::optional<std::string> CHtmlSnapshot::StyleSheetText(const HtmlStyleSheet& sheet, const std::string& url) {
  if (sheet.text) return sheet.text;
  const CResourceCache::Entry* entry = capture_->cache.Fetch(url);
  if (!entry) return std::nullopt;
  auto bytes = capture_->cache.Read(*entry);
  if (!bytes) return std::nullopt;
  if (bytes->starts_with("\xEF\xBB\xBF")) return bytes->substr(3);
  // Tested before the declared charset, so a sheet that is valid UTF-8, plain ASCII included, is
  // kept as it is even if a charset says otherwise. Other bytes try the entry's charset, or the
  // page's when there is none, and then DecodeTextFile.
  if (Platform::IsValidUtf8(*bytes)) return bytes;
  const std::string charset = entry->charset.empty() ? page_->Charset() : entry->charset;
  if (!charset.empty())
    if (auto text = Platform::ToUtf8(*bytes, charset.c_str())) return text;
  return Platform::DecodeTextFile(*bytes);
}

// Stores each sheet, then follows its imports by calling itself with the sheet's URL as the new
// base. Storing is decided by the map and following by visitedSheets, so a sheet stored earlier
// can still have its imports followed once.
void CHtmlSnapshot::SaveStyleSheets(const std::vector<HtmlStyleSheet>& sheets, const std::string& base) {
  for (const HtmlStyleSheet& sheet : sheets) {
    if (capture_->cache.Stopped()) return;
    const std::string url = CombineUrl(sheet.href, base);
    std::optional<std::string> text;
    if (!map_->FindUrl(url)) {
      // A sheet that cannot be had still gets an entry, with this filler text, so its URL is
      // mapped.
      text = StyleSheetText(sheet, url).value_or("Style={ } ");
      // The sheet lies in the same folder as its resources, so their references must go without
      // the folder name.
      PushPrefixFlag(false);
      const std::string rewritten = RewriteCssUrls(*text, url);
      PopPrefixFlag();
      SaveText(url, rewritten);
    }
    std::string key = url;
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // If a.css imports b.css and b.css imports a.css, the insert fails on the second visit to
    // a.css, which ends the cycle.
    if (!capture_->visitedSheets.insert(key).second) continue;
    if (!text && !sheet.imports) text = StyleSheetText(sheet, url);
    const std::vector<HtmlStyleSheet> imports = ImportsOf(sheet, text.value_or(std::string()));
    if (!imports.empty()) SaveStyleSheets(imports, url);
  }
}

bool CHtmlSnapshot::SnapshotFrame(const HtmlNode& frame, const std::string& url) {
  // The outermost page has depth 0, so frames at depths 1 to 16 are packed and a frame inside the
  // sixteenth is refused.
  if (depth_ >= kMaxFrameDepth || capture_->cache.Stopped()) return false;
  const auto name = map_->FindUrl(url);
  if (!name) return false;
  std::shared_ptr<const IHtmlPage> document = frame.frame;
  if (!document) {
    const CResourceCache::Entry* entry = capture_->cache.Fetch(url);
    auto bytes = entry ? capture_->cache.Read(*entry) : std::nullopt;
    if (!bytes) return false;
    document = std::make_shared<CParsedPage>(*bytes, url, entry->charset);
  }
  CHtmlSnapshot nested(*capture_, depth_ + 1);
  // Set by hand because this path does not go through Run; the frame's entry lies in the folder
  // beside its resources.
  nested.prefix_ = false;
  return nested.SnapshotDocument(*document, *pack_, folder_ + "/" + *name, folder_, false, *map_);
}
