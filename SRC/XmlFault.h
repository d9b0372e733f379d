#pragma once
// What the user reads when the XML parser refused a document: a Chinese
// class of the fault (cut off, not the charset it claims, a charset not
// supported here, not well-formed XML) with the line where the parser
// stopped. The parser's own English words go to the trace log only.

#include <optional>
#include <string>
#include <string_view>

struct XmlFault {
    int code = 0;
    int line = 0;
    std::string message; // the parser's English
    // The parser had read the whole input when it stopped: the document
    // ended before it was complete, wherever in its markup it ended.
    bool atEnd = false;
};

// Keeps the first error the parser reports on this thread while it lives.
// The parser's last error is often only where it gave up: a tag left open
// at the end after the real fault, a mismatched end tag, earlier.
class XmlFirstError {
public:
    XmlFirstError();
    ~XmlFirstError();
    XmlFirstError(const XmlFirstError&) = delete;
    XmlFirstError& operator=(const XmlFirstError&) = delete;

    const std::optional<XmlFault>& Fault() const { return fault_; }

private:
    static void Note(void* self, struct _xmlError* error);

    void* previousContext_;
    void (*previous_)(void*, struct _xmlError*);
    std::optional<XmlFault> fault_;
};

// `what` names the document as the sentence's subject ("订阅源",
// "OPML文件“…”").
std::string XmlFaultText(const std::string& what, const std::optional<XmlFault>& fault);

// Why a service's reply is not the XML document it was asked for, as the
// user reads it ("服务器返回的是网页，不是文章列表"), or nullopt when it is
// one: well-formed, rooted in an element named `root`. The classes: an
// empty reply, a web page (a gateway's login or error page, well-formed or
// not), a document cut short, one not in its charset, another document.
// `what` names the document asked for ("文章列表", "文献数据").
std::optional<std::string> ReplyDocumentFault(std::string_view reply, std::string_view root, const std::string& what);
