#pragma once

#include <QString>

namespace vexa {

// Whether a field of that name carries a secret (tokens, passwords) that must not reach
// a file in clear.
bool isSecretKey(const QString &key);

// The text with the values of secret keys replaced, both in JSON members ("key": value)
// and in URL-encoded pairs (key=value).
QString maskSecrets(const QString &text);

// Writes the text, secrets masked, to the file, replacing its content; the file is
// readable by its owner only. A file that cannot be opened is skipped silently.
void writeReplyDump(const QString &filePath, const QString &text);

} // namespace vexa
