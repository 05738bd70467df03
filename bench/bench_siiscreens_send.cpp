// The SII submission of the book invoices (tax::TqzZEVEnvioSII) on the
// input of bench_siiscreens (benchSiiScreens.h: the received book's 10,000
// pending invoices of the year among 50,000), on SQLite and PostgreSQL:
// - SendBatch/<backend>/10000: one full batch (EnviarPendientes of the
//   received book) against the tests' stand-in of the agency (HTTPS on
//   loopback, every request checked against the agency's schemas): the
//   book rows and bases selected, 10,000 records built and saved to the
//   private record-set file, the library's call, the file read back and
//   every answer written into the book, the history and the pending list.
//   Target: under 5 s.
// - ProcessAnswer/<backend>/10000: the write-back alone
//   (ProcesarFicheroRespuesta) of an answered file of the 10,000 invoices,
//   all accepted, made before the clock: the book rows through their data
//   component, the history rows through theirs (written together before the
//   commit), the pending rows removed, in one transaction. Target: within
//   3 x of BulkAnswer, the same writes as bare prepared statements
//   (bench_siiscreens.cpp).
// Before each iteration, untimed, the invoices are made pending again and
// the history emptied, as BulkAnswer does.
#include "benchSiiScreens.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "support/sii/siiStandIn.h"
#include "tax/dmFacturasSII.h"
#include "tax/qzZEVEnvioSII.h"
#include "taxlib/records/dmSII.h"

#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchSmoke.h"

#include <cstdio>
#include <memory>
#include <string>

namespace bench_sii {

namespace {

int Pendientes() { return FacturasLibro() / 5; }

// The received book's pending invoices pending again, without history.
void Reponer(TkxConnection& c)
{
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("DELETE FROM ZEVFacturasSIILog"));
        c.ExecuteDirect(QStringLiteral("UPDATE ZEVFacturasCab SET SII_Estado = 0, SII_EstadoHacienda = NULL, SII_CSV = NULL, "
                                       "SII_TS_Presentacion = NULL, SII_TS_UltModificacion = NULL, SII_TipoFactura = NULL, "
                                       "SII_ClaveRegimen = NULL, SII_TipoNoExenta = NULL, SII_Ejercicio = NULL, "
                                       "SII_Periodo = NULL WHERE Empresa = 1 AND Libro = 0 AND Numero % 5 = 0"));
    });
}

int Registradas(TkxConnection& c)
{
    const QList<VariantList> filas = KxPreparedRows(
        c, QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasCab WHERE Libro = 0 AND Numero % 5 = 0 AND SII_Estado = 3"), {});
    return filas.isEmpty() ? -1 : filas.first().first().ToInt();
}

// The sender of the received book's year.
std::unique_ptr<tax::TqzZEVEnvioSII> Emisor(TkxConnection& c)
{
    auto envio = std::make_unique<tax::TqzZEVEnvioSII>(&c);
    envio->Libro = 1;
    envio->Desde = QDate(2026, 1, 1);
    envio->Hasta = QDate(2026, 12, 31);
    envio->OnAviso = [](const QString& t) { std::fprintf(stderr, "%s\n", t.toUtf8().constData()); };
    envio->OnError = envio->OnAviso;
    return envio;
}

// The answered file of the received book's pending invoices: all accepted.
const QString& FicheroRespuesta()
{
    static const QString fichero = [] {
        const QString f = BenchFolder().filePath(QStringLiteral("SII_respuesta_%1").arg(Pendientes()));
        std::unique_ptr<taxlib::TdmFrasSII> rs(CreateClientDataSet<taxlib::TdmFrasSII>(nullptr));
        rs->OpenEmpty();
        TDataSet* ds = rs->DataSet();
        const QDateTime presentada(QDate(2026, 12, 31), QTime(10, 0));
        for (int i = 1; i <= Pendientes(); ++i) {
            const int numero = 5 * i;
            ds->Append();
            auto set = [&](const char* campo, const Variant& v) { ds->FieldByName(QString::fromLatin1(campo))->SetValue(v); };
            set("ClaveOrigen", QStringLiteral("2026|0|%1").arg(numero));
            set("NumFra", QStringLiteral("C-%1").arg(numero));
            set("TipoFra", QStringLiteral("F1"));
            set("PeriodoEjercicio", 2026);
            set("PeriodoMes", FechaDe(numero).month());
            set("RecepcionConfirmada", 1);
            set("SII_EstadoRegistro", 0);
            set("SII_CSV", QStringLiteral("A%1B").arg(numero, 14, 10, QChar(u'0')));
            set("SII_TimestampPresentacion", presentada);
            ds->Post();
            rs->SetClaseFacturaRecibida(taxlib::cfrComun);
            ds->Post();
        }
        rs->SaveToFile(f);
        return f;
    }();
    return fichero;
}

void SendBatch(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    if (!TSIIStandIn::Instance().Ready()) return state.SkipWithError(TSIIStandIn::Instance().Error().toUtf8().constData());
    std::unique_ptr<tax::TqzZEVEnvioSII> envio;
    const auto preparar = [&] {
        Reponer(c);
        TSIIStandIn::Instance().Reset();
        envio = Emisor(c);
        envio->CargarPendientes();
    };
    const auto enviar = [&] { envio->EnviarPendientes(); };
    preparar();
    enviar();
    if (Registradas(c) != Pendientes() || TSIIStandIn::Instance().Requests().size() != 1 ||
        !envio->Pendientes().DataSet()->IsEmpty())
        return state.SkipWithError("the batch was not sent and written down whole");
    MedirEnTurno(state, {SideWithSetUp("SendBatch/" + NombreMotor(backend), preparar, enviar)}, false);
}

void ProcessAnswer(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const QString& fichero = FicheroRespuesta();
    std::unique_ptr<tax::TqzZEVEnvioSII> envio;
    const auto preparar = [&] {
        Reponer(c);
        envio = Emisor(c);
        envio->CargarPendientes();
        envio->SeleccionarPendientes();
    };
    const auto escribir = [&] { envio->ProcesarFicheroRespuesta(fichero, tax::opAltaSII); };
    preparar();
    escribir();
    if (Registradas(c) != Pendientes() || !envio->Pendientes().DataSet()->IsEmpty())
        return state.SkipWithError("the answers were not all written down");
    MedirEnTurno(state, {SideWithSetUp("ProcessAnswer/" + NombreMotor(backend), preparar, escribir)}, false);
}

void Registrar(TkxBackend backend)
{
    const std::string b = NombreMotor(backend);
    RegistrarCaso("SendBatch/" + b + "/10000", &SendBatch, backend, 3);
    RegistrarCaso("ProcessAnswer/" + b + "/10000", &ProcessAnswer, backend, 5);
}

void Resumen(const std::string& b)
{
    Objetivo("SendBatch", b, 5000);
    const auto& m = Medidas();
    const std::string k = "ProcessAnswer/" + b, base = "BulkAnswer/" + b;
    if (m.count(k))
        std::printf("%-28s %10.2f ms%s\n", ("ProcessAnswer, " + b).c_str(), m.at(k) * 1e3,
                    m.count(base) ? ("   " + std::to_string(m.at(k) / m.at(base)) + " x BulkAnswer (<= 3 x)").c_str() : "");
}

const TCasosSII casos(&Registrar, &Resumen);

} // namespace

} // namespace bench_sii
