// The clients' log: off until switched on, then one line per call on disk
// at once, appended to the file beside the library's code, opened once.
#include "taxlib/siiFactEmitidas.h"
#include "framework/data/kxUtils.h"
#include "taxlibTest.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace taxlib;
using namespace taxlib_test;

namespace {

QByteArray ReadLog()
{
    QFile f(TSIIWebServiceBase::LogFileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SIILog : public ::testing::Test {
protected:
    void SetUp() override { Remove(); }
    void TearDown() override { Remove(); }
    static void Remove()
    {
        const QString name = TSIIWebServiceBase::LogFileName();
        if (QFileInfo(name).isDir()) QDir(name).removeRecursively();
        else QFile::remove(name);
    }
};

// The code of this test program is linked in: the log lies beside it.
TEST_F(SIILog, LivesBesideTheCodeThatWritesIt)
{
    EXPECT_EQ(TSIIWebServiceBase::LogFileName(), QFileInfo(QString::fromLocal8Bit(testing::internal::GetArgvs()[0])).absolutePath() +
                                                     QStringLiteral("/Veltrix.log"));
}

TEST_F(SIILog, NothingWhileOff)
{
    TSII_FactEmitidas client;
    EXPECT_FALSE(client.ActiveLog());
    client.Log(QStringLiteral("no se escribe"));
    EXPECT_FALSE(QFile::exists(TSIIWebServiceBase::LogFileName()));
    client.SetActiveLog(false);
    EXPECT_FALSE(QFile::exists(TSIIWebServiceBase::LogFileName()));
}

// "dd-mm-yyyy hh:mm:ss; text", each line readable from the file as soon as
// Log returns, appended to what the file held.
TEST_F(SIILog, LinesOnDiskAtOnceAfterWhatTheFileHeld)
{
    {
        QFile f(TSIIWebServiceBase::LogFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior\n");
    }
    TSII_FactEmitidas client;
    client.SetActiveLog(true);
    EXPECT_TRUE(client.ActiveLog());
    // The program's short date: day, month and year joined by its date separator.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).replace(u'/', FormatSettings().DateSeparator);
    client.Log(QStringLiteral("Envío de facturas"));
    const QRegularExpression line(QStringLiteral("^%1 \\d\\d:\\d\\d:\\d\\d; Envío de facturas$").arg(QRegularExpression::escape(today)));
    QStringList lines = QString::fromUtf8(ReadLog()).split(u'\n');
    ASSERT_EQ(lines.size(), 3) << ReadLog().toStdString();
    EXPECT_EQ(lines[0], u"anterior");
    EXPECT_TRUE(line.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QString());
    client.Log(QStringLiteral("segunda"));
    EXPECT_TRUE(ReadLog().endsWith("; segunda\n")) << ReadLog().toStdString();

    // Switched off, the file is closed and nothing more is written.
    client.SetActiveLog(false);
    client.Log(QStringLiteral("no se escribe"));
    EXPECT_FALSE(ReadLog().contains("no se escribe"));
}

// Switching it on again while on keeps the file already open: what is logged
// next goes to that file, not to a new one made under the same name.
TEST_F(SIILog, SwitchedOnTwiceOpensTheFileOnce)
{
    TSII_FactEmitidas client;
    client.SetActiveLog(true);
    ASSERT_TRUE(QFile::remove(TSIIWebServiceBase::LogFileName()));
    client.SetActiveLog(true);
    client.Log(QStringLiteral("al fichero abierto"));
    EXPECT_FALSE(QFile::exists(TSIIWebServiceBase::LogFileName()));
}

// A log that cannot be opened raises, and the log stays off.
TEST_F(SIILog, AFileThatCannotBeOpenedRaises)
{
    ASSERT_TRUE(QDir().mkpath(TSIIWebServiceBase::LogFileName()));
    TSII_FactEmitidas client;
    EXPECT_TRUE(ErrorOf([&] { client.SetActiveLog(true); }).startsWith(u"No se puede abrir el fichero \""));
    EXPECT_FALSE(client.ActiveLog());
    client.Log(QStringLiteral("nada"));
}

} // namespace
