#include "FolIO/LIAdjunct.h"

#include "FolIO/EngineCall_p.h"
#include "FolIO/SqlRows_p.h"
#include "FolIO/UserTable.h"
#include "Platform/IStream.h"

#include <filesystem>

using FolIO::EngineCall;

namespace {

// The name a kept file gets, and the file the engine keeps under it.
std::string KeepFile(const FolIO::AttachmentStore& store, const Variant& data, const std::string& fileName,
                     std::int32_t tag)
{
    if (tag & kAdjunctKeptCopy) {
        if (data.Type() != VT_BSTR)
            throw CComError(E_INVALIDARG, "附件链接必须是文本");
        return store.KeptName(std::filesystem::path(data.StringValue()));
    }
    if (data.Type() == VT_BSTR) {
        const std::filesystem::path source(data.StringValue());
        return store.StoreFile(source, fileName.empty() ? source.filename().string() : fileName);
    }
    if (data.Type() == VT_UNKNOWN || data.Type() == VT_DISPATCH) {
        CComQIPtr<IStream> stream(data.ObjectValue().Get());
        if (!stream)
            throw CComError(E_INVALIDARG, "附件数据不是文件或数据流");
        if (fileName.empty())
            throw CComError(E_INVALIDARG, "保存数据流需要文件名");
        return store.StoreStream(stream, fileName);
    }
    throw CComError(E_INVALIDARG, "附件数据不是文件或数据流");
}

constexpr const char* kInsertRow = "INSERT INTO Adjunct(TableID,LIID,Title,Link,Describe,Tag) VALUES(1,?,?,?,?,?)";

void CheckKind(std::int32_t tag)
{
    const std::int32_t kind = tag & kAdjunctKindMask;
    if (kind < kAdjunctFullText || kind > kAdjunctPicture)
        throw CComError(E_INVALIDARG, "附件类型无效：" + std::to_string(tag));
}

} // namespace

CLIAdjunct::CLIAdjunct(CUserTable* database, AdjunctRecord row) : database_(database), row_(std::move(row)) {}

std::vector<CComPtr<CLIAdjunct>> CLIAdjunct::LoadOf(CUserTable* database, std::int32_t liid)
{
    std::vector<CComPtr<CLIAdjunct>> adjuncts;
    auto rows = database->Sql().Query("SELECT ADID,LIID,Title,Link,Describe,Tag FROM Adjunct WHERE TableID=1 AND LIID=? "
                                      "ORDER BY ADID",
                                      {Variant(liid)});
    for (; !FolIO::AtEnd(rows); FolIO::Next(rows))
        adjuncts.push_back(MakeComObject<CLIAdjunct>(
            database, AdjunctRecord{FolIO::IntColumn(rows, 0), FolIO::IntColumn(rows, 1), FolIO::TextColumn(rows, 2),
                                 FolIO::TextColumn(rows, 3), FolIO::TextColumn(rows, 4), FolIO::IntColumn(rows, 5)}));
    return adjuncts;
}

CComPtr<CLIAdjunct> CLIAdjunct::Add(CUserTable* database, std::int32_t liid, const std::string& title,
                                    const Variant& data, const std::string& fileName, std::int32_t tag)
{
    CheckKind(tag);
    auto lock = database->Lock();
    const SqlConnection& sql = database->Sql();
    if (sql.Scalar("SELECT EXISTS(SELECT 1 FROM Literature WHERE LIID=?)", {Variant(liid)}) != "1")
        throw CComError(E_INVALIDARG, "题录不存在：" + std::to_string(liid));

    const FolIO::AttachmentStore store = database->Attachments();
    AdjunctRecord row{0, liid, title, {}, {}, tag & ~kAdjunctKeptCopy};
    if (tag & kAdjunctSaveToDB)
        row.link = KeepFile(store, data, fileName, tag);
    else if (data.Type() == VT_BSTR)
        row.link = data.StringValue();
    else
        throw CComError(E_INVALIDARG, "附件链接必须是文本");
    try {
        sql.Execute(kInsertRow, {Variant(liid), Variant(title), Variant(row.link), Variant(std::string()), Variant(row.tag)});
        row.adid = static_cast<std::int32_t>(sql.LastInsertId());
    } catch (...) {
        if (tag & kAdjunctSaveToDB)
            store.Remove(row.link);
        throw;
    }
    if (tag & kAdjunctSaveToDB)
        store.RemoveUnlessCommitted(sql, row.link);
    return MakeComObject<CLIAdjunct>(database, std::move(row));
}

