#pragma once
// What the literature-types dialog decides and writes, without the dialog:
// the type list, the rows of a type's fields, the checks of names and
// captions, and every change of the template collection (new, rename,
// delete with its records, save of the rows, restore from the defaults).
//
// Each change reaches "Template.xml" at once through the collection's own
// save. A change that cannot be written is taken back in memory, and a
// delete converts its records in the same transaction, so a failure (thrown)
// leaves types, records and file as they were.

#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "Platform/ComPtr.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One field of the type on screen.
struct tagTypeFieldRow {
  std::string name;
  // The caption of the field of the same name in the general type.
  std::string generalCaption;
  std::string caption;
  bool shown = false;
};

// The rows of a type: those the list shows, in order, and the attachment
// marks and the note, which are never listed.
struct TypeRows {
  std::vector<tagTypeFieldRow> listed;
  std::vector<tagTypeFieldRow> special;
};

// "ExFullFile", "ExCorrelatedFile", "ExImage" and "NOID".
bool IsSpecialTypeField(const std::string& name);

// A record's type (Literature.Type) that is the GUID bound to the one "?",
// compared as the engine reads type GUIDs: letter case and braces aside.
inline constexpr const char* kTypeIsGuid = "upper(trim(Type,'{}'))=upper(trim(?,'{}'))";

class CLiteratureTypeEditor {
 public:
  // `write` saves the collection to "Template.xml" (false on failure);
  // `database` may be null (no records to count or convert).
  CLiteratureTypeEditor(CComPtr<ITemplates> templates, CComPtr<ITemplate> general, CComPtr<IUserTable> database,
                        std::function<bool()> write);

  ITemplates* Templates() const { return templates_.Get(); }
  IUserTable* Database() const { return database_.Get(); }

  // The names of every type but the general one, in collection order.
  std::vector<std::string> TypeNames() const;
  // The first type of that exact name; null when none.
  CComPtr<ITemplate> FindByName(const std::string& name) const;
  // The type's GUID text, empty when no type has the name.
  std::string GetGuid(const std::string& name) const;
  bool IsBuiltIn(const std::string& name) const;
  bool IsGeneral(ITemplate* type) const;

  // The rows of the type's fields, the general captions looked up by name.
  TypeRows LoadRows(ITemplate* type) const;
  // The rows "TemplateDefault.xml" gives the type of that name; nullopt
  // (with the last error text set) when the file cannot be read, and
  // nullopt too when it does not list the type.
  std::optional<TypeRows> DefaultRows(const std::filesystem::path& file, const std::string& name) const;

  // A refusal of a name typed in the name dialog: "请输入文献类型名称" for
  // a blank one, "该文献类型已存在请重新输入" when a type (the general one
  // included) has the trimmed name already; nullopt when accepted.
  std::optional<std::string> CheckName(const std::string& name) const;

  // A new type with the general type's fields and captions, "Title",
  // "ExAllFolder", "ExFullFile", "ExUrl", "Abstract" and "NOID" shown.
  void AddType(const std::string& name);
  void RenameType(const std::string& oldName, const std::string& newName);

  // The number of records of the type in the open database (0 without one).
  int CountRecords(const std::string& name) const;
  // Gives the type's records the general type, then deletes the type.
  void DeleteType(const std::string& name);

  // The index of the first listed row that is shown with a blank caption;
  // -1 when every row may be saved.
  static int FindEmptyCaption(const std::vector<tagTypeFieldRow>& listed);
  // Applies the rows to the type: with `orderChanged` the type is rebuilt
  // with the listed fields in order and then the special ones, not shown;
  // otherwise captions and shown marks are set by field name. Captions are
  // trimmed. False (nothing changed) when a shown row has a blank caption,
  // its index in `emptyRow`; a failure (thrown) puts the type's fields back.
  // Asks the record editor to show its record again.
  bool Save(const std::string& name, TypeRows& rows, bool orderChanged, int* emptyRow = nullptr);

  // Writes the collection; throws when it cannot.
  void WriteCollection() const;

 private:
  static void AppendSpecialFields(ITemplate* type, const std::vector<tagTypeFieldRow>& special);

  CComPtr<ITemplates> templates_;
  CComPtr<ITemplate> general_;
  CComPtr<IUserTable> database_;
  std::function<bool()> write_;
};

