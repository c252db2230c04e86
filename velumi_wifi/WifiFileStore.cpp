/*
 * Stores three PEM files per connection on disk and deletes them again, with the UUID in the file
 * name as the only link between them. Every path that is written or deleted goes through
 * filesOf(), which rejects a bad UUID before the disk is touched. write() then prepares the
 * folder, writes the files one by one and calls remove() if a step throws. The object itself holds
 * just the folder path, so cleanup works from the names found on disk.
 */
#include "velumi_wifi/WifiFileStore.h"

#include "BuildConfig.h"
#include "platform/PlatformException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

PlatformException fileError(const QString& what, const QString& path, int error) {
    return PlatformException(
        QStringLiteral("INSTALL_FAILED"),
        QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))));
}

// Sets the process's umask for the lifetime of the object.
class UmaskGuard {
public:
    // The umask belongs to the whole process, so files that other threads create meanwhile get it
    // too; keep the guard's scope short.
    explicit UmaskGuard(mode_t mask)
        : m_previous(::umask(mask)) {}
    ~UmaskGuard() { ::umask(m_previous); }
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    mode_t m_previous;
};

// Owns the descriptor. After an explicit close() the member is -1, so the destructor does not
// close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now, reporting the outcome (a failed close can mean lost data).
    int close() { return ::close(std::exchange(m_fd, -1)); }

private:
    int m_fd;
};

} // namespace

// cleanPath() drops a trailing slash. makeDirectory() needs that: for "/a/wifi/" the parent would
// come out as "/a/wifi" instead of "/a".
WifiFileStore::WifiFileStore(QString directory)
    : m_directory(QDir::cleanPath(std::move(directory))) {}

QString WifiFileStore::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
           QLatin1String(BuildConfig::appId) + QStringLiteral("/wifi");
}

WifiFileStore::Files WifiFileStore::filesOf(const QString& uuid) const {
    // Only a UUID in its usual form: it must not be able to point anywhere else.
    const QUuid parsed = QUuid::fromString(uuid);
    // QUuid also parses other spellings, such as one in braces, so the text must equal the parsed
    // value printed back. Upper case passes and is lowered below, so both spellings lead to the
    // same files.
    if (parsed.isNull() || parsed.toString(QUuid::WithoutBraces) != uuid.toLower()) {
        throw PlatformException(QStringLiteral("INSTALL_FAILED"),
                                QStringLiteral("Not a connection UUID: \"%1\"").arg(uuid.left(64)));
    }
    const QString base = m_directory + QLatin1Char('/') + uuid.toLower();
    return Files{
        .caCert = base + QStringLiteral("-ca.pem"),
        .clientCert = base + QStringLiteral("-client.pem"),
        .privateKey = base + QStringLiteral("-key.pem"),
    };
}

WifiFileStore::Files WifiFileStore::write(const QString& uuid, const QByteArray& caCert,
                                          const QByteArray& clientCert, const QByteArray& privateKey) const {
    const Files files = filesOf(uuid);
    makeDirectory();
    try {
        writeFile(files.caCert, caCert);
        writeFile(files.clientCert, clientCert);
        writeFile(files.privateKey, privateKey);
    } catch (...) {
        // Deletes all three paths, including files that an earlier write() left under this UUID.
        // It cannot throw here, since filesOf() has already accepted the UUID.
        remove(uuid);
        throw;
    }
    return files;
}

void WifiFileStore::remove(const QString& uuid) const {
    const Files files = filesOf(uuid);
    // The result of unlink() is ignored, so a file that does not exist is no error.
    for (const QString& path : {files.caCert, files.clientCert, files.privateKey}) {
        ::unlink(QFile::encodeName(path).constData());
    }
}

void WifiFileStore::removeAllBut(const QString& keepUuid) const {
    const QDir folder(m_directory);
    const auto names = folder.entryList(
        {QStringLiteral("*-ca.pem"), QStringLiteral("*-client.pem"), QStringLiteral("*-key.pem")},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // Cuts off the last dash and what follows: "1b4e28ba-2fa1-11d2-883f-0016d3cca427-key.pem"
        // has six parts, and the first five are the UUID.
        const QString uuid = name.section(QLatin1Char('-'), 0, -2);
        if (uuid == keepUuid || QUuid::fromString(uuid).isNull()) {
            continue;
        }
        try {
            remove(uuid);
        } catch (const PlatformException&) {
            // Not named after a connection of ours.
        }
    }
}

void WifiFileStore::makeDirectory() const {
    if (!QDir::isAbsolutePath(m_directory)) {
        throw PlatformException(
            QStringLiteral("INSTALL_FAILED"),
            QStringLiteral("The folder for the Wi-Fi files is not absolute: %1").arg(m_directory));
    }
    // Parents that mkpath() creates also come out closed to others; those that already exist keep
    // their mode.
    const UmaskGuard umask(077);
    const QString parent = QFileInfo(m_directory).absolutePath();
    if (!QDir().mkpath(parent)) {
        throw fileError(QStringLiteral("Cannot create the folder"), parent, EACCES);
    }
    const QByteArray path = QFile::encodeName(m_directory);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        throw fileError(QStringLiteral("Cannot create the folder"), m_directory, errno);
    }
    // An existing folder must be a real folder of ours, and nobody else may enter it.
    struct stat info {};
    // lstat() does not follow a symbolic link, so a link in place of the folder fails the S_ISDIR
    // test below.
    if (::lstat(path.constData(), &info) != 0) {
        throw fileError(QStringLiteral("Cannot read the folder"), m_directory, errno);
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        throw PlatformException(QStringLiteral("INSTALL_FAILED"),
                                QStringLiteral("%1 is not a folder of the current user").arg(m_directory));
    }
    // The mask includes the setuid, setgid and sticky bits, so 02700 is reset just like 0755.
    if ((info.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0) {
        throw fileError(QStringLiteral("Cannot protect the folder"), m_directory, errno);
    }
}

void WifiFileStore::writeFile(const QString& path, const QByteArray& content) const {
    const UmaskGuard umask(077);
    // The temporary file sits beside its target because rename() cannot cross file systems.
    // mkostemp() replaces the X's in this buffer, which from then on holds the real name.
    QByteArray temporary = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        throw fileError(QStringLiteral("Cannot create"), path, errno);
    }
    const auto fail = [&](const QString& what) {
        // Saved first, because unlink() may overwrite errno.
        const int error = errno;
        ::unlink(temporary.constData());
        return fileError(what, path, error);
    };
    if (::fchmod(fd.get(), 0600) != 0) {
        throw fail(QStringLiteral("Cannot protect"));
    }
    qsizetype written = 0;
    // write() may take fewer bytes than asked: if 3000 of 5000 are written, the next round sends
    // 2000 from offset 3000. Empty content skips the loop and gives an empty file.
    while (written < content.size()) {
        const ssize_t n = ::write(fd.get(), content.constData() + written, content.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw fail(QStringLiteral("Cannot write"));
        }
        written += n;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd.get()) != 0 || fd.close() != 0) {
        throw fail(QStringLiteral("Cannot write"));
    }
    // Replaces an existing file in one step, so a reader opens either the old content or the new.
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        throw fail(QStringLiteral("Cannot write"));
    }
}
