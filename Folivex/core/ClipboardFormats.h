#pragma once
// The private clipboard and drag formats of the library views. The names are
// registered with the system's clipboard, where other running copies of the
// program look them up by name, so they cannot change.

// Folders as XML, dragged within and between folder trees.
inline constexpr char kFolderDataDragDropFormat[] = "__FolderData_DragDrop__";
// Literature records, dragged from the list onto folders.
inline constexpr char kLiDataDragDropFormat[] = "__LiData_DragDrop__";
