#include "FolIO/SqlCommand.h"

#include "Platform/ComError.h"

namespace {
constexpr const char* kSqlCommandSource = "ECommand";
}

bool SqlCommand::HasDatabase()
{
    if (database_)
        return true;
    SetErrorInfo("the command has no database", kSqlCommandSource);
    return false;
}

HRESULT SqlCommand::SetDatabase(ISqlDatabase* database)
{
    database_ = database;
    return S_OK;
}

HRESULT SqlCommand::Parameters(ISqlParameters** parameters)
{
    if (!parameters)
        return E_POINTER;
    *parameters = this;
    AddRef();
    return S_OK;
}

HRESULT SqlCommand::Execute(const std::string& sql)
{
    return HasDatabase() ? database_->Execute(sql, params_) : E_POINTER;
}

HRESULT SqlCommand::ExecuteScalar(const std::string& sql, std::string* value)
{
    return HasDatabase() ? database_->ExecuteScalar(sql, params_, value) : E_POINTER;
}

HRESULT SqlCommand::ExecuteQuery(const std::string& sql, ISqlRecordset** recordset)
{
    return HasDatabase() ? database_->Query(sql, params_, recordset) : E_POINTER;
}

HRESULT SqlCommand::Add(const Variant* slot)
{
    if (!slot)
        return E_POINTER;
    params_.push_back(*slot);
    return S_OK;
}

HRESULT SqlCommand::Clear()
{
    params_.clear();
    return S_OK;
}

HRESULT SqlCommand::GetCount(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    *count = static_cast<std::int32_t>(params_.size());
    return S_OK;
}

HRESULT SqlCommand::InterfaceSupportsErrorInfo(const IID& iid)
{
    return iid == ISqlCommand::kIID || iid == ISqlParameters::kIID ? S_OK : S_FALSE;
}
