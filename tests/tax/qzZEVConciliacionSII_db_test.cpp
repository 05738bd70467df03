// The reconciliation of the VAT books with what the tax agency holds, once
// per backend, against the agency's stand-in on loopback: a month of each
// book compared invoice by invoice (the expected texts written out from
// the rules of the comparison), the months of a quarter run in their
// order and a failed query.
#include "tax/qzZEVConciliacionSII.h"
#include "siiConsultaPaginas.h"
#include "taxDatabase.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxMessages.h"
#include "support/sii/siiEntorno.h"

#include <QRegularExpression>

namespace {

using namespace siitest;

class ConciliacionSII : public TaxDatabase {
protected:
    void SetUp() override
    {
        // conn belongs to the base fixture, so the base SetUp runs before anything here uses the
        // connection.
        TaxDatabase::SetUp();
        SetMainConnection(conn.get());
        ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
        entorno.EmpresaSII(*conn);
        // May 2026. Issued book: 1 identical to the agency's; 2 two bases
        // the agency holds in the other order; 3 registered, unknown to the
        // agency; 4 pending, unknown; 5 another total; 6 another NIF; 7
        // accepted with errors by the agency. Received book (no kind of
        // non-exempt operation, as the sender writes it): 1 a French
        // supplier, identical; 2 a Spanish one whose quota the agency holds
        // otherwise.
        Sql("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Documento, "
            "Nombre, NIF, TipoNIF, Pais, ImporteFactura, SII_Estado, SII_EstadoHacienda, SII_CSV, SII_TipoFactura, "
            "SII_ClaveRegimen, SII_TipoNoExenta) VALUES "
            "(1, 2026, 1, 1, '2026-05-04', '2026-05-04', 0, 'A-1', 'Suministros Norte SL', 'B95000001', 1, 'ES', 121, 3, 1, 'CSV1', 'F1', '01', 'S1'), "
            "(1, 2026, 1, 2, '2026-05-05', '2026-05-05', 0, 'A-2', 'Suministros Norte SL', 'B95000001', 1, 'ES', 176, 3, 1, 'CSV2', 'F1', '01', 'S1'), "
            "(1, 2026, 1, 3, '2026-05-06', '2026-05-06', 0, 'A-3', 'Suministros Norte SL', 'B95000001', 1, 'ES', 121, 3, 1, 'CSV3', 'F1', '01', 'S1'), "
            "(1, 2026, 1, 4, '2026-05-07', '2026-05-07', 0, 'A-4', 'Suministros Norte SL', 'B95000001', 1, 'ES', 121, 0, NULL, NULL, NULL, NULL, NULL), "
            "(1, 2026, 1, 5, '2026-05-08', '2026-05-08', 0, 'A-5', 'Suministros Norte SL', 'B95000001', 1, 'ES', 242, 3, 1, 'CSV5', 'F1', '01', 'S1'), "
            "(1, 2026, 1, 6, '2026-05-09', '2026-05-09', 0, 'A-6', 'Suministros Norte SL', 'B95000001', 1, 'ES', 121, 3, 1, 'CSV6', 'F1', '01', 'S1'), "
            "(1, 2026, 1, 7, '2026-05-10', '2026-05-10', 0, 'A-7', 'Suministros Norte SL', 'B95000001', 1, 'ES', 121, 3, 1, 'CSV7', 'F1', '01', 'S1'), "
            "(1, 2026, 0, 1, '2026-05-11', '2026-05-10', 2, 'FR-7', 'Fournisseur Lyon SA', 'FR11222333444', 2, 'FR', 121, 3, 1, 'CSV8', 'F1', '09', NULL), "
            "(1, 2026, 0, 2, '2026-05-12', '2026-05-11', 0, 'N-1', 'Suministros Norte SL', 'B95000001', 1, 'ES', 121, 3, 1, 'CSV9', 'F1', '01', NULL)");
        // The lines add up to the invoice totals above: A-2 is 100 + 21 + 50 + 5 = 176 and A-5 is
        // 200 + 42 = 242. Change a base or a quota together with ImporteFactura, or an invoice
        // meant to agree will no longer do so. The received lines also carry a deductible quota of
        // 21, which the agency's record repeats.
        Sql("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE, "
            "CuotaDeducible, TipoBase) VALUES "
            "(1, 2026, 1, 1, 10000, 100, 21, 21, 0, 0, 0, 0), "
            "(1, 2026, 1, 2, 10000, 100, 21, 21, 0, 0, 0, 0), (1, 2026, 1, 2, 20000, 50, 10, 5, 0, 0, 0, 0), "
            "(1, 2026, 1, 3, 10000, 100, 21, 21, 0, 0, 0, 0), (1, 2026, 1, 4, 10000, 100, 21, 21, 0, 0, 0, 0), "
            "(1, 2026, 1, 5, 10000, 200, 21, 42, 0, 0, 0, 0), (1, 2026, 1, 6, 10000, 100, 21, 21, 0, 0, 0, 0), "
            "(1, 2026, 1, 7, 10000, 100, 21, 21, 0, 0, 0, 0), "
            "(1, 2026, 0, 1, 10000, 100, 21, 21, 0, 0, 21, 0), (1, 2026, 0, 2, 10000, 100, 21, 21, 0, 0, 21, 0)");
    }

