// The vault file: raw bytes as found on disk, and (so that the decoder behind
// the seal is reached) bytes sealed under the vault's key.
#include "crypto.h"
#include "fuzzinput.h"
#include "localvault.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString label = QStringLiteral("fuzz-vault-label|");
    static const QString word = QStringLiteral("fuzzy-words");
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vault.dat"));
    const FuzzInput in(data, size);

    QByteArray file = in.rest;
    if (in.selector % 2) {
        const auto box = Crypto::seal(Crypto::sha256((label + QStringLiteral("machine")).toUtf8()), in.rest);
        if (!box)
            return 0;
        file = *box;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size())
        std::abort();
    f.close();

    LocalVault vault(path, label, word, [] { return QByteArray("machine"); });
    vault.get(QStringLiteral("device-id"));
    QFile::remove(path);
    return 0;
}
