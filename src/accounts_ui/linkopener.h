#pragma once

#include <QUrl>

// Hands a link to the system (default browser or a registered application).
// Tests put a recorder in its place.
class LinkOpener
{
public:
    virtual ~LinkOpener() = default;
    virtual void open(const QUrl &url);
};
