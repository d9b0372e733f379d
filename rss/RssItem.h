#pragma once
// CRssItem: one row of table `Item` as its thirteen values (RI_Field
// order), exactly as the data engine returned them. Made afresh for every
// read, never cached.

#include <array>

#include "FolIO/ISqlDatabase.h"
#include "Platform/ComObject.h"
#include "rss/IRssItem.h"
#include "rss/RssManager.h"

class CRssItem final : public CComObjectRoot<IRssItem> {
public:
    HRESULT get_State(RI_STATE* pVal) override;
    HRESULT put_State(RI_STATE newVal) override;
    HRESULT get_Value(RI_Field wField, Variant* pVal) override;
    HRESULT Delete() override;

    // Takes the current row of an item SELECT.
    HRESULT InitFromRecordset(CRssManager* manager, ISqlRecordset* recordset);

    ULONG Id() const { return id_; }

private:
    CRssManager* manager_ = nullptr;
    CComPtr<ISqlDatabase> database_;
    ULONG id_ = 0;
    std::array<Variant, emRIFieldCount> values_;
};
