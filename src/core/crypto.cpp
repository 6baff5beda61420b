#include "crypto.h"

#include <QCryptographicHash>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace Crypto {

namespace {
struct CtxFree { void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); } };
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;
auto ucp(const char *p) { return reinterpret_cast<const unsigned char *>(p); }
auto up(char *p) { return reinterpret_cast<unsigned char *>(p); }
} // namespace

QByteArray sha256(QByteArrayView data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(up(out.data()), count) != 1)
        return {};
    return out;
}

std::optional<QByteArray> seal(QByteArrayView key, QByteArrayView plaintext)
{
    if (key.size() != KeySize)
        return std::nullopt;
    const QByteArray nonce = randomBytes(NonceSize);
    if (nonce.size() != NonceSize)
        return std::nullopt;
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, ucp(key.data()), ucp(nonce.constData())) != 1)
        return std::nullopt;

    QByteArray out(NonceSize + plaintext.size() + TagSize, Qt::Uninitialized);
    memcpy(out.data(), nonce.constData(), NonceSize);
    int len = 0;
    if (plaintext.size() > 0
        && EVP_EncryptUpdate(ctx.get(), up(out.data() + NonceSize), &len, ucp(plaintext.data()),
                             int(plaintext.size())) != 1)
        return std::nullopt;
    int fin = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), up(out.data() + NonceSize + len), &fin) != 1)
        return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize,
                            out.data() + NonceSize + plaintext.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> open(QByteArrayView key, QByteArrayView box)
{
    if (key.size() != KeySize || box.size() < NonceSize + TagSize)
        return std::nullopt;
    const qsizetype ctLen = box.size() - NonceSize - TagSize;
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, ucp(key.data()), ucp(box.data())) != 1)
        return std::nullopt;
    QByteArray out(ctLen, Qt::Uninitialized);
    int len = 0;
    if (ctLen > 0
        && EVP_DecryptUpdate(ctx.get(), up(out.data()), &len, ucp(box.data() + NonceSize), int(ctLen)) != 1)
        return std::nullopt;
    QByteArray tag = box.sliced(box.size() - TagSize).toByteArray();
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1)
        return std::nullopt;
    int fin = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), up(out.data() + len), &fin) != 1)
        return std::nullopt;
    return out;
}

} // namespace Crypto
