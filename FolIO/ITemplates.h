#pragma once
// Templates: the literature types of the library. Each type (ITemplate) has a
// GUID, which literature records carry in their column Type, a display name,
// a built-in mark and an ordered list of fields (ITemplateField), each a
// column of table Literature with the caption shown for it in that type and
// whether it is shown.
//
// The collection is kept in "Template.xml" beside the program; a file of the
// same layout holding one type passes a type between installations. The
// general type "通用" ({041D4F77-279E-4405-0001-4388361B9CFF}) holds every
// field with its general caption; the collection keeps it at position 0, so
// position 1 is the first of the other types.
//
// Positions are any integer Variant; GUID texts are compared without regard
// to letter case. A look-up by a GUID or field name that the collection
// lacks answers S_FALSE with a null object; a position out of range fails
// with DISP_E_BADINDEX.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>

// Stored in the programs' class registrations: cannot change.
constexpr CLSID CLSID_Templates = GuidLiteral("{5ADFF161-0201-40E4-AE40-F6D399088C83}");

// The general type's id, written into records and files.
constexpr GUID kGeneralTemplateGuid = GuidLiteral("{041D4F77-279E-4405-0001-4388361B9CFF}");

struct ITemplateField : IUnknown {
    static constexpr IID kIID = GuidLiteral("{9D88C0DB-0963-4C78-8E7B-9D9270880789}");

    // The column of Literature the field shows ("Title").
    virtual HRESULT GetName(std::string* name) = 0;
    virtual HRESULT GetCaption(std::string* caption) = 0;
    virtual HRESULT SetCaption(const std::string& caption) = 0;
    virtual HRESULT GetShow(VARIANT_BOOL* show) = 0;
    virtual HRESULT SetShow(VARIANT_BOOL show) = 0;
};

struct ITemplate : IUnknown {
    static constexpr IID kIID = GuidLiteral("{44D65C9B-8BFE-4A33-9A40-3EDB13DEB99E}");

    virtual HRESULT GetFieldCount(std::int32_t* count) = 0;
    // By position (an integer Variant) or by column name (a text, compared
    // without regard to ASCII letter case).
    virtual HRESULT GetField(const Variant& key, ITemplateField** field) = 0;
    virtual HRESULT GetName(std::string* name) = 0;
    virtual HRESULT SetName(const std::string& name) = 0;
    virtual HRESULT GetGuid(GUID* guid) = 0;
    // Takes the type out of its collection; the object stays usable for
    // those who still hold it.
    virtual HRESULT Delete() = 0;
    // Appends a field; the new field is not shown.
    virtual HRESULT AddField(const std::string& name, const std::string& caption, ITemplateField** field) = 0;
    virtual HRESULT RemoveAllFields() = 0;
    virtual HRESULT IsBuiltIn(VARIANT_BOOL* builtIn) = 0;
};

struct ITemplates : IUnknown {
    static constexpr IID kIID = GuidLiteral("{BD54266C-27E3-4F28-9740-7F276A687E22}");

    // Replaces the collection by the file's types (a text path), or empties it
    // (VT_NULL or VT_EMPTY). A file that cannot be read or is not a template
    // file fails with a message naming it and leaves the collection as it was.
    virtual HRESULT Load(const Variant& path) = 0;
    // Reads the file again; types still held by callers take the file's
    // content when their GUID is in it.
    virtual HRESULT Reload(const Variant& path) = 0;
    // Writes the collection to the file (a text path); the old file stays
    // whole when writing fails.
    virtual HRESULT Save(const Variant& path) = 0;
    virtual HRESULT GetCount(std::int32_t* count) = 0;
    // By position (an integer Variant) or by GUID text.
    virtual HRESULT GetItem(const Variant& index, ITemplate** item) = 0;
    // By GUID text.
    virtual HRESULT GetTemplate(const Variant& guid, ITemplate** item) = 0;
    // A new type with a new GUID and no fields, not built in, at the end.
    virtual HRESULT Add(const std::string& name, ITemplate** item) = 0;
    // Adds a copy of a type of another collection (GUID, name, built-in mark,
    // fields) and returns the copy.
    virtual HRESULT AddTemplate(ITemplate* source, ITemplate** copy) = 0;
};
