// The stage of the treasury tests on a real database, once per backend: the
// sales tests' database with the treasury library registered, the tables of
// portfolio, purchases and accounting, company 1 (and 2) with two money
// decimals, analytics off, the program's connection on it and its clock on
// 1 April 2025.
#pragma once

#include "sales/salesDbTest.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataRights.h"
#include "portfolio/portfolioSchema.h"
#include "purchases/purchasesSchema.h"
#include "support/kxTestEmpresa.h"
#include "treasury/treasuryLibrary.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

class TreasuryDatabase : public SalesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, purchases::PurchasesTables());
        CreateTables(c, accounting::AccountingTables());
    }
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" TreasuryDatabase"); }
    void SetUp() override
    {
        RegisterLibraries({&treasury::Library()});
        SalesDbTest::SetUp();
        SetMainConnection(conn.get());
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.Decimales = 2;
        r.ContableAnaliticaActivada = false;
        r.SII_Activo = false;
        for (int id : {1, 2}) KxAltaEmpresa(*conn, id, QStringLiteral("Empresa %1").arg(id), QStringLiteral("B1234567%1").arg(id));
        SetCurrentDateTime(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
    }
    void TearDown() override
    {
        SetCurrentDateTime(QDateTime());
        SetCompanyRightCheck(nullptr);
        SetMainConnection(nullptr);
        SalesDbTest::TearDown();
    }
    // Every entry of the database (draft and journal) written as a journal
    // for hledger, one transaction per entry, debit positive and credit
    // negative, each account under its parents of lengths 1 to 4: hledger's
    // complaint when it refuses the file (an entry that does not balance),
    // empty when it reads it whole. `balances` gets its balance per account.
    QString HledgerRechaza(QMap<QString, Money>* balances = nullptr)
    {
        QTemporaryDir dir;
        if (!dir.isValid()) return QStringLiteral("no temporary folder");
        const QString fichero = dir.filePath(QStringLiteral("diario.journal"));
        {
            QFile file(fichero);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return QStringLiteral("no journal file");
            QTextStream out(&file);
            QString anterior;
            for (const QString& r : Rows(QStringLiteral(
                     "SELECT c.Empresa, c.Ejercicio, c.Numero, c.Fecha, l.Cuenta, l.Importe, l.Signo FROM ZEVAsientosCab c "
                     "JOIN ZEVAsientosLin l ON l.Empresa = c.Empresa AND l.Ejercicio = c.Ejercicio AND "
                     "l.Numero = c.Numero ORDER BY c.Empresa, c.Ejercicio, c.Numero, l.Linea"))) {
                const QStringList c = r.split(u'|');
                const QString clave = c.mid(0, 3).join(u'/');
                if (clave != anterior) {
                    anterior = clave;
                    const QDate fecha = QDate::fromString(c.at(3).left(10), QStringLiteral("dd-MM-yyyy"));
                    out << '\n' << fecha.toString(Qt::ISODate) << " Asiento " << clave << '\n';
                }
                QStringList niveles;
                const QString cuenta = c.at(4).trimmed();
                for (int n = 1; n <= 4 && n < cuenta.size(); ++n) niveles << cuenta.left(n);
                niveles << cuenta;
                const Money importe = *Money::FromSqlText(c.at(5));
                QString texto = (c.at(6) == QLatin1String("D") ? importe : -importe).ToSqlText();
                if (!texto.contains(u'.')) texto += QStringLiteral(".00");
                out << "    E" << c.at(0) << ':' << niveles.join(u':') << "    " << texto << '\n';
            }
        }
        QProcess hledger;
        hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), fichero, QStringLiteral("bal"),
                                                  QStringLiteral("--flat"), QStringLiteral("-E"), QStringLiteral("-O"),
                                                  QStringLiteral("csv")});
        if (!hledger.waitForStarted(10000)) return QStringLiteral("hledger is not installed");
        hledger.waitForFinished(300000);
        if (hledger.exitStatus() != QProcess::NormalExit || hledger.exitCode() != 0)
            return QString::fromUtf8(hledger.readAllStandardError());
        if (balances) {
            for (const QString& linea : QString::fromUtf8(hledger.readAllStandardOutput()).split(u'\n')) {
                const QStringList c = linea.split(u',');
                if (c.size() != 2) continue;
                QString cuenta = c.at(0);
                cuenta.remove(u'"');
                QString importe = c.at(1);
                importe.remove(u'"');
                const auto m = Money::FromSqlText(importe);
                if (m) (*balances)[cuenta.section(u':', -1)] += *m;
            }
        }
        return QString();
    }
};
