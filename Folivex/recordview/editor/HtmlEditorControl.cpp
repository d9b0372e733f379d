#include "Folivex/recordview/editor/HtmlEditorControl.h"

#include <memory>

#include <json/json.h>
#include <wx/webview.h>

#include "Folivex/recordview/editor/EditorFindDialog.h"
#include "Folivex/recordview/editor/EditorPageValues.h"
#include "Folivex/recordview/pages/LiveObjectTable.h"
#include "Folivex/ui/CommandStateWatch.h"
#include "Platform/ComError.h"
#include "SRC/PageScript.h"
#include "SRC/WxStringUtf8.h"

namespace {

// The page's calls that go to the external object, besides the two events
// and the input report.
constexpr const char* kExternalCalls[] = {"ChangeTemplate", "SetBookmark", "InitTemplate", "PopMenu", "LeftPopMenu",
                                          "InsertItem",     "OpenFolder",  "KeyDown"};

// What a call answers when the page has no such function.
constexpr const char* kUnknownFunction = "\x01unknown";

std::string WriteJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

Json::Value ReadJson(const std::string& text) {
  Json::CharReaderBuilder builder;
  builder["stackLimit"] = 64;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
    throw CComError(E_FAIL, "页面的回答无法读取：" + errors);
  return value;
}

Json::Value Arguments(const std::vector<std::string>& arguments) {
  Json::Value array(Json::arrayValue);
  for (const std::string& argument : arguments) array.append(argument);
  return array;
}

}  // namespace

CHtmlEditorControl::CHtmlEditorControl(wxWindow* parent, wxWindowID id)
    : CDHTMLCtrl(parent, id), data_(MakeComObject<CEditorDataObject>()) {
  SetShowScrollBars(true);
  SetAllowContextMenu(false);
  SetKeepDefaultDownload(true);
  AddExternalMethod("OnLoadComplete", [this](const std::vector<std::string>& arguments) {
    DeliverPageCall("OnLoadComplete", arguments);
  });
  // Each input of the page: the page now holds changes. The page's calls
  // come as the browser's signals, outside the toolkit's events: the save
  // command's state is asked again.
  AddExternalMethod("OnModified", [this](const std::vector<std::string>&) {
    if (modified_) return;
    modified_ = true;
    CommandStateWatch::SourceChanged();
  });
  AddExternalMethod("OnCommandStates", [this](const std::vector<std::string>& arguments) {
    if (!arguments.empty()) TakeCommandStates(arguments.front());
  });
  for (const char* name : kExternalCalls) {
    const std::string method = name;
    AddExternalMethod(method, [this, method](const std::vector<std::string>& arguments) {
      DeliverPageCall(method, arguments);
    });
  }
}

CHtmlEditorControl::~CHtmlEditorControl() {
  if (findDialog_) findDialog_->Destroy();
  CLiveObjectTable::Instance().Revoke(data_.Get());
}

void CHtmlEditorControl::OnPageCall(const std::string& method, const std::vector<std::string>& arguments) {
  if (!external_) return;
  if (method == "OnLoadComplete")
    external_->OnLoadComplete();
  else
    external_->OnExternalCall(method, Arguments(arguments));
}

void CHtmlEditorControl::Navigate(const std::string& url) {
  address_ = url;
  modified_ = false;
  commandStates_.clear();
  needsHanhua_ = false;
  if (!GetWebView()) throw CComError(E_FAIL, "编辑控件没有浏览器");
  CDHTMLCtrl::Navigate(wxString::FromUTF8(url));
}

void CHtmlEditorControl::Reload() {
  if (address_.empty()) return;
  const bool modified = modified_;
  Navigate(address_);
  modified_ = modified;
}

std::string CHtmlEditorControl::RunPageScript(const std::string& script) {
  wxWebView* view = GetWebView();
  if (!view) throw CComError(E_FAIL, "编辑控件没有浏览器");
  wxString output;
  // The browser hands a script's answer to whichever run waits last: a run
  // started inside another's wait (a toolbar asking for its states while
  // idle) would swap their answers.
  if (scriptsRunning_ > 0) throw CComError(E_FAIL, "页面正在执行另一个脚本");
  ++scriptsRunning_;
  const bool ran = RunScriptAndWait(view, script, &output);
  if (--scriptsRunning_ == 0 && !heldCalls_.empty()) CallAfter([this] { ServeHeldCalls(); });
  if (!ran) throw CComError(E_FAIL, "页面脚本执行失败");
  return Utf8OfWindowText(output);
}

void CHtmlEditorControl::DeliverPageCall(const std::string& method, const std::vector<std::string>& arguments) {
  CallAfter([this, method, arguments] {
    // A script run waits for its answer in a loop that also serves queued
    // calls; a page call served there would run its own scripts inside that
    // wait, and the browser can hand the outer answer to the inner run. Such
    // a call is held until the run is over.
    if (scriptsRunning_ > 0)
      heldCalls_.push_back([this, method, arguments] { OnPageCall(method, arguments); });
    else
      OnPageCall(method, arguments);
  });
}

