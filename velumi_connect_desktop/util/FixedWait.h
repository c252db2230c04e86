#pragma once

#include <QCoroTask>
#include <chrono>

// The fixed wait of the profile screens before every load of the home page, every rename and every
// revocation.
inline constexpr std::chrono::seconds fixedWaitDuration{1};

// Completes after the fixed wait, never earlier (a precise timer: Qt's default timers may fire up to 5 %
// early).
QCoro::Task<> fixedWait();
