#pragma once
// SysTable: the system data that ships beside the program, the journal file
// "Magazine.fvs" (tables MagazineCN and MagazineEN with the journals' impact
// factors) and the subject-heading file "MeSH.fvs". Both are read-only SQLite
// files made at build time; the program opens them once at start-up and
// reads them through their ISqlDatabase connections.

#include "Platform/ComBase.h"

#include <string>

// Stored in the programs' class registrations: cannot change.
constexpr CLSID CLSID_SysTable = GuidLiteral("{1BABC7AA-B01A-40D7-8840-41519062E4F5}");

struct ISysTable : IUnknown {
    static constexpr IID kIID = GuidLiteral("{97804BF2-91E6-4B56-BE40-6DD438CF633C}");

    // Opens both files read-only. A missing or unreadable file, or one that
    // is not a database, fails with its path in the error info and leaves the
    // files opened before in place.
    virtual HRESULT LoadDataFiles(const std::string& journalFile, const std::string& meshFile) = 0;

    // The journal file's connection, to be asked for ISqlDatabase;
    // E_UNEXPECTED before LoadDataFiles succeeded.
    virtual HRESULT GetJournalDatabase(IUnknown** database) = 0;
    // The subject-heading file's connection, likewise.
    virtual HRESULT GetMeshDatabase(IUnknown** database) = 0;
};
