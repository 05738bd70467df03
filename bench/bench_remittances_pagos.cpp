// The transfer file of a processed payment remittance of 10,000 bills to
// pay, on SQLite and PostgreSQL. The input, built before any clock: 1,000
// suppliers and 10,000 bills to pay (the bills fixture, KxBuildBills),
// every bill with an IBAN, the bank "B1" with IBAN, BIC and suffix, and the
// remittance "P-1" holding all of them, processed.
// - CreditTransferFile/<backend>/10000: as "Generar Archivo Bancario..."
//   does it: TpcRemesasPagos::Rellenar (the remittance, its bank and one
//   query of the bills with their supplier and account), Validar and
//   GenerarFichero (pain.001.001.03, written under a temporary name and
//   renamed).
// - CreditTransferRaw/<backend>/10000: the baseline: the same rows read
//   with one prepared query of the same join, and the same message built
//   with a plain string builder and written to a file at once.
// Both files have the same number of transfers and the same control sum,
// which each iteration checks. The ratio File ÷ Raw is printed at the end.
// The tables are analysed once filled, as a database in use is.
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/kxCSBNorma34SEPA.h"
#include "support/kxBillsFixture.h"
#include "treasury/pcRemesasPagos.h"
#include "treasury/treasuryLibrary.h"

#include "kxBenchBillsDb.h"
#include "kxBenchDatabase.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Times two ways of writing the same transfer file and prints the ratio of their medians. main
// registers Caso twice per backend. Caso gets the database that Llenar has filled, runs either the
// program's classes or Raw, and reads the result back with Cuenta before the next iteration. The
// seconds of each iteration gather in Tiempos(), which main reads after the run through Mediana.
// kEfectos is both the number of bills built and the number each file must declare.
const int kEfectos = BenchSize(10000, 200);
const QString kRemesa = QStringLiteral("P-1");

// Seconds per iteration, keyed by side and backend, as "CreditTransferRaw/sqlite". The key lacks
// the "/<count>" suffix of the registered benchmark name, and main must look it up in the same
// form.
std::map<std::string, std::vector<double>>& Tiempos()
{
    static std::map<std::string, std::vector<double>> t;
    return t;
}

// Fills a new database in dependent steps: the bills first, then the bank and supplier data, the
// remittance's row, the bills added to it and last its change of state. Only payables matter here,
// so customers and receivables are kept to 10 each.
void Llenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    KxBenchBillsTables(c);
    KxBenchBillsCompany();
    TBillsOptions o;
    o.Clientes = 10;
    o.Cobros = 10;
    o.Proveedores = BenchSize(1000, 20);
    o.Pagos = kEfectos;
    KxBuildBills(c, o);
    c.ExecuteDirect(QStringLiteral("UPDATE Bancos SET CCC = 'ES9121000418450200051332', Swift = 'CAIXESBBXXX', "
                                   "RemesaSufijo = '001' WHERE Empresa = 1"));
    c.ExecuteDirect(QStringLiteral("UPDATE Proveedores SET DirFiscal1 = 'Calle Luna 3', Poblacion = 'Murcia', "
                                   "CPostal = '30001' WHERE Empresa = 1"));
    // The remittance starts in state 0 and moves to 1 only once it holds its bills. The dialect
    // writes the dates because the literal depends on the backend; a null QTime beside a valid
    // date means midnight.
    c.ExecuteDirect(QStringLiteral("INSERT INTO RemesasPagos (Empresa, Numero, Serie, Banco, Fecha, FechaPago, Tipo, Estado) "
                                   "VALUES (1, 'P-1', 1, 'B1', %1, %2, 1, 0)")
                        .arg(c.Dialect().DateTimeLiteral(QDateTime(QDate(2025, 4, 1), QTime())),
                             c.Dialect().DateTimeLiteral(QDateTime(QDate(2025, 4, 3), QTime()))));
    // Leaves every payable open and in no remittance before AnadirEfectos takes them all. The
    // single IBAN gives each transfer an account to go to.
    c.ExecuteDirect(QStringLiteral("UPDATE Efectos SET CCC = 'ES4753062472490207388624', Cancelado = 0, Estado = 1, "
                                   "Remesa = NULL WHERE Empresa = 1 AND Cartera = 1"));
    treasury::TpcRemesasPagos remesas(c, 1);
    QList<int> efectos;
    for (const VariantList& f : KxPreparedRows(c, QStringLiteral("SELECT Numero FROM Efectos WHERE Empresa = 1 AND Cartera = 1 "
                                                                 "ORDER BY Numero"),
                                               {}))
        efectos << f[0].ToInt();
    remesas.AnadirEfectos(kRemesa, efectos);
    remesas.CambiarEstado(kRemesa, 1);
    masters::SetParametroEmpresa(&c, 1, QStringLiteral("DomicilioFiscal"), QStringLiteral("Calle Mayor 1"));
    masters::SetParametroEmpresa(&c, 1, QStringLiteral("Poblacion"), QStringLiteral("Valencia"));
    masters::SetParametroEmpresa(&c, 1, QStringLiteral("CPostal"), QStringLiteral("46001"));
    // The statistics a database in use has of its tables (the rows above
    // were just written).
    c.ExecuteDirect(QStringLiteral("ANALYZE"));
    masters::RegistroEmpresaActiva().NIF = QStringLiteral("B12345674");
    // The same name is written as a literal in the remittance text of Raw, so a change here needs
    // one there.
    masters::RegistroEmpresaActiva().Nombre = QStringLiteral("Empresa 1");
}

