#pragma once
// The record editor's control: the editable record page in a browser, the
// record data the page is written from (CEditorDataObject), and the calls
// between the page's script and its owner. CHtmlEditorControl is the one
// over the program's HTML view; tests put a control of their own in its
// place.
//
// Page and owner speak JSON: arguments of a page function go as a JSON
// array, its result comes back as JSON (null when it answers nothing). An
// item of the record data travels by its id (IEditorItem::GetId), never as
// an object, so the page and the data object cannot disagree about it.
//
//   control.SetExternal(&view);                 // the page's window.external
//   control.Navigate(BuildEditRecordUrl(control.GetDataObject()));
//   control.CallScript2("ShowField", "Factor", false);
//   control.Save(true);                         // fires view.OnSave(true)
//
// Every operation throws CComError when the page or the browser fails.
// User-interface thread only.

#include <functional>
#include <string>

#include <json/value.h>

class CEditorDataObject;
class wxWebView;

// What the page's script reaches as its external object, and the sink of the
// control's two events (page loaded, save).
class IHtmlEditorExternal {
 public:
  virtual ~IHtmlEditorExternal() = default;

  // The page has loaded and its script runs.
  virtual void OnLoadComplete() = 0;
  // Fired by IHtmlEditorControl::Save inside the call, after the page's
  // values reached the record data.
  virtual void OnSave(bool commit) = 0;
  // Every other method the page calls (ChangeTemplate, SetBookmark,
  // InitTemplate, PopMenu, LeftPopMenu, InsertItem, OpenFolder, KeyDown):
  // its name and the page's arguments as a JSON array. The page gets no
  // answer; methods with a result (GetFont) are answered from values the
  // owner installs with SetExternalValues before a page loads.
  virtual void OnExternalCall(const std::string& method, const Json::Value& arguments) = 0;
};

// The state of an editing command of the page (document.queryCommand*).
struct EditorCommandStatus {
  bool supported = false;
  bool enabled = false;
  bool checked = false;
  // queryCommandValue: for "foreColor" the colour as the browser gives it,
  // "rgb(255, 0, 0)" or "#ff0000".
  std::string value;
};

class IHtmlEditorControl {
 public:
  virtual ~IHtmlEditorControl() = default;

  // Loads the page at that address (the program's own scheme, or
  // "about:blank"); the modified state is cleared.
  virtual void Navigate(const std::string& url) = 0;
  // True when the page holds changes not yet saved.
  virtual bool IsModified() = 0;
  virtual void SetModified(bool modified) = 0;
  // Takes the page's field values into the record data, then fires
  // IHtmlEditorExternal::OnSave(commit) before returning.
  virtual void Save(bool commit) = 0;
  // Loads the current page again.
  virtual void Reload() = 0;
  // Opens the find-and-replace box over the page.
  virtual void FindReplace() = 0;
  virtual void SetExternal(IHtmlEditorExternal* external) = 0;
  // window.external.<name>(key) answers values[key] (keys ignore case),
  // from the next page on.
  virtual void SetExternalValues(const std::string& name, const Json::Value& values) = 0;

  // Calls function `name` of the page's script with the elements of the JSON
  // array `arguments` and returns its result.
  virtual Json::Value CallScript(const std::string& name, const Json::Value& arguments) = 0;
  Json::Value CallScript0(const std::string& name) { return CallScript(name, Json::Value(Json::arrayValue)); }
  Json::Value CallScript1(const std::string& name, const Json::Value& a1) { return CallScript(name, Array({a1})); }
  Json::Value CallScript2(const std::string& name, const Json::Value& a1, const Json::Value& a2) {
    return CallScript(name, Array({a1, a2}));
  }
  Json::Value CallScript3(const std::string& name, const Json::Value& a1, const Json::Value& a2,
                          const Json::Value& a3) {
    return CallScript(name, Array({a1, a2, a3}));
  }
  Json::Value CallScript4(const std::string& name, const Json::Value& a1, const Json::Value& a2,
                          const Json::Value& a3, const Json::Value& a4) {
    return CallScript(name, Array({a1, a2, a3, a4}));
  }
  Json::Value CallScript5(const std::string& name, const Json::Value& a1, const Json::Value& a2,
                          const Json::Value& a3, const Json::Value& a4, const Json::Value& a5) {
    return CallScript(name, Array({a1, a2, a3, a4, a5}));
  }

  // The record data the page is written from; lives as long as the control.
  virtual CEditorDataObject* GetDataObject() = 0;

  // document.execCommand(command, false, value) on the page ("bold",
  // "superscript", "fontName", "fontSize", "foreColor", "copy", ...); false
  // when the page refused it.
  virtual bool ExecCommand(const std::string& command, const Json::Value& value = Json::Value()) = 0;
  // The state of an editing command and whether the page holds English
  // text to translate, as the page last reported them: the page reports
  // whenever its selection, content or focus changes, so these run no
  // script and may be asked at every idle moment.
  virtual EditorCommandStatus QueryCommandStatus(const std::string& command) = 0;
  virtual bool NeedsHanhua() = 0;

  // The browser showing the page; null for a control without one.
  virtual wxWebView* GetBrowser() = 0;

  // True while a page script waits for its answer. The wait serves other
  // events, and a second script started there would take the first one's
  // answer: the control refuses it, and questions that can wait (command
  // states) are not asked meanwhile.
  virtual bool IsRunningScript() const { return false; }
  // Runs `work` now, or once the waiting script has its answer.
  virtual void RunAfterScripts(std::function<void()> work) { work(); }

 private:
  static Json::Value Array(std::initializer_list<Json::Value> values) {
    Json::Value array(Json::arrayValue);
    for (const Json::Value& value : values) array.append(value);
    return array;
  }
};
