#pragma once

// One loopback listener of the service (HTTPS or plain HTTP) that hands every request to one handler,
// served by cpp-httplib's own threads.

#include "platform/handles/OpenSslPtr.h"

#include <functional>
#include <httplib.h>
#include <memory>
#include <thread>

namespace devservice {

class Listener {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    static std::unique_ptr<Listener> https(X509* certificate, EVP_PKEY* key, Handler handler);
    static std::unique_ptr<Listener> plain(Handler handler);

    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Binds 127.0.0.1:`port` (0: a free port); throws when that is not possible.
    void bind(int port);
    // Serves requests on its own threads until stop().
    void run();
    void stop();
    int port() const { return m_port; }

private:
    Listener(std::unique_ptr<httplib::Server> server, Handler handler);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace devservice
