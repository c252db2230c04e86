#include "velumi_wifi/EduroamConnectionFacts.h"

QString normalSerialNumber(QString serial) {
    serial.remove(QLatin1Char(':'));
    serial = serial.trimmed().toUpper();
    qsizetype zeros = 0;
    while (zeros + 1 < serial.size() && serial.at(zeros) == QLatin1Char('0')) {
        ++zeros;
    }
    return serial.mid(zeros);
}

bool holdsProfile(const QList<EduroamConnectionFacts>& connections, const QString& identity,
                  const QString& serial) {
    if (identity.isEmpty() || normalSerialNumber(serial).isEmpty()) {
        return false;
    }
    const QString wanted = normalSerialNumber(serial);
    for (const auto& connection : connections) {
        if (connection.filesPresent && connection.identity == identity &&
            normalSerialNumber(connection.clientCertSerial) == wanted) {
            return true;
        }
    }
    return false;
}
