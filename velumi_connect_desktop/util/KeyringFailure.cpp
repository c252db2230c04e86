/*
 * Tells keyring failures apart from other exceptions and supplies the translated message for them.
 */
#include "velumi_connect_desktop/util/KeyringFailure.h"

#include "platform/PlatformException.h"
#include "platform/SecretStore.h"

#include <QCoreApplication>

bool isKeyringFailure(const std::exception_ptr& failure) {
    // A null pointer must not be rethrown.
    if (!failure) {
        return false;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const PlatformException& error) {
        // A PlatformException with another code is not a keyring failure, so callers can report it
        // differently.
        return error.code() == SecretStore::lockedCode || error.code() == SecretStore::unavailableCode;
    } catch (...) {
        return false;
    }
}

QString keyringFailureMessage() {
    return QCoreApplication::translate("KeyringFailure",
                                       "The keyring could not be used. Please unlock your keyring (or "
                                       "install a Secret Service such as GNOME Keyring) and try again.");
}