void CHtmlEditorControl::ServeHeldCalls() {
  while (scriptsRunning_ == 0 && !heldCalls_.empty()) {
    const std::function<void()> call = std::move(heldCalls_.front());
    heldCalls_.erase(heldCalls_.begin());
    call();
  }
}

void CHtmlEditorControl::RunAfterScripts(std::function<void()> work) {
  if (scriptsRunning_ > 0)
    heldCalls_.push_back(std::move(work));
  else
    work();
}

void CHtmlEditorControl::Save(bool commit) {
  // A page without the editor's script (the blank page) has no values.
  const std::string values = RunPageScript(
      "(function () { return typeof GetPageValues === 'function' ? GetPageValues() : '[]'; })()");
  try {
    ApplyPageValues(*data_, values);
  } catch (const PageValuesError& error) {
    throw CComError(E_INVALIDARG, error.what());
  }
  if (external_) external_->OnSave(commit);
}

void CHtmlEditorControl::SetExternalValues(const std::string& name, const Json::Value& values) {
  std::map<std::string, ExternalValue> table;
  for (const std::string& key : values.getMemberNames()) {
    const Json::Value& value = values[key];
    if (value.isInt())
      table[key] = value.asInt();
    else if (value.isString())
      table[key] = value.asString();
  }
  SetExternalLookup(name, table);
}

Json::Value CHtmlEditorControl::CallScript(const std::string& name, const Json::Value& arguments) {
  if (!arguments.isArray()) throw CComError(E_INVALIDARG, "页面函数的参数必须是列表");
  const std::string script =
      "(function () { var f = window[" + WriteJson(Json::Value(name)) +
      "]; if (typeof f !== 'function') return '\\u0001unknown';"
      " var r = f.apply(null, " + WriteJson(arguments) + ");"
      " return JSON.stringify(r === undefined ? null : r); })()";
  const std::string result = RunPageScript(script);
  if (result == kUnknownFunction) throw CComError(DISP_E_UNKNOWNNAME, "页面没有函数" + name);
  return ReadJson(result);
}

bool CHtmlEditorControl::ExecCommand(const std::string& command, const Json::Value& value) {
  // The clipboard and undo go through the browser itself: a page's
  // execCommand may not touch the clipboard.
  const struct {
    const char* name;
    DWORD id;
  } browserCommands[] = {{"copy", IDM_COPY},   {"cut", IDM_CUT},           {"paste", IDM_PASTE},
                         {"undo", IDM_UNDO},   {"delete", IDM_DELETE},     {"selectAll", IDM_SELECTALL}};
  for (const auto& entry : browserCommands)
    if (command == entry.name) {
      const HRESULT hr = ExecDocumentCommand(GetWebView(), &CGID_MSHTML, entry.id, OLECMDEXECOPT_DONTPROMPTUSER);
      if (SUCCEEDED(hr) && command != "copy" && command != "selectAll") modified_ = true;
      return SUCCEEDED(hr);
    }
  const std::string script = "(function () { var done = document.execCommand(" + WriteJson(Json::Value(command)) +
                             ", false, " + (value.isNull() ? std::string("null") : WriteJson(value)) +
                             "); return done ? 'true' : 'false'; })()";
  const bool done = RunPageScript(script) == "true";
  if (done) modified_ = true;
  return done;
}

EditorCommandStatus CHtmlEditorControl::QueryCommandStatus(const std::string& command) {
  const auto found = commandStates_.find(command);
  return found == commandStates_.end() ? EditorCommandStatus{} : found->second;
}

void CHtmlEditorControl::TakeCommandStates(const std::string& report) {
  // A report that cannot be read leaves the states as they were.
  Json::Value answer;
  try {
    answer = ReadJson(report);
  } catch (const CComError&) {
    return;
  }
  if (!answer.isObject() || !answer["commands"].isObject()) return;
  std::map<std::string, EditorCommandStatus> states;
  const Json::Value& commands = answer["commands"];
  for (const std::string& name : commands.getMemberNames()) {
    const Json::Value& entry = commands[name];
    if (!entry.isObject()) continue;
    EditorCommandStatus& status = states[name];
    status.supported = entry["supported"].isBool() && entry["supported"].asBool();
    status.enabled = entry["enabled"].isBool() && entry["enabled"].asBool();
    status.checked = entry["checked"].isBool() && entry["checked"].asBool();
    status.value = entry["value"].isString() ? entry["value"].asString() : std::string();
  }
  commandStates_ = std::move(states);
  needsHanhua_ = answer["needsHanhua"].isBool() && answer["needsHanhua"].asBool();
  CommandStateWatch::SourceChanged();
}

void CHtmlEditorControl::FindReplace() {
  if (!findDialog_) {
    findDialog_ = new CEditorFindDialog(this);
    findDialog_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
      if (event.GetEventObject() == findDialog_) findDialog_ = nullptr;
      event.Skip();
    });
  }
  findDialog_->Show();
  findDialog_->Raise();
  findDialog_->FocusFindText();
}
