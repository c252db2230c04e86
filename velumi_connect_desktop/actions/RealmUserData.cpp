/*
 * Joins a realm's settings with the user's profile count and restriction flag.
 */
#include "velumi_connect_desktop/actions/RealmUserData.h"

RealmUserData RealmUserData::fromRealm(bool restricted, qint64 profileCount, const Realm& realm) {
    RealmUserData data;
    // Assigns the whole Realm base at once, so a field added to Realm is carried over without a
    // change here.
    static_cast<Realm&>(data) = realm;
    data.profileCount = profileCount;
    data.restricted = restricted;
    return data;
}
