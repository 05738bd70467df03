/*
 * Seals texts, opens them again, and checks that opening raises an exception once the key has been
 * replaced or forgotten or the text has been changed. The key sits in the secret store under
 * kCompanySecretsKeyName, so the tests swap it there between sealing and opening.
 */
#include "framework/data/kxSecretBox.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxPasswordStore.h"

#include "support/kxTestSecrets.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The secret store in a temporary folder, without keyring.
class kxSecretBoxTest : public ::testing::Test {
protected:
    TkxTestSecretStore store;
};

// Returns an empty text when nothing is thrown, so a contains check on it also fails if the
// opening succeeds. Exceptions other than EkxException pass through.
QString MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EkxException& e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST_F(kxSecretBoxTest, SealedSecretOpensOnlyWithThisDesktopsKey)
{
    const QString secret = QStringLiteral("clave del certificado ñ");
    const QString sealed = SealSecret(secret);
    EXPECT_TRUE(IsSealedSecret(sealed));
    EXPECT_FALSE(sealed.contains(QStringLiteral("certificado")));
    EXPECT_NE(SealSecret(secret), sealed); // a new nonce each time
    EXPECT_EQ(OpenSealedSecret(sealed), secret);
    EXPECT_EQ(SealSecret(QString()), QString());
    EXPECT_EQ(OpenSealedSecret(QString()), QString());

    // Another desktop's key: the text does not open, with a message saying what to do.
    SaveSecret(QString::fromLatin1(kCompanySecretsKeyName), QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    EXPECT_TRUE(MessageOf([&] { OpenSealedSecret(sealed); }).contains(QStringLiteral("otra clave")));
    // No key at all.
    ForgetSecret(QString::fromLatin1(kCompanySecretsKeyName));
    EXPECT_TRUE(MessageOf([&] { OpenSealedSecret(sealed); }).contains(QStringLiteral("Este equipo no tiene la clave")));
}

TEST_F(kxSecretBoxTest, AlteredOrForeignTextIsRefused)
{
    const QString sealed = SealSecret(QStringLiteral("1234"));
    QString altered = sealed;
    // 'A' becomes 'B' and any other character becomes 'A', so the text is sure to differ from the
    // sealed one whatever it held there.
    altered[altered.size() - 3] = altered[altered.size() - 3] == u'A' ? u'B' : u'A';
    for (const QString& text : {altered, QStringLiteral("$41$00"), QStringLiteral("$sb1$QUJD")})
        EXPECT_THROW(OpenSealedSecret(text), EkxException) << text.toStdString();
}
