#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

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

bool registerFonts()
{
    bool ok = true;
    QStringList families;
    for (const QString &file : bundledFontFiles()) {
        const int id = QFontDatabase::addApplicationFont(file);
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
