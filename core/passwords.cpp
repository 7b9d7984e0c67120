/*
 * Makes Argon2 hash strings with libsodium and checks typed passwords against stored ones; hash
 * and verify both start the library through ensureSodium first. A stored value not beginning
 * "$argon2" is compared as plain text, and a match gives RightButPlain so the caller can store
 * hash(typed) in its place.
 */
#include "core/passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace passwords {
namespace {
void ensureSodium()
{
    // sodium_init runs once only; if it failed, ready stays false and every later call throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("The password library could not be started.");
}
}  // namespace

QString hash(const QString& password)
{
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("Out of memory while protecting the password.");
    // The hash string is ASCII ending in a NUL, so fromLatin1 reads it whole.
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2")); }

Check verify(const QString& stored, const QString& typed)
{
    if (!isHash(stored))
        return stored == typed ? Check::RightButPlain : Check::Wrong;
    ensureSodium();
    const QByteArray hashText = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size()))
               == 0
        ? Check::Right
        : Check::Wrong;
}

}  // namespace passwords
