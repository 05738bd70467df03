/*
 * Saves, loads and forgets passwords in a JSON file under a temporary folder, checking both the
 * values and the permissions of the file. The fixture points the store at that folder before a
 * test and resets it afterwards, because the folder setting and the environment variable it clears
 * belong to the whole process.
 */
#include "framework/data/kxExceptions.h"
#include "framework/data/kxPasswordStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The file store in a temporary folder, with no D-Bus session so that the
// keyring is never asked.
class kxPasswordStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // qgetenv gives a null array for an unset variable, which TearDown tells apart from one
        // set to an empty text.
        m_bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_TRUE(dir.isValid());
        SetPasswordStoreFolder(dir.filePath("store"));
    }
    void TearDown() override
    {
        SetPasswordStoreFolder({});
        if (!m_bus.isNull()) qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus);
    }

    static mode_t Mode(const QString& file)
    {
        // The mask drops the file type and keeps the permission bits. A file that cannot be
        // examined gives 0, which can't pass for 0600.
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    QTemporaryDir dir;

private:
    QByteArray m_bus;
};

} // namespace

TEST_F(kxPasswordStoreTest, ProfilesRoundTripInAUserOnlyFile)
{
    EXPECT_EQ(PasswordStoreFile(), dir.filePath("store/database-passwords.json"));
    EXPECT_EQ(LoadDatabasePassword("Default"), "");

    // Quotes, a backslash and a line break need escaping in JSON, and the ñ takes more than one
    // byte.
    SaveDatabasePassword("Default", "s3cr3t \"ñ\" \\ \n");
    // An equals sign in the name, or an empty name, is a key like another.
    SaveDatabasePassword("Empresa=2", "otra");
    SaveDatabasePassword("", "vacío");
    EXPECT_EQ(Mode(PasswordStoreFile()), mode_t(0600));

    EXPECT_EQ(LoadDatabasePassword("Default"), "s3cr3t \"ñ\" \\ \n");
    EXPECT_EQ(LoadDatabasePassword("Empresa=2"), "otra");
    EXPECT_EQ(LoadDatabasePassword(""), "vacío");
    EXPECT_EQ(LoadDatabasePassword("Otro"), "");

    SaveDatabasePassword("Default", "nueva");
    EXPECT_EQ(LoadDatabasePassword("Default"), "nueva");
    EXPECT_EQ(Mode(PasswordStoreFile()), mode_t(0600));
}

TEST_F(kxPasswordStoreTest, ForgetRemovesOneProfileAndTheEmptyFile)
{
    SaveDatabasePassword("A", "1");
    SaveDatabasePassword("B", "2");
    ForgetDatabasePassword("A");
    EXPECT_EQ(LoadDatabasePassword("A"), "");
    EXPECT_EQ(LoadDatabasePassword("B"), "2");
    ForgetDatabasePassword("Nunca guardado");
    ForgetDatabasePassword("B");
    EXPECT_FALSE(QFile::exists(PasswordStoreFile()));
    // By now the file is gone, and forgetting again must still not throw.
    ForgetDatabasePassword("B");
}

TEST_F(kxPasswordStoreTest, FileOpenToOthersIsRefused)
{
    SaveDatabasePassword("A", "1");
    // Group read, others' read, group write and both reads: one extra bit is enough to refuse the
    // file.
    for (mode_t mode : {mode_t(0640), mode_t(0604), mode_t(0620), mode_t(0644)}) {
        ASSERT_EQ(::chmod(QFile::encodeName(PasswordStoreFile()).constData(), mode), 0);
        try {
            LoadDatabasePassword("A");
            ADD_FAILURE() << "mode " << std::oct << mode << " accepted";
        } catch (const EkxException& e) {
            EXPECT_TRUE(e.Message().contains("accesible para otros usuarios")) << e.Message().toStdString();
        }
        EXPECT_THROW(SaveDatabasePassword("B", "2"), EkxException);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(PasswordStoreFile()).constData(), 0600), 0);
    EXPECT_EQ(LoadDatabasePassword("A"), "1");
}

TEST_F(kxPasswordStoreTest, DamagedFileIsReported)
{
    SaveDatabasePassword("A", "1");
    QFile f(PasswordStoreFile());
    // Truncating keeps the file's 0600 mode, so the exception comes from the content and not from
    // the permission check.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not json");
    f.close();
    EXPECT_THROW(LoadDatabasePassword("A"), EkxException);
}

TEST_F(kxPasswordStoreTest, SecretsLiveApartFromTheDatabasePasswords)
{
    // The same name is used in both stores, so a shared key space would show up as one value
    // overwriting the other.
    SaveDatabasePassword("Clave", "de la base de datos");
    SaveSecret("Clave", "otro secreto");
    EXPECT_EQ(LoadDatabasePassword("Clave"), "de la base de datos");
    EXPECT_EQ(LoadSecret("Clave"), "otro secreto");
    EXPECT_EQ(Mode(dir.filePath("store/secrets.json")), mode_t(0600));
    ForgetSecret("Clave");
    EXPECT_EQ(LoadSecret("Clave"), "");
    EXPECT_EQ(LoadDatabasePassword("Clave"), "de la base de datos");
}
