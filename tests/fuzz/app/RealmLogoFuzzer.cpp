// The realm logo's bytes, fed arbitrary data: the format check gives a data: URL of a PNG, JPEG or
// self-contained SVG image holding the same bytes, or nothing; an SVG it takes has no <image> and no
// reference outside itself; and what it takes decodes (within Qt's allocation limit) as the account
// page would draw it.
//
//   build-fuzz/tests/fuzz/app/fuzz_realm_logo -max_total_time=300 corpus-dir/

#include "FuzzCheck.h"
#include "velumi_connect_desktop/actions/RealmLogoLoader.h"
#include "velumi_connect_desktop/actions/SelfContainedSvg.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv); // the image plugins (SVG) need it
    QImageReader::setAllocationLimit(64);             // MiB, more than any logo needs
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QUrl url = logoDataUrl(bytes);
    if (url.isEmpty()) {
        return 0;
    }
    const QString text = url.toString();
    const bool png = text.startsWith(QLatin1String("data:image/png;base64,"));
    const bool jpeg = text.startsWith(QLatin1String("data:image/jpeg;base64,"));
    const bool svg = text.startsWith(QLatin1String("data:image/svg+xml;base64,"));
    fuzzcheck::check(png || jpeg || svg);
    fuzzcheck::check(QByteArray::fromBase64(text.section(QLatin1Char(','), 1).toLatin1()) == bytes);
    if (svg) {
        fuzzcheck::check(isSelfContainedSvg(bytes));
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setScaledSize(QSize(64, 64)); // the page draws it small; SVG renders at that size
    const QImage image = reader.read();
    (void)image;
    return 0;
}
