// The service account against a profile folder of the test's own: where the
// user id and the password go, that the password is readable only by the
// user and never lands in the profile, and the prompt's part.
#include "Folivex/services/account/ServiceAccount.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Folivex/core/FolivexAppProfile.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::ReadBytes;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

class ServiceAccountTest : public ::testing::Test {
 protected:
  void SetUp() override { CServiceAccount::Get().ForgetSessionPassword(); }
  void TearDown() override {
    CServiceAccount::SetPrompt({});
    CServiceAccount::Get().ForgetSessionPassword();
  }
  TempProgramFolder folder_;
  ScopedEnv profile_{"FOLIVEX_PROFILE_DIR", (folder_.Path() / "profile").c_str()};
};

TEST_F(ServiceAccountTest, RememberedPasswordLivesInAUserOnlyFileNotInTheProfile) {
  CServiceAccount& account = CServiceAccount::Get();
  ASSERT_TRUE(account.Store({"reader", "p&ss=%word"}, true, nullptr));
  account.ForgetSessionPassword();  // as a new run would
  EXPECT_EQ(account.Stored(), (ServiceAccountValue{"reader", "p&ss=%word"}));
  EXPECT_TRUE(account.IsRemembered());

  struct stat info {};
  ASSERT_EQ(::stat(CServiceAccount::GetPasswordPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
  EXPECT_EQ(ReadBytes(AppProfile().GetPath()).find("p&ss"), std::string::npos);
}

TEST_F(ServiceAccountTest, WithoutRememberThePasswordServesThisRunOnlyAndAnOldFileGoes) {
  CServiceAccount& account = CServiceAccount::Get();
  ASSERT_TRUE(account.Store({"reader", "old"}, true, nullptr));
  ASSERT_TRUE(account.Store({"reader", "new"}, false, nullptr));
  EXPECT_EQ(account.Stored(), (ServiceAccountValue{"reader", "new"}));
  EXPECT_FALSE(std::filesystem::exists(CServiceAccount::GetPasswordPath()));
  account.ForgetSessionPassword();
  EXPECT_FALSE(account.Stored());
  EXPECT_EQ(account.GetUserId(), "reader");
}

TEST_F(ServiceAccountTest, AFailedWriteIsReportedAndTheAccountStillServesTheRun) {
  // A folder where the password file should be makes the write fail.
  std::filesystem::create_directories(CServiceAccount::GetPasswordPath().string() + ".new");
  std::filesystem::create_directories(CServiceAccount::GetPasswordPath() / "blocked");
  std::string failure;
  EXPECT_FALSE(CServiceAccount::Get().Store({"reader", "pw"}, true, &failure));
  EXPECT_EQ(failure, CServiceAccount::GetPasswordPath().string());
  EXPECT_EQ(CServiceAccount::Get().Stored(), (ServiceAccountValue{"reader", "pw"}));
}

TEST_F(ServiceAccountTest, EnsureAsksOnlyWhenNothingIsKeptAndAskAgainProposesTheRefusedAccount) {
  int asked = 0;
  bool lastRefused = false;
  ServiceAccountValue lastProposal;
  CServiceAccount::SetPrompt([&](wxWindow*, const ServiceAccountValue& proposal, bool refused)
                                 -> std::optional<ServiceAccountValue> {
    ++asked;
    lastRefused = refused;
    lastProposal = proposal;
    if (asked == 1) {
      CServiceAccount::Get().Store({"reader", "pw"}, false, nullptr);
      return ServiceAccountValue{"reader", "pw"};
    }
    return std::nullopt;  // cancelled
  });
  CServiceAccount& account = CServiceAccount::Get();
  EXPECT_EQ(account.Ensure(nullptr), (ServiceAccountValue{"reader", "pw"}));
  EXPECT_EQ(account.Ensure(nullptr), (ServiceAccountValue{"reader", "pw"}));
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(account.AskAgain(nullptr));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(lastRefused);
  EXPECT_EQ(lastProposal, (ServiceAccountValue{"reader", "pw"}));
}

}  // namespace
