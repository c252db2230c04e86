#pragma once

#include <QStringList>
#include <QUrl>
#include <optional>

// The longest URL a later start may hand over (UTF-8 bytes). A sign-in redirect is a few hundred.
inline constexpr qsizetype maxHandOverUrlBytes = 8 * 1024;

// The URL of a hand-over (the URIs of org.freedesktop.Application.Open): the first one only, and only
// when it is at most maxHandOverUrlBytes long; nothing when there is none or it is longer.
std::optional<QUrl> handedOverUrl(const QStringList& uris);
