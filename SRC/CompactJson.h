#pragma once
// A JSON value as one line of UTF-8 text, the form in which it is spliced
// into a page's script.

#include <string>

#include <json/json.h>

inline std::string WriteJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}
