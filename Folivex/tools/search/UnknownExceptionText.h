#pragma once
// The text the catch-all clause of the exception pattern logs: "Unkonwn
// Exception!" (as the program has always spelled it, so log readers find
// it), cut to the buffer and always terminated.

#include <cstddef>

void SetUnknownExceptionText(char* buffer, std::size_t size);
