#pragma once

// Files of the service's state and CA directories.

#include <filesystem>
#include <optional>
#include <string>

namespace devservice {

// Absent when the file does not exist; throws when it exists but cannot be read.
std::optional<std::string> readStateFile(const std::filesystem::path& path);
// Writes through a temporary file and a rename, so a reader never sees half a file. `secret` files
// are readable by their owner only.
void writeStateFile(const std::filesystem::path& path, const std::string& contents, bool secret = false);

// Holds an exclusive lock on `directory` (a lock file in it) while it lives, so that two processes do
// not create the same files at once.
class DirectoryLock {
public:
    explicit DirectoryLock(const std::filesystem::path& directory);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace devservice
