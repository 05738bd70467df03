// The database a test's helper program works on, as the test names it on
// its command line: "sqlite" and the file, or "postgresql" and the schema
// (in libpq's default database). Header only: the helper programs link no
// test framework.
#pragma once

#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

inline void KxSetWorkerDatabase(TkxConnection& connection, const QString& backend, const QString& where)
{
    if (backend == QLatin1String("postgresql")) {
        connection.SetBackend(TkxBackend::PostgreSQL);
        connection.SetDatabase(QString()); // libpq's default
        connection.SetSchema(where);
    } else {
        connection.SetBackend(TkxBackend::SQLite);
        connection.SetDatabase(where);
    }
}

// Opens the connection on that database as the program's own (the company's
// parameters are read on it), waiting for the other programs' locks however
// long they are held: the test bounds the work, not the time.
inline void KxOpenWorkerConnection(TkxConnection& connection, const QString& backend, const QString& where)
{
    KxSetWorkerDatabase(connection, backend, where);
    connection.SetLockTimeout(0);
    connection.Open();
    SetMainConnection(&connection);
}

// Starts a helper program's work on that database: opens the connection as
// above, registers the program's libraries and works as user 7 of company 1,
// leaving no trace of its changes in the audit trail.
inline void KxStartWorker(TkxConnection& connection, const QString& backend, const QString& where,
                          const TkxLibraryList& libraries)
{
    KxOpenWorkerConnection(connection, backend, where);
    RegisterLibraries(libraries);
    Session().CurrentCompany = 1;
    Session().CurrentUserNumber = 7;
    Session().AuditDataChanges = false;
}

// Gives company 1 the parameters the posting programs work with: amounts in
// two decimals, 8-character sub-accounts in a 5-level chart, no analytic
// accounting. Returns the record for the program's own further settings.
inline masters::TqzRegistroEmpresaActiva& KxWorkerCompanyRecord()
{
    masters::TqzRegistroEmpresaActiva& registro = masters::RegistroEmpresaActiva();
    registro.Decimales = 2;
    registro.ContableSubcuentasLong = 8;
    registro.ContableNivelesPC = 5;
    registro.ContableAnaliticaActivada = false;
    return registro;
}

// The first value a statement reads, as text ("<null>" for none).
inline QString KxWorkerValue(TkxConnection& connection, const char* sql)
{
    const QList<VariantList> filas = KxPreparedRows(connection, QString::fromLatin1(sql), {});
    if (filas.isEmpty() || filas.first().isEmpty() || filas.first().first().IsNull()) return QStringLiteral("<null>");
    return filas.first().first().ToString();
}

// Writes the line and waits, inside the program's open transaction, for
// the test to kill the program; exits with 3 if its input closes first.
[[noreturn]] inline void KxHoldUntilKilled(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    std::fprintf(stderr, "not killed\n");
    std::exit(3);
}

// The end of a run: "done" and exit code 0, or, when the run was to be held
// and killed before its end, "never stopped" on the error output and 1.
inline int KxWorkerDone(bool heldToBeKilled)
{
    if (heldToBeKilled) {
        std::fprintf(stderr, "never stopped\n");
        return 1;
    }
    std::printf("done\n");
    return 0;
}
