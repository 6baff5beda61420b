#include "fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

QStringList bundledFontFiles()
{
    static const char *const files[] = {
        "Inter-Light.otf",    "Inter-Regular.otf", "Inter-Medium.otf",
        "Inter-SemiBold.otf", "Inter-Bold.otf",    "Inter-ExtraBold.otf",
        "materialdesignicons-webfont.ttf",
    };
    QStringList out;
    for (const char *f : files)
        out << QStringLiteral(":/Lumora/assets/fonts/") + QLatin1String(f);
    return out;
}

QString uiFontFamily()
{
    return QStringLiteral("Inter");
}

QString iconFontFamily()
{
    return QStringLiteral("Material Design Icons");
}

namespace {

// The font file's bytes where the resources hold them as they are: read in
// place, no copy. A font added by its resource path is copied whole into the
// heap, and copied again for each face the text engine opens from it.
QByteArray fontBytes(const QString &file)
{
    const QResource resource(file);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.data())
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

bool registerFonts()
{
    bool ok = true;
    QStringList families;
    for (const QString &file : bundledFontFiles()) {
        const QByteArray bytes = fontBytes(file);
        const int id = bytes.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(bytes);
        if (id < 0) {
            ok = false;
            continue;
        }
        families << QFontDatabase::applicationFontFamilies(id);
    }
    ok = ok && families.contains(uiFontFamily()) && families.contains(iconFontFamily());

    QFont font = QGuiApplication::font();
    font.setFamilies({uiFontFamily()});
    QGuiApplication::setFont(font);
    return ok;
}
