#pragma once

#include "velumi_wifi/MethodCall.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <functional>

// A named channel between the application and a native component. The caller invokes a method with
// optional arguments and gets one result or an error (the handler's exception); the native component
// serves the calls by registering a handler under the channel's name. Handlers live in a process-wide
// table, so any MethodChannel object with the same name reaches the same handler.
class MethodChannel {
public:
    using Handler = std::function<QCoro::Task<QVariant>(MethodCall)>;

    explicit MethodChannel(QString name);

    const QString& name() const { return m_name; }

    // Calls the handler registered for this channel. Fails with a StateError when there is none.
    QCoro::Task<QVariant> invokeMethod(QString method,
                                       std::optional<MethodArguments> arguments = std::nullopt) const;

    // Registers the handler of this channel, replacing any earlier one; an empty handler removes it.
    void setMethodCallHandler(Handler handler) const;

private:
    QString m_name;
};
