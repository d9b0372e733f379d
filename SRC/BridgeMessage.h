#pragma once
// A message a page's bridge script posts to its view: the call of one
// method of window.external, with the secret of the page's load and the
// call's arguments as texts. The view decides whether to answer it.
//
//   {"secret":"…","method":"ImportPubmedResult","args":["true","123,456"]}

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BridgeMessage {
  std::string secret;  // empty when the message carries none
  std::string method;
  std::vector<std::string> args;  // arguments that are not texts are left out
};

// The message in the posted text (some toolkit versions hand it over as a
// JSON string once more); nullopt for anything that is no such message.
std::optional<BridgeMessage> ParseBridgeMessage(std::string_view text);
