#pragma once

#include <QCoroTask>
#include <chrono>

// The fixed wait of the profile screens before every load of the home page, every rename and every
// revocation.
inline constexpr std::chrono::seconds fixedWaitDuration{1};

// Completes after the fixed wait, never earlier (a precise timer: Qt's default timers may fire up to 5 %
// early).
QCoro::Task<> fixedWait();

// For test programs that do not assert the wait: every later fixedWait() lasts `length` instead of
// fixedWaitDuration. The application never calls it.
void setFixedWaitForTesting(std::chrono::milliseconds length);
