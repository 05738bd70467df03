/*
 * Writes and reads settings through TkxApplicationRegistry, which keeps registry-style paths and
 * typed values in an INI file. The fixture gives each test a file of its own in a temporary
 * folder, and several tests read back through a second object or through QSettings to look past
 * the writing object. The last two tests work without the fixture: one redirects the user's
 * configuration folder to check the default file, the other makes writing impossible.
 */
#include "framework/data/kxExceptions.h"
#include "framework/data/kxRegist.h"

#include <QDir>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kProfileKey = QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\DB_Default");

class kxRegistTest : public ::testing::Test {
protected:
    // The order of these three members matters: file is built from dir, and reg from file.
    QTemporaryDir dir;
    QString file = dir.filePath("settings.ini");
    TkxApplicationRegistry reg{kProfileKey, file};

    // The file as another reader sees it.
    QVariant Stored(const QString& key) const { return QSettings(file, QSettings::IniFormat).value(key); }
};

} // namespace

TEST_F(kxRegistTest, KeyPathsBecomeGroupsAndNamesMayCarrySubKeys)
{
    reg.WriteString("ServerName", "srv");
    // Backslashes in a value's name open groups just as those in the root do, and the root's
    // leading one leaves no empty group in front.
    reg.WriteString("MonitorSQL\\Position", "1 2 3 4");
    EXPECT_EQ(Stored("Software/VAVAZ/ZIZIZUVI/DB_Default/ServerName").toString(), "srv");
    EXPECT_EQ(Stored("Software/VAVAZ/ZIZIZUVI/DB_Default/MonitorSQL/Position").toString(), "1 2 3 4");

    // A root with a trailing separator addresses the same values.
    TkxApplicationRegistry sub(kProfileKey + "\\MonitorSQL\\", file);
    // The root is given back as it was written, trailing separator included; the separator makes
    // no difference to the lookup.
    EXPECT_EQ(sub.RootPath(), kProfileKey + "\\MonitorSQL\\");
    EXPECT_EQ(sub.ReadString("Position", "x"), "1 2 3 4");
}

TEST_F(kxRegistTest, ReadsGiveTheDefaultWhenMissing)
{
    EXPECT_EQ(reg.ReadString("UsuarioActivo", "Admin"), "Admin");
    EXPECT_EQ(reg.ReadInteger("EmpresaActiva", 1), 1);
    EXPECT_TRUE(reg.ReadBinaryString("InitialKey").isEmpty());
    EXPECT_FALSE(reg.ValueExists("ServerName"));
    EXPECT_FALSE(reg.ValueExists(""));

    // An empty text is a stored value, not a missing one, so it wins over the default.
    reg.WriteString("ServerName", "");
    EXPECT_TRUE(reg.ValueExists("ServerName"));
    EXPECT_EQ(reg.ReadString("ServerName", "def"), "");
}

TEST_F(kxRegistTest, StringsAndIntegersRoundTrip)
{
    // Quotes, the equals sign, the semicolon and the hash have a meaning in INI files, and the
    // accented letters need an encoding; they must come back unchanged.
    reg.WriteString("Carpeta", "C:/Año/ñandú \"x\" = ; #");
    reg.WriteInteger("EmpresaActiva", -42);
    TkxApplicationRegistry other(kProfileKey, file);
    EXPECT_EQ(other.ReadString("Carpeta"), "C:/Año/ñandú \"x\" = ; #");
    EXPECT_EQ(other.ReadInteger("EmpresaActiva", 1), -42);
    // A text that is no number reads as the default.
    reg.WriteString("Texto", "doce");
    EXPECT_EQ(reg.ReadInteger("Texto", 7), 7);
}

TEST_F(kxRegistTest, ReadIntegerInRange)
{
    struct Case {
        int stored, min, max, expected;
    };
    // Bounds of 0 and 0 switch the check off, so 12 and -5 pass. Otherwise both ends are included,
    // and a value outside gives the default and not the nearest bound: 12 in 1..10 reads as 3.
    const Case cases[] = {
        {12, 0, 0, 12}, {-5, 0, 0, -5}, {12, 1, 10, 3}, {0, 1, 10, 3}, {1, 1, 10, 1}, {10, 1, 10, 10},
    };
    for (const Case& c : cases) {
        reg.WriteInteger("N", c.stored);
        EXPECT_EQ(reg.ReadIntegerInRange("N", c.min, c.max, 3), c.expected) << c.stored << " in " << c.min << ".." << c.max;
    }
    EXPECT_EQ(reg.ReadIntegerInRange("Missing", 1, 10, 3), 3);
}