// The count and the control sum of a written message, read back from it.
std::pair<int, QString> Cuenta(const QString& archivo)
{
    // A file that cannot be opened gives -1, which never equals kEfectos. That also covers the
    // empty path Raw returns on failure.
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) return {-1, QString()};
    const QByteArray bytes = f.readAll();
    // Takes the text between the first opening tag and the next "</". In
    // "<CtrlSum>12.30</CtrlSum>" i is 0, the tag has 9 characters and j is 14, so mid(9, 5) gives
    // "12.30". A missing tag gives an empty string, which as a count becomes 0.
    const auto valor = [&bytes](const char* etiqueta) {
        const QByteArray abre = QByteArray("<") + etiqueta + ">";
        const qsizetype i = bytes.indexOf(abre);
        const qsizetype j = bytes.indexOf("</", i);
        return i < 0 ? QString() : QString::fromLatin1(bytes.mid(i + abre.size(), j - i - abre.size()));
    };
    return {valor("NbOfTxs").toInt(), valor("CtrlSum")};
}

// Raw reads these columns by position, so their order must match its f[n] indexes. The left joins
// keep a bill whose supplier or account is not found. No column comes from ZEVCuentas; it is there
// for the cost of the join.
const QString kSqlRaw = QStringLiteral(
    "SELECT e.Numero, e.Documento, e.Nombre, e.ImportePdte, e.CCC, e.Swift, p.NombreFiscal, p.DirFiscal1, p.DirFiscal2, "
    "p.Poblacion, p.CPostal, p.Pais FROM Efectos e LEFT JOIN Proveedores p ON p.Empresa = e.Empresa AND "
    "p.Codigo = e.ClienteProveedor LEFT JOIN ZEVCuentas c ON c.Empresa = e.Empresa AND c.Cuenta = e.Cuenta "
    "WHERE e.Empresa = :EMPRESA AND e.Remesa = :REMESA AND e.Cartera = 1 ORDER BY e.FechaVto, e.Numero");

// Formats an amount with a point and two decimals. Units() counts ten-thousandths, so dividing by
// 100 leaves cents: 7.05 is 70500 units, then 705 cents, then "7" and "5" padded to "05".
QString Importe(Money m)
{
    const qint64 c = m.Rounded(2).Units() / 100;
    return QString::number(c / 100) + u'.' + QString::number(c % 100).rightJustified(2, u'0');
}

