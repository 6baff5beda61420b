#include "textureatlas.h"

#include <QByteArray>
#include <QtGlobal>

void limitTextureAtlas()
{
    // Either set by the user means the atlas is theirs to size.
    if (qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") || qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT"))
        return;
    qputenv("QSG_ATLAS_WIDTH", "512");
    qputenv("QSG_ATLAS_HEIGHT", "512");
}
