// The collection remittances and their bank files, on SQLite and
// PostgreSQL. The input, built before any clock by the bills fixture: 2,000
// customers with their mandates, 10,000 pending receivables among 100,000
// bills (the other 40,000 receivables collected, 50,000 payables of 1,000
// suppliers), the bank "B1" with its IBAN, BIC and suffix, the company's
// fiscal data. Each iteration starts from the bills as they were: the
// remittances' rows and the bills' remittance columns are put back outside
// the clock.
// - DirectDebit/<backend>/10000: through the remittance's process, as
//   "Procesar..." does: a new remittance numbered from counter 16, the
//   10,000 receivables added, processed, and its pain.008 file written.
// - DirectDebitFile/<backend>/10000: the file alone of a processed
//   remittance of the 10,000 bills: its bills read with their customers in
//   one query, validated and written (TpuRemesaCobros::LlenarSEPA,
//   TCSBRemesaSEPA::Validar, GenerarFichero).
// - DirectDebitRaw/<backend>/10000: the baseline: the same rows read by one
//   prepared statement joining bills and customers straight on sqlite3 or
//   libpq, and the same XML written with a plain string builder to a file.
// - Csb19File/<backend>/10000: the CSB 19 file of the same remittance.
// - StepBack/<backend>/10000: a processed remittance of the 10,000 bills
//   back to "Borrador" (TpuRemesaCobros::CambiarEstado 0).
//
// The payment remittances: the transfer file of a processed payment remittance of 10,000 bills to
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
// The targets are printed at the end.
#include "framework/data/kxDB.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmCSB.h"
#include "portfolio/dmCSB_SEPA.h"
#include "portfolio/ficherosBancarios.h"
#include "portfolio/kxCSBNorma34SEPA.h"
#include "support/kxBillsFixture.h"
#include "treasury/pcRemesasPagos.h"
#include "treasury/puRemesasCobros.h"
#include "treasury/treasuryLibrary.h"

#include "kxBenchAlternate.h"
#include "kxBenchBillsDb.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"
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

const int kPendientes = BenchSize(10000, 200);
const int kEfectos = BenchSize(100000, 2000);
const QString kBase = QStringLiteral("remittances");

std::string Sufijo() { return "/" + std::to_string(BenchSize(10000, 10000)); }

QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    SetUpBenchSession(db);
    KxBenchBillsTables(c);
    KxBenchBillsCompany();
    TBillsOptions o;
    o.Clientes = 2000;
    o.Proveedores = 1000;
    o.Cobros = kEfectos / 2;
    o.Pagos = kEfectos / 2;
    o.CriterioCajaCada = 0;
    KxBuildBills(c, o);
    c.ExecuteDirect(QStringLiteral("UPDATE Empresa SET NIF = 'B12345674' WHERE ID = 1"));
    masters::TqzParametrosEmpresa p(&c, 1);
    p.Lista().SetValue(QStringLiteral("Poblacion"), QStringLiteral("Valencia"));
    p.Lista().SetValue(QStringLiteral("DomicilioFiscal"), QStringLiteral("Avenida del Puerto 3"));
    p.Lista().SetValue(QStringLiteral("CPostal"), QStringLiteral("46023"));
    p.Save();
    c.ExecuteDirect(QStringLiteral("UPDATE Bancos SET CCC = 'ES9121000418450200051332', Swift = 'CAIXESBBXXX', RemesaSufijo = '000' "
                                   "WHERE Empresa = 1"));
    c.ExecuteDirect(QStringLiteral("UPDATE Clientes SET DirFiscal1 = 'Calle Mayor', DirFiscal2 = '1', CPostal = '46001', "
                                   "Poblacion = 'Valencia', Pais = 'ES' WHERE Empresa = 1"));
    // The first receivables pending, with their mandates; the rest collected.
    c.ExecuteDirect(QStringLiteral("UPDATE Efectos SET CCC = 'ES9420805801101234567891', Swift = 'CAHMESMMXXX', Estado = 1, "
                                   "FechaCobroPago = NULL, MedioCobroPago = NULL, SEPA_ReferenciaMandato = 'M-' || Documento, "
                                   "SEPA_TipoAdeudo = 'RCUR', Cancelado = CASE WHEN Numero <= %1 THEN 0 ELSE 1 END "
                                   "WHERE Empresa = 1 AND Cartera = 0")
                        .arg(kPendientes));
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

