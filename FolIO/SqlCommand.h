#pragma once
// SqlCommand: the `ECommand` class (ISqlCommand with its ISqlParameters).
//
// A command runs statements on the database it was given, with the values
// added to its parameter collection bound to their "?" marks. The values
// are copied when they are added, so the caller's slots may change or go
// afterwards.

#include "FolIO/ISqlDatabase.h"
#include "Platform/ComObject.h"

class SqlCommand final : public CComObjectRoot<ISqlCommand, ISqlParameters, ISupportErrorInfo> {
public:
    HRESULT SetDatabase(ISqlDatabase* database) override;
    HRESULT Parameters(ISqlParameters** parameters) override;
    HRESULT Execute(const std::string& sql) override;
    HRESULT ExecuteScalar(const std::string& sql, std::string* value) override;
    HRESULT ExecuteQuery(const std::string& sql, ISqlRecordset** recordset) override;

    HRESULT Add(const Variant* slot) override;
    HRESULT Clear() override;
    HRESULT GetCount(std::int32_t* count) override;

    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

private:
    // E_POINTER with error info when no database was set.
    bool HasDatabase();

    CComPtr<ISqlDatabase> database_;
    SqlParams params_;
};
