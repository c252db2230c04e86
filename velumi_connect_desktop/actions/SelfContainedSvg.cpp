/*
 * Decides whether an SVG document refers to anything outside itself by reading it once as a stream
 * of XML tokens. isSelfContainedSvg refuses at the first forbidden element, outside reference,
 * entity or processing instruction; refersOutside does the text search for attribute values and
 * character data alike. A document passes only when the stream ends without a finding and without
 * a parse error.
 */
#include "velumi_connect_desktop/actions/SelfContainedSvg.h"

#include <QXmlStreamReader>

namespace {

// A text (an attribute value or a style sheet) that names anything outside the document: a url(...)
// that does not start with "#", or an @import.
bool refersOutside(QStringView text) {
    if (text.contains(QLatin1String("@import"), Qt::CaseInsensitive)) {
        return true;
    }
    // Visits each "url(" in the text, since one harmless reference may be followed by an outside
    // one; the step of 4 is the length of "url(".
    for (qsizetype at = text.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(QLatin1String("url("), at + 4, Qt::CaseInsensitive)) {
        QStringView target = text.mid(at + 4).trimmed();
        // Skips one opening quote and the spaces around it. For url( "#a" ) the target becomes #a"
        // ) and passes; for url(logo.png) it starts with "l" and counts as outside.
        if (target.startsWith(QLatin1Char('"')) || target.startsWith(QLatin1Char('\''))) {
            target = target.mid(1).trimmed();
        }
        if (!target.startsWith(QLatin1Char('#'))) {
            return true;
        }
    }
    return false;
}

bool isForbiddenElement(QStringView name) {
    return name.compare(QLatin1String("image"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("foreignObject"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool isSelfContainedSvg(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // A DOCTYPE alone is accepted; one that declares entities or notations is not, because
            // an entity's replacement text could bring in content from elsewhere.
            if (!xml.entityDeclarations().isEmpty() || !xml.notationDeclarations().isEmpty()) {
                return false;
            }
            break;
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::ProcessingInstruction:
            return false;
        case QXmlStreamReader::StartElement:
            if (isForbiddenElement(xml.name())) {
                return false;
            }
            for (const auto& attribute : xml.attributes()) {
                const QStringView value = attribute.value();
                // The local name: href and xlink:href (whatever the prefix) alike.
                if (attribute.name().compare(QLatin1String("href"), Qt::CaseInsensitive) == 0 &&
                    !value.trimmed().startsWith(QLatin1Char('#'))) {
                    return false;
                }
                // Applied to every attribute, not just `style`, because fill, filter, mask and
                // others may hold a url(...) too.
                if (refersOutside(value)) {
                    return false;
                }
            }
            break;
        case QXmlStreamReader::Characters:
            // Character data is checked in whichever element it stands, so the words "@import" in
            // a title also make the document fail, not only those in a style sheet.
            if (refersOutside(xml.text())) {
                return false;
            }
            break;
        default:
            break;
        }
    }
    // The loop also ends at a parse error, so this tells a document read to its end from a broken
    // one. Empty input is an error as well and gives false.
    return !xml.hasError();
}
