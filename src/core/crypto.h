#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// AES-256-GCM sealed boxes in combined form (12-byte nonce | ciphertext | 16-byte tag,
// no associated data) and SHA-256, over OpenSSL.
namespace Crypto {

constexpr int NonceSize = 12;
constexpr int TagSize = 16;
constexpr int KeySize = 32;

QByteArray sha256(QByteArrayView data);

// Cryptographically random bytes; empty on failure.
QByteArray randomBytes(int count);

// Seals `plaintext` under a 32-byte key with a fresh random nonce.
std::optional<QByteArray> seal(QByteArrayView key, QByteArrayView plaintext);

// Opens a combined box; nothing when it is too short, the key is wrong or the data was altered.
std::optional<QByteArray> open(QByteArrayView key, QByteArrayView box);

} // namespace Crypto