std::int32_t CLIAdjunct::AddLinkRow(CUserTable* database, std::int32_t liid, const std::string& title,
                                    const std::string& link, const std::string& describe, std::int32_t tag)
{
    CheckKind(tag);
    const SqlConnection& sql = database->Sql();
    sql.Execute(kInsertRow, {Variant(liid), Variant(title), Variant(link), Variant(describe),
                             Variant(tag & ~(kAdjunctKeptCopy | kAdjunctSaveToDB))});
    return static_cast<std::int32_t>(sql.LastInsertId());
}

std::int32_t CLIAdjunct::AddMissingFileRow(CUserTable* database, std::int32_t liid, const std::string& title,
                                           const std::string& name, const std::string& describe, std::int32_t tag)
{
    CheckKind(tag);
    // A name from another machine: only its last part, never a path.
    std::string plain = name;
    if (const std::size_t slash = plain.find_last_of("/\\"); slash != std::string::npos)
        plain.erase(0, slash + 1);
    if (plain.empty() || plain == "." || plain == "..")
        plain = "附件";
    FolIO::AttachmentStore::CheckFileName(plain);
    const FolIO::AttachmentStore store = database->Attachments();
    const SqlConnection& sql = database->Sql();
    const std::filesystem::path wanted(plain);
    const std::string stem = wanted.stem().string();
    const std::string extension = wanted.extension().string();
    std::string free = plain;
    for (int n = 1;; ++n) {
        std::error_code error;
        const bool onDisk = std::filesystem::exists(std::filesystem::symlink_status(store.PathOf(free), error));
        const bool named = sql.Scalar("SELECT EXISTS(SELECT 1 FROM Adjunct WHERE Link=? AND (Tag&?)<>0)",
                                      {Variant(free), Variant(kAdjunctSaveToDB)}) == "1";
        if (!onDisk && !named)
            break;
        free = stem + "(" + std::to_string(n) + ")" + extension;
    }
    sql.Execute(kInsertRow, {Variant(liid), Variant(title), Variant(free), Variant(describe),
                             Variant((tag & ~kAdjunctKeptCopy) | kAdjunctSaveToDB)});
    return static_cast<std::int32_t>(sql.LastInsertId());
}

std::string CLIAdjunct::Link() const
{
    return Kept() ? database_->Attachments().PathOf(row_.link).string() : row_.link;
}

void CLIAdjunct::WriteColumn(const char* column, const std::string& value)
{
    database_->Sql().Execute(std::string("UPDATE Adjunct SET ") + column + "=? WHERE ADID=?",
                             {Variant(value), Variant(row_.adid)});
}

HRESULT CLIAdjunct::GetId(std::int32_t* id)
{
    if (!id)
        return E_POINTER;
    *id = row_.adid;
    return S_OK;
}

HRESULT CLIAdjunct::GetTitle(std::string* title)
{
    if (!title)
        return E_POINTER;
    *title = row_.title;
    return S_OK;
}

HRESULT CLIAdjunct::PutTitle(const std::string& title)
{
    return EngineCall("LIAdjunct", [&] {
        WriteColumn("Title", title);
        row_.title = title;
        return S_OK;
    });
}

HRESULT CLIAdjunct::GetLink(std::string* link)
{
    if (!link)
        return E_POINTER;
    return EngineCall("LIAdjunct", [&] {
        *link = Link();
        return S_OK;
    });
}

HRESULT CLIAdjunct::PutLink(const std::string& link)
{
    return EngineCall("LIAdjunct", [&] {
        if (Kept()) {
            if (link == Link())
                return S_OK;
            throw CComError(E_ACCESSDENIED, "保存在附件文件夹中的文件不能改变链接");
        }
        WriteColumn("Link", link);
        row_.link = link;
        return S_OK;
    });
}

HRESULT CLIAdjunct::GetDescribe(std::string* text)
{
    if (!text)
        return E_POINTER;
    *text = row_.describe;
    return S_OK;
}

HRESULT CLIAdjunct::PutDescribe(const std::string& text)
{
    return EngineCall("LIAdjunct", [&] {
        WriteColumn("Describe", text);
        row_.describe = text;
        return S_OK;
    });
}

HRESULT CLIAdjunct::GetKind(std::int32_t* tag)
{
    if (!tag)
        return E_POINTER;
    *tag = row_.tag;
    return S_OK;
}

HRESULT CLIAdjunct::Delete()
{
    return EngineCall("LIAdjunct", [&] {
        auto lock = database_->Lock();
        const SqlConnection& sql = database_->Sql();
        sql.Execute("DELETE FROM Adjunct WHERE ADID=?", {Variant(row_.adid)});
        // A damaged name never named a file of ours; its removal fails on
        // the name.
        if (Kept())
            database_->Attachments().RemoveWhenCommitted(sql, row_.link);
        return S_OK;
    });
}
