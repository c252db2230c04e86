/*
 * Turns a CardRevokeStatus into text: toString prefixes the name from memberName, as in
 * "CardRevokeStatus.loading", and an unlisted value reads "def".
 */
#include "velumi_connect_desktop/util/CardRevokeStatus.h"

QString memberName(CardRevokeStatus status) {
    switch (status) {
    case CardRevokeStatus::def:
        return QStringLiteral("def");
    case CardRevokeStatus::loading:
        return QStringLiteral("loading");
    }
    return QStringLiteral("def");
}

QString toString(CardRevokeStatus status) {
    return QStringLiteral("CardRevokeStatus.") + memberName(status);
}
