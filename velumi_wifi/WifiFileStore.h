#pragma once

#include <QByteArray>
#include <QString>

// The folder that holds the certificate and key files of the eduroam connections, which
// NetworkManager reads by path. The folder is private to the user (0700) and every file is written
// 0600 under a restrictive umask into a temporary file that is then renamed into place, so that no
// file is ever visible half-written or readable by others. The files of one connection are named after
// its UUID.
class WifiFileStore {
public:
    struct Files {
        QString caCert;
        QString clientCert;
        QString privateKey;
    };

    // directory: absolute path of the folder (created when needed).
    explicit WifiFileStore(QString directory);

    // $XDG_DATA_HOME/org.velumi.Connect/wifi
    static QString defaultDirectory();

    const QString& directory() const { return m_directory; }

    // The absolute paths of the files of the connection with this UUID (whether they exist or not).
    // Fails with a PlatformException when the UUID is not one (it becomes part of file names).
    Files filesOf(const QString& uuid) const;

    // Writes the three files of a connection and gives their paths. Fails with a PlatformException
    // when the folder or a file cannot be written; nothing of a failed write is left behind.
    Files write(const QString& uuid, const QByteArray& caCert, const QByteArray& clientCert,
                const QByteArray& privateKey) const;

    // Deletes the files of the connection with this UUID, if there are any.
    void remove(const QString& uuid) const;
    // Deletes the files of every connection but the one with this UUID (none when empty): what is
    // left of connections that were removed without the installer (by hand, by another tool).
    void removeAllBut(const QString& keepUuid) const;

private:
    void makeDirectory() const;
    void writeFile(const QString& path, const QByteArray& content) const;

    QString m_directory;
};
