// A journal of 5,000 entries over two open years written to the database
// and, drafts left out, as an hledger journal, each account under its chain
// of groups (4:43:430:4300:43000001) and its centre as a posting tag; the
// balance components are compared with hledger's balance report, the
// independent answer. A few opening entries on 1 January (period 0), the
// rest dated 2 January to 31 December (period = month), lines on three
// centres or none, one entry in twenty left as a draft. The journal follows
// what a test changes in the database (states, codes, centres) through
// `Entradas` and `EscribirDiario`.
#pragma once

#include "accounting/nurSaldos.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

class TkxSaldosHledger {
public:
    struct Linea {
        QString Cuenta, Centro;
        bool Debe;
        Money Importe;
    };
    struct Entrada {
        int Ejercicio, Numero, Estado, Tipo, Mes;
        QDate Fecha;
        std::vector<Linea> Lineas;
    };

    // Writes the entries of company 1 into the database and the journal.
    void Construir(TkxConnection& conn)
    {
        cuentas = QStringList{"10000001", "17000002", "21300001", "40000001", "40000002", "41000001", "43000001",
                              "43000002", "43000003", "43100001", "47200001", "47700001", "52000001", "57000001",
                              "57200001", "57200002", "60000001", "60000002", "62100001", "62900001", "64000001",
                              "70000001", "70000002", "75900001"};
        const QStringList centros{"A", "B", "C", QString()};
        std::mt19937 azar(20260314);
        const auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
        entradas.clear();
        for (const int ejercicio : {2025, 2026}) {
            for (int n = 1; n <= 2500; ++n) {
                Entrada e;
                e.Ejercicio = ejercicio;
                e.Numero = n;
                e.Estado = entre(1, 20) == 1 ? 0 : 1;
                if (n <= 5) {
                    e.Tipo = 0;
                    e.Mes = 0;
                    e.Fecha = QDate(ejercicio, 1, 1);
                } else {
                    e.Tipo = 1;
                    e.Fecha = QDate(ejercicio, 1, 2).addDays(entre(0, 363));
                    e.Mes = e.Fecha.month();
                }
                Money neto;
                const int lineas = entre(1, 3);
                for (int l = 0; l < lineas; ++l) {
                    Linea li{cuentas.at(entre(0, cuentas.size() - 1)), centros.at(entre(0, 3)), entre(0, 1) == 0,
                             Money::FromUnits(entre(1, 500000) * 100)};
                    neto += li.Debe ? li.Importe : -li.Importe;
                    e.Lineas.push_back(li);
                }
                if (neto != Money())
                    e.Lineas.push_back({cuentas.at(entre(0, cuentas.size() - 1)), centros.at(entre(0, 3)), neto < Money(),
                                        neto < Money() ? -neto : neto});
                entradas.push_back(e);
            }
        }
        TkxBulkInserter cab(conn, QStringLiteral("ZEVAsientosCab"), {"Empresa", "Ejercicio", "Numero", "Estado", "Tipo", "Mes", "Fecha"});
        for (const Entrada& e : entradas)
            cab.Add({1, e.Ejercicio, e.Numero, e.Estado, e.Tipo, e.Mes, Variant(QDateTime(e.Fecha, QTime(10, 0)))});
        cab.Flush();
        TkxBulkInserter lin(conn, QStringLiteral("ZEVAsientosLin"),
                            {"Empresa", "Ejercicio", "Numero", "Linea", "Cuenta", "Signo", "Importe", "Centro"});
        for (const Entrada& e : entradas) {
            int linea = 0;
            for (const Linea& l : e.Lineas)
                lin.Add({1, e.Ejercicio, e.Numero, linea += 10000, l.Cuenta, QString(l.Debe ? u'D' : u'H'), l.Importe,
                         l.Centro.isEmpty() ? Variant::Null() : Variant(l.Centro)});
        }
        lin.Flush();
        EscribirDiario();
    }

    // The journal file from the entries as they stand: those in the journal.
    void EscribirDiario()
    {
        ASSERT_TRUE(dir.isValid());
        diario = dir.filePath(QStringLiteral("saldos.journal"));
        QFile file(diario);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
        QTextStream out(&file);
        for (const Entrada& e : entradas) {
            if (e.Estado != 1) continue;
            out << '\n' << e.Fecha.toString(Qt::ISODate) << " Asiento " << e.Ejercicio << '/' << e.Numero << '\n';
            for (const Linea& l : e.Lineas) {
                out << "    " << Cadena(l.Cuenta) << "    " << (l.Debe ? l.Importe : -l.Importe).ToSqlText();
                if (!l.Centro.isEmpty()) out << "  ; centro:" << l.Centro;
                out << '\n';
            }
        }
    }