    // The result list as text: year|book|number|document|agency state|
    // reconciled|matching state|incidence.
    static QStringList Filas(TDataSet* ds)
    {
        // Walks the data set from its first row and leaves it at the end. Nine fields are read,
        // with the NIF between the document and the agency state. A null shows as an empty text,
        // so an invoice unknown to the agency reads "||0||" after its NIF.
        QStringList filas;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList f;
            for (const char* c : {"Ejercicio", "Libro", "Numero", "Documento", "NIF", "SII_EstadoHacienda", "Conciliada",
                                  "EstadoCuadre", "Incidencia"})
                f << ds->FieldByName(QString::fromLatin1(c))->AsString();
            filas << f.join(u'|');
        }
        return filas;
    }
    // The program's name as the incidence texts quote it. Reading it from the same source as the
    // messages keeps the expected texts independent of the title.
    static QString P() { return MessageApplicationTitle(); }

    TkxEntornoSII entorno;
};

// Rate, base and quota as the agency writes them, with a decimal point: 100.00 at 21 gives 21.00,
// which makes an invoice of 121.00.
const TDetalleSII k100_21{"21", "100.00", "21.00"};

TEST_F(ConciliacionSII, IssuedBookOfAMonth)
{
    // A-1 differs from the books only in the capitals of its name and still has to reconcile. A-5
    // keeps the books' base and quota and changes the total alone, so a single incidence is
    // expected. A-3 and A-4 are left out on purpose, and A-99 exists only here. A Cuadre given
    // here comes back in the matching state column: 5 for A-1 and 3 for A-99, against 1 for the
    // records that give none.
    TSIIStandIn::Instance().Reset(PlanConsultas({PaginaEmitidas(
        2026, 5,
        {
            {.Numero = "A-1", .Fecha = "04-05-2026", .NIF = "B95000001", .Nombre = "SUMINISTROS NORTE SL", .Importe = "121.00",
             .Bienes = {k100_21}, .CSV = "CSV1", .Cuadre = "5"},
            {.Numero = "A-2", .Fecha = "05-05-2026", .NIF = "B95000001", .Nombre = "Suministros Norte SL", .Importe = "176.00",
             .Bienes = {{"10", "50.00", "5.00"}, k100_21}, .CSV = "CSV2"},
            {.Numero = "A-5", .Fecha = "08-05-2026", .NIF = "B95000001", .Nombre = "Suministros Norte SL", .Importe = "240.00",
             .Bienes = {{"21", "200.00", "42.00"}}, .CSV = "CSV5"},
            {.Numero = "A-6", .Fecha = "09-05-2026", .NIF = "B95000002", .Nombre = "Suministros Norte SL", .Importe = "121.00",
             .Bienes = {k100_21}, .CSV = "CSV6"},
            {.Numero = "A-7", .Fecha = "10-05-2026", .NIF = "B95000001", .Nombre = "Suministros Norte SL", .Importe = "121.00",
             .Bienes = {k100_21}, .Estado = "AceptadaConErrores", .CSV = "CSV7", .Error = "1117|NIF no identificado"},
            {.Numero = "A-99", .Fecha = "12-05-2026", .NIF = "B95000001", .Nombre = "Otro Cliente SL", .Importe = "12.10",
             .Bienes = {{"21", "10.00", "2.10"}}, .Estado = "AceptadaConErrores", .Error = "1104|Fecha incorrecta", .Cuadre = "3"},
        })}));
    tax::TqzZEVConciliacionSII c(conn.get());
    // The book argument is one more than the Libro column: 2 asks for the issued book, stored as
    // 1, and 1 asks for the received book, stored as 0.
    c.Conciliar(2026, 5, 2);
    EXPECT_EQ(TSIIStandIn::Instance().Invalid(), QString());
    // Opening of the pair of values in an incidence. The books' value follows it, then the
    // agency's, as in "242,00] [Valor SII: 240,00]"; amounts appear there with a decimal comma
    // although the agency sent 240.00.
    const QString v = QStringLiteral(" [Valor ") + P() + QStringLiteral(": ");
    // The agency state column shows what the agency answered, not what the books store: A-3 has 1
    // in the books but comes out empty. A-3 and A-4 are both unknown to the agency, and their
    // different texts come from their own sending state, 3 against 0. A-7 gathers three incidences
    // in one text, joined by "; ".
    EXPECT_EQ(Filas(c.Resultado()->DataSet()),
              (QStringList{
                  // The agency's record the books lack: no year, no number.
                  QStringLiteral("|1||A-99|B95000001|2|0|3|No existe en ") + P() + QStringLiteral("; Error: 1104: Fecha incorrecta"),
                  QStringLiteral("2026|1|1|A-1|B95000001|1|1|5|"),
                  QStringLiteral("2026|1|2|A-2|B95000001|1|1|1|"),
                  QStringLiteral("2026|1|3|A-3|B95000001||0||No existe en Sistema SII"),
                  QStringLiteral("2026|1|4|A-4|B95000001||0||Pendiente de Enviar al SII"),
                  QStringLiteral("2026|1|5|A-5|B95000001|1|0|1|El Importe Total de la Factura no es igual") + v +
                      QStringLiteral("242,00] [Valor SII: 240,00]"),
                  QStringLiteral("2026|1|6|A-6|B95000001|1|0|1|NIF no coincide") + v + QStringLiteral("B95000001] [Valor SII: B95000002]"),
                  QStringLiteral("2026|1|7|A-7|B95000001|2|0|1|Error: 1117: NIF no identificado; Estado Incorrecto") + v +
                      QStringLiteral("Registrado en SII] [Valor SII: Aceptada con Errores]; Estado Hacienda no coincide") + v +
                      QStringLiteral("Aceptada] [Valor SII: Aceptada con Errores]"),
              }));
}

