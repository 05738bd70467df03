/*
 * Adds to an open database the accounts and fiscal year that posting needs, leaving what is there
 * alone. KxReadColumn fetches the codes already stored, and KxAddPostingChart subtracts them from
 * the wanted set, so that running it again adds nothing new. The accounts and the year are written
 * in one transaction.
 */
#include "support/kxPostingChart.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxVariant.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

QStringList KxReadColumn(TkxConnection& connection, const QString& sql)
{
    QStringList values;
    TkxConnection::Prepared& p = connection.Prepare(sql);
    p.Statement->Execute();
    while (p.Statement->Next())
        if (!p.Statement->Value(0).IsNull()) values << p.Statement->Value(0).ToString().trimmed();
    p.Statement->Reset();
    return values;
}

void KxAddPostingChart(TkxConnection& connection, int empresa, int ejercicio, const QSet<QString>& cuentas)
{
    const QString where = QStringLiteral(" WHERE Empresa = ") + QString::number(empresa);
    const auto read = [&connection](const QString& sql) { return KxReadColumn(connection, sql); };
    QSet<QString> todas;
    for (const QString& c : cuentas) {
        if (c.isEmpty()) continue;
        todas.insert(c);
        // 43000001 brings in 4, 43, 430 and 4300; the set keeps a parent shared by several
        // accounts once.
        for (int n = 1; n <= 4 && n < c.size(); ++n) todas.insert(c.left(n));
    }
    for (const QString& c : read(QStringLiteral("SELECT Cuenta FROM ZEVCuentas") + where)) todas.remove(c);
    QStringList nuevas(todas.cbegin(), todas.cend());
    // A QSet has no fixed order; sorting makes the rows come out the same on each run and puts a
    // parent before its children, as 43 sorts before 430.
    std::sort(nuevas.begin(), nuevas.end());

    RunInTransaction(connection, [&] {
        TkxBulkInserter cuentasIns(connection, QStringLiteral("ZEVCuentas"),
                                   {QStringLiteral("Empresa"), QStringLiteral("Cuenta"), QStringLiteral("Titulo")});
        for (const QString& c : nuevas)
            cuentasIns.Add({Variant(empresa), Variant(c), Variant(QStringLiteral("Cuenta ") + c)});
        cuentasIns.Flush();
        // The year gets its row just when absent, so the entry counter of a year in use is not set
        // back to 1.
        if (read(QStringLiteral("SELECT Ejercicio FROM ZEVEjercicios") + where + QStringLiteral(" AND Ejercicio = ") +
                 QString::number(ejercicio))
                .isEmpty()) {
            TkxBulkInserter anual(connection, QStringLiteral("ZEVEjercicios"),
                                {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Estado"),
                                 QStringLiteral("FechaApertura"), QStringLiteral("FechaCierre"),
                                 QStringLiteral("ContadorAsientos")});
            anual.Add({Variant(empresa), Variant(ejercicio), Variant(0),
                     Variant(QDateTime(QDate(ejercicio, 1, 1), QTime(0, 0))),
                     Variant(QDateTime(QDate(ejercicio, 12, 31), QTime(0, 0))), Variant(1)});
            anual.Flush();
        }
    });
}
