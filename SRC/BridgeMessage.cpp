#include "SRC/BridgeMessage.h"

#include <exception>
#include <memory>

#include <json/json.h>

namespace {

// A page's call carries a handful of short texts; anything far larger is
// no call of the bridge script.
constexpr std::size_t kLongestMessage = 16 * 1024 * 1024;

bool Parse(std::string_view text, Json::Value& value) {
  Json::CharReaderBuilder builder;
  builder["stackLimit"] = 64;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  // The reader throws for nesting deeper than its limit.
  try {
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::optional<BridgeMessage> ParseBridgeMessage(std::string_view text) {
  if (text.size() > kLongestMessage) return std::nullopt;
  Json::Value message;
  if (!Parse(text, message)) return std::nullopt;
  if (message.isString()) {
    const std::string inner = message.asString();
    if (!Parse(inner, message)) return std::nullopt;
  }
  if (!message.isObject() || !message["method"].isString()) return std::nullopt;
  BridgeMessage result;
  result.method = message["method"].asString();
  if (message["secret"].isString()) result.secret = message["secret"].asString();
  if (message["args"].isArray())
    for (const Json::Value& argument : message["args"])
      if (argument.isString()) result.args.push_back(argument.asString());
  return result;
}
