/*
 * Keeps the index it is given and otherwise relies on ScreenState.
 */
#include "velumi_connect_desktop/subpages/PlaceholderPage.h"

PlaceholderPage::PlaceholderPage(App& app, int index, QObject* parent)
    : ScreenState(app, parent)
    , m_index(index) {}
