#include "enginemodule.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

#ifndef LUMORA_ENGINES_BUILD_PATH
#error "LUMORA_ENGINES_BUILD_PATH: where the build puts liblumora_engines.so"
#endif

namespace {

struct Opened
{
    EngineModule *module = nullptr;
    QString error;
};

const Opened &opened()
{
    // Initialised once, by the first caller; the others wait for it.
    static const Opened o = [] {
        Opened made;
        made.module = EngineModule::open(EngineModule::candidates(), &made.error);
        return made;
    }();
    return o;
}

} // namespace

EngineModule *EngineModule::instance()
{
    return opened().module;
}

QString EngineModule::loadError()
{
    return opened().error;
}

QStringList EngineModule::candidates()
{
    QStringList files;
    // The executable's own folder as the kernel knows it (not argv[0], which
    // the caller chooses, nor the working folder).
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!exe.isEmpty())
        files << QFileInfo(exe).absolutePath() + QStringLiteral("/" LUMORA_ENGINE_MODULE_FILE);
    files << QStringLiteral(LUMORA_ENGINES_BUILD_PATH);
    return files;
}

EngineModule *EngineModule::open(const QStringList &candidates, QString *error)
{
    for (const QString &file : candidates) {
        const QFileInfo info(file);
        if (!info.isAbsolute() || !info.isFile())
            continue;
        // Every symbol is bound now: a library that does not fit this program
        // fails here rather than at its first call. It is never closed (the
        // engines' threads and exit routines live in it), not even when it
        // turns out not to be ours: what it may have started stays valid.
        void *handle = dlopen(QFile::encodeName(info.absoluteFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char *why = dlerror();
            *error = QString::fromLocal8Bit(why ? why : "the library could not be opened");
            return nullptr;
        }
        const auto entry = reinterpret_cast<EngineModuleEntry>(dlsym(handle, LUMORA_ENGINE_MODULE_ENTRY));
        EngineModule *module = entry ? entry(InterfaceVersion) : nullptr;
        if (!module) {
            *error = entry ? QStringLiteral("%1 belongs to another build").arg(info.absoluteFilePath())
                           : QStringLiteral("%1 is no engine library").arg(info.absoluteFilePath());
            return nullptr;
        }
        error->clear();
        return module;
    }
    *error = QStringLiteral(LUMORA_ENGINE_MODULE_FILE " was not found beside the program");
    return nullptr;
}
