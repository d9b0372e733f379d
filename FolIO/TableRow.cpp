/*
 * Reads and writes table rows with SQL text assembled from the column list. Position ties the
 * parts together: a column and its value share an index, and index 0 is the key. Values from
 * ReadAll can enter a row through Assign, and Put changes memory only. Save then inserts or
 * updates depending on Key, while Delete clears the key.
 */
#include "FolIO/TableRow.h"

#include "FolIO/SqlRows_p.h"
#include "FolIO/UserTable.h"

namespace FolIO {

TableRow::TableRow(CUserTable* database, const char* table, std::vector<RowColumn> columns)
    : database_(database), table_(table), columns_(std::move(columns)), values_(columns_.size())
{
}

// Columns id and name with the condition "kind=?" give "SELECT id,name FROM t WHERE kind=? ORDER
// BY id". Only `params` are bound; the names and the condition enter the text as they are.
// `columns` must not be empty, since its first entry gives the order.
std::vector<std::vector<Variant>> TableRow::ReadAll(CUserTable* database, const char* table,
                                                    const std::vector<RowColumn>& columns, const std::string& where,
                                                    const SqlParams& params)
{
    std::string list;
    for (const RowColumn& column : columns)
        list += (list.empty() ? "" : ",") + std::string(column.name);
    auto rows = database->Sql().Query("SELECT " + list + " FROM " + table + (where.empty() ? "" : " WHERE " + where) +
                                          " ORDER BY " + columns.front().name,
                                      params);
    std::vector<std::vector<Variant>> all;
    for (; !AtEnd(rows); Next(rows)) {
        std::vector<Variant> values;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            Variant value = Column(rows, static_cast<int>(i));
            // NULL becomes an empty Variant, so the one IsEmpty test in Bound covers both.
            values.push_back(value.IsNull() ? Variant() : std::move(value));
        }
        all.push_back(std::move(values));
    }
    return all;
}

void TableRow::Assign(std::vector<Variant> values)
{
    // Pads a short row with empty values and cuts a long one, so an index that passes CheckField
    // is also valid in values_.
    values.resize(columns_.size());
    values_ = std::move(values);
}

void TableRow::CheckField(std::int32_t field) const
{
    if (field < 0 || static_cast<std::size_t>(field) >= columns_.size())
        throw CComError(E_INVALIDARG, std::string(table_) + "没有字段 " + std::to_string(field));
}

const Variant& TableRow::Get(std::int32_t field) const
{
    CheckField(field);
    return values_[static_cast<std::size_t>(field)];
}

void TableRow::Put(std::int32_t field, const Variant& value)
{
    CheckField(field);
    // Save chooses between INSERT and UPDATE by the key, so callers may not set it.
    if (field == 0)
        throw CComError(E_INVALIDARG, std::string(table_) + "的编号由数据库给出");
    values_[static_cast<std::size_t>(field)] = value.IsNull() ? Variant() : value;
}

// An empty key, or one that does not convert to an integer, reads as 0, which Save and Delete take
// as "not stored".
std::int64_t TableRow::Key() const
{
    return values_.front().ToInt64().value_or(0);
}

Variant TableRow::Bound(std::size_t field) const
{
    const Variant& value = values_[field];
    if (!value.IsEmpty())
        return value;
    if (columns_[field].required)
        throw CComError(E_INVALIDARG, std::string(table_) + "缺少字段 " + columns_[field].name);
    return columns_[field].whenEmpty;
}

void TableRow::Save()
{
    const SqlConnection& sql = database_->Sql();
    SqlParams params;
    std::string names;
    std::string marks;
    std::string assignments;
    // Starts at 1 to leave out the key. Columns id, a, b give "a,b", "?,?" and "a=?,b=?", so the
    // same parameter order serves both statements.
    for (std::size_t i = 1; i < columns_.size(); ++i) {
        params.push_back(Bound(i));
        names += (i > 1 ? "," : "") + std::string(columns_[i].name);
        marks += i > 1 ? ",?" : "?";
        assignments += (i > 1 ? "," : "") + std::string(columns_[i].name) + "=?";
    }
    // Held past the statement because LastInsertId and GetChanges report on the connection's
    // latest one.
    auto lock = database_->Lock();
    if (Key() == 0) {
        sql.Execute("INSERT INTO " + std::string(table_) + "(" + names + ") VALUES(" + marks + ")", params);
        values_.front() = Variant(static_cast<std::int32_t>(sql.LastInsertId()));
        return;
    }
    // The key goes last, matching the mark in the WHERE clause.
    params.push_back(Variant(Key()));
    sql.Execute("UPDATE " + std::string(table_) + " SET " + assignments + " WHERE " + columns_.front().name + "=?",
                params);
    std::int32_t changed = 0;
    ThrowIfFailed(sql->GetChanges(&changed), ISqlDatabase::kIID);
    // An UPDATE that matches no row still succeeds, so the count is what reveals a deleted row.
    if (changed == 0)
        throw CComError(E_FAIL, std::string(table_) + "的这一行已被删除：" + std::to_string(Key()));
}

void TableRow::Delete()
{
    if (Key() == 0)
        return;
    database_->Sql().Execute("DELETE FROM " + std::string(table_) + " WHERE " + columns_.front().name + "=?",
                             {Variant(Key())});
    // The other values stay, so a later Save inserts them as a new row.
    values_.front() = Variant();
}

} // namespace FolIO
