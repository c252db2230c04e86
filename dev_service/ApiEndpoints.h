#pragma once

// The API server: profiles, realm settings and account status for the bearer of an access token, and
// the static logos.

#include "dev_service/ServiceContext.h"

#include <httplib.h>
#include <optional>
#include <string>

namespace devservice {

class ApiEndpoints {
public:
    explicit ApiEndpoints(ServiceContext& context);

    void handle(const httplib::Request& request, httplib::Response& response);

private:
    // The user of the request's access token, or absent after answering 401/403.
    std::optional<std::string> authorise(const httplib::Request& request, httplib::Response& response,
                                         const std::string& scopeWord);
    void listProfiles(const std::string& user, httplib::Response& response);
    void requestProfile(const std::string& user, const std::string& name, const httplib::Request& request,
                        httplib::Response& response);
    void readProfile(const std::string& user, const std::string& serial, httplib::Response& response);
    void renameProfile(const std::string& user, const std::string& serial, const httplib::Request& request,
                       httplib::Response& response);
    void revokeProfile(const std::string& user, const std::string& serial, httplib::Response& response);
    void realm(httplib::Response& response);
    void accountStatus(httplib::Response& response);

    ServiceContext& m_context;
};

} // namespace devservice
