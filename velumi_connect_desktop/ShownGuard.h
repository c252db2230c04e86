#pragma once

#include "velumi_connect_desktop/ScreenState.h"

#include <QPointer>

// Tells an asynchronous flow whether its screen is still shown, safely also after the screen's state
// object has been deleted. Create it before the first co_await and test it after each one:
//
//   const ShownGuard shown(this);
//   auto result = co_await operation();
//   if (!shown) co_return;
class ShownGuard {
public:
    explicit ShownGuard(const ScreenState* state)
        : m_state(state) {}

    explicit operator bool() const { return m_state && m_state->isShown(); }

private:
    QPointer<const ScreenState> m_state;
};
