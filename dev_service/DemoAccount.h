#pragma once

// The one user and realm that the local provisioning service knows.

namespace devservice::demo {

inline constexpr const char* userId = "demo";
inline constexpr const char* userName = "Demo User";
inline constexpr const char* email = "demo@university.example";
inline constexpr const char* realmName = "university.example";
inline constexpr const char* realmDisplayName = "Example University";
inline constexpr const char* radiusServerName = "radius.university.example";

} // namespace devservice::demo
