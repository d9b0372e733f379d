/*
 * Passes SQL text to the connection; a null database throws E_POINTER, and success codes go back
 * unchanged.
 */
#include "Folivex/tools/labels/ExecuteSql.h"

#include "FolIO/ISqlDatabase.h"
#include "Platform/ComError.h"

HRESULT ExecuteSql(ISqlDatabase* database, const std::string& sql) {
  if (!database) throw CComError(E_POINTER, "No database connection");
  const HRESULT hr = database->Execute(sql);
  if (FAILED(hr)) ThrowIfFailed(hr, ISqlDatabase::kIID);
  return hr;
}
