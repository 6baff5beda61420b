#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The measures of the section screen's pages, from the space they get.

// A detail page of width w and height h.
struct DetailLayout
{
    bool wide = false;      // w > 700: poster beside the text
    bool isShort = false;   // wide and h < 500: tighter type and spacing
    double topInset = 76;
    double posterWidth = 170;
    double posterHeight = 255;
    double titleSize = 24;

    static constexpr double WideAbove = 700;
};
DetailLayout detailLayout(double w, double h);

// A duration in seconds as "m:ss", or "h:mm:ss" from an hour on; the value is
// truncated toward zero. Not a finite number, or below 0, gives "0:00".
QString clockText(double seconds);

// The section screen is wide (rail and category column) above 760 points.
inline bool sectionWide(double width) { return width > 760; }

// The width of the live preview's player in a live view of w × h: the player,
// the header and the now line (and the promotions, when there are any) fit
// the height, at most 0.62 of the width and at least 260.
double previewWidth(double w, double h, bool hasPromos);

// The same for QML.
class BrowserLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // {wide, short, topInset, posterWidth, posterHeight, titleSize}
    Q_INVOKABLE static QVariantMap detail(double w, double h);
    Q_INVOKABLE static bool sectionWide(double width) { return ::sectionWide(width); }
    Q_INVOKABLE static double preview(double w, double h, bool hasPromos) { return previewWidth(w, h, hasPromos); }
};
