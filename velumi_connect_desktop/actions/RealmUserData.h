#pragma once

#include "velumi_api_package/Realm.h"

// What the account page shows: the realm's settings with the user's profile count and account status.
struct RealmUserData : Realm {
    qint64 profileCount = 0; // the profiles the service lists for the user, this device's included
    bool restricted = false; // the account status flag: true when the account is restricted

    // The realm's five fields with the status flag and the profile count.
    static RealmUserData fromRealm(bool restricted, qint64 profileCount, const Realm& realm);

    bool operator==(const RealmUserData&) const = default;
};
