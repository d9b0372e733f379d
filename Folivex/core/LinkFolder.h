#pragma once
// Whether a folder of the current database is the favourites folder (5),
// whose records are links, or lies below it: the folder tree and the
// literature list treat those folders apart.

#include <cstdint>

// Folder 5 is answered without asking the database. Throws CComError when
// no database is open or the database cannot answer (an unknown id).
bool IsLinkFolder(std::int32_t folderId);
