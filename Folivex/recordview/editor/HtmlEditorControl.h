#pragma once
// CHtmlEditorControl: the record editor's control (IHtmlEditorControl) over
// the program's HTML view. It keeps the record data the page is written
// from, knows whether the page holds changes (the page reports each input),
// takes the page's values on a save, and passes the page's calls to its
// external object. The page's script is "folivex.js" beside the style sheet
// "folivex.xslt".
//
// The page's calls arrive as script messages; they are handed on after the
// message's handler returns, because a call back into the page waits for
// the page in a nested event loop, which a browser callback must not run.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Folivex/recordview/editor/IHtmlEditorControl.h"
#include "Folivex/recordview/pages/EditorDataObject.h"
#include "SRC/DHTMLCtrl.h"

class CEditorFindDialog;

class CHtmlEditorControl : public CDHTMLCtrl, public IHtmlEditorControl {
 public:
  CHtmlEditorControl(wxWindow* parent, wxWindowID id);
  ~CHtmlEditorControl() override;

  void Navigate(const std::string& url) override;
  bool IsModified() override { return modified_; }
  void SetModified(bool modified) override { modified_ = modified; }
  void Save(bool commit) override;
  void Reload() override;
  void FindReplace() override;
  void SetExternal(IHtmlEditorExternal* external) override { external_ = external; }
  void SetExternalValues(const std::string& name, const Json::Value& values) override;
  Json::Value CallScript(const std::string& name, const Json::Value& arguments) override;
  CEditorDataObject* GetDataObject() override { return data_.Get(); }
  bool ExecCommand(const std::string& command, const Json::Value& value = Json::Value()) override;
  EditorCommandStatus QueryCommandStatus(const std::string& command) override;
  bool NeedsHanhua() override { return needsHanhua_; }
  wxWebView* GetBrowser() override { return GetWebView(); }
  bool IsRunningScript() const override { return scriptsRunning_ > 0; }
  void RunAfterScripts(std::function<void()> work) override;

  // Runs a script of the page and gives its result as text; throws
  // CComError when the page does not answer or another script is waiting
  // for its answer.
  std::string RunPageScript(const std::string& script);

 private:
  void OnPageCall(const std::string& method, const std::vector<std::string>& arguments);
  void DeliverPageCall(const std::string& method, const std::vector<std::string>& arguments);
  void ServeHeldCalls();
  void TakeCommandStates(const std::string& report);

  CComPtr<CEditorDataObject> data_;
  IHtmlEditorExternal* external_ = nullptr;
  bool modified_ = false;
  // The page's last report of its commands' states; nothing before the
  // first report and after a navigation.
  std::map<std::string, EditorCommandStatus> commandStates_;
  bool needsHanhua_ = false;
  int scriptsRunning_ = 0;
  // Page calls and commands that arrived while a script waited, in order.
  std::vector<std::function<void()>> heldCalls_;
  std::string address_;
  CEditorFindDialog* findDialog_ = nullptr;
};
