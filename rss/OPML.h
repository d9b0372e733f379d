#pragma once
// COPML, the class behind OPML: one OPML document that the feed views load
// to import channel lists and fill and save to export folders and channels.
// Every property reads or writes the document directly; nothing reaches a
// file before Save.
//
// Load reads files from outside like every other reader here (no network,
// no external entities or DTDs, bounded expansion, a size cap) and accepts
// only a document whose root is `opml`.

#include <memory>
#include <string>

#include "Platform/ComObject.h"
#include "rss/IOPML.h"
#include "rss/OpmlDocument.h"

class COPML final : public CComObjectRoot<IOPML> {
public:
    // No OPML file comes near this size; a larger one is refused.
    static constexpr std::size_t kMaxFileBytes = 32 * 1024 * 1024;

    COPML();

    HRESULT get_Title(std::string* pVal) override;
    HRESULT put_Title(const std::string& newVal) override;
    HRESULT get_Created(Variant* pVal) override;
    HRESULT put_Created(const Variant& newVal) override;
    HRESULT get_OwnerName(std::string* pVal) override;
    HRESULT put_OwnerName(const std::string& newVal) override;
    HRESULT get_OwnerEMail(std::string* pVal) override;
    HRESULT put_OwnerEMail(const std::string& newVal) override;
    HRESULT get_Outlines(IOutlineCollection** pVal) override;
    HRESULT Append(const Variant& vOutline, IOutline** ppOutline) override;
    HRESULT Load(const Variant& vFileName) override;
    HRESULT Save(const Variant& vFileName) override;

private:
    HRESULT GetText(const char* path, std::string* pVal) const;
    HRESULT SetText(const char* path, const std::string& value);

    std::shared_ptr<OpmlDocument> document_;
};
