#pragma once
// The automation interface of the running main program (coclass FvManager,
// class id SysManagerClasses::FvManager): other programs of the system and
// outside clients select and refresh folders and records after they stored
// something in a database, ask for the selected records, impact factors
// and the main window. Every method runs on the user-interface thread and
// works by sending messages to registered windows; none changes data.
//
// Other processes reach it over the session bus (FvManager.xml,
// CFvManagerServer); its events are signals there. The interface ids are
// those the clients were built with.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>

struct IFvManager : IDispatch {
    static constexpr IID kIID = GuidLiteral("{E89DD34F-7E34-47D3-BF40-C78458C4D70A}");

    // The current database as IDispatch; E_FAIL and null with none open.
    virtual HRESULT get_UserTable(IDispatch** pVal) = 0;
    // The records selected in the literature list, as an IUnknownCollection
    // of ILIRecord.
    virtual HRESULT GetSelectLI(IUnknown** ppLIColl) = 0;
    // Restores a minimised main frame and brings it to the front.
    virtual HRESULT ActiveFolivex(std::int32_t lParam) = 0;
    virtual HRESULT SelectFolder(ULONG dwFOID, ULONG dwLIID, VARIANT_BOOL bForce) = 0;
    virtual HRESULT RefreshFolder(ULONG dwFOID) = 0;
    // Starts a full-text request for the record on the full-text page.
    virtual HRESULT AppealCome(ULONG dwLIID) = 0;
    virtual HRESULT SelectLIRecord(ULONG dwLIID, VARIANT_BOOL bVal) = 0;
    // Shows the records of an id list ("12,15") with dwSelLIID current and
    // selects a folder that holds it. A text that is not a list of ids is
    // refused with E_INVALIDARG before anything happens.
    virtual HRESULT SelectLIRecords(const std::string& strLIIDs, ULONG dwSelLIID, VARIANT_BOOL bVal) = 0;
    // 0 (or anything that converts to it) shows the literature page.
    virtual HRESULT SelectTabPage(const Variant& vPage) = 0;
    virtual HRESULT GetMainHWND(ULONG* pVal) = 0;
    virtual HRESULT ActiveWord(std::int32_t lParam) = 0;
    // The impact factor of a journal by nType 0 title, 1 abbreviation or
    // translated title, 2 ISSN; *pValue stays as passed when none is found.
    virtual HRESULT GetFactor(const std::string& bstrText, ULONG nType, std::string* pValue) = 0;
};

// The events of FvManager, raised when the current database is about to
// close and after another one was opened; pDatabase is its IUserTable.
struct _IFvManagerEvents : IDispatch {
    static constexpr IID kIID = GuidLiteral("{861157B6-0027-422D-AE40-5CE5F3FCC293}");

    virtual HRESULT OnOpenDB(IDispatch* pDatabase) = 0;
    virtual HRESULT OnCloseDB(IDispatch* pDatabase) = 0;
};
