#pragma once

#include <QByteArray>

// Whether an SVG document draws only from itself: no <image> (Qt's renderer would draw the file or
// address it names, a local file too), no <foreignObject> or <script>, no reference (href,
// xlink:href, url(...) in attributes and style sheets) but to an element of the document ("#id"), no
// style-sheet import or processing instruction, and no entity declarations. A document that is not
// well-formed XML is not.
bool isSelfContainedSvg(const QByteArray& bytes);
