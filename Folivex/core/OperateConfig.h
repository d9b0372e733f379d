#pragma once
// COperateConfig: the program-wide settings of "Config.xml" in the program
// folder, held in memory as one document.
//
// A getter hands out a copy of its section, read from the document on first
// use and cached from then on (a missing section element is added to the
// document in memory, with every key at its default). A setter compares with
// the cache and returns at once when nothing changed; otherwise it updates
// the cache, writes the section, tells the listeners of its kind and saves
// the file. Nothing is written at exit. Load and save failures are logged
// only; the values in memory stay.
//
// Listeners subscribe per kind with an object and a member function of the
// kind's signature and are called oldest first on the setter's thread. A
// listener may subscribe or unsubscribe others, or itself, while it is being
// called. Used on the user-interface thread only; there is no lock.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "Folivex/core/ConfigSections.h"
#include "Folivex/core/Delegate.h"
#include "Folivex/core/FieldList.h"
#include "Folivex/core/IUpdateInfoSink.h"
#include "Folivex/core/ProxyPasswordStore.h"
#include "SRC/XmlHelper.h"

// The kinds of change a listener subscribes to, with the signature its
// member function takes.
enum ConfigEventKind : int {
  kConfigDisplaySwitch = 1,   // (bool): DISPLAY_EMPTY_FIELD or DISPLAY_FACTOR, the new value
  kConfigUnused = 2,          // (bool): accepts listeners; nothing fires it
  kConfigProxy = 3,           // (const tagProxyInfo&)
  kConfigNormal = 4,          // (const tagNormalInfo&)
  kConfigReadMark = 5,        // (const tagReadMark&)
  kConfigLiteratureList = 6,  // (const tagLiteratureList&)
  kConfigFont = 7,            // (const std::string& key, const tagFontInfo&)
  kConfigUpdate = 8,          // (const tagUpdateInfo&)
  kConfigListColor = 9,       // (const tagListColor&)
  kConfigFolderDisplay = 10,  // (const tagFolderDisplay&)
};

class COperateConfig {
 public:
  COperateConfig();
  ~COperateConfig();
  COperateConfig(const COperateConfig&) = delete;
  COperateConfig& operator=(const COperateConfig&) = delete;

  // False, with "无法加载文件：%s" as the last error text, when the file is
  // missing or is not well-formed.
  bool Load(const std::filesystem::path& path);
  // To the loaded file when `path` is empty. The file is replaced whole or
  // not at all; a read-only file is not replaced.
  bool Save(const std::filesystem::path& path = {});
  // The loaded file.
  const std::filesystem::path& FilePath() const { return path_; }

  CFieldList& GetFieldList() { return fieldList_; }

  // Null for a kind outside 1-10 or a member function whose signature is not
  // the kind's. Keep the handle and the kind to unsubscribe.
  template <class T, class... A>
  Acf::DelegateImplBase* AddListener(int kind, T* object, void (T::*method)(A...));
  // A handle that is not in the kind's list changes nothing.
  void RemoveListener(int kind, const Acf::DelegateImplBase* node);

  // The auto-update server that SetUpdateInfo pushes a new schedule to;
  // null when there is none to tell.
  void SetUpdateInfoSink(std::shared_ptr<IUpdateInfoSink> sink) { updateSink_ = std::move(sink); }
  // Makes an update due at once. The stamp in "AuCfg.xml" is the server's:
  // a server that runs (or can be started) is asked to mark it, so that its
  // own writes never put its old stamp back; only without one is the file
  // marked here. Throws CComError when the server refuses.
  void MarkUpdateDue(const std::filesystem::path& auCfg);

  // Each setter answers whether Config.xml holds the value. One that could
  // not be written keeps the value in memory (the listeners are told), and
  // the same value set again writes the file again rather than being taken
  // as unchanged, so that a retry can succeed.
  bool GetDisplayEmptyField();
  bool SetDisplayEmptyField(bool display);
  bool GetDisplayFactor();
  bool SetDisplayFactor(bool display);

  void GetProxyInfo(tagProxyInfo& info);
  // Throws CComError, changing nothing, when the password cannot be stored.
  bool SetProxyInfo(const tagProxyInfo& info);
  void GetNormalInfo(tagNormalInfo& info);
  // The file gets the time of the call as LAST_TODAY_DATE.
  bool SetNormalInfo(const tagNormalInfo& info);
  void GetReadMark(tagReadMark& info);
  bool SetReadMark(const tagReadMark& info);
  // One colour of CONFIG/SETUP/COLOR, read from the document each time.
  int GetColor(std::string_view name);
  void GetListColor(tagListColor& info);
  bool SetListColor(const tagListColor& info);
  void GetFolderDisplay(tagFolderDisplay& info);
  bool SetFolderDisplay(const tagFolderDisplay& info);
  void GetLiteratureList(tagLiteratureList& info);
  bool SetLiteratureList(const tagLiteratureList& info);
  // Per key ("CONTENT", "LIST", "FORMATVIEW"); a key never read is written
  // even when the file holds the same values.
  void GetFontInfo(std::string_view key, tagFontInfo& info);
  bool SetFontInfo(std::string_view key, const tagFontInfo& info);
  void GetUpdateInfo(tagUpdateInfo& info);
  // Also pushes the schedule to a running auto-update server; a call the
  // server refuses throws CComError after the file was saved.
  bool SetUpdateInfo(const tagUpdateInfo& info);

