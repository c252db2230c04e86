#pragma once

// Test certificates, keys and PKCS#12 bundles made with the openssl command in a temporary folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test {

class OpenSslCli {
public:
    OpenSslCli() { EXPECT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QByteArray read(const QString& name) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }

    void write(const QString& name, const QByteArray& content) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(content);
    }

    // Runs openssl in the folder; fails the test when it does not succeed.
    void run(const QStringList& arguments) const {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral("openssl"), arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << "openssl " << arguments.join(' ').toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
    }

    // A CA: <name>.key and <name>.pem.
    void makeCa(const QString& name) const {
        run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             name + ".key", "-out", name + ".pem", "-days", "2", "-subj", "/CN=" + name, "-addext",
             "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    }

    // A certificate issued by the CA: <name>.key (RSA when rsa is set, else EC) and <name>.pem.
    void makeIssued(const QString& name, const QString& ca, const QString& extensions,
                    bool rsa = false) const {
        write(name + ".ext", extensions.toUtf8());
        QStringList request = {"req", "-newkey"};
        request +=
            rsa ? QStringList{"rsa:2048"} : QStringList{"ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"};
        request += {"-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name};
        run(request);
        run({"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
             "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"});
    }

    void makeServer(const QString& name, const QString& ca) const {
        makeIssued(name, ca,
                   "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                   "extendedKeyUsage=serverAuth\n");
    }

    // The key as unencrypted PKCS#8 PEM, as the PKCS#12 conversion gives it.
    QByteArray pkcs8(const QString& keyName) const {
        run({"pkcs8", "-topk8", "-nocrypt", "-in", keyName, "-out", keyName + ".p8"});
        return read(keyName + ".p8");
    }

private:
    QTemporaryDir m_dir;
};

} // namespace test
