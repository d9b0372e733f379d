#pragma once
// Where a download or an update run stands. The feed engine reports its
// channels' downloads with it and the auto-update server its tasks' runs;
// both send the numbers to other processes' event sinks, so they cannot
// change.

#include <cstdint>

enum DownState : std::int32_t {
    emWaiting = 1,
    emDowning = 2,
    emFinish = 3,
};
