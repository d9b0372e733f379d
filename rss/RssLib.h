#pragma once
// The feed engine's identities: the class ids and ProgIDs under which the
// library registers, the enumerations its interfaces use and the one result
// code of its own.
//
// The ids are written into the class registrations and were compiled into
// every client of the engine, so none of them can change.

#include "Platform/ComBase.h"
#include "SRC/DownState.h"

#include <cstdint>

namespace RssLib {

// The type library the interfaces belong to (version 2.0).
inline constexpr GUID LIBID_RssLib = GuidLiteral("{4DE34D12-F6AA-4638-9040-9477DEC57855}");
// Both creatable classes carry this application id.
inline constexpr GUID APPID_Rss = GuidLiteral("{BF4EC877-E9B7-42DF-BA3D-E05170FE73A1}");

// RssManager: the entry to one feed database.
inline constexpr CLSID CLSID_RssManager = GuidLiteral("{AB31FD94-2752-412B-9F40-45B5648C8B41}");
inline constexpr const char* kRssManagerProgId = "Rss.RssManager.2";
inline constexpr const char* kRssManagerVersionIndependentProgId = "Rss.RssManager";

// OPML: one OPML document.
inline constexpr CLSID CLSID_OPML = GuidLiteral("{CC169A8F-EE35-4188-A940-47C1433F7F18}");
inline constexpr const char* kOpmlProgId = "Rss.OPML.2";
inline constexpr const char* kOpmlVersionIndependentProgId = "Rss.OPML";

// A folder name, channel name or feed address that already exists where it
// must be unique. Returned without error info.
inline constexpr HRESULT RSS_E_DUPLICATE = MakeHResult(0x80110438);

} // namespace RssLib

// The read state of an item as the feed views store it: 0 for an item not
// yet read (the value every new item gets), emNoRead (1) once it was read.
enum RI_STATE : std::int32_t {
    emNoRead = 1,
};

// The values of an item (IRssItem::get_Value), in the column order of the
// item table.
enum RI_Field : std::int32_t {
    emITID = 0,
    emCNID = 1,
    emState = 2,
    emDownTime = 3,
    emTitle = 4,
    emLink = 5,
    emDescription = 6,
    emAuthor = 7,
    emCategory = 8,
    emComments = 9,
    emEnclosure = 10,
    emGuid = 11,
    emPubDate = 12,
    emRIFieldCount = 13,
};

// Where a channel's download stands (the download manager's events):
// DownState, shared with the auto-update server.
