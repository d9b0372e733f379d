#pragma once
// CMenuIE: the capture commands (IMenuIE.h). Each command reads what it
// needs of the page, asks the user where it goes, packs the page on a
// worker behind the wait box and stores it: a pack file, a web clip record
// in the current literature database, or the page's text handed to the
// data engine's import. A failure is reported where it is caught and
// leaves nothing half stored.

#include "FolIE/IMenuIE.h"
#include "Platform/ComObject.h"
#include "Platform/ComPtr.h"
#include "Platform/Variant.h"

#include <string>

struct ILIRecord;
struct ILIFolder;
struct ISharedSettings;
struct IUserTable;

class CMenuIE : public CComObjectRoot<IMenuIE> {
 public:
  // The type text of a web clip record.
  static constexpr const char* kWebClipType = "{041D4F77-279E-4406-0000-4388361B9CFF}";
  static constexpr const char* kNoDatabaseText = "无法找到文献数据库，添加网页失败！";
  static constexpr const char* kNoSelectionText = "请选择需要导入的内容！";
  static constexpr const char* kNoContentText = "当前页面没有内容，无法导入！";
  static constexpr const char* kWaitText = "正在保存文件，请稍候...";

  HRESULT SaveAll(const IHtmlPage* page) override;
  HRESULT SaveSelect(const IHtmlPage* page) override;
  HRESULT SaveAllToDB(const IHtmlPage* page) override;
  HRESULT SaveSelectToDB(const IHtmlPage* page) override;
  HRESULT SaveContent(const IHtmlPage* page) override;
  HRESULT SaveAllContent(const IHtmlPage* page) override;
  void SetHost(ICaptureHost* host) override { host_ = host; }
  std::string ErrorText() override { return errorText_; }

 protected:
  // One attachment of a new clip (1 the pack, 2 the address).
  virtual void AddAttachment(ILIRecord* record, int number, const std::string& title, const Variant& data,
                             const std::string& fileName, std::int32_t kind);

 private:
  HRESULT SaveToFile(const IHtmlPage* page, bool selection);
  HRESULT AppendToDB(const IHtmlPage* page, bool selection);
  HRESULT ImportText(const std::string& text, const char* emptyText);
  // The page packed on the host's worker; false when the user stopped it.
  bool Pack(const IHtmlPage& page, bool selection, std::vector<std::uint8_t>& pack);
  // Stores the clip as one transaction: the record, its attachments and
  // the database's "LastImportIDs"; the new record's id.
  std::int32_t StoreClip(IUserTable* database, ILIFolder* folder, const std::string& title, const std::string& url,
                         std::vector<std::uint8_t> pack);
  HRESULT Fail(const std::string& text);
  // A caught failure: traced, shown, and the command's description.
  HRESULT Caught(const char* function, const std::string& text, int clause);
  wxWindow* Owner() const;

  ICaptureHost* host_ = nullptr;
  std::string errorText_;
};

// The database a capture stores into: the one the main program has open,
// opened anew in this process, else the fallback database; null when there
// is none.
CComPtr<IUserTable> FindCaptureDatabase(ISharedSettings* settings);
// The folder a remembered id names, else the default folder.
CComPtr<ILIFolder> RememberedFolder(ISharedSettings* settings, IUserTable* database, const char* name,
                                    std::int32_t defaultFolder);
// The name of a page's pack: its title made a file name, else its host's,
// else "page".
std::string PackFileName(const std::string& title, const std::string& location);
