#pragma once
// CHtmlSnapshot: packs a page, or the part of it a user selected, into one
// archive that shows it later without the network: the page as
// "Content.htm", and every picture, style sheet and frame it needs under
// "__Content__/", each reference rewritten to its entry. A stored pack
// never carries script: SCRIPT elements, on* handlers, javascript:
// addresses, srcdoc and refreshing META elements are left out.
//
// One object runs one capture; it reads nothing of the browser, so it runs
// on a worker while the user waits (see IHtmlPage). A nested object packs
// each frame into the same archive and map.
//
//   CHtmlSnapshot snapshot;
//   if (!snapshot.Snapshot(page, "/home/u/page.zip", false)) Show(snapshot.ErrorText());

#include "FolIE/IHtmlPage.h"
#include "FolIE/ResourceCache.h"
#include "FolIE/ResourceMap.h"

#include "Platform/IStream.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CPackEncoding;
class CPackWriter;

class CHtmlSnapshot final : private IHtmlWalkSink {
 public:
  // The entry names the snapshot page reads.
  static constexpr const char* kContentEntry = "Content.htm";
  static constexpr const char* kContentFolder = "__Content__";
  // Frames inside frames are packed this deep; a deeper one keeps its
  // address.
  static constexpr int kMaxFrameDepth = 16;

  explicit CHtmlSnapshot(CaptureLimits limits = {}, DownloadStopFlag stop = nullptr);
  ~CHtmlSnapshot() override;
  CHtmlSnapshot(const CHtmlSnapshot&) = delete;
  CHtmlSnapshot& operator=(const CHtmlSnapshot&) = delete;

  // Into a new pack file. False when the file cannot be made (ErrorText
  // tells why) or the capture was stopped; no file is left then.
  bool Snapshot(const IHtmlPage& page, const std::filesystem::path& path, bool selection);
  // Into a pack that the stream receives; false when stopped.
  bool SnapshotToStream(const IHtmlPage& page, IStream* stream, bool selection);
  // One document into an open pack, under `entryPath`, its resources in
  // `folder`.
  bool SnapshotDocument(const IHtmlPage& page, CPackWriter& pack, const std::string& entryPath,
                        const std::string& folder, bool selection, ResourceMap& map);

  const std::string& ErrorText() const { return errorText_; }

  // What the element classes use while they write an element.
  void WriteOutput(std::string_view text);
  void WriteTag(const HtmlNode& element, HtmlEvent event);
  std::string CombineUrl(std::string_view url, std::string_view base = {}) const;
  // The entry reference of a resource, fetched and (with addFile) stored
  // when it is new to the capture; false when it cannot be had.
  bool SaveResource(const std::string& url, std::string& reference, bool addFile);
  // A style sheet's text stored as an entry, unless the URL is stored.
  void SaveText(const std::string& url, const std::string& text);
  void AddTextEntry(const std::string& text, const std::string& entry);
  // `value` as the reference of its resource, or unchanged.
  std::string ReplaceUrlAttribute(const std::string& value);
  std::string RewriteCssUrls(std::string_view text, std::string_view base = {});
  void SaveStyleSheets(const std::vector<HtmlStyleSheet>& sheets, const std::string& base);
  std::optional<std::string> FindResource(std::string_view url) const;
  void PushPrefixFlag(bool value);
  void PopPrefixFlag();
  // A style sheet's text as the page holds it, else fetched; none when it
  // cannot be had.
  std::optional<std::string> StyleSheetText(const HtmlStyleSheet& sheet, const std::string& url);
  // A frame's document packed as the entry the map holds for its URL:
  // the document the page read, else the fetched one parsed.
  bool SnapshotFrame(const HtmlNode& frame, const std::string& url);
  const IHtmlPage& Page() const { return *page_; }

 private:
  struct Capture;
  CHtmlSnapshot(Capture& capture, int depth);

  void OnText(std::string_view text) override;
  void OnElement(const HtmlNode& element, HtmlEvent event) override;
  void WalkMarkup(bool selection);
  void WriteAttributes(const HtmlNode& element, int tag);
  bool Run(const IHtmlPage& page, CPackWriter& pack, bool selection);
  std::vector<HtmlStyleSheet> ImportsOf(const HtmlStyleSheet& sheet, const std::string& text) const;

  std::unique_ptr<Capture> ownCapture_;
  Capture* capture_ = nullptr;
  int depth_ = 0;
  const IHtmlPage* page_ = nullptr;
  CPackWriter* pack_ = nullptr;
  ResourceMap* map_ = nullptr;
  std::string folder_;
  std::string base_;
  std::unique_ptr<CPackEncoding> encoding_;
  bool prefix_ = true;
  std::vector<bool> prefixStack_;
  std::string output_;
  std::string errorText_;
};
