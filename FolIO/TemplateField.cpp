/*
 * Guards a field's caption and show flag with one mutex, so a reader on one thread cannot meet a
 * caption that another thread is half-way through writing. The HRESULT getters fetch through
 * Caption() and Show(), which take the lock.
 */
#include "FolIO/TemplateField.h"

namespace FolIO {

TemplateField::TemplateField(std::string name, std::string caption, bool show)
    : name_(std::move(name)), caption_(std::move(caption)), show_(show)
{
}

HRESULT TemplateField::GetName(std::string* name)
{
    if (!name)
        return E_POINTER;
    *name = name_;
    return S_OK;
}

HRESULT TemplateField::GetCaption(std::string* caption)
{
    if (!caption)
        return E_POINTER;
    *caption = Caption();
    return S_OK;
}

HRESULT TemplateField::SetCaption(const std::string& caption)
{
    std::lock_guard guard(lock_);
    caption_ = caption;
    return S_OK;
}

HRESULT TemplateField::GetShow(VARIANT_BOOL* show)
{
    if (!show)
        return E_POINTER;
    *show = Show() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT TemplateField::SetShow(VARIANT_BOOL show)
{
    std::lock_guard guard(lock_);
    // Any nonzero value counts as shown: 1 works as well as VARIANT_TRUE, which is -1.
    show_ = show != VARIANT_FALSE;
    return S_OK;
}

std::string TemplateField::Caption() const
{
    // The copy is made while the lock is held; a reference would outlive it.
    std::lock_guard guard(lock_);
    return caption_;
}

bool TemplateField::Show() const
{
    std::lock_guard guard(lock_);
    return show_;
}

} // namespace FolIO
