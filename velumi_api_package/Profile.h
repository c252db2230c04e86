#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <nlohmann/json.hpp>

// A profile as the service lists it: a client certificate issued to the user for one device.
//
// The requests below go through the authorised verbs of the client they are given: besides the errors
// named, they fail with VelumiApiException internetFailure on a transport failure and
// authenticationFailure when no valid access token can be obtained. A record and the client must
// outlive the requests made with them.
class Api;
struct PFXProfile;

struct Profile {
    QString serial; // the profile's identifier at the service
    QString name;
    QDateTime creationTime;
    QDateTime expirationTime;
    bool authable = false;
    QDateTime lastLogin;
    QString deviceType;
    QString owner;

    Profile() = default;
    virtual ~Profile() = default;
    Profile(const Profile&) = default;
    Profile(Profile&&) = default;
    Profile& operator=(const Profile&) = default;
    Profile& operator=(Profile&&) = default;

    // From the members "serial", "name", "creationTime", "expirationTime" (ISO 8601), "authable",
    // "lastLogin" (ISO 8601), "deviceType", "owner", all required. Throws FormatError otherwise.
    static Profile fromJson(const nlohmann::ordered_json& json);

    // GET "/api/profile": the user's profiles in the service's order. Other statuses than 200 go by
    // the status rule with the label "getUserProfiles"; a 200 body without the members throws
    // FormatError.
    static QCoro::Task<QList<Profile>> getUserProfiles(Api& api);

    // PUT "/api/profile/<serial>" with {"name": name} ("No Name" for an empty name); on 200 the
    // record takes the name. Other statuses go by the status rule with the label "setName" and leave
    // the name as it was.
    virtual QCoro::Task<> setName(Api& api, QString name);

    // DELETE "/api/profile/<serial>". Other statuses than 200 go by the status rule with the label
    // "revoke".
    virtual QCoro::Task<> revoke(Api& api);

    bool operator==(const Profile&) const = default;

protected:
    // The reader of the new profile answer names its own record in the messages.
    friend PFXProfile newProfileFromAnswer(const QByteArray& body);
    static Profile fromJson(const nlohmann::ordered_json& json, const QString& record);
    // The URL "/api/profile/" + serial on the API server of `apiUri`, the serial as one path segment.
    QUrl profileUrl(const QUrl& apiUri) const;
};
