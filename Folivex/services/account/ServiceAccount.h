#pragma once
// CServiceAccount: the user's account of the online service, which the
// full-text requests and the cloud backup send with their calls. The user id
// is kept in the user's profile; the password never goes into "Config.xml",
// an INI file or the trace log: with "记住密码" it lies in a file beside the
// profile that only the user may read, without it in memory for this run.
//
// A service command asks for the account with Ensure, which shows the
// account dialog (registered by the windows, SetPrompt) when none is kept.
// Used on the user-interface thread; the values it hands out are copies.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class wxWindow;

struct ServiceAccountValue {
  std::string userId;
  std::string password;
  bool operator==(const ServiceAccountValue&) const = default;
};

class CServiceAccount {
 public:
  // Asks the user for the account, proposing `proposal`; `refused` says the
  // service has just turned the proposal down. The prompt keeps what the
  // user confirmed (Store) and returns it; nothing when the user cancelled.
  using Prompt = std::function<std::optional<ServiceAccountValue>(wxWindow* parent, const ServiceAccountValue& proposal,
                                                                  bool refused)>;

  // The process's account.
  static CServiceAccount& Get();
  static void SetPrompt(Prompt prompt);

  // The account kept now: nothing without a user id or password.
  std::optional<ServiceAccountValue> Stored() const;
  // The user id kept, even without a password; empty when none.
  std::string GetUserId() const;
  // True when the password is kept in its file (the "记住密码" the dialog
  // shows next).
  bool IsRemembered() const;

  // Keeps the account for this run at once, then writes the user id into the
  // profile and, with `remember`, the password into its file (without it,
  // an old file is removed). False when something could not be written:
  // `failure` then names it, and the account still serves this run.
  bool Store(const ServiceAccountValue& account, bool remember, std::string* failure);
  // Forgets the password of this run (the one kept in the file stays).
  void ForgetSessionPassword();

  // The kept account, else the one the user enters; nothing when the user
  // cancels.
  std::optional<ServiceAccountValue> Ensure(wxWindow* parent);
  // After the service refused a login: the dialog once more, proposing the
  // refused account; nothing when the user cancels.
  std::optional<ServiceAccountValue> AskAgain(wxWindow* parent);

  // The password file beside the profile.
  static std::filesystem::path GetPasswordPath();

 private:
  std::optional<ServiceAccountValue> AskUser(wxWindow* parent, bool refused);

  std::optional<std::string> sessionPassword_;
};
