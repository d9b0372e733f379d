// The DOM wrappers driven by a program of operations over a few held nodes:
// create, append (elements, texts, attributes, nodes of other documents),
// replace texts and attributes, remove children, take child lists, let go.
// A node stays valid while it is held; ASan reports any that does not.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/ComError.h"
#include "SRC/DomDocument.h"

namespace {

constexpr std::array<const char*, 4> kNames = {"a", "b", "id", "x:y"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::array<CDomDocument, 2> docs;
  docs[0].Create();
  docs[1].LoadXml(input.ConsumeRandomLengthString(256));
  std::array<CDomNode, 6> held;
  auto pick = [&] { return input.ConsumeIntegralInRange<size_t>(0, held.size() - 1); };
  auto name = [&] { return kNames[input.ConsumeIntegralInRange<size_t>(0, kNames.size() - 1)]; };
  for (int step = 0; step < 256 && input.remaining_bytes() > 0; ++step) {
    CDomDocument& doc = docs[input.ConsumeIntegralInRange<size_t>(0, 1)];
    const size_t target = pick();
    try {
      switch (input.ConsumeIntegralInRange<int>(0, 13)) {
        case 0: held[target] = doc.CreateElement(name()); break;
        case 1: held[target] = doc.CreateAttribute(name(), input.ConsumeRandomLengthString(8)); break;
        case 2: held[target] = doc.GetRoot(); break;
        case 3: if (doc.GetRoot().IsNull()) held[target] = doc.CreateRoot(name()); break;
        case 4: held[target] = held[pick()].AppendChild(held[target]); break;
        case 5: held[target] = held[target].AppendElement(name()); break;
        case 6: held[target].SetText(input.ConsumeRandomLengthString(8)); break;
        case 7: held[target].SetAttributeString(name(), input.ConsumeRandomLengthString(8)); break;
        case 8: RemoveXmlChildren(held[target]); break;
        case 9: {
          const CDomNodeList list = held[target].GetChildNodes();
          held[pick()] = list.GetItem(input.ConsumeIntegralInRange<long>(0, 3));
          break;
        }
        case 10: held[target] = CDomNode(); break;
        case 11: {
          const char* paths[] = {"//*", "//@*", "//text()", "/"};
          held[target] = doc.SelectSingleNode(paths[input.ConsumeIntegralInRange<int>(0, 3)]);
          break;
        }
        case 12: doc = CDomDocument(); if (input.ConsumeBool()) doc.Create(); break;
        case 13: held[target] = held[target].GetOwnerDocument().GetRoot(); break;
      }
    } catch (const CComError&) {
      // refused: the node or document is left as it was
    }
    // Reading a node walks its subtree and its attributes.
    held[pick()].GetXml();
  }
  for (const CDomNode& node : held) {
    node.GetXml();
    node.GetText().GetWideText();
    node.GetAttribute("a").GetWideText();
  }
  for (const CDomDocument& doc : docs) doc.GetRoot().GetXml();
  return 0;
}
