/*
 * Turns a secret into printable text that a text field can hold, and back. Sealing yields a marker
 * followed by base64 of nonce, authentication tag and ciphertext; opening checks marker and length
 * before it asks for the key, then authenticates and deciphers. Sealing may create the key, while
 * opening must find it. The field functions wrap these two and store an empty secret as null.
 */
#include "framework/data/kxSecretBox.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxPasswordHash.h"
#include "framework/data/kxPasswordStore.h"

#include <sodium.h>

namespace {

const QString kSealedPrefix = QStringLiteral("$sb1$");

// The key of this desktop; made and stored when `create` and none exists.
QByteArray SecretsKey(bool create)
{
    InitSodium();
    const QString name = QString::fromLatin1(kCompanySecretsKeyName);
    QByteArray key = QByteArray::fromBase64(LoadSecret(name).toLatin1());
    // A stored value that does not decode to exactly the key's length counts as no key.
    if (key.size() == crypto_secretbox_KEYBYTES) return key;
    // Opening must not make a key: a fresh one could not decipher text sealed earlier.
    if (!create)
        throw EkxException(QStringLiteral("Este equipo no tiene la clave con la que se guardó la contraseña. "
                                          "Vuelva a introducir la contraseña en los parámetros de la empresa."));
    key.resize(crypto_secretbox_KEYBYTES);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    SaveSecret(name, QString::fromLatin1(key.toBase64()));
    return key;
}

} // namespace

bool IsSealedSecret(const QString& text)
{
    return text.startsWith(kSealedPrefix);
}

QString SealSecret(const QString& plain)
{
    if (plain.isEmpty()) return {};
    const QByteArray key = SecretsKey(true);
    QByteArray message = plain.toUtf8();
    // Nonce (24 bytes), tag (16), then ciphertext as long as the message: an 8-byte secret gives
    // 48 bytes, so 64 base64 characters after the 5 of the marker.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A nonce must not repeat under one key, so each call draws its own; sealing the same secret
    // twice gives different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(message.constData()),
                          size_t(message.size()), nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(message.data(), size_t(message.size()));
    return kSealedPrefix + QString::fromLatin1(out.toBase64());
}

QString OpenSealedSecret(const QString& sealed)
{
    if (sealed.isEmpty()) return {};
    const QString notSealed = QStringLiteral("La contraseña guardada no es válida. Vuelva a introducirla en los parámetros de la empresa.");
    if (!IsSealedSecret(sealed)) throw EkxException(notSealed);
    const QByteArray box = QByteArray::fromBase64(sealed.mid(kSealedPrefix.size()).toLatin1());
    // Keeps the unsigned subtractions below from wrapping; exactly 40 bytes passes and leaves an
    // empty message.
    if (box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) throw EkxException(notSealed);
    const QByteArray key = SecretsKey(false);
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const size_t cipherLen = size_t(box.size()) - crypto_secretbox_NONCEBYTES;
    QByteArray message(int(cipherLen - crypto_secretbox_MACBYTES), Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   cipherLen, nonce, reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        throw EkxException(QStringLiteral("La contraseña guardada no se puede leer en este equipo (se guardó con otra clave). "
                                          "Vuelva a introducirla en los parámetros de la empresa."));
    const QString plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), size_t(message.size()));
    return plain;
}

void SealFieldBeforePost(TField* field)
{
    // Text already sealed stays as it is, so posting a record again does not seal it twice.
    const QString stored = field->AsString();
    if (stored.isEmpty())
        field->Clear();
    else if (!IsSealedSecret(stored))
        field->SetAsString(SealSecret(stored));
}

QString OpenSealedField(const TField* field)
{
    if (field->IsNull() || field->AsString().isEmpty()) return QString();
    return OpenSealedSecret(field->AsString());
}

void SetSealedField(TField* field, const QString& plain)
{
    // Here the value is taken as clear text even if it begins with the marker.
    if (plain.isEmpty())
        field->Clear();
    else
        field->SetAsString(SealSecret(plain));
}
