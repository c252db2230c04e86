/*
 * Finds the user's data directory from the environment and makes sure that the application's
 * folder in it exists and is closed to other users. An existing folder named after the identifier
 * wins over one named after the executable, and a new one is created only when neither exists.
 */
#include "my_logger/core/DataDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path dataHome() {
    const char* xdgDataHome = std::getenv("XDG_DATA_HOME");
    // A relative value such as "data" would depend on the working directory, so it is passed over
    // in favour of HOME.
    if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute()) {
        return xdgDataHome;
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        throw std::runtime_error(
            "the data directory cannot be determined: neither XDG_DATA_HOME nor HOME is set");
    }
    return fs::path(home) / ".local" / "share";
}

bool isDirectory(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

void createDirectories(const fs::path& directory) {
    fs::path prefix;
    for (const fs::path& part : directory) {
        prefix /= part;
        // Creating without asking first also works when another process makes the same directory
        // meanwhile. EEXIST is reported for a plain file too, hence the check after the loop.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            throw std::runtime_error("cannot create the directory " + prefix.string() + ": " +
                                     std::strerror(errno));
        }
    }
    if (!isDirectory(directory)) {
        throw std::runtime_error("cannot create the directory " + directory.string() + ": " +
                                 std::strerror(ENOTDIR));
    }
}

// The folder of the user's log and connection files: closed to other users, also when an older
// version or another program created it with a wider mode.
void keepPrivate(const fs::path& directory) {
    struct stat status {};
    // The mask only takes rights away: 0755 becomes 0700 and 0550 becomes 0500.
    if (::stat(directory.c_str(), &status) == 0 && (status.st_mode & 077) != 0 &&
        ::chmod(directory.c_str(), status.st_mode & 0700) != 0) {
        throw std::runtime_error("cannot make the directory " + directory.string() +
                                 " private: " + std::strerror(errno));
    }
}

} // namespace

fs::path applicationDataDirectory(std::string_view appId, std::string_view executableName) {
    const fs::path base = dataHome();
    const fs::path byId = base / appId;
    if (!isDirectory(byId) && !executableName.empty() && isDirectory(base / executableName)) {
        keepPrivate(base / executableName);
        return base / executableName;
    }
    createDirectories(byId);
    keepPrivate(byId);
    return byId;
}

std::string currentExecutableName() {
    std::error_code error;
    // On failure the name is empty, which applicationDataDirectory takes as having no executable
    // folder to look for.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : executable.stem().string();
}
