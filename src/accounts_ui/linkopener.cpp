#include "linkopener.h"

#include <QDesktopServices>

void LinkOpener::open(const QUrl &url)
{
    // The outcome is not used: the system shows its own error if nothing opens it.
    QDesktopServices::openUrl(url);
}
