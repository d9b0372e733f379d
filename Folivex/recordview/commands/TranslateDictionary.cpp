/*
 * Runs both translations as an exchange with the page's script: fetch the texts as JSON, translate
 * them here, send the result back, then switch off editing of the elements concerned. Open has to
 * come first, because it stores the control that every page call goes through. state_ records
 * which translation is showing, and Restore reads it to know which marks to take back.
 */
#include "Folivex/recordview/commands/TranslateDictionary.h"

#include "Folivex/recordview/commands/TranslationRuns.h"
#include "Folivex/recordview/editor/IHtmlEditorControl.h"
#include "Folivex/recordview/translation/TranslateText.h"
#include "Folivex/recordview/translation/WebTranslation.h"
#include "Platform/ComError.h"
#include "Platform/ProgramFolder.h"

namespace {

// An answer that is not a string becomes empty text, which the JSON readers then refuse like any
// other malformed answer.
std::string TextOf(const Json::Value& value) { return value.isString() ? value.asString() : std::string(); }

}  // namespace

CTranslateDictionary& CTranslateDictionary::Get() {
  static CTranslateDictionary translation;
  return translation;
}

bool CTranslateDictionary::Open(IHtmlEditorControl* control) {
  if (!open_) {
    std::string header;
    // open_ stays false after a failure, so the next command tries the file again.
    if (dictionary_.OpenDictionary(Platform::GetProgramFolder() / kDictionaryFile, header) != 1) return false;
    open_ = true;
  }
  // The statistics page has a record editor of its own, which may be gone
  // when the literature page's editor asks next: the work goes to the page
  // of the editor that asks.
  control_ = control;
  return true;
}

bool CTranslateDictionary::TranslateWithDictionary() {
  state_ = kDictionary;
  const std::optional<TextRuns> runs = ParseTextRuns(TextOf(CallPage("TranslationTextRuns")));
  std::vector<int> changed;
  std::string replacements;
  if (runs) {
    const PhraseLookup lookup = [this](std::string_view phrase) { return LookupMeaning(dictionary_, phrase); };
    const PhraseReplacement replace = [this](std::string_view phrase,
                                             std::string_view meaning) -> std::optional<std::string> {
      // The page builds the HTML for a phrase and its meaning; without a string answer no
      // replacement is offered.
      const Json::Value html = CallPage("HanhuaContent", {std::string(phrase), std::string(meaning)});
      if (!html.isString()) return std::nullopt;
      return html.asString();
    };
    replacements = TranslateRuns(*runs, lookup, replace, &changed);
  }
  // Empty both when the page's answer could not be read and when no phrase was replaced. Nothing
  // has been applied to the page yet, so only the state needs taking back.
  if (replacements.empty()) {
    state_ = kNothing;
    return false;
  }
  CallPage("TranslationApplyRuns", {replacements});
  for (const int index : changed) {
    CallElement("SetContentEditable", index, false);
    if (state_ == kDictionary) CallElement("SetContentHanhua", index, true);
  }
  return true;
}

bool CTranslateDictionary::TranslateOnline(std::string& error) {
  state_ = kWeb;
  error.clear();
  std::optional<std::vector<std::string>> texts = ParseTextList(TextOf(CallPage("TranslationTexts")));
  const std::string url = TranslationRequestUrl();
  if (url.empty()) error = kNoTranslationServiceText;
  // Shared between the work and the cancel function, which keeps its own reference. It is read
  // again below to tell a stop by the user from a failed request.
  const DownloadStopFlag stop = std::make_shared<std::atomic<bool>>(false);
  const PageTranslator translate = [&](std::string& text) {
    const std::function<bool()> work = [&] { return TranslatePageText(url, text, error, stop); };
    const std::function<void()> cancel = [stop] { stop->store(true); };
    return runner_ ? runner_(work, cancel) : work();
  };
  // The order of the tests matters: texts is checked before it is dereferenced, and no request
  // starts without an address. A failure leaves before TranslationReplace, so the page does not
  // end up partly translated.
  if (!texts || url.empty() || !TranslateTextList(*texts, translate)) {
    // The user stopped it: nothing to warn about.
    if (stop->load()) error.clear();
    state_ = kNothing;
    return false;
  }
  // The list goes back in the order the page gave it, so a text's index is also its element's
  // place.
  CallPage("TranslationReplace", {WriteTextList(*texts)});
  for (std::size_t index = 0; index < texts->size(); ++index)
    CallElement("SetContentEditable", static_cast<int>(index), false);
  return true;
}

void CTranslateDictionary::Restore() {
  const std::vector<int> restored = ParseIndexList(TextOf(CallPage("TranslationRestore")));
  for (const int index : restored) {
    CallElement("SetContentEditable", index, true);
    // Only the dictionary translation sets this mark, so only then is it cleared. The loop still
    // needs the old state, which is why state_ is reset last.
    if (state_ == kDictionary) CallElement("SetContentHanhua", index, false);
  }
  state_ = kNothing;
}

void CTranslateDictionary::CallElement(const char* function, int index, bool flag) {
  CallPage("TranslationCallElement", {function, index, flag});
}

Json::Value CTranslateDictionary::CallPage(const std::string& name, const std::vector<Json::Value>& arguments) {
  // Open stored the control; nothing is translated before.
  if (!control_) throw CComError(E_POINTER, "没有打开字典");
  Json::Value array(Json::arrayValue);
  for (const Json::Value& argument : arguments) array.append(argument);
  return control_->CallScript(name, array);
}
