// The floor of bench/app/startup-bench: a Qt Quick Controls window (Universal style) with the login
// screen's kinds of controls, its QML compiled ahead of time as the application's is.

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Floor/FloorWindow.qml")));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    return QGuiApplication::exec();
}
