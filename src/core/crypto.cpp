/*
 * Seals and opens AES-256-GCM boxes through a table of OpenSSL function pointers filled at run
 * time. The short forms of randomBytes, seal and open pass systemLibrary() to the forms that take
 * a Library, and those do the work and turn a null table into a failure. Hashing goes through Qt
 * and needs no table. In both directions the cipher is chosen first, then the nonce length, then
 * key and nonce, then the data, and the tag is read or checked around the final call.
 */
#include "crypto.h"

#include "systemlibrary.h"

#include <QCryptographicHash>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

// Every OpenSSL function used here, taken from the library once it is opened.
#define LUMORA_CRYPTO_FUNCTIONS(X)                                                                                   \
    X(EVP_CIPHER_CTX_new)                                                                                            \
    X(EVP_CIPHER_CTX_free)                                                                                           \
    X(EVP_CIPHER_CTX_ctrl)                                                                                           \
    X(EVP_aes_256_gcm)                                                                                               \
    X(EVP_EncryptInit_ex)                                                                                            \
    X(EVP_EncryptUpdate)                                                                                             \
    X(EVP_EncryptFinal_ex)                                                                                           \
    X(EVP_DecryptInit_ex)                                                                                            \
    X(EVP_DecryptUpdate)                                                                                             \
    X(EVP_DecryptFinal_ex)                                                                                           \
    X(RAND_bytes)

namespace Crypto {

struct Library
{
// Each member is a pointer with the exact type from the OpenSSL headers. The name inside decltype
// is not evaluated, so it creates no link-time reference to libcrypto.
#define LUMORA_CRYPTO_MEMBER(name) decltype(&::name) name = nullptr;
    LUMORA_CRYPTO_FUNCTIONS(LUMORA_CRYPTO_MEMBER)
#undef LUMORA_CRYPTO_MEMBER
};

namespace {

// A library once opened stays loaded: OpenSSL keeps per-thread state and
// exit handlers in it.
bool resolve(void *handle, Library &lib)
{
    // One missing symbol makes the result false, though the remaining names are still looked up.
    // The table may then hold null pointers and must not be used.
    bool complete = true;
#define LUMORA_CRYPTO_RESOLVE(name)                                                                                  \
    lib.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                            \
    complete = complete && lib.name;
    LUMORA_CRYPTO_FUNCTIONS(LUMORA_CRYPTO_RESOLVE)
#undef LUMORA_CRYPTO_RESOLVE
    return complete;
}

const Library *systemLibrary()
{
    // The static is initialised once, even with several threads calling. A failed opening is
    // remembered too: the null stays for the life of the process and is not retried.
    static const Library *const lib = library(QByteArrayLiteral("libcrypto.so.3"));
    return lib;
}

// The deleter carries the table because the free function can be reached only through it.
struct CtxFree
{
    const Library *lib;
    void operator()(EVP_CIPHER_CTX *c) const { lib->EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;
auto ucp(const char *p) { return reinterpret_cast<const unsigned char *>(p); }
auto up(char *p) { return reinterpret_cast<unsigned char *>(p); }
} // namespace

const Library *library(const QByteArray &soname)
{
    return openSystemLibrary(soname, &resolve);
}

QByteArray sha256(QByteArrayView data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QByteArray randomBytes(int count)
{
    return randomBytes(systemLibrary(), count);
}

std::optional<QByteArray> seal(QByteArrayView key, QByteArrayView plaintext)
{
    return seal(systemLibrary(), key, plaintext);
}

std::optional<QByteArray> open(QByteArrayView key, QByteArrayView box)
{
    return open(systemLibrary(), key, box);
}

QByteArray randomBytes(const Library *lib, int count)
{
    // A null library and a count of zero or less give the same empty array as a failed generator,
    // so callers compare the size.
    if (!lib || count <= 0)
        return {};
    QByteArray out(count, Qt::Uninitialized);
    if (lib->RAND_bytes(up(out.data()), count) != 1)
        return {};
    return out;
}

std::optional<QByteArray> seal(const Library *lib, QByteArrayView key, QByteArrayView plaintext)
{
    if (!lib || key.size() != KeySize)
        return std::nullopt;
    const QByteArray nonce = randomBytes(lib, NonceSize);
    // A failed randomBytes() shows up here as a wrong size; going on would seal without a fresh
    // nonce, and GCM breaks down when a nonce repeats under one key.
    if (nonce.size() != NonceSize)
        return std::nullopt;
    Ctx ctx(lib->EVP_CIPHER_CTX_new(), CtxFree{lib});
    if (!ctx)
        return std::nullopt;
    // The nonce length has to be set before the call that reads the nonce, hence two init calls:
    // the first sets only the cipher, the second only key and nonce.
    if (lib->EVP_EncryptInit_ex(ctx.get(), lib->EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || lib->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || lib->EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, ucp(key.data()), ucp(nonce.constData())) != 1)
        return std::nullopt;

    // Five bytes of plaintext give 12 + 5 + 16 = 33 bytes: nonce at 0, ciphertext at 12, tag at
    // 17.
    QByteArray out(NonceSize + plaintext.size() + TagSize, Qt::Uninitialized);
    memcpy(out.data(), nonce.constData(), NonceSize);
    int len = 0;
    // Empty plaintext skips the update and leaves len at 0; the box is then just nonce and tag, 28
    // bytes.
    if (plaintext.size() > 0
        && lib->EVP_EncryptUpdate(ctx.get(), up(out.data() + NonceSize), &len, ucp(plaintext.data()),
                                  int(plaintext.size())) != 1)
        return std::nullopt;
    int fin = 0;
    // GCM adds no bytes here, but this call completes the tag, so it must come before the tag is
    // fetched.
    if (lib->EVP_EncryptFinal_ex(ctx.get(), up(out.data() + NonceSize + len), &fin) != 1)
        return std::nullopt;
    if (lib->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize,
                                 out.data() + NonceSize + plaintext.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> open(const Library *lib, QByteArrayView key, QByteArrayView box)
{
    // Refusing less than 28 bytes keeps ctLen from going negative. A box of exactly 28 is valid
    // and opens to an empty array, which differs from nullopt.
    if (!lib || key.size() != KeySize || box.size() < NonceSize + TagSize)
        return std::nullopt;
    const qsizetype ctLen = box.size() - NonceSize - TagSize;
    Ctx ctx(lib->EVP_CIPHER_CTX_new(), CtxFree{lib});
    if (!ctx)
        return std::nullopt;
    if (lib->EVP_DecryptInit_ex(ctx.get(), lib->EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || lib->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || lib->EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, ucp(key.data()), ucp(box.data())) != 1)
        return std::nullopt;
    QByteArray out(ctLen, Qt::Uninitialized);
    int len = 0;
    if (ctLen > 0
        && lib->EVP_DecryptUpdate(ctx.get(), up(out.data()), &len, ucp(box.data() + NonceSize), int(ctLen)) != 1)
        return std::nullopt;
    // The control call takes a non-const pointer, so the tag is copied out of the read-only view.
    QByteArray tag = box.sliced(box.size() - TagSize).toByteArray();
    if (lib->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1)
        return std::nullopt;
    int fin = 0;
    // This is where the tag is compared. Until it returns 1 the bytes in `out` are
    // unauthenticated, so a failure drops them instead of returning them.
    if (lib->EVP_DecryptFinal_ex(ctx.get(), up(out.data() + len), &fin) != 1)
        return std::nullopt;
    return out;
}

} // namespace Crypto