    // The account under its groups: 4:43:430:4300:43000001.
    static QString Cadena(const QString& cuenta)
    {
        QStringList niveles;
        for (int n = 1; n <= 4; ++n) niveles << cuenta.left(n);
        return (niveles << cuenta).join(u':');
    }

    // hledger's balance per account (the last name of the chain), for each
    // list of extra arguments (dates, query terms); the reports run at once.
    std::vector<QMap<QString, Money>> Hledger(const std::vector<QStringList>& informes) const
    {
        std::vector<std::unique_ptr<QProcess>> procesos;
        for (const QStringList& argumentos : informes) {
            procesos.push_back(std::make_unique<QProcess>());
            procesos.back()->start(QStringLiteral("hledger"),
                                   QStringList{"-f", diario, "bal", "--tree", "--no-elide", "-E", "-O", "csv"} + argumentos);
        }
        std::vector<QMap<QString, Money>> resultados;
        for (auto& hledger : procesos) {
            EXPECT_TRUE(hledger->waitForStarted(10000)) << "hledger is not installed";
            hledger->waitForFinished(300000);
            EXPECT_EQ(hledger->exitCode(), 0) << hledger->readAllStandardError().toStdString();
            QMap<QString, Money> saldos;
            for (const QString& linea : QString::fromUtf8(hledger->readAllStandardOutput()).split(u'\n')) {
                const QStringList c = linea.trimmed().split(u',');
                if (c.size() != 2) continue;
                QString cuenta = c.at(0), importe = c.at(1);
                cuenta.remove(u'"');
                importe.remove(u'"');
                if (cuenta == QLatin1String("account") || cuenta == QLatin1String("total")) continue;
                const auto m = Money::FromSqlText(importe);
                EXPECT_TRUE(m.has_value()) << linea.toStdString();
                saldos.insert(cuenta.section(u':', -1), m.value_or(Money()));
            }
            resultados.push_back(saldos);
        }
        return resultados;
    }

    // Every code hledger can name: the groups of one to four characters and
    // the sub-accounts.
    QStringList Codigos() const
    {
        QSet<QString> codigos;
        for (const QString& c : cuentas) {
            for (int n = 1; n <= 4; ++n) codigos.insert(c.left(n));
            codigos.insert(c);
        }
        QStringList lista(codigos.begin(), codigos.end());
        lista.sort();
        return lista;
    }

    // The sums of the component against hledger's balance, debit (amt:>0) and
    // credit (amt:<0) reports over the same dates and query.
    void Comparar(accounting::TNURSaldosCuentas& saldos, const QStringList& argumentos, const std::string& caso) const
    {
        const auto informes = Hledger({argumentos, argumentos + QStringList{QStringLiteral("amt:>0")},
                                       argumentos + QStringList{QStringLiteral("amt:<0")}});
        const QMap<QString, Money>& saldo = informes.at(0);
        const QMap<QString, Money>& debe = informes.at(1);
        const QMap<QString, Money>& haber = informes.at(2);
        EXPECT_FALSE(saldo.isEmpty()) << caso;
        for (const QString& codigo : Codigos()) {
            const bool encontrada = saldos.Buscar(codigo);
            // hledger's -E lists accounts of earlier dates too, with nothing in
            // the period; no line amount is zero, so an account moved in the
            // period has a debit or a credit.
            const bool movida = debe.value(codigo) != Money() || haber.value(codigo) != Money();
            EXPECT_EQ(encontrada, movida) << caso << " " << codigo.toStdString();
            if (!encontrada) continue;
            EXPECT_EQ(saldos.Saldo(), saldo.value(codigo)) << caso << " " << codigo.toStdString();
            EXPECT_EQ(saldos.Debe(), debe.value(codigo)) << caso << " " << codigo.toStdString();
            EXPECT_EQ(saldos.Haber(), -haber.value(codigo)) << caso << " " << codigo.toStdString();
        }
    }

    // A year, every period, all levels, against hledger over its dates.
    void CompararEjercicio(TkxConnection& conn, int ejercicio, const std::string& caso) const
    {
        accounting::TNURSaldosCuentas saldos(nullptr, &conn);
        saldos.Calcular(1, ejercicio, 0, 12, QString(), QString(), false, QString(), QString());
        Comparar(saldos,
                 {QStringLiteral("-b"), QDate(ejercicio, 1, 1).toString(Qt::ISODate), QStringLiteral("-e"),
                  QDate(ejercicio + 1, 1, 1).toString(Qt::ISODate)},
                 caso);
    }

    QStringList cuentas;
    std::vector<Entrada> entradas;
    QTemporaryDir dir;
    QString diario;
};
