#pragma once

#include "velumi_connect_desktop/ScreenState.h"

#include <QtQml/qqmlregistration.h>

// Stands for a page of the main window whose own screen is not built yet: its view shows only the
// page's title.
class PlaceholderPage : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pages are created by the MainPage")
    Q_PROPERTY(int index READ index CONSTANT)

public:
    PlaceholderPage(App& app, int index, QObject* parent = nullptr);

    int index() const { return m_index; }

private:
    const int m_index;
};
