/*
 * Hashes sample passwords, verifies them and asks whether a stored hash needs renewing, so these
 * functions are tested against one another's output. A hash made early in a test is kept while the
 * cost setting changes under it, and an empty stored text stands for having no password.
 */
#include "framework/data/kxPasswordHash.h"

#include "support/kxTestSecrets.h"

#include <gtest/gtest.h>

namespace {

// Cheap costs: a stored hash keeps its own, so verification is unaffected.
class kxPasswordHashTest : public ::testing::Test {
protected:
    TkxCheapPasswordHashes cheap;
};

} // namespace

TEST_F(kxPasswordHashTest, HashIsSaltedArgon2idAndVerifiesOnlyItsPassword)
{
    const QString password = QStringLiteral("Contraseña 1€");
    const QString a = HashPassword(password);
    const QString b = HashPassword(password);
    EXPECT_TRUE(a.startsWith(QStringLiteral("$argon2id$"))) << a.toStdString();
    EXPECT_NE(a, b); // salted
    EXPECT_FALSE(a.contains(password));
    EXPECT_TRUE(IsPasswordHash(a));
    EXPECT_TRUE(VerifyPasswordHash(a, password));
    EXPECT_TRUE(VerifyPasswordHash(b, password));
    // An empty password, a change of case in the first letter and a trailing space must all fail,
    // so verification neither folds case nor trims.
    for (const QString& wrong : {QString(), QStringLiteral("contraseña 1€"), password + u' '})
        EXPECT_FALSE(VerifyPasswordHash(a, wrong)) << wrong.toStdString();
}

TEST_F(kxPasswordHashTest, EmptyMeansNoPassword)
{
    EXPECT_EQ(HashPassword(QString()), QString());
    EXPECT_TRUE(VerifyPasswordHash(QString(), QString()));
    EXPECT_FALSE(VerifyPasswordHash(QString(), QStringLiteral("x")));
    // A stored text that is not a hash matches nothing.
    EXPECT_FALSE(VerifyPasswordHash(QStringLiteral("secreto"), QStringLiteral("secreto")));
}

TEST_F(kxPasswordHashTest, HashOfOtherCostsAsksForRehash)
{
    const QString cheap = HashPassword(QStringLiteral("abcd"));
    EXPECT_FALSE(PasswordHashNeedsRehash(cheap));
    SetPasswordHashCost({2, 16384});
    // The hash still verifies below, so a caller can check the password first and rehash it
    // afterwards.
    EXPECT_TRUE(PasswordHashNeedsRehash(cheap));
    EXPECT_TRUE(VerifyPasswordHash(cheap, QStringLiteral("abcd")));
    EXPECT_TRUE(PasswordHashNeedsRehash(QStringLiteral("$41$00"))); // an older stored form
    EXPECT_FALSE(PasswordHashNeedsRehash(QString()));
}
