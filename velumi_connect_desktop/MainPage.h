#pragma once

#include "velumi_connect_desktop/ScreenState.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The main window (route "/home"): the caption bar and the navigation pane with the pages "Home",
// "My Account" and, in the pane's footer, "Settings". The selected page's state object lives while the
// page is selected; a change of theme or language keeps the selection.
class MainPage : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are created by the App")
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(ScreenState* page READ page NOTIFY pageChanged)

public:
    static constexpr int homeIndex = 0;
    static constexpr int accountIndex = 1;
    static constexpr int settingsIndex = 2;
    static constexpr int pageCount = 3;

    explicit MainPage(App& app, QObject* parent = nullptr);
    ~MainPage() override;

    // Listens for close requests and shows the first page.
    void start() override;
    void hide() override;

    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    // The state object of the selected page.
    ScreenState* page() const { return m_page; }

    // The forms of the navigation pane.
    enum class PaneDisplayMode {
        Open,    // icons and labels
        Compact, // icons
        Minimal, // a menu button that opens the pane over the page
    };
    Q_ENUM(PaneDisplayMode)

    // The form of the navigation pane for a window of this width.
    Q_INVOKABLE static MainPage::PaneDisplayMode paneDisplayMode(qreal width);

signals:
    void selectedIndexChanged();
    void pageChanged();

private:
    // The state object of the page at `index` (homeIndex, accountIndex or settingsIndex).
    ScreenState* createPage(int index);
    void showPage(int index);

    int m_selectedIndex = homeIndex;
    QPointer<ScreenState> m_page;
    bool m_started = false;
};
