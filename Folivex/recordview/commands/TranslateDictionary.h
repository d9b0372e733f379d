#pragma once
// CTranslateDictionary: the translation of the record page's English text,
// one object per process, made on first use and kept until the program ends.
// "汉化" replaces words and phrases by their meanings from the medical
// dictionary "NewFol.dic" in the program folder; "英中翻译" sends the text to
// the translation service the user has set and puts each sentence's
// translation behind it. Either can be undone by Restore.
//
// The page's script ("translate.js") holds the elements to work on: the
// record editor has it collect them (TranslationCollect) before each
// command; the operations here work on those. Everything runs on the UI
// thread; the web request waits inside the runner the editor sets, which
// keeps the window painted.

#include <functional>
#include <string>
#include <vector>

#include "Folivex/recordview/translation/MedicalDictionary.h"
#include <json/value.h>

class IHtmlEditorControl;

class CTranslateDictionary {
 public:
  enum State { kNothing = 0, kDictionary = 1, kWeb = -1 };
  static constexpr const char* kCannotOpenText = "无法打开字典文件!";
  static constexpr const char* kDictionaryFile = "NewFol.dic";

  // The program's object; tests make their own.
  static CTranslateDictionary& Get();
  CTranslateDictionary() = default;
  CTranslateDictionary(const CTranslateDictionary&) = delete;
  CTranslateDictionary& operator=(const CTranslateDictionary&) = delete;

  // Opens the dictionary once per process and keeps the control for the
  // operations that follow; false when the dictionary cannot be read (the
  // caller shows kCannotOpenText). Every command opens first, with the
  // control of its own editor.
  bool Open(IHtmlEditorControl* control);
  // Replaces dictionary phrases in the selection, or in every collected
  // element when nothing is selected; true when something changed.
  bool TranslateWithDictionary();
  // Puts the web translation behind every collected element's text; true
  // when the page changed. False with `error` set when the service could
  // not be asked (no address, failed request); false with `error` empty
  // when its answer does not fit the texts sent.
  bool TranslateOnline(std::string& error);
  // Puts back every collected element that holds a backup.
  void Restore();

  int GetState() const { return state_; }

  // How the web request is run: directly unless the editor wraps it (a wait
  // box, whose cancel stops the request).
  using Runner = std::function<bool(const std::function<bool()>& work, const std::function<void()>& cancel)>;
  void SetRunner(Runner runner) { runner_ = std::move(runner); }

 private:
  Json::Value CallPage(const std::string& name, const std::vector<Json::Value>& arguments = {});
  void CallElement(const char* function, int index, bool flag);

  bool open_ = false;
  int state_ = kNothing;
  IHtmlEditorControl* control_ = nullptr;
  MedicalDictionary dictionary_;
  Runner runner_;
};
