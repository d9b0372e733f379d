#pragma once
// A number nobody can guess, drawn from the kernel's random source for each
// call: page addresses and script messages carry these, and a generator
// seeded once would let one seen value predict the next.

#include <cstdint>

std::uint32_t RandomToken32();
std::uint64_t RandomToken64();
