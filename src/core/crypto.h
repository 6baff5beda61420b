#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// AES-256-GCM sealed boxes in combined form (12-byte nonce | ciphertext | 16-byte tag,
// no associated data) and SHA-256, over OpenSSL.
//
// OpenSSL's libcrypto is opened at the first call that needs it, not linked: the
// program's start does not map and relocate it before its first frame. When it
// cannot be opened, every call below that needs it fails as documented.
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

// The functions above over a libcrypto named by its shared object (found as the
// program's own libraries are; "libcrypto.so.3" for the ones above). Null when
// it cannot be opened or lacks a function used here; the functions then fail.
struct Library;
const Library *library(const QByteArray &soname);
QByteArray randomBytes(const Library *lib, int count);
std::optional<QByteArray> seal(const Library *lib, QByteArrayView key, QByteArrayView plaintext);
std::optional<QByteArray> open(const Library *lib, QByteArrayView key, QByteArrayView box);

} // namespace Crypto
