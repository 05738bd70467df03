// The library in several processes: four at once against the stand-in,
// each with its own file, and one killed in mid-call.
#include "taxlib/records/dmSII.h"
#include "support/sii/siiStandIn.h"
#include "taxlibTest.h"

#include "framework/data/kxDataSet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

using namespace taxlib;
using namespace taxlib_test;

namespace {

// A file of issued invoices numbered prefix-1 ... prefix-count.
void WriteFile(const QString& path, const QString& prefix, int count)
{
    // The library and the test share nothing but this file: the record set is built in memory,
    // saved, and read back later through another instance.
    std::unique_ptr<TdmFrasEmitidasSII> rs(CreateClientDataSet<TdmFrasEmitidasSII>(nullptr));
    rs->OpenEmpty();
    TDataSet* ds = rs->DataSet();
    for (int k = 1; k <= count; ++k) {
        ds->Append();
        auto set = [&](const char* f, const Variant& v) { ds->FieldByName(QString::fromLatin1(f))->SetValue(v); };
        set("NumFra", QStringLiteral("%1-%2").arg(prefix).arg(k));
        set("FechaExpedicion", QDateTime(QDate(2019, 1, 5), QTime(0, 0)));
        set("PeriodoEjercicio", 2019);
        set("PeriodoMes", 1);
        set("TipoFra", QStringLiteral("F1"));
        set("ContraParteNIF", QStringLiteral("B12345674"));
        set("ContraParteNombre", QStringLiteral("Cliente"));
        set("ClaveOrigen", QStringLiteral("%1|%2").arg(prefix).arg(k));
        set("Base1", M("100"));
        set("Tipo1", M("21"));
        set("Cuota1", M("21"));
        ds->Post();
        rs->SetClaseFactura(cfeComun);
        ds->Post();
    }
    rs->SaveToFile(path);
}

// Starts the worker and returns without waiting, which is what lets several run together. The
// process has no parent object, so the caller owns it and must wait for it and delete it.
QProcess* StartWorker(const QString& file)
{
    auto* p = new QProcess;
    p->start(QStringLiteral(KX_VELTRIX_WORKER),
             {QStringLiteral(KX_VELTRIX), file, TSIIStandIn::Instance().HolderP12(), TSIIStandIn::Password(),
              TSIIStandIn::HolderNIF()});
    return p;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class VeltrixProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TSIIStandIn::Instance().Ready()) << TSIIStandIn::Instance().Error().toStdString();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { EXPECT_EQ(TSIIStandIn::Instance().Invalid(), QString()); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Four processes at once: every record of each file answered, and only
// with its own file's lines.
TEST_F(VeltrixProcesses, FourAtOnceEachGetsItsOwnAnswers)
{
    // The half second each answer takes makes the four calls overlap, although the workers are
    // started one after another.
    TSIIStandIn::Instance().Reset(QStringLiteral(R"([{"action": "sleep", "seconds": 0.5}])"));
    const QStringList prefixes = {QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3"), QStringLiteral("W4")};
    QList<QProcess*> workers;
    for (const QString& prefix : prefixes) {
        // The list holds 0 to 3 workers at this point, so the files get 3, 4, 5 and 6 records; an
        // answer written into the wrong file would show in the count as well as in the numbers.
        WriteFile(Path(prefix), prefix, 3 + static_cast<int>(workers.size()));
        workers.append(StartWorker(Path(prefix)));
    }
    for (QProcess* p : workers) {
        ASSERT_TRUE(p->waitForFinished(60000));
        // The worker reports through its standard output, and 0 is the expected result of a
        // submission whose lines were all accepted.
        EXPECT_EQ(p->readAllStandardOutput().trimmed(), QByteArray("0"));
        delete p;
    }
    // One request per worker: nobody sent its file twice.
    EXPECT_EQ(TSIIStandIn::Instance().Requests().size(), 4);
    for (const QString& prefix : prefixes) {
        std::unique_ptr<TdmFrasEmitidasSII> back(CreateClientDataSet<TdmFrasEmitidasSII>(nullptr));
        back->LoadFromFile(Path(prefix));
        TDataSet* ds = back->DataSet();
        EXPECT_EQ(ds->RecordCount(), 3 + prefixes.indexOf(prefix));
        for (ds->First(); !ds->Eof(); ds->Next()) {
            EXPECT_TRUE(ds->FieldByName(QStringLiteral("NumFra"))->AsString().startsWith(prefix));
            EXPECT_EQ(ds->FieldByName(QStringLiteral("RecepcionConfirmada"))->AsInteger(), 1) << prefix.toStdString();
            EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_EstadoRegistro"))->AsInteger(), 0) << prefix.toStdString();
        }
    }
}

// Killed while the agency answers: the file is as the program wrote it.
TEST_F(VeltrixProcesses, KilledInMidCallLeavesTheFileWhole)
{
    // The three seconds are the window in which the worker has sent its request and still waits
    // for the answer.
    TSIIStandIn::Instance().Reset(QStringLiteral(R"([{"action": "sleep", "seconds": 3}])"));
    const QString file = Path(QStringLiteral("K"));
    WriteFile(file, QStringLiteral("K"), 5);
    const QByteArray before = ReadAll(file);
    std::unique_ptr<QProcess> worker(StartWorker(file));
    QElapsedTimer clock;
    clock.start();
    while (TSIIStandIn::Instance().Requests().isEmpty() && clock.elapsed() < 30000) QThread::msleep(20);
    ASSERT_FALSE(TSIIStandIn::Instance().Requests().isEmpty());
    ::kill(static_cast<pid_t>(worker->processId()), SIGKILL);
    // Waits until the process has really ended, so the file is compared when nothing can write to
    // it any more.
    ASSERT_TRUE(worker->waitForFinished(10000));
    EXPECT_EQ(ReadAll(file), before);
    QThread::msleep(3500); // the stand-in's answer goes nowhere
}

} // namespace
