/*
 * Turns a CardEditStatus into text: memberName gives the bare name, toString puts the type in
 * front, and a value outside the enumerators reads "def".
 */
#include "velumi_connect_desktop/util/CardEditStatus.h"

QString memberName(CardEditStatus status) {
    switch (status) {
    case CardEditStatus::def:
        return QStringLiteral("def");
    case CardEditStatus::editing:
        return QStringLiteral("editing");
    case CardEditStatus::loading:
        return QStringLiteral("loading");
    }
    return QStringLiteral("def");
}

QString toString(CardEditStatus status) {
    return QStringLiteral("CardEditStatus.") + memberName(status);
}
