// The drawer's kick written to a device file: exactly the bytes ESC p 0
// 100 250 (1B 70 00 64 FA), appended to what the device got before; a
// device that cannot be written is no error the cashier sees.
#include "treasury/pcCajon.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Cajon, TheKickGoesToTheDeviceFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString device = dir.filePath(QStringLiteral("lp0"));
    {
        QFile f(device);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("X");
    }
    EXPECT_TRUE(treasury::AbrirCajon(device));
    EXPECT_TRUE(treasury::AbrirCajon(QStringLiteral("  ") + device + QStringLiteral(" ")));
    QFile f(device);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toHex(' ').toStdString(), "58 1b 70 00 64 fa 1b 70 00 64 fa");
    EXPECT_FALSE(treasury::AbrirCajon(dir.filePath(QStringLiteral("no/such/lp0"))));
    EXPECT_FALSE(treasury::AbrirCajon(QString()));
}
