/*
 * Runs a helper program as a child process of the test. The start hands back an owned QProcess,
 * the line reader polls its standard output, and the last function waits for its exit. Problems
 * are reported with EXPECT, so the calling test carries on after them.
 */
#include "support/kxTestWorkers.h"

#include <gtest/gtest.h>

std::unique_ptr<QProcess> KxStartWorkerProgram(const TkxTestDatabase& db, const QString& program, const QStringList& arguments)
{
    const bool sqlite = db.Backend() == TkxBackend::SQLite;
    QStringList args{sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgresql"),
                     sqlite ? db.Params().Database : db.Params().Schema};
    args << arguments;
    auto p = std::make_unique<QProcess>();
    if (!sqlite && !db.Params().Database.isEmpty()) {
        // A copy of a template is a database of its own: the helper finds
        // it where it finds libpq's default one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGDATABASE"), db.Params().Database);
        p->setProcessEnvironment(env);
    }
    p->start(program, args);
    EXPECT_TRUE(p->waitForStarted(10000)) << program.toStdString();
    return p;
}

QByteArray KxReadWorkerLine(QProcess& program)
{
    QByteArray out;
    // Each wait lasts at most a second, so the loop also ends for a program that stops without a
    // newline. Lines that arrive together come back together.
    while (!out.contains('\n') && program.state() == QProcess::Running) {
        program.waitForReadyRead(1000);
        out += program.readAllStandardOutput();
    }
    return out;
}

void KxExpectWorkerEndsWell(QProcess& program)
{
    EXPECT_TRUE(program.waitForFinished(-1));
    // Read before the checks because it explains a wrong exit code; a mere warning in it also
    // fails the test.
    const QByteArray err = program.readAllStandardError();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << err.constData();
    EXPECT_TRUE(err.isEmpty()) << err.constData();
}