  // The positions of the search plug-ins in decimal, separated by ",".
  std::string GetSearchPluginOrder();
  // Saves, and tells the main frame so that the record update reads the
  // order again before its next run. False when the file could not be
  // written: then nothing changed and nobody is told. An unchanged order is
  // neither written nor told.
  bool SetSearchPluginOrder(std::string_view order);

  // The server of the full-text requests: "Config.xml"'s, else (the shipped
  // file leaves it empty) the host of the request addresses that
  // "folivexcfg.ini" names; empty when neither names one.
  std::string GetAppealHost();

  int GetRssViewStyle();
  // Saves without telling anyone.
  bool SetRssViewStyle(int style);

  void GetSearchRepeat(tagSearchRepeat& info);
  // Saves without telling anyone. Only fields the file lists are stored.
  bool SetSearchRepeat(const tagSearchRepeat& info);

  // From the document, not the field list: false for an unknown name.
  bool IsMainField(std::string_view name);

 private:
  using BoolEvent = Acf::Delegate<void(bool)>;

  void DropClearTextPassword();
  // Save to the loaded file after a change; remembers a failure.
  bool SaveChange();
  // A setter's answer for a value that equals the stored one: true unless
  // an earlier change never reached the file, which is tried again then.
  bool Unchanged();
  xmlNodePtr Document() const;
  xmlNodePtr Section(const char* path) const;
  template <class T>
  const T& Cached(std::optional<T>& cache, const char* path);
  template <class T>
  bool Store(std::optional<T>& cache, const char* path, const T& info, Acf::Delegate<void(const T&)>& event);
  bool SetDisplaySwitch(const char* path, bool display);
  void PushUpdateInfo(const tagUpdateInfo& info);
  template <class Visit>
  void VisitEvent(int kind, Visit&& visit);

  BoolEvent displaySwitchEvent_;
  BoolEvent unusedEvent_;
  Acf::Delegate<void(const tagProxyInfo&)> proxyEvent_;
  Acf::Delegate<void(const tagNormalInfo&)> normalEvent_;
  Acf::Delegate<void(const tagReadMark&)> readMarkEvent_;
  Acf::Delegate<void(const tagLiteratureList&)> literatureListEvent_;
  Acf::Delegate<void(const std::string&, const tagFontInfo&)> fontEvent_;
  Acf::Delegate<void(const tagUpdateInfo&)> updateEvent_;
  Acf::Delegate<void(const tagListColor&)> listColorEvent_;
  Acf::Delegate<void(const tagFolderDisplay&)> folderDisplayEvent_;

  CFieldList fieldList_;
  std::filesystem::path path_;
  // The document holds a change that the file does not.
  bool unsaved_ = false;

  std::optional<tagProxyInfo> proxy_;
  std::optional<tagNormalInfo> normal_;
  std::optional<tagReadMark> readMark_;
  std::optional<tagListColor> listColor_;
  std::optional<tagFolderDisplay> folderDisplay_;
  std::optional<tagLiteratureList> literatureList_;
  std::map<std::string, tagFontInfo, std::less<>> fonts_;
  std::optional<tagUpdateInfo> update_;
  std::optional<tagSearchRepeat> searchRepeat_;
  std::optional<std::string> appealHost_;

  CProxyPasswordStore passwordStore_;
  std::shared_ptr<IUpdateInfoSink> updateSink_;
  XmlDocPtr doc_;
};

// The process's configuration object, created on first use. Used on the
// user-interface thread only.
COperateConfig& GetOperateConfig();

// Owns the process's configuration object; Reset deletes it (the
// application's exit does, after the system manager), and a later
// GetOperateConfig makes a new one.
class COperateConfigHolder {
 public:
  static void Reset();
};

template <class Visit>
void COperateConfig::VisitEvent(int kind, Visit&& visit) {
  switch (kind) {
    case kConfigDisplaySwitch: return visit(displaySwitchEvent_);
    case kConfigUnused: return visit(unusedEvent_);
    case kConfigProxy: return visit(proxyEvent_);
    case kConfigNormal: return visit(normalEvent_);
    case kConfigReadMark: return visit(readMarkEvent_);
    case kConfigLiteratureList: return visit(literatureListEvent_);
    case kConfigFont: return visit(fontEvent_);
    case kConfigUpdate: return visit(updateEvent_);
    case kConfigListColor: return visit(listColorEvent_);
    case kConfigFolderDisplay: return visit(folderDisplayEvent_);
    default: return;
  }
}

template <class T, class... A>
Acf::DelegateImplBase* COperateConfig::AddListener(int kind, T* object, void (T::*method)(A...)) {
  Acf::DelegateImplBase* node = nullptr;
  VisitEvent(kind, [&](auto& event) {
    if constexpr (std::is_same_v<std::remove_reference_t<decltype(event)>, Acf::Delegate<void(A...)>>)
      node = event.Add(object, method);
  });
  return node;
}
