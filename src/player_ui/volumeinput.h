#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "volumestore.h"

// What the volume slider does with a value the user sets (singleton
// `VolumeInput` in QML): store it and, when it is audible, unmute.
class VolumeInput : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static void set(VolumeStore *store, double value);
};
