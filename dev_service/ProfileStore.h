#pragma once

// The profiles that the service has issued, revoked ones included, kept in one JSON file of the
// state directory. Safe to use from several server threads.

#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace devservice {

struct ProfileRecord {
    std::string serial;
    std::string userId;
    std::string name;
    std::string creationTime;   // ISO 8601, UTC
    std::string expirationTime; // ISO 8601, UTC
    bool authable = true;
    std::string lastLogin; // ISO 8601, UTC
    std::string deviceType;
    std::string owner;
    std::string identity;
    bool revoked = false;

    bool operator==(const ProfileRecord&) const = default;
};

// The profile as the API shows it.
nlohmann::ordered_json profileToApiJson(const ProfileRecord& profile);

class ProfileStore {
public:
    explicit ProfileStore(std::filesystem::path file);

    void add(const ProfileRecord& profile);
    std::optional<ProfileRecord> find(const std::string& serial) const;
    // The user's profiles that are not revoked, oldest first.
    std::vector<ProfileRecord> activeProfiles(const std::string& userId) const;
    std::vector<ProfileRecord> all() const;
    // Applies `change` to the profile and saves; false when there is no such profile.
    bool update(const std::string& serial, const std::function<void(ProfileRecord&)>& change);

private:
    void save() const;

    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    std::vector<ProfileRecord> m_profiles;
};

} // namespace devservice