// The bills free again and no remittance, untimed.
void Limpiar(TkxConnection& c)
{
    c.ExecuteDirect(QStringLiteral("DELETE FROM RemesasCobros WHERE Empresa = 1"));
    c.ExecuteDirect(QStringLiteral("UPDATE Efectos SET Remesa = NULL, Estado = 1, Banco = 'B1', Cancelado = 0, FechaCancel = NULL, "
                                   "MedioCobroPago = NULL WHERE Empresa = 1 AND Cartera = 0 AND Numero <= %1")
                        .arg(kPendientes));
}

QList<int> Pendientes()
{
    QList<int> n;
    for (int i = 1; i <= kPendientes; ++i) n << i;
    return n;
}

// A processed remittance of the pending bills; its number.
QString Procesada(treasury::TpuRemesaCobros& r)
{
    Limpiar(r.Connection());
    const QString numero = r.Nueva(QStringLiteral("B1"), 0, QDate(2025, 4, 1), QDate(2025, 4, 4));
    r.AnadirEfectos(Pendientes());
    r.CambiarEstado(1);
    return numero;
}

void Preparar(TBenchDatabase& db)
{
    SetUpBenchSession(db);
    Session().UserCanDelete = true;
    KxBenchBillsCompany();
}

void DirectDebit(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    Preparar(*db);
    const QString carpeta = BenchFolder().path();
    treasury::TpuRemesaCobros r(*db->conn);
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state, {SideWithSetUp(
                            "DirectDebit/" + b, [&] { Limpiar(*db->conn); },
                            [&] {
                                const QString numero = r.Nueva(QStringLiteral("B1"), 0, QDate(2025, 4, 1), QDate(2025, 4, 4));
                                r.AnadirEfectos(Pendientes());
                                r.CambiarEstado(1);
                                portfolio::TCSBRemesaSEPA sepa;
                                r.LlenarSEPA(sepa);
                                if (!sepa.Validar().isEmpty()) throw std::runtime_error("incidences");
                                sepa.GenerarFichero(portfolio::NombreFicheroRemesa(carpeta, QStringLiteral("REMESA_"), numero,
                                                                                   QStringLiteral(".xml")),
                                                    false);
                            })});
}

// The baseline's statement: the bills of the remittance with their
// customers, as the file needs them.
const QString kRaw = QStringLiteral(
    "SELECT e.Documento, e.NumeroVto, e.ImportePdte, e.CCC, e.Swift, e.SEPA_ReferenciaMandato, e.FechaVto, "
    "c.NombreFiscal, c.DirFiscal1, c.DirFiscal2, c.CPostal, c.Poblacion FROM Efectos e "
    "LEFT JOIN Clientes c ON c.Empresa = e.Empresa AND c.Codigo = e.ClienteProveedor "
    "WHERE e.Empresa = :E AND e.Remesa = :R AND e.Cartera = 0 ORDER BY e.FechaVto, e.Numero");

