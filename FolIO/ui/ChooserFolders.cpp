/*
 * Copies the engine's folder tree into plain ChooserFolder values, so the chooser needs no engine
 * objects afterwards. ReadChooserFolders takes the root and ReadChildren fills in the levels below
 * by recursion; a failing call ends the whole read with an exception.
 */
#include "FolIO/ui/ChooserFolders.h"

#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Platform/ComError.h"
#include "Platform/ComPtr.h"

namespace FolIO {

namespace {

void ReadChildren(ILIFolder* folder, ChooserFolder& node)
{
    CComPtr<IUnknownCollection> children;
    ThrowIfFailed(folder->GetChildFolders(&children), ILIFolder::kIID);
    std::int32_t count = 0;
    // No collection at all counts as no children.
    if (children)
        ThrowIfFailed(children->get_Count(&count), IUnknownCollection::kIID);
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<IUnknown> item;
        ThrowIfFailed(children->get_Item(i, &item), IUnknownCollection::kIID);
        const CComPtr<ILIFolder> child = item.QueryInterface<ILIFolder>();
        if (!child)
            continue;
        ChooserFolder entry;
        ThrowIfFailed(child->GetId(&entry.id), ILIFolder::kIID);
        // Skipped before the recursion, which leaves out everything inside the recycle bin as
        // well.
        if (entry.id == kRecycleBinFolder)
            continue;
        ThrowIfFailed(child->GetName(&entry.name), ILIFolder::kIID);
        ReadChildren(child.Get(), entry);
        node.children.push_back(std::move(entry));
    }
}

} // namespace

ChooserFolder ReadChooserFolders(IUserTable* database)
{
    CComPtr<ILIFolder> root;
    ThrowIfFailed(database->GetRootFolder(&root), IUserTable::kIID);
    if (!root)
        throw CComError(E_UNEXPECTED, "数据库没有根文件夹");
    ChooserFolder tree;
    ThrowIfFailed(root->GetId(&tree.id), ILIFolder::kIID);
    ThrowIfFailed(root->GetTitle(&tree.name), ILIFolder::kIID);
    ReadChildren(root.Get(), tree);
    return tree;
}

// Only the root depends on the options; every other id passes, whether or not it exists.
bool CanChooseFolder(std::int32_t id, std::int32_t options)
{
    return id != kRootFolder || (options & kChooserAllowRoot) != 0;
}

} // namespace FolIO
