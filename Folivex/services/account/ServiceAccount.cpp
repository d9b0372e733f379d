#include "Folivex/services/account/ServiceAccount.h"

#include <fstream>
#include <iterator>

#include "Folivex/core/FolivexAppProfile.h"
#include "Folivex/core/ProxyPasswordStore.h"

namespace {

// The profile's key of the user id; the password has no key anywhere.
constexpr const char* kSection = "ServiceAccount";
constexpr const char* kUserIdEntry = "UserId";

CServiceAccount::Prompt& PromptHolder() {
  static CServiceAccount::Prompt prompt;
  return prompt;
}

std::optional<std::string> ReadPasswordFile() {
  std::ifstream in(CServiceAccount::GetPasswordPath(), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

CServiceAccount& CServiceAccount::Get() {
  static CServiceAccount account;
  return account;
}

void CServiceAccount::SetPrompt(Prompt prompt) { PromptHolder() = std::move(prompt); }

std::filesystem::path CServiceAccount::GetPasswordPath() {
  std::filesystem::path path = AppProfile().GetPath();
  path.replace_extension(".account");
  return path;
}

std::string CServiceAccount::GetUserId() const { return AppProfile().GetProfileString(kSection, kUserIdEntry); }

bool CServiceAccount::IsRemembered() const { return ReadPasswordFile().has_value(); }

std::optional<ServiceAccountValue> CServiceAccount::Stored() const {
  ServiceAccountValue value{GetUserId(), sessionPassword_.value_or(std::string())};
  if (!sessionPassword_) value.password = ReadPasswordFile().value_or(std::string());
  if (value.userId.empty() || value.password.empty()) return std::nullopt;
  return value;
}

bool CServiceAccount::Store(const ServiceAccountValue& account, bool remember, std::string* failure) {
  sessionPassword_ = account.password;
  Platform::Profile profile = AppProfile();
  if (!profile.WriteProfileString(kSection, kUserIdEntry, account.userId)) {
    if (failure) *failure = profile.GetPath().string();
    return false;
  }
  const std::filesystem::path path = GetPasswordPath();
  if (!WriteUserOnlyFile(path, remember ? std::string_view(account.password) : std::string_view())) {
    if (failure) *failure = path.string();
    return false;
  }
  return true;
}

void CServiceAccount::ForgetSessionPassword() { sessionPassword_.reset(); }

std::optional<ServiceAccountValue> CServiceAccount::AskUser(wxWindow* parent, bool refused) {
  const Prompt& prompt = PromptHolder();
  if (!prompt) return std::nullopt;
  ServiceAccountValue proposal = Stored().value_or(ServiceAccountValue{GetUserId(), {}});
  return prompt(parent, proposal, refused);
}

std::optional<ServiceAccountValue> CServiceAccount::Ensure(wxWindow* parent) {
  if (auto stored = Stored()) return stored;
  return AskUser(parent, false);
}

std::optional<ServiceAccountValue> CServiceAccount::AskAgain(wxWindow* parent) { return AskUser(parent, true); }