void RawFile(kxBenchRaw::TRawStatement& st, const QString& file)
{
    QString out;
    out.reserve(kPendientes * 1400);
    QString tx;
    Money total;
    int n = 0;
    st.Run([&] {
        const Money importe = st.Amount(2);
        total += importe;
        ++n;
        const QString vto = st.Text(6).left(10);
        tx += QStringLiteral("      <DrctDbtTxInf>\r\n        <PmtId>\r\n          <EndToEndId>") +
              portfolio::ReferenciaVencimiento(st.Text(0), int(st.Int(1))) +
              QStringLiteral("</EndToEndId>\r\n        </PmtId>\r\n        <InstdAmt Ccy=\"EUR\">") + portfolio::ImporteXML(importe) +
              QStringLiteral("</InstdAmt>\r\n        <DrctDbtTx>\r\n          <MndtRltdInf>\r\n            <MndtId>") + st.Text(5) +
              QStringLiteral("</MndtId>\r\n            <DtOfSgntr>2009-10-31</DtOfSgntr>\r\n          </MndtRltdInf>\r\n"
                             "        </DrctDbtTx>\r\n        <DbtrAgt>\r\n          <FinInstnId>\r\n            <BIC>") +
              st.Text(4) + QStringLiteral("</BIC>\r\n          </FinInstnId>\r\n        </DbtrAgt>\r\n        <Dbtr>\r\n          <Nm>") +
              portfolio::TextoXMLSEPA(st.Text(7), 70) + QStringLiteral("</Nm>\r\n          <PstlAdr>\r\n            <Ctry>ES</Ctry>\r\n"
                                                                     "            <AdrLine>") +
              portfolio::TextoXMLSEPA(st.Text(8) + u' ' + st.Text(9) + u' ' + st.Text(10) + u' ' + st.Text(11), 70) +
              QStringLiteral("</AdrLine>\r\n          </PstlAdr>\r\n        </Dbtr>\r\n        <DbtrAcct>\r\n        <Id>\r\n"
                             "          <IBAN>") +
              st.Text(3) + QStringLiteral("</IBAN>\r\n        </Id>\r\n        </DbtrAcct>\r\n        <RmtInf>\r\n          <Ustrd>") +
              portfolio::TextoXMLSEPA(QStringLiteral("FACTURA ") + st.Text(0) + QStringLiteral(" - VTO ") + vto, 140) +
              QStringLiteral("</Ustrd>\r\n        </RmtInf>\r\n      </DrctDbtTxInf>\r\n");
    });
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Document>\r\n  <CstmrDrctDbtInitn>\r\n"
                          "    <GrpHdr>\r\n      <NbOfTxs>") +
           QString::number(n) + QStringLiteral("</NbOfTxs>\r\n      <CtrlSum>") + portfolio::ImporteXML(total) +
           QStringLiteral("</CtrlSum>\r\n    </GrpHdr>\r\n    <PmtInf>\r\n") + tx + QStringLiteral("    </PmtInf>\r\n  </CstmrDrctDbtInitn>\r\n</Document>\r\n");
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(out.toUtf8());
}

void DirectDebitFile(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    Preparar(*db);
    treasury::TpuRemesaCobros r(*db->conn);
    const QString numero = Procesada(r);
    const QString carpeta = BenchFolder().path();
    kxBenchRaw::TRawStatement raw(backend, Donde(*db), kRaw, {Variant(1), Variant(numero)});
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state, {TimedSide("DirectDebitRaw/" + b, [&] { RawFile(raw, carpeta + QStringLiteral("/raw.xml")); }),
                         TimedSide("DirectDebitFile/" + b,
                                   [&] {
                                       portfolio::TCSBRemesaSEPA sepa;
                                       r.LlenarSEPA(sepa);
                                       if (!sepa.Validar().isEmpty()) throw std::runtime_error("incidences");
                                       sepa.GenerarFichero(carpeta + QStringLiteral("/file.xml"), false);
                                   }),
                         TimedSide("Csb19File/" + b, [&] {
                             portfolio::TCSBRemesa csb;
                             r.LlenarCSB(csb);
                             csb.NumeroRemesa = QStringLiteral("CSB") + numero;
                             csb.GenerarFichero(carpeta, false);
                         })});
}

void StepBack(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    Preparar(*db);
    treasury::TpuRemesaCobros r(*db->conn);
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state, {SideWithSetUp(
                            "StepBack/" + b, [&] { Procesada(r); }, [&] { r.CambiarEstado(0); })});
}

// The payment remittances' transfer file, on its own database.
namespace pagos {


const int kEfectos = BenchSize(10000, 200);
const QString kRemesa = QStringLiteral("P-1");

std::map<std::string, std::vector<double>>& Tiempos()
{
    static std::map<std::string, std::vector<double>> t;
    return t;
}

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
    c.ExecuteDirect(QStringLiteral("INSERT INTO RemesasPagos (Empresa, Numero, Serie, Banco, Fecha, FechaPago, Tipo, Estado) "
                                   "VALUES (1, 'P-1', 1, 'B1', %1, %2, 1, 0)")
                        .arg(c.Dialect().DateTimeLiteral(QDateTime(QDate(2025, 4, 1), QTime())),
                             c.Dialect().DateTimeLiteral(QDateTime(QDate(2025, 4, 3), QTime()))));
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
    AnalyzeBenchTables(c);
    masters::RegistroEmpresaActiva().NIF = QStringLiteral("B12345674");
    masters::RegistroEmpresaActiva().Nombre = QStringLiteral("Empresa 1");
}

