#pragma once

// What a screen reader gets of a password field: its role ("password text"), its accessible name, its
// place, focus and enabled state, and nothing of its content, not even the length.
//
// Qt Quick's own accessibility for a text field hands the field's text to the accessibility bus (as
// its value, through its text interface and in the text-changed events), also when the field masks its
// echo, and it clears the field's Accessible.name: give such a field its name also as a property
// `accessibleLabel` (a string), which the accessible object falls back to.
// PasswordFieldAccessibility::install() replaces that for every Qt Quick text input whose echo
// mode hides the text (Password, PasswordEchoOnEdit, NoEcho): a factory gives such a field an
// accessible object of its own, and the field's text events are dropped before they reach the
// platform's bridge. It runs by itself when the application object is created (every program that
// links the app), before any window exists.

#include <QObject>

namespace PasswordFieldAccessibility {

// Installs the factory and the event filter; further calls do nothing.
void install();

// True for an object that is a Qt Quick text input whose echo mode hides its text.
bool hidesText(const QObject* object);

} // namespace PasswordFieldAccessibility
