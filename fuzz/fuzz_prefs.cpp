// The stored preferences: any file read as the preferences, every value read
// with every typed reader, and the automatic-update choice taken from it.
#include "fuzzinput.h"
#include "prefs.h"
#include "sectioncatalog.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    const FuzzInput in(data, size);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(in.whole) != in.whole.size())
            std::abort();
    }
    {
        Prefs prefs(path);
        for (const QString &key : prefs.keys()) {
            prefs.string(key);
            prefs.integer(key);
            prefs.real(key);
            prefs.boolean(key, false);
            prefs.jsonArray(key);
            prefs.jsonObject(key);
        }
        AutoUpdate::periodSecs(AutoUpdate::mode(prefs));
    }
    QFile::remove(path);
    return 0;
}
