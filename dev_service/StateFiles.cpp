/*
 * Reads whole files, replaces them in one step, and makes processes take turns through a lock
 * file. Reading and writing do not take the lock themselves, so a caller that checks for files and
 * then creates them must hold a DirectoryLock across both steps.
 */
#include "dev_service/StateFiles.h"

#include "dev_service/Encoding.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace devservice {

namespace fs = std::filesystem;

std::optional<std::string> readStateFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (!fs::exists(path)) {
            return std::nullopt;
        }
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void writeStateFile(const fs::path& path, const std::string& contents, bool secret) {
    fs::create_directories(path.parent_path());
    // Placed beside the target because a rename is atomic only within one file system. The random
    // part keeps concurrent writers of one path apart.
    const fs::path temporary = path.string() + "." + base64UrlEncode(randomBytes(6)) + ".tmp";
    {
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, secret ? 0600 : 0644);
        if (fd < 0) {
            throw std::runtime_error("cannot create " + temporary.string() + ": " + std::strerror(errno));
        }
        std::size_t done = 0;
        // write may accept fewer bytes than asked, so each round continues at `done`; an
        // interrupted call is simply repeated.
        while (done < contents.size()) {
            const auto n = ::write(fd, contents.data() + done, contents.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                // Taken first, because close and remove may change errno.
                const std::string reason = std::strerror(errno);
                ::close(fd);
                fs::remove(temporary);
                throw std::runtime_error("cannot write " + temporary.string() + ": " + reason);
            }
            done += static_cast<std::size_t>(n);
        }
        if (::fsync(fd) != 0 || ::close(fd) != 0) {
            fs::remove(temporary);
            throw std::runtime_error("cannot write " + path.string());
        }
    }
    // Comes after the fsync, so that the final name does not point at contents still missing from
    // the disk after a crash.
    fs::rename(temporary, path);
}

DirectoryLock::DirectoryLock(const fs::path& directory) {
    fs::create_directories(directory);
    const auto lockFile = directory / ".lock";
    m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        throw std::runtime_error("cannot open " + lockFile.string() + ": " + std::strerror(errno));
    }
    // Blocks until the other holder is gone. Closing the descriptor in the destructor releases the
    // lock; the file itself stays.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(m_fd);
            throw std::runtime_error("cannot lock " + lockFile.string());
        }
    }
}

DirectoryLock::~DirectoryLock() {
    ::close(m_fd);
}

} // namespace devservice
