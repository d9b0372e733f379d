#pragma once
// The upgrade of a literature database made by version 3 (or earlier) to the
// schema of version "4.0": the class label tables, the auto-update history,
// five record columns and the three built-in search strategies.

#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"

// The schema version that this program reads and writes.
inline constexpr const char* kCurrentSchemaVersion = "4.0";

// Runs the upgrade, gives a database without a readable "TID" a new one and
// sets the named value "Version" to "4.0" in one transaction, so the file is either upgraded and marked or not changed at
// all. False when the engine declined (a result that is neither success nor
// failure); a failing engine call is rolled back and thrown as CComError.
bool UpgradeDatabaseSchema(IUserTable* database);
// The same on the database's SQL connection.
bool UpgradeDatabaseSchema(ISqlDatabase* connection);

// Gives a database without a readable "TID" a new one, in a transaction of
// its own; a database that has one is left as it is. False when the engine
// declined; a failing engine call is rolled back and thrown as CComError.
bool GiveDatabaseIdentity(IUserTable* database);
