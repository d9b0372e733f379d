/*
 * Tests for the marker and writes it in one call, so the next call on the saved file returns
 * false.
 */
#include "Folivex/shell/frame/FolivexAppFirstRun.h"

#include "SRC/XmlDocument.h"

namespace FolivexAppFirstRun {

bool TakeFirstRun(const std::filesystem::path& userConfig) {
  CXmlDocument document;
  if (!document.Load(userConfig) || document.SelectElement("FIRSTRUN")) return false;
  document.GetRoot().AddChild("FIRSTRUN").SetText("0");
  document.Save();
  return true;
}

}  // namespace FolivexAppFirstRun
