#pragma once
// CEditorMenus: the record page's lists of full texts, related files, web
// links, pictures and folders: their context menus (PopMenu), adding to
// them (DoInsertItem, also the page's InsertItem) and showing a folder of
// the record in the folder tree (OpenFolder).
//
// Every change goes into the control's record data first, then to the page
// with the ids of the items it concerns, and marks the page modified; the
// database sees it when the record is saved. Page functions called, with
// their arguments:
//   DeleteItem(childId)  DeleteContent(fieldId)
//   UpdateItem(childId, displayText, address, remark)
//   InsertItem(fieldId, address, displayText, remark, false, childId)
//   InsertFiles2(fieldId, paths joined by ";", saveToDatabase, [{id, title, link}, ...])
//   InsertFolder(childId, fieldId, folderName)
// Everything opened outside the program goes through OpenExternal, which
// refuses programs and unknown schemes.

#include <string>

#include "Folivex/recordview/commands/IEditorCommandsHost.h"
#include "Platform/ComPtr.h"

class CEditorItem;

class CEditorMenus {
 public:
  explicit CEditorMenus(IEditorCommandsHost& host) : host_(host) {}

  // The context menu of the list `fieldId`; `childId` is the clicked
  // entry, empty when the click was on the list itself.
  void PopMenu(const std::string& fieldId, const std::string& childId);
  void InsertItem(const std::string& fieldId);
  void DoInsertItem(CEditorItem& field);
  void OpenFolder(const std::string& childId);

 private:
  void DeleteEntry(CEditorItem& field, CEditorItem& child);
  void DeleteAll(CEditorItem& field);
  void EditLink(CEditorItem& child);
  void Open(int field, CEditorItem& child);
  void OpenContainingFolder(CEditorItem& child);
  void SaveAs(CEditorItem& child);
  void DownloadFullText(CEditorItem& child);
  void InsertLink(CEditorItem& field);
  void InsertFiles(CEditorItem& field, int kind);
  void InsertFolder(CEditorItem& field);
  // Sends the folder tree to the folder, making the record current there.
  void ShowFolderOf(CEditorItem& child);
  void ShowOpenFailure(const std::string& message);

  IEditorCommandsHost& host_;
};
