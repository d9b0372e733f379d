#pragma once
// The program's UTF-8 texts as the window library's strings and back.
// `U`, `W` and `Wx` are the short names some windows use for `Text`.

#include <string>
#include <string_view>

#include <wx/string.h>

inline wxString Text(const char* text) { return wxString::FromUTF8(text); }
inline wxString Text(const std::string& text) { return wxString::FromUTF8(text); }
inline wxString U(const char* text) { return wxString::FromUTF8(text); }
inline wxString U(const std::string& text) { return wxString::FromUTF8(text); }
inline wxString W(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }
inline wxString Wx(const char* text) { return wxString::FromUTF8(text); }
inline wxString Wx(const std::string& text) { return wxString::FromUTF8(text); }
inline std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