// June: goods and service bases of one issued invoice; a travel agency's
// invoice (kind 8), whose bases are not compared; an invoice cancelled on
// both sides, whose data are not compared; one cancelled by the agency
// alone; one without identified counterpart, whose NIF is not compared.
TEST_F(ConciliacionSII, CancelledTravelAndServiceInvoices)
{
    // The first day of the month written as the program writes a date.
    const QString dia1 = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
    // arg replaces both %1 marks of the first row, so A-11 is booked and issued on the first day
    // of June. Its presence in the result shows that the lower edge of the month is included.
    conn->ExecuteDirect(QStringLiteral(
        "INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Documento, Nombre, NIF, "
        "TipoNIF, Pais, ImporteFactura, SII_Estado, SII_EstadoHacienda, SII_Anulado, SII_CSV, SII_TipoFactura, SII_ClaveRegimen, "
        "SII_TipoNoExenta) VALUES "
        "(1, 2026, 1, 11, %1, %1, 0, 'A-11', 'Suministros Norte SL', 'B95000001', 1, 'ES', 363, 3, 1, 0, 'C11', 'F1', '01', 'S1'), "
        "(1, 2026, 1, 12, '2026-06-02', '2026-06-02', 8, 'A-12', 'Suministros Norte SL', 'B95000001', 1, 'ES', 121, 3, 1, 0, 'C12', 'F1', '05', 'S1'), "
        "(1, 2026, 1, 13, '2026-06-03', '2026-06-03', 0, 'A-13', 'Suministros Norte SL', 'B95000001', 1, 'ES', 121, 3, 3, 1, 'C13', 'F1', '01', 'S1'), "
        "(1, 2026, 1, 14, '2026-06-04', '2026-06-04', 0, 'A-14', 'Suministros Norte SL', 'B95000001', 1, 'ES', 121, 3, 1, 0, 'C14', 'F1', '01', 'S1'), "
        "(1, 2026, 1, 15, '2026-06-05', '2026-06-05', 0, 'A-15', 'Ventas de mostrador', NULL, 0, 'ES', 121, 3, 1, 0, 'C15', 'F2', '01', 'S1')")
                            .arg(dia1));
    // TipoBase separates the two lines of A-11: the line with 0 is matched with the agency's goods
    // and the line with 1 with its services. The total is 100 + 21 + 200 + 42 = 363.
    Sql("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE, "
        "CuotaDeducible, TipoBase) VALUES "
        "(1, 2026, 1, 11, 10000, 100, 21, 21, 0, 0, 0, 0), (1, 2026, 1, 11, 20000, 200, 21, 42, 0, 0, 0, 1), "
        "(1, 2026, 1, 12, 10000, 100, 21, 21, 0, 0, 0, 0), (1, 2026, 1, 13, 10000, 100, 21, 21, 0, 0, 0, 0), "
        "(1, 2026, 1, 14, 10000, 100, 21, 21, 0, 0, 0, 0), (1, 2026, 1, 15, 10000, 100, 21, 21, 0, 0, 0, 0)");
    // The differences planted here must stay silent. A-12 has a base of 50.00 against 100 in the
    // books, and A-13 has another total, base and CSV. A-14 agrees in all its data, so only its
    // cancelled state can raise incidences.
    TSIIStandIn::Instance().Reset(PlanConsultas({PaginaEmitidas(
        2026, 6,
        {
            {.Numero = "A-11", .Fecha = "01-06-2026", .NIF = "B95000001", .Nombre = "Suministros Norte SL", .Importe = "363.00",
             .Bienes = {k100_21}, .Servicios = {{"21", "200.00", "42.00"}}, .CSV = "C11"},
            {.Numero = "A-12", .Fecha = "02-06-2026", .NIF = "B95000001", .Nombre = "Suministros Norte SL", .Importe = "121.00",
             .Bienes = {{"21", "50.00", "10.50"}}, .CSV = "C12", .Regimen = "05"},
            {.Numero = "A-13", .Fecha = "03-06-2026", .NIF = "B95000001", .Nombre = "Suministros Norte SL", .Importe = "999.00",
             .Bienes = {{"21", "50.00", "10.50"}}, .Estado = "Anulada", .CSV = "OTRO"},
            {.Numero = "A-14", .Fecha = "04-06-2026", .NIF = "B95000001", .Nombre = "Suministros Norte SL", .Importe = "121.00",
             .Bienes = {k100_21}, .Estado = "Anulada", .CSV = "C14"},
            {.Numero = "A-15", .Fecha = "05-06-2026", .Importe = "121.00", .Bienes = {k100_21}, .CSV = "C15", .TipoFactura = "F2"},
        })}));
    tax::TqzZEVConciliacionSII c(conn.get());
    c.Conciliar(2026, 6, 2);
    const QString v = QStringLiteral(" [Valor ") + P() + QStringLiteral(": ");
    EXPECT_EQ(Filas(c.Resultado()->DataSet()),
              (QStringList{
                  // An empty incidence with a 1 for reconciled is the proof that a planted
                  // difference was ignored. A-14 yields two texts for one cause, because the
                  // agency's state and the cancelled mark of the books are compared separately.
                  QStringLiteral("2026|1|11|A-11|B95000001|1|1|1|"),
                  QStringLiteral("2026|1|12|A-12|B95000001|1|1|1|"),
                  QStringLiteral("2026|1|13|A-13|B95000001|3|1|1|"),
                  QStringLiteral("2026|1|14|A-14|B95000001|3|0|1|Estado Hacienda no coincide") + v +
                      QStringLiteral("Aceptada] [Valor SII: Anulada]; No coincide Estados") + v + QStringLiteral("No] [Valor SII: 2]"),
                  QStringLiteral("2026|1|15|A-15||1|1|1|"),
              }));
}

