#include "velumi_wifi/EduroamConnectionFacts.h"

namespace {

QString normalSerial(QString serial) {
    serial.remove(QLatin1Char(':'));
    serial = serial.trimmed().toUpper();
    qsizetype zeros = 0;
    while (zeros + 1 < serial.size() && serial.at(zeros) == QLatin1Char('0')) {
        ++zeros;
    }
    return serial.mid(zeros);
}

} // namespace

bool holdsProfile(const QList<EduroamConnectionFacts>& connections, const QString& identity,
                  const QString& serial) {
    if (identity.isEmpty() || normalSerial(serial).isEmpty()) {
        return false;
    }
    const QString wanted = normalSerial(serial);
    for (const auto& connection : connections) {
        if (connection.filesPresent && connection.identity == identity &&
            normalSerial(connection.clientCertSerial) == wanted) {
            return true;
        }
    }
    return false;
}
