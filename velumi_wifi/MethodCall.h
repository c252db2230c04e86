#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The arguments of a method call on a channel: texts under keys, in the order the caller gave them.
using MethodArguments = QList<std::pair<QString, QString>>;

// One call on a MethodChannel: the method's name and, optionally, its arguments.
struct MethodCall {
    QString method;
    std::optional<MethodArguments> arguments;

    // The text under the given key, or nothing when the call has no such argument.
    std::optional<QString> argument(const QString& key) const {
        if (arguments) {
            for (const auto& [name, value] : *arguments) {
                if (name == key) {
                    return value;
                }
            }
        }
        return std::nullopt;
    }
};