TEST_F(ConciliacionSII, ReceivedBookOfAMonth)
{
    // The dates are those of issue, not of booking: FR-7 is booked on 11 May and issued on 10 May.
    // The French supplier is identified by country, type and ID instead of a NIF. N-1 keeps its
    // total and deductible quota, and only the quota of its base moves, from 21 to 20.
    TSIIStandIn::Instance().Reset(PlanConsultas({PaginaRecibidas(
        2026, 5,
        {
            {.Numero = "FR-7", .Fecha = "10-05-2026", .Nombre = "FOURNISSEUR LYON SA", .Pais = "FR", .IDType = "02",
             .ID = "FR11222333444", .Importe = "121.00", .Bienes = {k100_21}, .CSV = "CSV8", .Regimen = "09",
             .CuotaDeducible = "21.00"},
            {.Numero = "N-1", .Fecha = "11-05-2026", .NIF = "B95000001", .Nombre = "SUMINISTROS NORTE SL", .Importe = "121.00",
             .Bienes = {{"21", "100.00", "20.00"}}, .CSV = "CSV9", .CuotaDeducible = "21.00"},
        })}));
    tax::TqzZEVConciliacionSII c(conn.get());
    c.Conciliar(2026, 5, 1);
    const QString v = QStringLiteral(" [Valor ") + P() + QStringLiteral(": ");
    EXPECT_EQ(Filas(c.Resultado()->DataSet()),
              (QStringList{
                  // FR-7 shows the supplier's foreign ID in the NIF column. For N-1 one changed
                  // quota gives the message on the sum and then the message on the base twice; the
                  // repetition is part of the expected text.
                  QStringLiteral("2026|0|1|FR-7|FR11222333444|1|1|1|"),
                  QStringLiteral("2026|0|2|N-1|B95000001|1|0|1|La suma de las Cuotas no coincide") + v +
                      QStringLiteral("21,00] [Valor SII: 20,00]; No coincide Base con % IVA; No coincide Base con % IVA"),
              }));
}