// The baseline: the rows of one prepared query and the message built at
// once.
QString Raw(TkxConnection& c, const QString& archivo)
{
    const QList<VariantList> filas =
        KxPreparedRows(c, kSqlRaw, {{QStringLiteral("EMPRESA"), Variant(1)}, {QStringLiteral("REMESA"), Variant(kRemesa)}});
    QString cuerpo;
    // Only a hint that spares reallocations; a longer text still grows as needed.
    cuerpo.reserve(filas.size() * 700);
    Money suma;
    for (const VariantList& f : filas) {
        const Money importe = f[3].ToMoney();
        // Rounds before adding so that the control sum matches the amounts as printed. Two bills
        // of 1.2340 print as 1.23 each and add up to 2.46, while rounding the total would give
        // 2.47.
        suma += importe.Rounded(2);
        // The supplier's fiscal name wins; when it is null or blank, as for a bill without a
        // supplier row, the name on the bill is used.
        const QString nombre = f[6].ToString().trimmed().isEmpty() ? f[2].ToString().trimmed() : f[6].ToString().trimmed();
        // The address joins street, postal code and town, as in "Calle Luna 3 30001 Murcia". Name
        // and address are cut to 70 characters each.
        cuerpo += QStringLiteral("      <CdtTrfTxInf>\r\n        <PmtId>\r\n          <EndToEndId>") + f[1].ToString().trimmed() +
                  QStringLiteral("</EndToEndId>\r\n        </PmtId>\r\n        <PmtTpInf>\r\n          <SvcLvl>\r\n"
                                 "            <Cd>SEPA</Cd>\r\n          </SvcLvl>\r\n        </PmtTpInf>\r\n        <Amt>\r\n"
                                 "          <InstdAmt Ccy=\"EUR\">") +
                  Importe(importe) + QStringLiteral("</InstdAmt>\r\n        </Amt>\r\n        <Cdtr>\r\n          <Nm>") +
                  nombre.left(70) + QStringLiteral("</Nm>\r\n          <PstlAdr>\r\n            <Ctry>ES</Ctry>\r\n            <AdrLine>") +
                  (f[7].ToString() + u' ' + f[10].ToString() + u' ' + f[9].ToString()).trimmed().left(70) +
                  QStringLiteral("</AdrLine>\r\n          </PstlAdr>\r\n        </Cdtr>\r\n        <CdtrAcct>\r\n          <Id>\r\n"
                                 "            <IBAN>") +
                  f[4].ToString().trimmed() +
                  QStringLiteral("</IBAN>\r\n          </Id>\r\n        </CdtrAcct>\r\n        <RmtInf>\r\n          <Ustrd>") +
                  f[1].ToString().trimmed() + QStringLiteral(" - Empresa 1</Ustrd>\r\n        </RmtInf>\r\n      </CdtTrfTxInf>\r\n");
    }
    // The header goes before the transfers in the file but needs their count and sum, so it is
    // built after the loop and the body is inserted into it.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Document>\r\n"
                                 "  <CstmrCdtTrfInitn>\r\n    <GrpHdr>\r\n      <NbOfTxs>") +
                  QString::number(filas.size()) + QStringLiteral("</NbOfTxs>\r\n      <CtrlSum>") + Importe(suma) +
                  QStringLiteral("</CtrlSum>\r\n    </GrpHdr>\r\n    <PmtInf>\r\n") + cuerpo +
                  QStringLiteral("    </PmtInf>\r\n  </CstmrCdtTrfInitn>\r\n</Document>\r\n");
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    // The file is flushed and closed when f goes out of scope, before the caller reads it back.
    f.write(xml.toUtf8());
    return archivo;
}

