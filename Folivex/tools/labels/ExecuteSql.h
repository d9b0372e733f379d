#pragma once
// ExecuteSql: runs one SQL text (it may hold several statements separated
// by ";") on a database and returns the engine's answer. A failure is
// thrown as a COM error that carries the engine's description, for the
// caller's catch site.

#include "Platform/ComBase.h"

#include <string>

struct ISqlDatabase;

HRESULT ExecuteSql(ISqlDatabase* database, const std::string& sql);
