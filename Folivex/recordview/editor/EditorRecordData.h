#pragma once
// The copy of an engine record into the editor's record data, and the
// template a record page is shown with. The page is written from the record
// data only (LiteratureDisposal), so what is not copied here is not on the
// page: fields without a caption, the note (its own pane), and the folders
// the user does not file by hand (favourites, the recycle bin).

#include <string>

#include "Platform/ComPtr.h"

struct ILIRecord;
struct ISqlDatabase;
struct ITemplate;
struct ITemplates;
class CEditorDataObject;

// The type of records whose Type field holds no text.
inline constexpr const char* kFallbackTemplateGuid = "{041D4F77-279E-4405-0001-4388361B9CFF}";

struct EditorRecordSources {
  ITemplates* templates = nullptr;
  // For a type without a template of its own.
  ITemplate* defaultTemplate = nullptr;
  // The database the class labels are read from; null reads none.
  ISqlDatabase* database = nullptr;
};

// The template of type `guid` (letter case ignored), or null.
CComPtr<ITemplate> FindTemplate(ITemplates* templates, const std::string& guid);

// Empties `data` and fills it from `record`: "LTRecord", "Template" and one
// item per captioned template field (UID, SID, Name and the field's
// Content/FmtContent, or one child per attachment or folder). Engine
// failures throw CComError.
void LoadRecordData(CEditorDataObject& data, ILIRecord* record, const EditorRecordSources& sources);
