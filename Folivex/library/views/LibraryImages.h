#pragma once
// The small pictures of the literature list's rows and of the folder tree's
// nodes, drawn by the program itself, 16 by 16 pixels, in the order the
// list's icon indices (RecordFields.h) and FolderImage name them.

#include <memory>

class wxImageList;

// 24 pictures: read marks 0-5 (unread, read, essence; the same for
// favourites), abstract marks 6 and 7, the user's read marks 8-12 and of
// favourites 13-17, abstract marks with a full text 18 and 19 or a free
// full-text link 20 and 21, and the PDF update's states 22 and 23.
std::unique_ptr<wxImageList> MakeListRowImages();
// kFolderImageCount pictures in the order of FolderImage.
std::unique_ptr<wxImageList> MakeFolderTreeImages();