// The count and the control sum of a written message, read back from it.
std::pair<int, QString> Cuenta(const QString& archivo)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) return {-1, QString()};
    const QByteArray bytes = f.readAll();
    const auto valor = [&bytes](const char* etiqueta) {
        const QByteArray abre = QByteArray("<") + etiqueta + ">";
        const qsizetype i = bytes.indexOf(abre);
        const qsizetype j = bytes.indexOf("</", i);
        return i < 0 ? QString() : QString::fromLatin1(bytes.mid(i + abre.size(), j - i - abre.size()));
    };
    return {valor("NbOfTxs").toInt(), valor("CtrlSum")};
}

const QString kSqlRaw = QStringLiteral(
    "SELECT e.Numero, e.Documento, e.Nombre, e.ImportePdte, e.CCC, e.Swift, p.NombreFiscal, p.DirFiscal1, p.DirFiscal2, "
    "p.Poblacion, p.CPostal, p.Pais FROM Efectos e LEFT JOIN Proveedores p ON p.Empresa = e.Empresa AND "
    "p.Codigo = e.ClienteProveedor LEFT JOIN ZEVCuentas c ON c.Empresa = e.Empresa AND c.Cuenta = e.Cuenta "
    "WHERE e.Empresa = :EMPRESA AND e.Remesa = :REMESA AND e.Cartera = 1 ORDER BY e.FechaVto, e.Numero");

// The baseline: the rows of one prepared query and the message built at
// once.
QString Raw(TkxConnection& c, const QString& archivo)
{
    const QList<VariantList> filas =
        KxPreparedRows(c, kSqlRaw, {{QStringLiteral("EMPRESA"), Variant(1)}, {QStringLiteral("REMESA"), Variant(kRemesa)}});
    QString cuerpo;
    cuerpo.reserve(filas.size() * 700);
    Money suma;
    for (const VariantList& f : filas) {
        const Money importe = f[3].ToMoney();
        suma += importe.Rounded(2);
        const QString nombre = f[6].ToString().trimmed().isEmpty() ? f[2].ToString().trimmed() : f[6].ToString().trimmed();
        cuerpo += QStringLiteral("      <CdtTrfTxInf>\r\n        <PmtId>\r\n          <EndToEndId>") + f[1].ToString().trimmed() +
                  QStringLiteral("</EndToEndId>\r\n        </PmtId>\r\n        <PmtTpInf>\r\n          <SvcLvl>\r\n"
                                 "            <Cd>SEPA</Cd>\r\n          </SvcLvl>\r\n        </PmtTpInf>\r\n        <Amt>\r\n"
                                 "          <InstdAmt Ccy=\"EUR\">") +
                  portfolio::ImporteXML(importe) + QStringLiteral("</InstdAmt>\r\n        </Amt>\r\n        <Cdtr>\r\n          <Nm>") +
                  nombre.left(70) + QStringLiteral("</Nm>\r\n          <PstlAdr>\r\n            <Ctry>ES</Ctry>\r\n            <AdrLine>") +
                  (f[7].ToString() + u' ' + f[10].ToString() + u' ' + f[9].ToString()).trimmed().left(70) +
                  QStringLiteral("</AdrLine>\r\n          </PstlAdr>\r\n        </Cdtr>\r\n        <CdtrAcct>\r\n          <Id>\r\n"
                                 "            <IBAN>") +
                  f[4].ToString().trimmed() +
                  QStringLiteral("</IBAN>\r\n          </Id>\r\n        </CdtrAcct>\r\n        <RmtInf>\r\n          <Ustrd>") +
                  f[1].ToString().trimmed() + QStringLiteral(" - Empresa 1</Ustrd>\r\n        </RmtInf>\r\n      </CdtTrfTxInf>\r\n");
    }
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Document>\r\n"
                                 "  <CstmrCdtTrfInitn>\r\n    <GrpHdr>\r\n      <NbOfTxs>") +
                  QString::number(filas.size()) + QStringLiteral("</NbOfTxs>\r\n      <CtrlSum>") + portfolio::ImporteXML(suma) +
                  QStringLiteral("</CtrlSum>\r\n    </GrpHdr>\r\n    <PmtInf>\r\n") + cuerpo +
                  QStringLiteral("    </PmtInf>\r\n  </CstmrCdtTrfInitn>\r\n</Document>\r\n");
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    f.write(xml.toUtf8());
    return archivo;
}