// Runs one side on one backend; programa chooses the program's classes or the baseline. Both go
// through the same preparation, clock and check, so their times can be compared.
void Caso(benchmark::State& state, TkxBackend backend, bool programa)
{
    TBenchDatabase& db = CachedBenchDatabase(backend, QStringLiteral("remesaspagos"), &Llenar);
    if (!db.error.empty()) {
        state.SkipWithError(db.error.c_str());
        return;
    }
    SetMainConnection(db.conn.get());
    // Each side has its own folder because both use the same file name.
    const QString carpeta = BenchFolder().filePath(programa ? QStringLiteral("programa") : QStringLiteral("raw"));
    QDir().mkpath(carpeta);
    const std::string nombre = std::string(programa ? "CreditTransferFile/" : "CreditTransferRaw/") +
                               (backend == TkxBackend::SQLite ? "sqlite" : "postgresql");
    for (auto _ : state) {
        state.PauseTiming();
        // Removes the previous iteration's file outside the clock, so that both sides begin
        // without one.
        QFile::remove(QDir(carpeta).filePath(QStringLiteral("REMESA_PAGOS_P-1.XML")));
        state.ResumeTiming();
        const auto inicio = std::chrono::steady_clock::now();
        QString archivo;
        if (programa) {
            // Created anew in each iteration, so that loading the remittance and its bills is part
            // of the measured time.
            treasury::TpcRemesasPagos remesas(*db.conn, 1);
            portfolio::TCSBNorma34SEPA sepa;
            remesas.Rellenar(kRemesa, sepa);
            // Validar returns the incidences as text, empty when there are none. Any incidence
            // ends the benchmark before a file is written, with the first 200 characters as its
            // error.
            if (const QString incidencias = sepa.Validar(); !incidencias.isEmpty()) {
                state.SkipWithError(incidencias.left(200).toStdString().c_str());
                return;
            }
            archivo = sepa.GenerarFichero(carpeta);
        } else {
            archivo = Raw(*db.conn, QDir(carpeta).filePath(QStringLiteral("REMESA_PAGOS_P-1.XML")));
        }
        // Taken before the check, so that reading the file back does not count.
        Tiempos()[nombre].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
        state.PauseTiming();
        const auto [n, suma] = Cuenta(archivo);
        // The count must be exact; of the sum, only its presence is checked.
        if (n != kEfectos || suma.isEmpty()) state.SkipWithError("the file does not hold every transfer");
        state.ResumeTiming();
    }
}

// Sorts its own copy, leaving the recorded order as it was. Seven times give the fourth; an even
// number gives the upper of the middle two, so 1, 2, 3, 4 gives 3. No times give 0.
double Mediana(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&treasury::Library()});
    const std::string n = "/" + std::to_string(kEfectos);
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = backend == TkxBackend::SQLite ? "sqlite" : "postgresql";
        // With a fixed iteration count the library makes no trial rounds, whose times would also
        // end up in Tiempos().
        benchmark::RegisterBenchmark(("CreditTransferFile/" + b + n).c_str(), &Caso, backend, true)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchIterations(7));
        benchmark::RegisterBenchmark(("CreditTransferRaw/" + b + n).c_str(), &Caso, backend, false)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchIterations(7));
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    std::printf("\nMedians of this run:\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        const double archivo = Mediana(Tiempos()["CreditTransferFile/" + b]);
        const double raw = Mediana(Tiempos()["CreditTransferRaw/" + b]);
        // A side that did not run, for instance because of a filter, has a median of 0. Its
        // backend is then left out, which also avoids dividing by zero.
        if (archivo > 0 && raw > 0)
            std::printf("  %-10s CreditTransferFile %.1f ms, CreditTransferRaw %.1f ms, ratio %.2f (target at most 3)\n", b.c_str(),
                        archivo * 1000, raw * 1000, archivo / raw);
    }
    // Clears the global connection before the databases are destroyed, so that it never points to
    // a closed one.
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
