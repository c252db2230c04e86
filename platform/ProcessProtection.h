#pragma once

// Keeps the process's memory, which holds tokens and key material, out of reach of other processes of
// the same user and out of core dumps: PR_SET_DUMPABLE 0 (no ptrace, no /proc/PID/mem, no core) and
// RLIMIT_CORE 0. Release builds call it first thing; development builds keep core dumps for debugging.
// True when both took effect.
bool protectProcessMemory();
