/*
 * Turns a company's posted ledger lines into a plain text journal, runs hledger over it and reads
 * the CSV balances back. KxHledgerChain links the two halves: the writer names accounts with it,
 * and the reader rebuilds the name from its last part to check it. The halves share nothing but
 * the file, so the journal has to be written before the balances are asked for.
 */
#include "support/kxHledgerJournal.h"

#include "framework/data/kxDBConnection.h"
#include "support/kxTestConnection.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTextStream>

namespace {

// The amount as hledger is given it: the Money text with 2 to 4 decimals.
QString Importe(Money m)
{
    QString s = m.ToSqlText();
    const qsizetype punto = s.indexOf(u'.');
    if (punto < 0) return s + QStringLiteral(".00");
    if (s.size() - punto - 1 < 2) s += u'0';
    return s;
}

} // namespace

QString KxHledgerChain(const QString& cuenta)
{
    QStringList niveles;
    // Stopping before the full length keeps a short account from appearing twice: 430 gives
    // 4:43:430.
    for (int n = 1; n <= 4 && n < cuenta.size(); ++n) niveles << cuenta.left(n);
    niveles << cuenta;
    return niveles.join(u':');
}

int KxWriteHledgerJournal(TkxConnection& connection, int empresa, const QString& fichero)
{
    QFile file(fichero);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return 0;
    QTextStream out(&file);
    // A transaction starts whenever the number changes below, so the lines of an entry must arrive
    // next to each other, which the ORDER BY ensures.
    const QStringList lineas = KxQueryRows(
        connection,
        QStringLiteral("SELECT c.Numero, c.Fecha, l.Cuenta, l.Debe, l.Haber FROM ZEVAsientosCab c JOIN ZEVAsientosLin l ON "
                       "l.Empresa = c.Empresa AND l.Ejercicio = c.Ejercicio AND l.Numero = c.Numero "
                       "WHERE c.Empresa = %1 AND c.Estado = 1 ORDER BY c.Ejercicio, c.Numero, l.Linea")
            .arg(empresa),
        true);
    QString anterior;
    for (const QString& r : lineas) {
        const QStringList c = r.split(u'|');
        if (c.at(0) != anterior) {
            anterior = c.at(0);
            const QDate fecha = QDate::fromString(c.at(1).left(10), QStringLiteral("dd-MM-yyyy"));
            out << '\n' << fecha.toString(Qt::ISODate) << " Asiento " << anterior << '\n';
        }
        // A null or unreadable side counts as zero, so a line with only a credit of 121 becomes
        // -121.00.
        const Money importe = Money::FromSqlText(c.at(3)).value_or(Money()) - Money::FromSqlText(c.at(4)).value_or(Money());
        // hledger needs the indent to see a posting, and at least two spaces to tell the account
        // from the amount.
        out << "    " << KxHledgerChain(c.at(2).trimmed()) << "    " << Importe(importe) << '\n';
    }
    return static_cast<int>(lineas.size());
}

TKxHledgerBalances KxHledgerBalances(const QString& fichero)
{
    TKxHledgerBalances r;
    QProcess hledger;
    // -E keeps the accounts whose balance is zero, which hledger would otherwise leave out.
    hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), fichero, QStringLiteral("bal"), QStringLiteral("--flat"),
                                              QStringLiteral("-E"), QStringLiteral("-O"), QStringLiteral("csv")});
    if (!hledger.waitForStarted(10000)) {
        r.Error = QStringLiteral("hledger is not installed (scripts/setup-deps.sh installs it)");
        return r;
    }
    if (!hledger.waitForFinished(300000) || hledger.exitStatus() != QProcess::NormalExit || hledger.exitCode() != 0) {
        r.Error = QString::fromUtf8(hledger.readAllStandardError());
        return r;
    }
    const QStringList csv = QString::fromUtf8(hledger.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (csv.isEmpty() || csv.first().trimmed() != QStringLiteral("\"account\",\"balance\"")) {
        r.Error = QStringLiteral("unexpected report: ") + csv.join(u'\n');
        return r;
    }
    for (qsizetype i = 1; i < csv.size(); ++i) {
        QStringList c = csv.at(i).trimmed().split(u',');
        if (c.size() != 2) {
            r.Error = QStringLiteral("unreadable row: ") + csv.at(i);
            return r;
        }
        for (QString& v : c) v = v.mid(1, v.size() - 2); // the quotes
        if (c.at(0) == QStringLiteral("total")) {
            r.Total = c.at(1);
            continue;
        }
        const std::optional<Money> m = Money::FromSqlText(c.at(1));
        const QString cuenta = c.at(0).section(u':', -1);
        // A parent row passes too: 4:40 ends in 40, whose chain is 4:40 again.
        if (!m || c.at(0) != KxHledgerChain(cuenta)) {
            r.Error = QStringLiteral("unreadable row: ") + csv.at(i);
            return r;
        }
        // Rows read before a bad one stay in the result, so Error has to be looked at first.
        r.Saldos[cuenta] = *m;
    }
    return r;
}
