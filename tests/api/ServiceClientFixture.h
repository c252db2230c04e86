#pragma once

// The service client against the local provisioning service over HTTPS, with a private keyring: a
// fresh service (its own state) and a fresh Api object for every test, and the test sign-in window.

#include "BrowserSignInWindow.h"
#include "RunTask.h"
#include "dev_service/DevService.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

class ServiceClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_stateDir.isValid());
        devservice::DevServiceOptions options;
        options.stateDir = m_stateDir.path().toStdString();
        options.caDir = devservice::DevService::buildCaDir();
        m_service = std::make_unique<devservice::DevService>(options);
        resetClient();
        runTask(SecretStore::removeAll());
        QFile::remove(Preferences::defaultFilePath());
    }

    void TearDown() override {
        runTask(SecretStore::removeAll());
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        // Connections still open would hold up the service's end by its keep-alive time.
        m_window.reset();
        m_service.reset();
        QFile::remove(Preferences::defaultFilePath());
    }

    // A new process as far as the client goes: a fresh Api object (not initialised), no proxy factory.
    void resetClient() {
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
    }

    devservice::DevService& service() { return *m_service; }
    BrowserSignInWindow& window() { return *m_window; }
    static Api& api() { return Api::instance(); }

    QUrl apiUri() const { return QUrl(QString::fromStdString(m_service->apiUri())); }
    QUrl authUri() const { return QUrl(QString::fromStdString(m_service->authUri())); }

    bool init() { return runTask(api().init(apiUri(), authUri())); }
    // init, which finds nothing stored, then the web sign-in through the test window.
    void signIn() {
        ASSERT_FALSE(init());
        runTask(api().authenticateUser(window()));
    }
    // A signed-in client holding a device profile (stored under "user-profile").
    PFXProfile signInWithDeviceProfile(const QString& name = QStringLiteral("Test device")) {
        signIn();
        return runTask(PFXProfile::requestProfile(Api::instance(), name));
    }

    static std::optional<QString> stored(const QString& key) { return runTask(SecretStore::read(key)); }
    static void store(const QString& key, const QString& value) { runTask(SecretStore::write(key, value)); }
    static void remove(const QString& key) { runTask(SecretStore::remove(key)); }
    void storeTokens(const devservice::TokenTriple& tokens) {
        store(SecretStoreKeys::accessToken, QString::fromStdString(tokens.accessToken));
        store(SecretStoreKeys::refreshToken, QString::fromStdString(tokens.refreshToken));
        store(SecretStoreKeys::idToken, QString::fromStdString(tokens.idToken));
    }
    void removeTokens() {
        remove(SecretStoreKeys::accessToken);
        remove(SecretStoreKeys::refreshToken);
        remove(SecretStoreKeys::idToken);
    }

    // The requests the service received since the last clearRequests(), on one listener ("auth" or
    // "api").
    std::vector<devservice::RecordedRequest> requests(const std::string& listener) const {
        std::vector<devservice::RecordedRequest> found;
        for (auto& request : m_service->requests()) {
            if (request.listener == listener) {
                found.push_back(std::move(request));
            }
        }
        return found;
    }

    // The exception with which the task fails (the test fails when it completes).
    template <typename Error, typename T>
    static Error failureOf(QCoro::Task<T> task) {
        try {
            runTask(std::move(task));
        } catch (const Error& error) {
            return error;
        }
        throw std::logic_error("the task completed instead of failing");
    }

private:
    QTemporaryDir m_stateDir;
    std::unique_ptr<devservice::DevService> m_service;
    std::unique_ptr<BrowserSignInWindow> m_window = std::make_unique<BrowserSignInWindow>();
};

// The names of a form-encoded body, in order.
inline std::vector<std::string> formNames(const std::string& body) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= body.size()) {
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string field = body.substr(start, end - start);
        names.push_back(field.substr(0, field.find('=')));
        start = end + 1;
    }
    return names;
}

} // namespace test
