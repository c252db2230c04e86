/*
 * Holds the issued profiles in memory and mirrors them to one JSON file. The constructor loads the
 * file; add and update change the vector and then rewrite the whole file, both under the mutex.
 * The readers take the same mutex and return copies, so no caller keeps a reference into a vector
 * that may reallocate.
 */
#include "dev_service/ProfileStore.h"

#include "dev_service/StateFiles.h"

#include <algorithm>
#include <stdexcept>

namespace devservice {

namespace {

// Builds on the API form and adds the three fields the API does not show. A change to
// profileToApiJson therefore changes the file format too, and fromStoredJson has to follow.
nlohmann::ordered_json toStoredJson(const ProfileRecord& profile) {
    auto json = profileToApiJson(profile);
    json["userId"] = profile.userId;
    json["identity"] = profile.identity;
    json["revoked"] = profile.revoked;
    return json;
}

// A missing member makes at() throw and a wrong type makes get() throw, so one incomplete entry
// stops the whole load through the constructor's handler.
ProfileRecord fromStoredJson(const nlohmann::json& json) {
    return ProfileRecord{.serial = json.at("serial").get<std::string>(),
                         .userId = json.at("userId").get<std::string>(),
                         .name = json.at("name").get<std::string>(),
                         .creationTime = json.at("creationTime").get<std::string>(),
                         .expirationTime = json.at("expirationTime").get<std::string>(),
                         .authable = json.at("authable").get<bool>(),
                         .lastLogin = json.at("lastLogin").get<std::string>(),
                         .deviceType = json.at("deviceType").get<std::string>(),
                         .owner = json.at("owner").get<std::string>(),
                         .identity = json.at("identity").get<std::string>(),
                         .revoked = json.at("revoked").get<bool>()};
}

} // namespace

nlohmann::ordered_json profileToApiJson(const ProfileRecord& profile) {
    return {{"serial", profile.serial},
            {"name", profile.name},
            {"creationTime", profile.creationTime},
            {"expirationTime", profile.expirationTime},
            {"authable", profile.authable},
            {"lastLogin", profile.lastLogin},
            {"deviceType", profile.deviceType},
            {"owner", profile.owner}};
}

ProfileStore::ProfileStore(std::filesystem::path file)
    : m_file(std::move(file)) {
    const auto contents = readStateFile(m_file);
    // Without contents the store starts empty, and the first add writes the file.
    if (!contents) {
        return;
    }
    try {
        const auto document = nlohmann::json::parse(*contents);
        for (const auto& entry : document.at("profiles")) {
            m_profiles.push_back(fromStoredJson(entry));
        }
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(m_file.string() + " is damaged: " + error.what());
    }
}

// Takes no lock itself: std::mutex is not recursive, so the caller must already hold m_mutex.
void ProfileStore::save() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& profile : m_profiles) {
        list.push_back(toStoredJson(profile));
    }
    const nlohmann::ordered_json document = {{"profiles", list}};
    writeStateFile(m_file, document.dump(2) + "\n");
}

void ProfileStore::add(const ProfileRecord& profile) {
    const std::lock_guard lock(m_mutex);
    m_profiles.push_back(profile);
    save();
}

std::optional<ProfileRecord> ProfileStore::find(const std::string& serial) const {
    const std::lock_guard lock(m_mutex);
    const auto it = std::ranges::find(m_profiles, serial, &ProfileRecord::serial);
    if (it == m_profiles.end()) {
        return std::nullopt;
    }
    return *it;
}

std::vector<ProfileRecord> ProfileStore::activeProfiles(const std::string& userId) const {
    const std::lock_guard lock(m_mutex);
    std::vector<ProfileRecord> result;
    // Entries are only appended, and are saved and loaded in vector order, so the copy comes out
    // oldest first. Revoked profiles stay in the vector and are filtered here.
    std::ranges::copy_if(m_profiles, std::back_inserter(result),
                         [&](const ProfileRecord& p) { return p.userId == userId && !p.revoked; });
    return result;
}

std::vector<ProfileRecord> ProfileStore::all() const {
    const std::lock_guard lock(m_mutex);
    return m_profiles;
}

bool ProfileStore::update(const std::string& serial, const std::function<void(ProfileRecord&)>& change) {
    const std::lock_guard lock(m_mutex);
    const auto it = std::ranges::find(m_profiles, serial, &ProfileRecord::serial);
    if (it == m_profiles.end()) {
        return false;
    }
    // The callback runs with m_mutex held and must not call back into the store, which would lock
    // the same mutex twice.
    change(*it);
    save();
    return true;
}

} // namespace devservice