// "Todos" over a quarter: each month the received book, then the issued
// one, each run's rows appended to the window's list.
TEST_F(ConciliacionSII, AQuarterOfBothBooksRunsMonthByMonth)
{
    // Six answers without invoices, one for each query, listed in the order in which the run is
    // expected to ask.
    TSIIStandIn::Instance().Reset(PlanConsultas({PaginaRecibidas(2026, 4, {}), PaginaEmitidas(2026, 4, {}),
                                                 PaginaRecibidas(2026, 5, {}), PaginaEmitidas(2026, 5, {}),
                                                 PaginaRecibidas(2026, 6, {}), PaginaEmitidas(2026, 6, {})}));
    tax::TqzZEVConciliacionSII c(conn.get());
    QStringList fases;
    int pasos = 0, total = 0;
    tax::TProgresoSII progreso;
    // The callbacks write to the locals above by reference and have to be set before the run
    // starts.
    progreso.Iniciar = [&](int n) { total = n; };
    progreso.Fase = [&](const QString& f) { fases << f; };
    progreso.Paso = [&] { ++pasos; };
    c.SetProgreso(progreso);
    std::unique_ptr<tax::TdcFacturasConciliacionSII> lista(
        CreateMemoryDataComponent<tax::TdcFacturasConciliacionSII>(nullptr, QStringLiteral("ConciliacionFrasSII"), conn.get()));
    // The arguments are the year, first month, book and last month, with the book between the two
    // months; book 0 means both. April to June with two books makes 3 x 2 = 6 queries.
    c.ConciliarMeses(2026, 4, 0, 6, lista.get());
    QStringList consultas;
    // The prefix before the colon is left open, so the match does not depend on how the request
    // names its namespaces.
    static const QRegularExpression operacion(QStringLiteral("<[A-Za-z]+:(ConsultaLRFacturas[A-Za-z]+)[ >]"));
    static const QRegularExpression periodo(QStringLiteral("<[A-Za-z]+:Periodo>([0-9]+)<"));
    // Each request becomes a text such as "ConsultaLRFacturasRecibidas 04". One that does not
    // match still adds an entry, with its parts empty, so an unexpected request cannot go
    // unnoticed.
    for (const QByteArray& r : TSIIStandIn::Instance().Requests())
        consultas << operacion.match(QString::fromUtf8(r)).captured(1) + u' ' + periodo.match(QString::fromUtf8(r)).captured(1);
    EXPECT_EQ(consultas, (QStringList{"ConsultaLRFacturasRecibidas 04", "ConsultaLRFacturasEmitidas 04",
                                      "ConsultaLRFacturasRecibidas 05", "ConsultaLRFacturasEmitidas 05",
                                      "ConsultaLRFacturasRecibidas 06", "ConsultaLRFacturasEmitidas 06"}));
    EXPECT_EQ(total, 6);
    // One step for each query, so the count ends at the total announced at the start.
    EXPECT_EQ(pasos, 6);
    EXPECT_EQ(fases.first(), QStringLiteral("Conciliando Facturas  Mes: 04"));
    EXPECT_EQ(fases.at(1), QStringLiteral("Conciliando Libro Recibidas - Mes: 04"));
    EXPECT_EQ(fases.at(2), QStringLiteral("Conciliando Libro Emitidas - Mes: 04"));
    // May's nine invoices of the two books, none reconciled (the agency
    // holds none); every registered one missing there.
    EXPECT_EQ(lista->DataSet()->RecordCount(), 9);
    // With no row reconciled, turning the filter on must not hide any of them.
    EXPECT_EQ(lista->NoConciliadas(), 9);
    lista->FiltrarNoConciliadas(true);
    EXPECT_EQ(lista->DataSet()->RecordCount(), 9);
}

