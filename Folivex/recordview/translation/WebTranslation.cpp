#include "Folivex/recordview/translation/WebTranslation.h"

#include "Folivex/recordview/commands/TranslationRuns.h"
#include "Platform/MemoryStream.h"
#include "Platform/TextCodec.h"
#include "SRC/Download.h"
#include "SRC/DownloadErrorText.h"
#include "SRC/ServiceAddress.h"
#include "SRC/StringTokenizer.h"
#include "SRC/TidyLookup.h"
#include "SRC/Utility.h"

namespace {

constexpr std::string_view kPartSeparator = "--------------------";
constexpr std::string_view kBlanks = " \t\r\n";
constexpr std::string_view kFullStop = "\xE3\x80\x82";  // 。

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string Annotate(std::string_view english, std::string_view translation) {
  return EscapeHtmlText(english) + "<span style=\"color:red;\">(" + EscapeHtmlText(translation) + ")</span>.";
}

// Segments between any of ".", "。", CR and LF, trimmed, empty ones dropped.
std::vector<std::string_view> SplitSentences(std::string_view text) {
  std::vector<std::string_view> sentences;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t length = 0;
    if (at == text.size() || text[at] == '.' || text[at] == '\r' || text[at] == '\n')
      length = 1;
    else if (text.substr(at, kFullStop.size()) == kFullStop)
      length = kFullStop.size();
    if (length == 0) {
      ++at;
      continue;
    }
    const std::string_view segment = Trim(text.substr(start, at - start));
    if (!segment.empty()) sentences.push_back(segment);
    at += length;
    start = at;
  }
  return sentences;
}

}  // namespace

std::string TranslationRequestBody(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string body = "text=";
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~') {
      body += c;
    } else {
      body += '%';
      body += kHex[b >> 4];
      body += kHex[b & 0xF];
    }
  }
  return body;
}

std::string TranslationRequestUrl() {
  const std::string address = GetServiceAddress("TranslateUrl");
  return address.empty() ? address : address + std::string(kTranslationQuery);
}

bool TranslatePageText(const std::string& url, std::string& text, std::string& error, const DownloadStopFlag& stop,
                       const TranslationBounds& bounds) {
  if (Trim(text).empty()) return false;
  CDownload download(stop);
  download.SetTimeout(bounds.timeout);
  download.SetDeadline(bounds.deadline);
  download.SetMaxBodyBytes(kMaxTranslationAnswer);
  const std::string body = TranslationRequestBody(text);
  const CComPtr<CMemoryStream> answer = CMemoryStream::Create();
  if (!download.DownloadToStream(url, answer, body.data(), static_cast<int>(body.size()))) {
    error = download.GetErrorText();
    if (error == kDownloadTooLargeText) error = std::string(kTranslationAnswerTooLongText);
    return false;
  }
  const auto& bytes = answer->Bytes();
  const std::optional<std::string> translation =
      FindInnerTextById(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "result_box");
  if (!translation || !Platform::IsValidUtf8(*translation)) return false;
  const bool changed = *translation != text;
  text = *translation;
  return changed;
}

bool TranslateTextList(std::vector<std::string>& texts, const PageTranslator& translate) {
  std::string joined;
  std::vector<std::size_t> sent;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i] = std::string(Trim(texts[i]));
    if (texts[i].empty()) continue;
    joined += texts[i];
    joined += kTranslationListSeparator;
    sent.push_back(i);
  }
  const std::size_t end = joined.find_last_not_of("\r\n-");
  joined.resize(end == std::string::npos ? 0 : end + 1);
  if (!translate(joined)) return false;

  std::vector<std::string_view> parts;
  CStringTokenizer segments;
  segments.Split(joined, kPartSeparator, false, true);
  for (const std::string& segment : segments.Tokens())
    if (!Trim(segment).empty()) parts.push_back(segment);
  if (parts.size() != sent.size()) return false;

  std::vector<std::string> annotated(texts.size());
  for (std::size_t n = 0; n < sent.size(); ++n) annotated[sent[n]] = PairSentences(texts[sent[n]], Trim(parts[n]));
  texts = std::move(annotated);
  return true;
}

std::string PairSentences(std::string_view english, std::string_view translation) {
  const std::vector<std::string_view> source = SplitSentences(english);
  const std::vector<std::string_view> target = SplitSentences(translation);
  if (source.size() != target.size()) return Annotate(english, translation);
  std::string out;
  for (std::size_t i = 0; i < source.size(); ++i) out += Annotate(source[i], target[i]);
  return out;
}
