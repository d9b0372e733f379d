#pragma once
// Which typed characters a year box takes: backspace always; digits while
// the box holds fewer than 4 characters (5 once the spin button has put a
// thousands separator "," into it); nothing else.

#include <string_view>

bool YearEditAcceptsChar(std::string_view text, int keyCode);
