#pragma once
// The journal tree's pictures, drawn by the program: 0/1 a subject branch
// (closed, open), 2/3 a journal, 4/5 the bookmark branch, 6/7 a bookmarked
// journal; the bookmark marks 8 (bookmarked) and 9 (offered), and a blank
// one where a journal shows no mark.

#include <wx/imaglist.h>

wxImageList* CreateJournalTreeImages();
// Three marks, in the order of the tree's item states: bookmarked, offered,
// none.
wxImageList* CreateJournalMarkImages();
