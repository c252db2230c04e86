// The yardstick of the commands (velumi-desktop --status, --check-expiry): a minimal Qt command-line
// program, a QCoreApplication that reads its arguments, prints one line and ends.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    QCommandLineParser parser;
    parser.addVersionOption();
    parser.addOption({QStringLiteral("status"), QStringLiteral("Print the status.")});
    parser.process(application);
    std::printf("%s\n", parser.isSet(QStringLiteral("status")) ? "status" : "none");
    return 0;
}
