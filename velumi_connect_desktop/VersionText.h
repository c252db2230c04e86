#pragma once

#include <QString>

// "velumi " followed by the application's version ("velumi " alone when it has none): the caption bar's
// text and the output of --version.
QString versionText();
