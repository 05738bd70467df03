// The program's string scrambler: a password or other short text turned into
// a text of "$hh" groups under a 16-bit key, and back. It hides a value from
// a casual look and nothing more: user passwords are not kept with it any
// longer (they are Argon2id hashes, kxPasswordHash.h), and secrets that must
// be read back are sealed (kxSecretBox.h). It stays for the values that
// other parts keep scrambled and for user passwords stored before hashes.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// The stored form of `plain` under `key`: every byte of the scrambled text's
// UTF-16 form, low byte first, as "$" and two upper-case hexadecimal digits,
// six characters per character of `plain`. Empty for an empty text.
QString EncryptString(const QString& plain, quint16 key);
// The plain text of a stored form under the same key; empty for an empty
// text. A text that is not a stored form (a length that is not a multiple
// of six, or a group that is not "$" and two hexadecimal digits) raises
// EConvertError.
QString DecryptString(const QString& stored, quint16 key);
// True when the text is made only of "$hh" groups, two per character.
bool IsScrambledText(const QString& text);

// The scrambling key of a user's password: the user's number plus a fixed
// offset, in 16-bit arithmetic.
quint16 UserPasswordKey(int userId);

// Single bytes of the Windows-1252 code page, in which the scrambler and the
// password strength read a text: the character of a byte (the five bytes the
// code page leaves undefined stand for the control characters of the same
// number), and the bytes of a text ("?" for a character the code page lacks).
QChar AnsiByteToChar(uchar byte);
QByteArray ToAnsiBytes(const QString& text);
QString FromAnsiBytes(const QByteArray& bytes);
