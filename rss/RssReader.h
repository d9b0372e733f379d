#pragma once
// CRssReader turns the bytes of one downloaded feed into a channel record
// and the list of its items. It reads RSS 0.91 to 2.0 (root `rss`, items in
// `rss/channel/item`) and RSS 0.90 and 1.0 (root `rdf:RDF`, items beside the
// channel). A document of another form, Atom included, is refused with a
// message that names what it is.
//
// Feeds come from anywhere: they are parsed without network access, without
// loading DTDs or external entities, within a size cap and with entity
// expansion bounded (NodeText.h). A feed that is ill-formed only through
// control characters or bare "&" (common in hand-made feeds and addresses)
// is read once more with those repaired; any other fault refuses it. Elements are matched by local name within
// their namespace (Dublin Core `date`, PRISM `publicationDate`, the RSS 1.0
// and 0.90 vocabularies), whatever prefix the document gives them.
//
// Used by one thread at a time.

#include "Platform/IStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One parsed item.
struct tagRssItem {
    // Trimmed, markup removed; never empty (items without a title are
    // dropped) unless the title was markup only.
    std::string Title;
    std::string Link; // trimmed
    // The item's own identity (RSS 2.0 "guid"), trimmed; empty when it
    // names none.
    std::string Guid;
    std::string Description;
    std::string Author;
    std::string Comments;
    // Local OLE date: pubDate, else dc:date, else prism:publicationDate;
    // the time of reading when none is there, 0.0 when it cannot be read.
    double PubDate = 0.0;
};

// The channel's own fields; missing elements give empty texts and 0.
struct tagRssChannel {
    std::string title;
    std::string link;
    std::string description;
    std::string language;
    std::string copyright;
    std::string managingEditor;
    std::string webMaster;
    double pubDate = 0.0;
    double lastBuildDate = 0.0;
    std::string generator;
    std::string docs;
    std::int32_t ttl = 0;
};

class CRssReader {
public:
    // Feeds above this size are not read: no feed of news items comes near
    // it, and the parsed tree takes several times the bytes.
    static constexpr std::size_t kMaxFeedBytes = 16 * 1024 * 1024;

    CRssReader() = default;
    virtual ~CRssReader() = default;

    // Parses the stream from its current position to its end. False when it
    // holds no feed of a form read here; the reason is then the module's
    // last error text (ErrorManager) and ErrorText().
    // `charset`: the one the server named for the reply, used when the
    // document names none itself (byte-order mark or XML declaration).
    bool Load(IStream* stream, std::string_view charset = {});
    bool LoadBytes(std::string_view bytes, std::string_view charset = {});

    const tagRssChannel& Channel() const { return channel_; }
    const std::vector<tagRssItem>& Items() const { return items_; }
    const std::string& ErrorText() const { return error_; }
    // Items the last Load dropped for want of a title.
    std::size_t UntitledItems() const { return untitledItems_; }

    // A feed's date text as a local OLE date: RFC 822 first, then the other
    // forms of RssDate.h; 0.0 for an empty or unreadable text.
    static double ParseFeedDate(std::string_view text);
    // Removes every "<...>" (at least one character inside, none of them a
    // line break), when the text holds both a "<" and a ">".
    static std::string RemoveMarkup(std::string_view title);

private:
    bool Fail(std::string text);

    tagRssChannel channel_;
    std::vector<tagRssItem> items_;
    std::string error_;
    std::size_t untitledItems_ = 0;
};
