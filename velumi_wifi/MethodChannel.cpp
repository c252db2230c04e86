/*
 * Connects callers and handlers through one table keyed by channel name; the channel objects hold
 * nothing but that name.
 */
#include "velumi_wifi/MethodChannel.h"

#include "platform/StateError.h"

#include <QHash>

namespace {
// Created on first use, so a channel may register during static initialisation.
QHash<QString, MethodChannel::Handler>& handlers() {
    static QHash<QString, MethodChannel::Handler> table;
    return table;
}
} // namespace

MethodChannel::MethodChannel(QString name)
    : m_name(std::move(name)) {}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method,
                                                  std::optional<MethodArguments> arguments) const {
    // A copy: the handler may be replaced while this call is running.
    const Handler handler = handlers().value(m_name);
    // An unknown name yields an empty handler. The exception is thrown inside the coroutine and
    // reaches whoever awaits it.
    if (!handler) {
        throw StateError(
            QStringLiteral("No implementation found for method %1 on channel %2").arg(method, m_name));
    }
    MethodCall call{std::move(method), std::move(arguments)};
    // Awaiting here keeps the handler copy, with its captures, alive until its task ends.
    co_return co_await handler(std::move(call));
}

void MethodChannel::setMethodCallHandler(Handler handler) const {
    if (handler) {
        handlers().insert(m_name, std::move(handler));
    } else {
        handlers().remove(m_name);
    }
}
