#pragma once
// The template collection: the literature types read from and written to a
// template file ("Template.xml" beside the program, or a one-type exchange
// file).

#include "FolIO/ITemplates.h"
#include "FolIO/Template.h"
#include "Platform/ComObject.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace FolIO {

// The types of one collection, in order. Its types share it so that
// ITemplate::Delete can take a type out of the collection it is in.
struct TemplateList {
    std::mutex lock;
    std::vector<CComPtr<Template>> items;

    void Remove(const Template* item);
};

class Templates final : public CComObjectRoot<ITemplates> {
public:
    Templates();
    ~Templates() override;

    HRESULT Load(const Variant& path) override;
    HRESULT Reload(const Variant& path) override;
    HRESULT Save(const Variant& path) override;
    HRESULT GetCount(std::int32_t* count) override;
    HRESULT GetItem(const Variant& index, ITemplate** item) override;
    HRESULT GetTemplate(const Variant& guid, ITemplate** item) override;
    HRESULT Add(const std::string& name, ITemplate** item) override;
    HRESULT AddTemplate(ITemplate* source, ITemplate** copy) override;

private:
    // Installs new types; with `keepHeld`, a type whose GUID was there
    // before keeps its object and takes the new content.
    void Replace(const std::vector<TemplateContent>& contents, bool keepHeld);
    // Puts a type into the list; the general type always goes first. A GUID
    // that is there already throws.
    void Insert(CComPtr<Template> item);

    std::shared_ptr<TemplateList> list_;
};

// The types of a template file, in file order. A file that cannot be read,
// is not XML or is not laid out as a template file (root TEMPLATES; each
// TEMPLATE with a GUID, a NAME and FIELD children with an ID; no GUID
// twice) throws CComError with a message that names the file and the fault.
std::vector<TemplateContent> ReadTemplateFile(const std::filesystem::path& path);
// Writes the types; the file is replaced only once it is written whole.
void WriteTemplateFile(const std::filesystem::path& path, const std::vector<TemplateContent>& contents);

} // namespace FolIO
