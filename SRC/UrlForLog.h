#pragma once
// A URL as the trace log may keep it: scheme, host, port and path. The user
// part and the query are left out, as they carry logins and tokens.

#include <string>

// "https://host:8443/path"; a text that is no URL gives "(无法识别的地址)".
std::string UrlForLog(const std::string& url);