TEST_F(kxRegistTest, BinaryValues)
{
    // The length is explicit because the first byte is a null, which would end the text at once;
    // 19 takes in the 18 characters and the closing null. "@ByteArray" is also the marker
    // QSettings itself writes for byte arrays.
    const QByteArray bytes("\0\x01\xff\r\n=[]@ByteArray", 19);
    reg.WriteBinary("InitialKey", bytes);
    EXPECT_EQ(TkxApplicationRegistry(kProfileKey, file).ReadBinaryString("InitialKey"), bytes);
    // A text value is not binary, and a binary value is not text.
    reg.WriteString("ServerName", "srv");
    EXPECT_TRUE(reg.ReadBinaryString("ServerName").isEmpty());
    EXPECT_EQ(reg.ReadString("InitialKey", "def"), "def");

    // This way of writing keeps at most 255 bytes: 300 come back as 255, while a short text is
    // untouched.
    reg.WriteStringAsBinary("Long", QByteArray(300, 'x'));
    EXPECT_EQ(reg.ReadBinaryString("Long"), QByteArray(255, 'x'));
    reg.WriteStringAsBinary("Short", "abc");
    EXPECT_EQ(reg.ReadBinaryString("Short"), "abc");

    reg.WriteBinary("Huge", QByteArray(70000, 'y'));
    EXPECT_EQ(reg.ReadBinaryString("Huge").size(), 65535);
}

TEST_F(kxRegistTest, FormPosition)
{
    QRect bounds(5, 6, 700, 500);
    // With nothing stored, the caller's rectangle must stay as it was.
    EXPECT_FALSE(reg.LoadFormPosition(bounds));
    EXPECT_EQ(bounds, QRect(5, 6, 700, 500));

    // With true as the second argument no position is stored at all.
    reg.SaveFormPosition(QRect(10, 20, 300, 200), true);
    EXPECT_FALSE(reg.ValueExists("Position"));

    reg.SaveFormPosition(QRect(10, 20, 300, 200), false);
    EXPECT_EQ(reg.ReadString("Position"), "10 20 300 200");
    EXPECT_TRUE(reg.LoadFormPosition(bounds));
    EXPECT_EQ(bounds, QRect(10, 20, 300, 200));

    // A missing fourth number gives a height of 60, not the 200 that bounds held before the call.
    reg.WriteString("Position", "10 20 300");
    EXPECT_TRUE(reg.LoadFormPosition(bounds));
    EXPECT_EQ(bounds, QRect(10, 20, 300, 60));
}

TEST(kxRegist, DefaultFileIsInTheUserConfigurationFolder)
{
    QTemporaryDir dir;
    // A null result tells an unset variable from an empty one, so that the end of the test can
    // restore either state.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    const QString expected = dir.path() + "/VAVAZ/ZIZIZUVI/ZIZIZUVI.ini";
    EXPECT_EQ(ApplicationSettingsFile(), expected);
    {
        TkxApplicationRegistry reg(kProfileKey);
        reg.WriteString("ServerName", "srv");
    }
    EXPECT_TRUE(QFile::exists(expected));
    EXPECT_EQ(TkxApplicationRegistry(kProfileKey).ReadString("ServerName"), "srv");
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

TEST(kxRegist, UnwritableFileRaises)
{
    QTemporaryDir dir;
    // A directory where the file should be cannot be written.
    ASSERT_TRUE(QDir(dir.path()).mkdir("settings.ini"));
    TkxApplicationRegistry reg(kProfileKey, dir.filePath("settings.ini"));
    // The failure must surface in the write itself, not go unnoticed until the object is
    // destroyed.
    EXPECT_THROW(reg.WriteString("ServerName", "srv"), EkxException);
}
