#pragma once

// Small pure helpers of the local provisioning service: encodings, random values and time stamps.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace devservice {

std::string base64Encode(std::string_view bytes);
// Base64url without padding, as JWTs and PKCE use it.
std::string base64UrlEncode(std::string_view bytes);
// Strict decoding: absent for any character outside the alphabet.
std::optional<std::string> base64Decode(std::string_view text);
std::optional<std::string> base64UrlDecode(std::string_view text);

// Percent-encodes every byte except letters, digits and "-", ".", "_", "~".
std::string percentEncode(std::string_view text);

std::string randomBytes(std::size_t count);
// A random text of Base64url characters carrying `bytes` random bytes.
std::string randomToken(std::size_t bytes = 32);

std::string sha256(std::string_view bytes);

// ISO 8601 in UTC with milliseconds, e.g. "2025-03-01T12:00:00.000Z".
std::string isoTime(std::chrono::system_clock::time_point time);
std::int64_t unixSeconds(std::chrono::system_clock::time_point time);

bool isValidUtf8(std::string_view text);

} // namespace devservice