TEST_F(ConciliacionSII, TheFilterShowsTheRowsNotReconciled)
{
    // Only FR-7 is answered. N-1 is therefore missing at the agency, which leaves one reconciled
    // row and one that is not.
    TSIIStandIn::Instance().Reset(PlanConsultas({PaginaRecibidas(
        2026, 5,
        {{.Numero = "FR-7", .Fecha = "10-05-2026", .Nombre = "FOURNISSEUR LYON SA", .Pais = "FR", .IDType = "02",
          .ID = "FR11222333444", .Importe = "121.00", .Bienes = {k100_21}, .CSV = "CSV8", .Regimen = "09",
          .CuotaDeducible = "21.00"}})}));
    tax::TqzZEVConciliacionSII c(conn.get());
    std::unique_ptr<tax::TdcFacturasConciliacionSII> lista(
        CreateMemoryDataComponent<tax::TdcFacturasConciliacionSII>(nullptr, QStringLiteral("ConciliacionFrasSII"), conn.get()));
    c.ConciliarMeses(2026, 5, 1, 5, lista.get());
    TDataSet* ds = lista->DataSet();
    const QStringList todas = Filas(ds);
    // This has to be an ASSERT, because todas[1] is read below and a shorter list would be indexed
    // out of range.
    ASSERT_EQ(todas.size(), 2);
    EXPECT_EQ(lista->NoConciliadas(), 1);
    lista->FiltrarNoConciliadas(true);
    EXPECT_EQ(Filas(ds), QStringList{todas[1]});
    // Turning the filter off brings back both rows in their first order, so filtering hides rows
    // and does not delete them.
    lista->FiltrarNoConciliadas(false);
    EXPECT_EQ(Filas(ds), todas);
}

TEST_F(ConciliacionSII, AFailedQueryEndsTheRunWithTheLibrarysMessage)
{
    TSIIStandIn::Instance().Reset(QStringLiteral(R"([{"action": "fault", "text": "Servicio no disponible"}])"));
    tax::TqzZEVConciliacionSII c(conn.get());
    // The failure must reach the caller as an exception, whose message is kept here. The test
    // looks for the agency's words inside it, so text around them is allowed.
    const QString mensaje = Refused([&] { c.Conciliar(2026, 5, 2); });
    EXPECT_TRUE(mensaje.contains(QStringLiteral("Servicio no disponible"))) << mensaje.toStdString();
}

} // namespace
