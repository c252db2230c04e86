/*
 * Tells the keyring's own failures from others and words them for the user.
 */
#include "velumi_connect_desktop/actions/KeyringFailure.h"

#include "platform/PlatformException.h"
#include "platform/SecretStore.h"
#include "velumi_connect_desktop/actions/FailureKind.h"

#include <QCoreApplication>

bool isKeyringFailure(const std::exception_ptr& failure) {
    const auto error = failureAs<PlatformException>(failure);
    // `error` is empty for no failure or another exception type, so it is tested before its code
    // is read. A PlatformException with any other code is not a keyring failure.
    return error &&
           (error->code() == SecretStore::lockedCode || error->code() == SecretStore::unavailableCode);
}

QString keyringFailureMessage() {
    return QCoreApplication::translate("KeyringFailure",
                                       "The keyring could not be used. Please unlock your keyring (or "
                                       "install a Secret Service such as GNOME Keyring) and try again.");
}
