#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The per-user application data directory: $XDG_DATA_HOME, or ~/.local/share when that is unset,
// empty or not an absolute path, joined with the application identifier. When no directory named after
// the identifier exists but one named after the executable does, that one is used; otherwise the
// identifier's directory is created together with its missing parents (mode 0700). The directory
// returned is made private to the user (mode 0700 at most), also when it existed with a wider mode.
// Throws std::runtime_error when the directory cannot be determined, created or made private.
std::filesystem::path applicationDataDirectory(std::string_view appId, std::string_view executableName);

// The file name of the running executable without its extension.
std::string currentExecutableName();
