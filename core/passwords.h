#pragma once
// Passwords are kept as salted Argon2id hashes. A password still stored as
// plain text (as older programs wrote it) is recognised so that it can be
// replaced by its hash.
#include <QString>

// What a box that refuses an empty password says.
inline const QString kEnterPassword = QStringLiteral("Please enter a password.");

namespace passwords {

enum class Check { Wrong, Right, RightButPlain };

QString hash(const QString& password);
bool isHash(const QString& stored);
Check verify(const QString& stored, const QString& typed);

}  // namespace passwords
