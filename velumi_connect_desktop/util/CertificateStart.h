#pragma once

#include <QDateTime>
#include <optional>

struct PFXProfile;

// The start of the validity ("not before") of the profile's client certificate; nothing when its bundle
// cannot be opened.
std::optional<QDateTime> certificateNotBefore(const PFXProfile& profile);

// The start of the certificate's validity when it lies after `now` (the computer's clock is behind, or
// the certificate was issued for later); nothing otherwise.
std::optional<QDateTime> startInTheFuture(const PFXProfile& profile, const QDateTime& now);
