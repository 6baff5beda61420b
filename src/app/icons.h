#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The symbols the screens name (platform-style names such as "play.fill")
// drawn with glyphs of the bundled Material Design Icons font. Every name the
// screens use is mapped here, once.
class Icons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)

public:
    using QObject::QObject;

    // The glyph's code point, or 0 when the name is not in the table.
    static char32_t codePoint(const QString &name);
    // The glyph as text for the icon font, or "" when the name is unknown.
    Q_INVOKABLE static QString glyph(const QString &name);
    Q_INVOKABLE static bool has(const QString &name);
    // Every symbol name in the table, in table order.
    Q_INVOKABLE static QStringList names();

    // The icon font's family name (the font is registered by registerFonts()).
    static QString family();
};
