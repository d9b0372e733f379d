#include "FolIO/LINote.h"

#include "FolIO/EngineCall_p.h"
#include "FolIO/SqlRows_p.h"
#include "FolIO/UserTable.h"

using FolIO::EngineCall;

CLINote::CLINote(CUserTable* database, std::int32_t liid, std::int32_t noid, std::string content,
                 std::string fmtContent)
    : database_(database), liid_(liid), noid_(noid), content_(std::move(content)), fmtContent_(std::move(fmtContent))
{
}

CComPtr<CLINote> CLINote::LoadOf(CUserTable* database, std::int32_t liid)
{
    auto rows = database->Sql().Query("SELECT Note.NOID,Note.Content,Note.FmtContent FROM Note JOIN Literature "
                                      "ON Literature.NOID=Note.NOID WHERE Literature.LIID=?",
                                      {Variant(liid)});
    if (FolIO::AtEnd(rows))
        return nullptr;
    return MakeComObject<CLINote>(database, liid, FolIO::IntColumn(rows, 0), FolIO::TextColumn(rows, 1),
                                  FolIO::TextColumn(rows, 2));
}

void CLINote::Write()
{
    if (liid_ <= 0)
        return;
    auto lock = database_->Lock();
    const SqlConnection& sql = database_->Sql();
    if (noid_ > 0) {
        sql.Execute("UPDATE Note SET Content=?,FmtContent=? WHERE NOID=?",
                    {Variant(content_), Variant(fmtContent_), Variant(noid_)});
        return;
    }
    SqlTransaction transaction(sql);
    sql.Execute("INSERT INTO Note(LIID,Content,FmtContent) VALUES(?,?,?)",
                {Variant(liid_), Variant(content_), Variant(fmtContent_)});
    const auto noid = static_cast<std::int32_t>(sql.LastInsertId());
    sql.Execute("UPDATE Literature SET NOID=? WHERE LIID=?", {Variant(noid), Variant(liid_)});
    std::int32_t changed = 0;
    ThrowIfFailed(sql->GetChanges(&changed), ISqlDatabase::kIID);
    if (changed == 0)
        throw CComError(E_FAIL, "题录已被删除：" + std::to_string(liid_));
    transaction.Commit();
    noid_ = noid;
}

void CLINote::RecordStored(std::int32_t liid)
{
    liid_ = liid;
    if (written_)
        Write();
}

HRESULT CLINote::GetContent(std::string* text)
{
    if (!text)
        return E_POINTER;
    *text = content_;
    return S_OK;
}

HRESULT CLINote::SetContent(const std::string& text)
{
    return EngineCall("LINote", [&] {
        const std::string old = std::exchange(content_, text);
        try {
            Write();
        } catch (...) {
            content_ = old;
            throw;
        }
        written_ = true;
        return S_OK;
    });
}

HRESULT CLINote::GetFmtContent(std::string* text)
{
    if (!text)
        return E_POINTER;
    *text = fmtContent_;
    return S_OK;
}

HRESULT CLINote::SetFmtContent(const std::string& text)
{
    return EngineCall("LINote", [&] {
        const std::string old = std::exchange(fmtContent_, text);
        try {
            Write();
        } catch (...) {
            fmtContent_ = old;
            throw;
        }
        written_ = true;
        return S_OK;
    });
}
