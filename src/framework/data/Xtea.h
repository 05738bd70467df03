// A 64-bit block cipher of the TEA family with a 128-bit key, and the
// functions that encipher and decipher a whole byte string with it.
//
// Its round adds the terms that published XTEA combines with xor, so it is
// not XTEA and must not be replaced by a library implementation: values
// enciphered earlier must still decipher. It is a fixed-key obfuscation, not
// protection: the database password is no longer kept with it (the password
// store, kxPasswordStore.h, keeps it in the desktop keyring or in a file that
// only the user can read).
#pragma once

#include <QByteArray>

// Enciphers the 8-byte `block` in place: two little-endian 32-bit words y
// (bytes 0..3) and z (bytes 4..7), 32 rounds. The key is four little-endian
// words from the first 16 bytes of `key`, zero-filled when shorter. A block
// of another size raises EkxException.
void EncipherBlock(QByteArray& block, const QByteArray& key);
// The exact inverse of EncipherBlock.
void DecipherBlock(QByteArray& block, const QByteArray& key);

// `text` enciphered block by block; the result's length is the text's rounded
// up to a multiple of 8 (the last block is completed with zero bytes) and may
// hold any byte, zero included.
QByteArray EncryptString(const QByteArray& text, const QByteArray& key);
// The inverse of EncryptString; the zero bytes that completed the last block
// stay at the end (callers remove trailing zeros themselves).
QByteArray DecryptString(const QByteArray& text, const QByteArray& key);

// The cipher's key: the setting "Security/CipherKey" of the application's
// settings file (ApplicationSettingsFile, kxRegist.h); empty when not set.
// The program carries no key of its own.
QByteArray CipherKey();