void Caso(benchmark::State& state, TkxBackend backend, bool programa)
{
    TBenchDatabase& db = CachedBenchDatabase(backend, QStringLiteral("remesaspagos"), &Llenar);
    if (!db.error.empty()) {
        state.SkipWithError(db.error.c_str());
        return;
    }
    SetMainConnection(db.conn.get());
    const QString carpeta = BenchFolder().filePath(programa ? QStringLiteral("programa") : QStringLiteral("raw"));
    QDir().mkpath(carpeta);
    const std::string nombre = std::string(programa ? "CreditTransferFile/" : "CreditTransferRaw/") +
                               (backend == TkxBackend::SQLite ? "sqlite" : "postgresql");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(QDir(carpeta).filePath(QStringLiteral("REMESA_PAGOS_P-1.XML")));
        state.ResumeTiming();
        const auto inicio = std::chrono::steady_clock::now();
        QString archivo;
        if (programa) {
            treasury::TpcRemesasPagos remesas(*db.conn, 1);
            portfolio::TCSBNorma34SEPA sepa;
            remesas.Rellenar(kRemesa, sepa);
            if (const QString incidencias = sepa.Validar(); !incidencias.isEmpty()) {
                state.SkipWithError(incidencias.left(200).toStdString().c_str());
                return;
            }
            archivo = sepa.GenerarFichero(carpeta);
        } else {
            archivo = Raw(*db.conn, QDir(carpeta).filePath(QStringLiteral("REMESA_PAGOS_P-1.XML")));
        }
        Tiempos()[nombre].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
        state.PauseTiming();
        const auto [n, suma] = Cuenta(archivo);
        if (n != kEfectos || suma.isEmpty()) state.SkipWithError("the file does not hold every transfer");
        state.ResumeTiming();
    }
}

double Mediana(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace pagos

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&treasury::Library()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("DirectDebit/" + b + Sufijo(), &DirectDebit, backend, 5);
        RegistrarCaso("DirectDebitFile/" + b + Sufijo(), &DirectDebitFile, backend, 5);
        RegistrarCaso("StepBack/" + b + Sufijo(), &StepBack, backend, 5);
    }
    const std::string n = "/" + std::to_string(pagos::kEfectos);
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        benchmark::RegisterBenchmark(("CreditTransferFile/" + b + n).c_str(), &pagos::Caso, backend, true)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchIterations(7));
        benchmark::RegisterBenchmark(("CreditTransferRaw/" + b + n).c_str(), &pagos::Caso, backend, false)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchIterations(7));
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nTargets of this run (median per iteration):\n");
    const auto& m = Medidas();
    const auto ms = [&](const std::string& k) { return m.count(k) ? m.at(k) * 1e3 : -1.0; };
    for (const std::string b : {"sqlite", "postgresql"}) {
        std::printf("DirectDebit, %-10s %9.1f ms (<= %s)\n", b.c_str(), ms("DirectDebit/" + b), b == "sqlite" ? "1000" : "2000");
        std::printf("DirectDebitFile, %-10s %5.1f ms; DirectDebitRaw %.1f ms; Csb19File %.1f ms\n", b.c_str(), ms("DirectDebitFile/" + b),
                    ms("DirectDebitRaw/" + b), ms("Csb19File/" + b));
        Ratio(("DirectDebitFile / DirectDebitRaw, " + b).c_str(), "DirectDebitFile/" + b, "DirectDebitRaw/" + b, "<= 3");
        Ratio(("DirectDebit / DirectDebitRaw, " + b).c_str(), "DirectDebit/" + b, "DirectDebitRaw/" + b, "reported");
        std::printf("StepBack, %-10s %12.1f ms (%s)\n", b.c_str(), ms("StepBack/" + b), b == "sqlite" ? "<= 500" : "reported");
        const double archivo = pagos::Mediana(pagos::Tiempos()["CreditTransferFile/" + b]);
        const double raw = pagos::Mediana(pagos::Tiempos()["CreditTransferRaw/" + b]);
        if (archivo > 0 && raw > 0)
            std::printf("CreditTransferFile, %-10s %.1f ms, CreditTransferRaw %.1f ms, ratio %.2f (target at most 3)\n", b.c_str(),
                        archivo * 1000, raw * 1000, archivo / raw);
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
