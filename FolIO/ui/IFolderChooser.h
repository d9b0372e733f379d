#pragma once
// FolderChooser: the engine's modal dialog in which the user picks a folder
// of a database (a target for records, a folder to search or analyse).
//
// The caller creates it by CLSID, gives it the database and optionally the
// folder to preselect, options, and a callback that may refuse a folder,
// then shows it. Only S_OK from ShowDialog means the user chose a folder;
// GetSelectedFolder then gives it. Everything runs on the user-interface
// thread.

#include "Platform/ComBase.h"
#include "Platform/WindowMessages.h"

#include <cstdint>

struct ILIFolder;
struct IUserTable;

// Stored in the programs' class registrations: cannot change.
constexpr CLSID CLSID_FolderChooser = GuidLiteral("{B49B43BB-A496-462C-9140-D910A0410A0E}");

// SetOptions bits; the program's callers pass combinations of these.
enum FolderChooserOption : std::int32_t {
    // The root folder (the whole database) may be chosen.
    kChooserAllowRoot = 0x2,
    // The tree opens with every folder unfolded.
    kChooserExpandAll = 0x10000,
};

// SetMode: picking one folder is the only mode.
constexpr std::int32_t kChooserSingleFolder = 0;

// A caller's check of the folder the user confirms.
struct ISelectLIFolderCB : IUnknown {
    static constexpr IID kIID = GuidLiteral("{23B2B6EB-E70E-42FF-89FB-88FACB9C00A8}");

    // Asked on the user-interface thread each time the user confirms a
    // folder while ShowDialog runs. S_FALSE refuses it (the callback tells
    // the user why, in a message owned by `chooser`) and the dialog stays
    // open; S_OK accepts it.
    virtual HRESULT CheckFolder(std::int32_t folderId, HWND chooser) = 0;
};

struct IFolderChooser : IUnknown {
    static constexpr IID kIID = GuidLiteral("{695EC55C-87A1-4C51-B740-98E402DC309D}");

    virtual HRESULT SetDatabase(IUserTable* database) = 0;
    // The folder selected when the dialog opens; null selects the root.
    virtual HRESULT SetSelectedFolder(ILIFolder* folder) = 0;
    // The folder chosen (after S_OK from ShowDialog) or preselected; S_FALSE
    // and null when there is none.
    virtual HRESULT GetSelectedFolder(ILIFolder** folder) = 0;
    // FolderChooserOption bits; other bits are ignored.
    virtual HRESULT SetOptions(std::int32_t options) = 0;
    // E_INVALIDARG for a mode other than kChooserSingleFolder.
    virtual HRESULT SetMode(std::int32_t mode) = 0;
    // The callback (may be null) is held only until ShowDialog returns.
    virtual HRESULT SetCallback(ISelectLIFolderCB* callback) = 0;
    // Shows the dialog, owned by `owner` (may be null). S_OK when the user
    // chose a folder, S_FALSE when they cancelled; E_UNEXPECTED without a
    // database.
    virtual HRESULT ShowDialog(HWND owner) = 0;
};
