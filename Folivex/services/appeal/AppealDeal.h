#pragma once
// CAppealDeal: the program's client of the full-text request service. It
// logs in and reads the account's balance, submits requests, asks for the
// state of submitted requests, cancels them and fetches delivered full
// texts. One object per process (GetAppealDeal).
//
// Calls are serialised: the request list's background refresh runs on a
// worker while the windows submit or fetch on the user-interface thread, so
// each call holds the client for its whole exchange and hands its results
// back by value. A failure also becomes the last error text, for the windows
// that show it (ErrorManager::GetErrorText).
//
// The addresses come from AppealSettings, read on the user-interface thread
// (the configuration object lives there) and handed to the call, so that a
// worker reads no configuration.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Folivex/services/account/ServiceAccount.h"
#include "Folivex/services/appeal/AppealReply.h"
#include "SRC/Download.h"

struct AppealSettings {
  bool hostConfigured = false;  // "Config.xml" names the service host
  std::string loginUrl;
  std::string commitUrl;
  std::string refreshUrl;
  std::string cancelUrl;
  std::string backupUrl;

  // User-interface thread only.
  static AppealSettings Read();
};

struct AppealOutcome {
  bool ok = false;
  std::string errorText;
  bool refusedByService = false;  // the service answered with its own errMsg
  std::vector<AppealReplyItem> items;  // of a submission or a state query
};

struct AppealFileOutcome {
  bool ok = false;
  std::string errorText;
  std::filesystem::path file;  // the delivered bytes, a new file of the caller's folder
  std::string extension;       // ".pdf", ".caj" ... (AppealFileExtension)
};

class CAppealDeal {
 public:
  // A transfer of an XML reply ends after this long, whatever the server does.
  static constexpr std::chrono::milliseconds kReplyDeadline{60000};
  // A delivered full text may be a large scan, never more than this.
  static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{200} << 20;
  static constexpr std::chrono::milliseconds kFileDeadline{10 * 60 * 1000};

  CAppealDeal() = default;
  virtual ~CAppealDeal() = default;
  CAppealDeal(const CAppealDeal&) = delete;
  CAppealDeal& operator=(const CAppealDeal&) = delete;

  // True when a login succeeded with exactly this account.
  bool IsLogin(const ServiceAccountValue& account) const;

  AppealOutcome Login(const AppealSettings& settings, const ServiceAccountValue& account,
                      const DownloadStopFlag& stop = nullptr);
  // `params` is the form text of the requests without the account fields;
  // its values are already encoded. Uses the account of the last login.
  AppealOutcome Commit(const AppealSettings& settings, const std::string& params, const DownloadStopFlag& stop = nullptr);
  // `query` names requests as MakeAppealQuery writes them.
  AppealOutcome Refresh(const AppealSettings& settings, const std::string& query, const DownloadStopFlag& stop = nullptr);
  AppealOutcome Cancel(const AppealSettings& settings, const std::string& query, const DownloadStopFlag& stop = nullptr);
  // Fetches the full text of one request into a new file of `folder`.
  AppealFileOutcome GetBackFile(const AppealSettings& settings, const std::string& query,
                                const std::filesystem::path& folder, const DownloadStopFlag& stop = nullptr);

  int GetBalance() const;
  int GetLockedPoints() const;
  int GetMinChineseScore() const;
  int GetMinEnglishScore() const;
  std::string GetLoginUserId() const;
  // A submission spent these points.
  void LowerBalance(int points);

 private:
  // One exchange whose reply is XML; a login's account values go to
  // `account`.
  AppealOutcome CallXml(const std::string& url, const std::string& body, bool carriesPassword,
                        const DownloadStopFlag& stop, AppealAccountInfo* account);

  std::mutex callLock_;           // one exchange at a time
  mutable std::mutex stateLock_;  // the account values below, briefly
  bool loggedIn_ = false;
  std::string loginUserId_;
  std::string loginPassword_;
  AppealAccountInfo account_;
};

CAppealDeal& GetAppealDeal();

// "thid=<id>&reftoken=<token>" for each request, joined by "&", the tokens
// percent-encoded.
std::string MakeAppealQuery(const std::vector<std::pair<int, std::string>>& requests);

// Every byte but the unreserved URL characters as "%XX".
std::string EncodeFormValue(std::string_view text);

// Whether a request carrying the password may go to this address: https
// anywhere, plain http only to the machine itself.
bool MayCarryPassword(const std::string& url);

// Keeps a reply the client could not read, for looking into later, in a
// folder of the user's that only the user may read (the default,
// GetRejectedReplyFolder); the newest kKeptRejectedReplies stay. The file's
// path, empty when it could not be written.
inline constexpr std::size_t kKeptRejectedReplies = 20;
std::filesystem::path SaveStreamToTempFile(std::string_view bytes, const std::filesystem::path& folder = {});
std::filesystem::path GetRejectedReplyFolder();
