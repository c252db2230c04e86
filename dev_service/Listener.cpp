#include "dev_service/Listener.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>

namespace devservice {

namespace {

// Unlike ".*", this also matches a path with a line break in it, such as a decoded %0A.
constexpr const char* anyPath = "[\\s\\S]*";
constexpr std::size_t maxBody = 1 << 20;

// "Sun, 06 Nov 1994 08:49:37 GMT" (RFC 9110's IMF-fixdate).
std::string httpDate(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    // The names in English whatever the process's locale is.
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                                     days[parts.tm_wday], parts.tm_mday, months[parts.tm_mon],
                                     parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

} // namespace

std::unique_ptr<Listener> Listener::https(X509* certificate, EVP_PKEY* key, Handler handler) {
    auto server = std::make_unique<httplib::SSLServer>(certificate, key);
    if (!server->is_valid()) {
        throw std::runtime_error("cannot set up TLS with the server certificate");
    }
    return std::unique_ptr<Listener>(new Listener(std::move(server), std::move(handler)));
}

std::unique_ptr<Listener> Listener::plain(Handler handler) {
    return std::unique_ptr<Listener>(new Listener(std::make_unique<httplib::Server>(), std::move(handler)));
}

Listener::Listener(std::unique_ptr<httplib::Server> server, Handler handler)
    : m_server(std::move(server)) {
    const auto shared = std::make_shared<Handler>(std::move(handler));
    const auto call = [shared](const httplib::Request& request, httplib::Response& response) {
        (*shared)(request, response);
    };
    m_server->Get(anyPath, call);
    m_server->Post(anyPath, call);
    m_server->Put(anyPath, call);
    m_server->Delete(anyPath, call);
    m_server->Patch(anyPath, call);
    m_server->Options(anyPath, call);
    m_server->set_payload_max_length(maxBody);
    // An answer goes out as several writes (headers, body, TLS records); with Nagle's algorithm the
    // later ones wait for the client's delayed acknowledgement, some 40 ms per answer. Linux hands
    // the listening socket's TCP_NODELAY on to every accepted connection.
    m_server->set_tcp_nodelay(true);
    // As every origin server with a clock does: the client compares it with its own.
    m_server->set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.has_header("Date")) {
            response.set_header("Date", httpDate(std::chrono::system_clock::now()));
        }
    });
    m_server->set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
            std::string message = "internal error";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                message += std::string(": ") + e.what();
            } catch (...) {
            }
            response.status = 500;
            response.set_content(message, "text/plain; charset=utf-8");
        });
}

Listener::~Listener() {
    // A std::thread destroyed while still joinable would end the program.
    stop();
}

void Listener::bind(int port) {
    constexpr const char* host = "127.0.0.1";
    if (port == 0) {
        m_port = m_server->bind_to_any_port(host);
        if (m_port <= 0) {
            throw std::runtime_error("cannot listen on a free port of 127.0.0.1");
        }
    } else if (m_server->bind_to_port(host, port)) {
        m_port = port;
    } else {
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) +
                                 " (is the port in use?)");
    }
}

void Listener::run() {
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A stop() before the server is running could go unnoticed and leave join() waiting, so run()
    // waits for the server first. The deadline bounds that wait.
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Listener::stop() {
    // joinable() is false before run() and after a first stop(), so a further call does nothing.
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

} // namespace devservice
