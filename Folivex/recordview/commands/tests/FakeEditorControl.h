/*
 * Stands in for the editor control and its window, so that command code can run with neither. The
 * host is built on a control and hands the same one back, so commands reach the page through the
 * host while the test looks at both objects. A test fills the public fields first, runs a command,
 * then reads the logs, which keep call order and are not cleared here. Mode flags work both ways:
 * the setters write the same fields that the test presets and checks.
 */
#pragma once
// A record editor control without a browser, and a host without windows,
// for the editor commands' tests: the control keeps real record data and
// writes down every page call, editing command and modified mark; page
// functions answer what a test sets. The host answers dialogs as a test
// sets them and writes down what it showed.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <json/value.h>
#include <json/writer.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/recordview/commands/IEditorCommandsHost.h"
#include "Folivex/recordview/editor/IHtmlEditorControl.h"
#include "Folivex/recordview/pages/EditorDataObject.h"
#include "Platform/ComObject.h"

namespace Folivex::Test {

class FakeEditorControl : public IHtmlEditorControl {
 public:
  // The data object is created with the control, so record data can be filled in before any
  // command runs.
  FakeEditorControl() : data_(MakeComObject<CEditorDataObject>()) {}

  void Navigate(const std::string&) override {}
  bool IsModified() override { return modified; }
  void SetModified(bool value) override { modified = value; }
  void Save(bool) override {}
  void Reload() override {}
  void FindReplace() override {}
  void SetExternal(IHtmlEditorExternal*) override {}
  void SetExternalValues(const std::string&, const Json::Value&) override {}

  // Writes "name(arguments as JSON)" down and answers what `answers` holds
  // for the name (null otherwise).
  Json::Value CallScript(const std::string& name, const Json::Value& arguments) override {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    std::string text = Json::writeString(builder, arguments);
    // Arguments must be a JSON array, because the first and last characters are cut off as its
    // brackets: ["Title",1] sent to Show is logged as Show("Title",1), and an empty array as
    // Show(). Logging comes before the answer runs, so an answer can already see its own call in
    // the list.
    calls.push_back(name + "(" + text.substr(1, text.size() - 2) + ")");
    const auto answer = answers.find(name);
    return answer == answers.end() ? Json::Value() : answer->second(arguments);
  }
  // The pointer is borrowed: data_ holds the reference, so it stays valid as long as the control
  // does unless the caller takes its own.
  CEditorDataObject* GetDataObject() override { return data_.Get(); }
  bool ExecCommand(const std::string& command, const Json::Value& value) override {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    // A string value keeps its JSON quotes, as in bold "x", while a null value logs the bare
    // command name.
    executed.push_back(value.isNull() ? command : command + " " + Json::writeString(builder, value));
    return true;
  }
  EditorCommandStatus QueryCommandStatus(const std::string& command) override {
    const auto found = statuses.find(command);
    // Looking up with find leaves the map untouched; a command without an entry gets a
    // default-built status.
    return found == statuses.end() ? EditorCommandStatus{} : found->second;
  }
  bool NeedsHanhua() override { return needsHanhua; }
  wxWebView* GetBrowser() override { return nullptr; }
  bool IsRunningScript() const override { return runningScript; }

  bool modified = false;
  bool runningScript = false;
  // What the page last reported.
  bool needsHanhua = false;
  std::vector<std::string> calls;
  std::vector<std::string> executed;
  std::map<std::string, std::function<Json::Value(const Json::Value&)>> answers;
  // The page's last report of its commands' states.
  std::map<std::string, EditorCommandStatus> statuses;

 private:
  CComPtr<CEditorDataObject> data_;
};

class FakeEditorHost final : public IEditorCommandsHost {
 public:
  // The control is not owned and must outlive the host.
  explicit FakeEditorHost(IHtmlEditorControl* control) : control_(control) {}

  IHtmlEditorControl* GetControl() override { return control_; }
  ILIRecord* GetCurrentRecord() override { return record.Get(); }
  std::string GetTypeGuid() override { return typeGuid; }
  bool IsDictionaryMode() override { return dictionaryMode; }
  void SetDictionaryMode(bool on) override { dictionaryMode = on; }
  bool IsWebTranslationMode() override { return webMode; }
  void SetWebTranslationMode(bool on) override { webMode = on; }
  bool CanLeaveRecord() override {
    ++leaveAsked;
    return leaveAnswer;
  }
  std::string GetFontName() override { return fontName; }
  int GetFontSizeIndex() override { return fontSizeIndex; }
  void SetControlPrompt(const std::string& text, int id) override { prompts[id] = text; }
  void ShowWarning(const std::string& text, const std::string& caption) override {
    warnings.push_back(caption + ": " + text);
  }
  bool RunWaiting(const std::function<bool()>& work, const std::function<void()>& cancel) override {
    ++waited;
    // Cancel comes before the work, on the same thread, and the work still runs afterwards. It
    // therefore starts with the cancellation already requested, and its own result is what the
    // caller gets.
    if (cancelAtOnce) cancel();  // the user's click on the wait box's "取消"
    return work();
  }
  std::optional<std::uint32_t> ChooseColour(std::uint32_t) override { return colour; }
  int PopupMenu(const std::vector<MenuChoice>& entries) override {
    menus.push_back(entries);
    return menuChoice;
  }
  bool IsShiftDown() override { return shift; }
  bool EditLink(LinkFields& fields) override {
    // The fields are copied before the answer overwrites them, so shownLinks holds what the
    // command offered. Without a linkAnswer they stay unchanged and the result is false.
    shownLinks.push_back(fields);
    if (!linkAnswer) return false;
    fields = *linkAnswer;
    return true;
  }
  std::vector<std::string> ChooseFiles(bool pictures) override {
    askedPictures = pictures;
    return files;
  }
  CComPtr<ILIFolder> ChooseFolder() override { return folder; }
  std::string ChooseSavePath(const std::string& fileName) override {
    offeredName = fileName;
    return savePath;
  }
  bool ShowFullTextDownload(DownloadPdfFunc download, std::int32_t recordId, std::int32_t accessNumber,
                            const std::string& link, const std::string& title) override {
    // The download function is only tested for presence, never called. With one, record 12 and
    // access number 34 give "12 34 link title"; an empty one puts "direct " in front.
    downloads.push_back(std::string(download ? "" : "direct ") + std::to_string(recordId) + " " +
                        std::to_string(accessNumber) + " " + link + " " + title);
    return true;
  }

  CComPtr<ILIRecord> record;
  std::string typeGuid;
  bool dictionaryMode = false;
  bool webMode = false;
  int leaveAsked = 0;
  bool leaveAnswer = true;
  std::string fontName;
  int fontSizeIndex = -1;
  // Keyed by id, so only the last prompt set for each id remains.
  std::map<int, std::string> prompts;
  std::vector<std::string> warnings;
  int waited = 0;
  bool cancelAtOnce = false;
  std::optional<std::uint32_t> colour;
  std::vector<std::vector<MenuChoice>> menus;
  int menuChoice = 0;
  bool shift = false;
  std::vector<LinkFields> shownLinks;
  std::optional<LinkFields> linkAnswer;
  bool askedPictures = false;
  std::vector<std::string> files;
  CComPtr<ILIFolder> folder;
  std::string offeredName;
  std::string savePath;
  std::vector<std::string> downloads;

 private:
  IHtmlEditorControl* control_;
};

}  // namespace Folivex::Test
