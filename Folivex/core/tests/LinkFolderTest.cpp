/*
 * Checks which folders count as link folders: the favourites folder and whatever lies below it, at
 * any depth tried here. IsLinkFolder takes just an id and finds the database through the system
 * manager, so a test must call OpenDatabase before asking about other folders. The fixture resets
 * the manager at the end.
 */
#include "Folivex/core/LinkFolder.h"

#include <gtest/gtest.h>

#include "FolIO/DatabaseFile.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

class LinkFolderTest : public testing::Test {
 protected:
  ~LinkFolderTest() override { CSysManagerHolder::Reset(); }

  CComPtr<IUserTable> OpenDatabase() {
    const std::string path = (home_.Path() / "文献库.fvd").string();
    // Open needs an existing file, so a new database is first made from the build's template.
    FolIO::CreateDatabaseFromTemplate((Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt").string(), path);
    CComPtr<IUserTable> database;
    EXPECT_EQ(CreateInstance(CLSID_UserTable, &database), S_OK);
    EXPECT_EQ(database->Open(path, ""), S_OK);
    GetSysManager()->ReplaceDatabase(database);
    return database;
  }

  static std::int32_t AddFolder(IUserTable* database, std::int32_t parentId, const char* name) {
    CComPtr<ILIFolder> parent, child;
    ThrowIfFailed(database->GetFolder(parentId, &parent));
    ThrowIfFailed(parent->AddChildFolder(name, &child));
    std::int32_t id = 0;
    ThrowIfFailed(child->GetId(&id));
    return id;
  }

  // Must stay above settings_, whose initialiser uses the path of this folder.
  TempProgramFolder home_;
  ScopedEnv settings_{"FOLIVEX_SHARED_SETTINGS", (home_.Path() / "SharedSettings.json").c_str()};
};

TEST_F(LinkFolderTest, TheFavouritesFolderAndWhatLiesBelowIt) {
  EXPECT_TRUE(IsLinkFolder(kFavouritesFolder)) << "without asking, with no database open";
  // A user folder can be judged only by looking it up, so this throws where the favourites id is
  // answered at once.
  EXPECT_THROW(IsLinkFolder(kFirstUserFolder), CComError) << "no database";

  const CComPtr<IUserTable> database = OpenDatabase();
  const std::int32_t links = AddFolder(database, kFavouritesFolder, "链接");
  // Two levels down, so checking just the direct parent would not be enough.
  const std::int32_t deeper = AddFolder(database, links, "更深");
  const std::int32_t other = AddFolder(database, kRootFolder, "其他");
  const struct {
    std::int32_t id;
    bool expected;
  } cases[] = {{kFavouritesFolder, true}, {links, true}, {deeper, true}, {other, false}, {kRootFolder, false}};
  for (const auto& c : cases) EXPECT_EQ(IsLinkFolder(c.id), c.expected) << c.id;
  EXPECT_THROW(IsLinkFolder(987654), CComError) << "an id the database does not know";
}

}  // namespace
