#pragma once

#include <QString>
#include <exception>

// True when the failure is the keyring's own: locked, or no Secret Service to reach.
bool isKeyringFailure(const std::exception_ptr& failure);

// What the user is told when the keyring cannot be used, in the language in effect.
QString keyringFailureMessage();
