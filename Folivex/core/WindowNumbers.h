#pragma once
// The fixed numbers under which windows register themselves (RegisterWindow)
// so that windows of other subsystems find them (GetRegisteredWindow) and
// send them messages. A sender names its target only by this number, so a
// number keeps its window for good; numbers 2, 3, 13, 14, 20, 22 and 31 are
// not used. Each window registers when it is created.

namespace WindowNumbers {

inline constexpr int LeftView = 1;                // CLeftView, the left pane of the main window
inline constexpr int EditHtmView = 4;             // CEditHtmView, the record editor
inline constexpr int FormatView = 5;              // CFormatView, the formatted (citation) display of a record
inline constexpr int LIFrameWnd = 6;              // CLIFrameWnd, the literature page frame
// CRssView, the feed item view: CRssFrameWnd registers the view of the newly
// selected tab again whenever its tab changes or a view is added.
inline constexpr int RssView = 7;
inline constexpr int RightView = 8;               // CRightView, the right pane
inline constexpr int MainFrame = 9;               // CMainFrame, registered when its client area is made
inline constexpr int LowRightTabsView = 10;       // CLowRightTabsView, the record detail tabs below the list
inline constexpr int LowRightWnd = 11;            // CLowRightWnd, the lower part of the literature page
inline constexpr int HighRightWnd = 12;           // CHighRightWnd, the upper part of the literature page
inline constexpr int LISearchFolderView = 15;     // CLISearchFolderView, the online-search tree
inline constexpr int LILeftFolderWnd = 16;        // CLILeftFolderWnd, the window that holds the folder tree
inline constexpr int LIFolderView = 17;           // CLIFolderView, the literature folder tree
inline constexpr int AnalyzeView = 18;            // CAnalyzeView, the statistics view
inline constexpr int RssFolderView = 19;          // CRssFolderView, the feed folder tree
inline constexpr int JournalFirstFolderView = 21; // CJournalFirstFolderView, the journal subject tree
inline constexpr int RssList = 23;                // CRssList, the feed item list
inline constexpr int NoteWnd = 24;                // CNoteWnd, the note pane
inline constexpr int AdjunctWnd = 25;             // CAdjunctWnd, the attachment pane
inline constexpr int AdjunctList = 26;            // CAdjunctList, the attachment list
inline constexpr int JourFirstDlg = 27;           // CJourFirstDlg, the journal article dialog
inline constexpr int LiteratureDlg = 28;          // CLiteratureDlg, the literature management panel
inline constexpr int AppealListView = 29;         // CAppealListView, the list of full-text requests
inline constexpr int LIReportWnd = 30;            // CLIReportWnd, the literature list
inline constexpr int RssMainWnd = 32;             // CRssMainWnd, the feed page
inline constexpr int LISearchTabsView = 33;       // CLISearchTabsView, the tab view of the online-search page
inline constexpr int LISearchMainWnd = 34;        // CLISearchMainWnd, the online-search page
inline constexpr int AtUpdHistoryList = 35;       // CAtUpdHistoryList, the list of automatic update runs
inline constexpr int NoteDlg = 36;                // CNoteDlg, the note dialog
inline constexpr int AnalyzeChartView = 37;       // CAnalyzeChartView, the statistics chart
inline constexpr int LIBrowserSearchFrmWnd = 38;  // CLIBrowserSearchFrmWnd, the browser search frame

}  // namespace WindowNumbers
