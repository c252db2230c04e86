import QtQuick
import QtQuick.Controls.Universal

// An indeterminate progress bar whose moving dots stand out at 3:1 in both themes: on the dark
// backgrounds the accent itself is 2.75:1, so there the dots take its lighter tint, as the focus ring
// and the accent buttons do.
ProgressBar {
    indeterminate: true
    Universal.accent: Universal.theme === Universal.Dark ? Qt.tint(parent.Universal.accent, "#80ffffff")
                                                         : parent.Universal.accent
}
