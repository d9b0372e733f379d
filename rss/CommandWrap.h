#pragma once
// CCommandWrapEx<N>: a statement runner over the feed database with up to N
// bound "?" values. The manager, every folder and channel object and each
// append thread own one, so their bound values never mix.
//
// Statements are printf-style formats into which only numbers go: texts are
// always bound with AddParameter. The numbers are written in the C form
// whatever the process's locale ("%f" of a date stays "45123.500000" under
// a comma locale).
//
// Every failing statement raises CComError with the data engine's error
// info; a wrapper that was never initialised raises E_POINTER. Parameters
// stay bound until ClearParameters: users clear before binding and after
// running.

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FolIO/ISqlDatabase.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/Variant.h"
#include "rss/RssErrors.h"

// printf into a string in the C numeric form.
std::string FormatSql(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatSqlV(const char* format, va_list arguments);

// The leading decimal number of a text (0 without one), as counts come back.
std::int32_t LeadingNumber(const std::string& text);

template<std::size_t N>
class CCommandWrapEx {
public:
    // Creates the statement runner for the database. On failure the reason
    // is logged and left as the last error text and the call's error info
    // ("无法创建CLSID_ECommand对象", or the data engine's own).
    HRESULT Init(ISqlDatabase* database)
    {
        m_pCommand = nullptr;
        parameters_ = nullptr;
        count_ = 0;
        CComPtr<ISqlCommand> command;
        HRESULT hr = CreateInstance(CLSID_ECommand, &command);
        if (FAILED(hr)) {
            TakeErrorInfo();
            LogFailedCreation("CCommandWrapEx<128>::Init", __LINE__, hr, "m_pCommand.CreateInstance(CLSID_ECommand)");
            SetComErrorText("无法创建CLSID_ECommand对象");
            return hr;
        }
        CComPtr<ISqlParameters> parameters;
        hr = command->SetDatabase(database);
        if (SUCCEEDED(hr))
            hr = command->Parameters(&parameters);
        if (FAILED(hr))
            return hr;
        m_pCommand = command;
        parameters_ = parameters;
        return S_OK;
    }

    void ClearParameters()
    {
        count_ = 0;
        if (parameters_)
            parameters_->Clear();
    }

    void AddParameter(const std::string& text) { Add(Variant(text)); }
    void AddDateParameter(double date) { Add(Variant::Date(date)); }

    HRESULT Execute(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list arguments;
        va_start(arguments, format);
        const std::string sql = FormatSqlV(format, arguments);
        va_end(arguments);
        return Check(Command()->Execute(sql));
    }

    std::int32_t ExecuteInt(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list arguments;
        va_start(arguments, format);
        const std::string sql = FormatSqlV(format, arguments);
        va_end(arguments);
        std::string value;
        Check(Command()->ExecuteScalar(sql, &value));
        return LeadingNumber(value);
    }

    CComPtr<ISqlRecordset> ExecuteQuery(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list arguments;
        va_start(arguments, format);
        const std::string sql = FormatSqlV(format, arguments);
        va_end(arguments);
        CComPtr<ISqlRecordset> recordset;
        Check(Command()->ExecuteQuery(sql, &recordset));
        return recordset;
    }

private:
    ISqlCommand* Command() const
    {
        if (!m_pCommand)
            ThrowIfFailed(E_POINTER, "CCommandWrapEx<128>: not initialised");
        return m_pCommand;
    }

    static HRESULT Check(HRESULT hr)
    {
        if (FAILED(hr))
            ThrowIfFailed(hr, ISqlCommand::kIID);
        return hr;
    }

    void Add(Variant value)
    {
        if (!parameters_)
            ThrowIfFailed(E_POINTER, "CCommandWrapEx<128>: not initialised");
        if (count_ >= N)
            ThrowIfFailed(E_INVALIDARG, "CCommandWrapEx<128>: too many parameters");
        slots_[count_] = std::move(value);
        Check(parameters_->Add(&slots_[count_]));
        ++count_;
    }

    CComPtr<ISqlCommand> m_pCommand;
    CComPtr<ISqlParameters> parameters_;
    std::array<Variant, N> slots_;
    std::size_t count_ = 0;
};
