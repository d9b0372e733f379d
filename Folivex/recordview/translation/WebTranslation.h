#pragma once
// The web translation of record text ("英中翻译") without the page: the texts
// of the page elements are sent in one request to the translation service the
// user has set ("TranslateUrl" of "folivexcfg.ini" [Quillet]), and each text
// comes back followed, sentence by sentence, by its translation in red. The
// editor page's script hands the texts over and puts the results in place.

#include <chrono>
#include "SRC/Download.h"
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Stands behind every text of the request, so the answer can be cut back
// into the texts sent.
constexpr std::string_view kTranslationListSeparator = "\r\n--------------------\r\n";
constexpr std::string_view kTranslationQuery = "?hl=en&sl=en&tl=zh-CN";
// The UI waits for the service; a slow one must not hold it longer: each
// wait ends after kTranslationTimeout, the whole request after
// kTranslationDeadline, however the answer trickles.
constexpr std::chrono::milliseconds kTranslationTimeout{4000};
constexpr std::chrono::milliseconds kTranslationDeadline{20000};
// A translation page is small; a longer answer is not one.
constexpr std::size_t kMaxTranslationAnswer = 4u << 20;
constexpr std::string_view kTranslationAnswerTooLongText = "翻译服务的回答过长，已放弃。";
constexpr std::string_view kNoTranslationServiceText = "没有设置翻译服务的地址，无法进行英中翻译。";

// "text=" and the percent-encoded UTF-8 text, as a form body.
std::string TranslationRequestBody(std::string_view text);

// The service's address with the query; empty when no service is set.
std::string TranslationRequestUrl();

// How long a request may take: each wait, and the whole request.
struct TranslationBounds {
  std::chrono::milliseconds timeout = kTranslationTimeout;
  std::chrono::milliseconds deadline = kTranslationDeadline;
};

// Translates `text` through the page at `url` (a POST within `bounds`):
// true when the page's element "result_box" holds a text other than the one
// sent, which then replaces `text`. False otherwise; `error` then holds the
// download's error text when the request failed.
// Setting `stop` (from any thread) aborts the request.
bool TranslatePageText(const std::string& url, std::string& text, std::string& error,
                       const DownloadStopFlag& stop = nullptr, const TranslationBounds& bounds = {});

// Sends a joined text; true and `text` replaced by the translation on success.
using PageTranslator = std::function<bool(std::string& text)>;

// Translates the texts in one request and replaces each by its annotated
// form; false (texts unchanged) when the request fails or the answer does not
// hold one part per text sent. Empty texts are not sent and come back empty.
bool TranslateTextList(std::vector<std::string>& texts, const PageTranslator& translate);

// The English text followed by its translation in red: sentence by sentence
// when both have as many sentences, else the whole text and the whole
// translation. Both are HTML-escaped, as the result becomes page HTML.
std::string PairSentences(std::string_view english, std::string_view translation);
