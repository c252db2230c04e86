// The service seen through Qt's HTTP client, which the app uses: TLS against the build's CA, and how
// forced failures reach it.

#include "DevServiceTestSupport.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

using namespace devtest;
using devservice::ForcedAnswer;

namespace {

class QtClientTest : public ServiceTest {
protected:
    struct Outcome {
        QNetworkReply::NetworkError error;
        int status;
        QByteArray body;
    };

    Outcome get(const std::string& path, const std::string& token = {}) {
        QNetworkRequest request(QUrl(QString::fromStdString(m_service->apiUri() + path)));
        auto ssl = QSslConfiguration::defaultConfiguration();
        auto authorities = ssl.caCertificates();
        authorities += QSslCertificate::fromPath(QString::fromStdString(m_service->caFile().string()));
        ssl.setCaCertificates(authorities);
        request.setSslConfiguration(ssl);
        if (!token.empty()) {
            request.setRawHeader("authorization", QByteArray::fromStdString("Bearer " + token));
        }
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_TRUE(reply->isFinished());
        return {reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->readAll()};
    }

    QNetworkAccessManager m_network;
};

TEST_F(QtClientTest, TrustsTheBuildsCaAndSeesForcedFailures) {
    const auto token = m_service->mintTokens().accessToken;
    auto outcome = get("/api/user/status", token);
    EXPECT_EQ(outcome.error, QNetworkReply::NoError);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, R"({"data":false})");

    // A cut answer fails the one request at once.
    m_service->clearRequests();
    m_service->forceNext({.path = "/api/realm", .kind = ForcedAnswer::Kind::drop});
    outcome = get("/api/realm", token);
    EXPECT_EQ(outcome.error, QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(m_service->requests().size(), 1u);

    // Qt resends a request whose connection closed before any answer, three times at most.
    m_service->clearRequests();
    m_service->forceNext({.path = "/api/realm", .kind = ForcedAnswer::Kind::close});
    outcome = get("/api/realm", token);
    EXPECT_EQ(outcome.error, QNetworkReply::NoError);
    EXPECT_EQ(m_service->requests().size(), 2u);
    m_service->clearRequests();
    m_service->forceNext({.path = "/api/realm", .kind = ForcedAnswer::Kind::close, .times = 4});
    outcome = get("/api/realm", token);
    EXPECT_EQ(outcome.error, QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(m_service->requests().size(), 4u);

    // A 4xx is no transport failure; its body is there to read.
    outcome = get("/api/realm");
    EXPECT_EQ(outcome.status, 401);
    EXPECT_TRUE(outcome.body.contains("\"request_id\""));
}

} // namespace
