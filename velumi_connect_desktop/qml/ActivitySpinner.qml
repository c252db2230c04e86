import QtQuick
import QtQuick.Controls.Universal

// A busy spinner whose dots stand out at 3:1 in both themes (see ActivityBar).
BusyIndicator {
    Universal.accent: Universal.theme === Universal.Dark ? Qt.tint(parent.Universal.accent, "#80ffffff")
                                                         : parent.Universal.accent
}
