#pragma once

#include <QString>

// The type of device a profile is requested for.
enum class DeviceType { linux };

// "DeviceType." followed by the member's name.
inline QString toString(DeviceType type) {
    switch (type) {
    case DeviceType::linux:
        return QStringLiteral("DeviceType.linux");
    }
    return QStringLiteral("DeviceType.linux");
}
