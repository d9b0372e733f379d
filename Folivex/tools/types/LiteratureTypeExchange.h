#pragma once
// Passing one literature type between installations as a file: a template
// file of its own (the layout of "Template.xml") holding that type, written
// and read by a private template collection.
//
// An imported type is checked before anything changes: its name is not the
// general type's, nor is its GUID; every field names a column of table
// Literature (field names reach SQL elsewhere); it conflicts with at most one
// type of the library. Replacing a type of the same name but another GUID
// gives that type's records the new GUID in the same step.

#include "FolIO/ITemplates.h"
#include "Platform/ComPtr.h"

#include <filesystem>
#include <string>

class CLiteratureTypeEditor;

namespace LiteratureTypeExchange {

// Writes the type of that name to the file; throws on failure.
void ExportType(const CLiteratureTypeEditor& editor, const std::string& name, const std::filesystem::path& file);

struct ImportPlan {
  // The file's collection and its first type.
  CComPtr<ITemplates> file;
  CComPtr<ITemplate> imported;
  std::string name;
  std::string guid;
  // Why the type cannot come in, shown as a warning; empty when it can.
  std::string refusal;
  // The library's type it replaces (same name, else same GUID), or null.
  CComPtr<ITemplate> conflict;
  std::string conflictName;
};

// Reads the file and checks its type against the library. A file that
// cannot be read or holds no type throws, naming the file.
ImportPlan ReadImport(const CLiteratureTypeEditor& editor, const std::filesystem::path& file);

// Adds the planned type (after the overwrite question was answered Yes when
// there is a conflict), converting the records of a replaced type of
// another GUID, and writes the collection. Returns the added type's name.
// A failure (thrown) leaves types, records and file as they were.
std::string ApplyImport(CLiteratureTypeEditor& editor, const ImportPlan& plan);

}  // namespace LiteratureTypeExchange
