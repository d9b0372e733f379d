// The entry points of the capture library: the class object of MenuIE and
// the register and unregister switches, which write and remove its entry
// (both ProgIDs and this library's path) in the class registration file.
// Nothing else is registered: there is no object a page's script could
// create.

#include "FolIE/MenuIE.h"
#include "Platform/ClassFactory.h"
#include "Platform/ClassRegistry.h"

COM_SERVER_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid == CLSID_MenuIE) return MakeComObject<CClassFactory<CMenuIE>>()->QueryInterface(iid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}

COM_SERVER_EXPORT HRESULT DllRegisterServer() {
  ClassEntry entry;
  entry.clsid = CLSID_MenuIE;
  entry.name = "MenuIE Class";
  entry.progId = kMenuIEProgId;
  entry.versionIndependentProgId = kMenuIEVersionIndependentProgId;
  entry.inprocServer = ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
  entry.threadingModel = "Apartment";
  return RegisterClassEntry(entry);
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer() { return UnregisterClassEntry(CLSID_MenuIE); }
