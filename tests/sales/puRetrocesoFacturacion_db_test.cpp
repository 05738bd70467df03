// Undoing sales invoices, once per backend. Series A holds three invoices
// written as the invoicing leaves them (A000009 of 5 March, A000010 of 10
// March, A000011 of 14 March; the counter of kind 10 at "A000011" last used
// on 14 March), each with its delivery note, VAT and commission rows and one
// receivable. The process runs on a connection of its own, like the test's;
// the rows are read back from the tables.
#include "sales/puRetrocesoFacturacion.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/mastersSchema.h"
#include "masters/qzParametrosEmpresa.h"
#include "portfolio/dmEfectos.h"
#include "portfolio/portfolioSchema.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/dmFacturasVentas.h"
#include "sales/salesOptions.h"
#include "support/kxTestConnection.h"
#include "support/kxTestEmpresa.h"

#include "salesAuditTrail.h"
#include "salesDbTest.h"
#include "salesInvoicingFixture.h"

#include <functional>
#include <optional>
#include <ostream>

using namespace sales;

static void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

QDateTime Dia(int m, int d) { return QDateTime(QDate(2026, m, d), QTime(0, 0)); }
Variant D(const char* text) { return Variant(*Money::FromSqlText(QString::fromLatin1(text))); }
QString S(const char* text) { return QString::fromLatin1(text); }

class Retroceso : public SalesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, accounting::AccountingTables());
    }
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" Retroceso"); }
    void SetUp() override
    {
        SalesDbTest::SetUp();
        savedProtegido = ProtectedPeriodDate();
        SetProtectedPeriodDate(QDate());
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa 1"), QStringLiteral("B12345671"));
        Escribir();
    }
    void TearDown() override
    {
        SetProtectedPeriodDate(savedProtegido);
        SetMainConnection(nullptr);
        SalesDbTest::TearDown();
    }

    // The customer, his debit account with a recurrent mandate, the counter
    // and the three invoices.
    void Escribir()
    {
        Insert(QStringLiteral("Clientes"), {{"Codigo", 1}, {"Nombre", S("Bar Pepe")}, {"CuentaContable", S("43000001")}});
        Insert(QStringLiteral("ClientesCtaPago"),
               {{"Cliente", 1}, {"Codigo", S("1")}, {"SEPA_ReferenciaMandato", S("M-1")}, {"SEPA_TipoPago", 0}, {"ContadorUsada", 3}});
        Insert(QStringLiteral("Contadores"), {{"Codigo", 10},
                                              {"Serie", 1},
                                              {"FechaInicio", Dia(1, 1)},
                                              {"UltimoUsado", S("A000011")},
                                              {"FechaUltUsado", Dia(3, 14)}});
        Factura("A000009", Dia(3, 5), "N09", 9);
        Factura("A000010", Dia(3, 10), "N10", 10);
        Factura("A000011", Dia(3, 14), "N11", 11);
    }
    void BorrarTodo()
    {
        for (const char* tabla : {"CajasMovimientosDocumentos", "FacturasVentasAlba", "FacturasVentasIVA", "FacturasVentasComi", "FacturasVentas", "AlbaranesVentasCab",
                                  "Efectos", "Contadores", "ClientesCtaPago", "Clientes", "Proyectos", "ZEVAsientosLin", "ZEVAsientosCab"})
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla)));
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QString());
        SetProtectedPeriodDate(QDate());
    }

    // An invoice of 100.00 at 21 % with 15 % withholding (total 106.00) as
    // the invoicing writes it, its note invoiced, its VAT and commission
    // rows and its receivable `efecto`.
    void Factura(const char* numero, const QDateTime& fecha, const char* nota, int efecto)
    {
        const QString n = S(numero);
        Insert(QStringLiteral("FacturasVentas"),
               {{"Numero", n},           {"NumeroOrden", OrdenNumeroFactura(n)}, {"Serie", 1},
                {"Fecha", fecha},        {"Estado", 1},                          {"Cliente", 1},
                {"Nombre", S("Bar Pepe")}, {"FormaPago", S("R30")},              {"ImporteDtos", D("5")},
                {"ImporteNeto", D("100")}, {"ImporteIVA", D("21")},              {"TipoIRPF", S("IRPF15")},
                {"CalculoIRPF", 1},      {"GrupoIRPF", 2},                       {"PorcIRPF", D("15")},
                {"ImporteIRPF", D("15")}, {"PorcFinan", D("1")},                 {"ImporteFinan", D("1")},
                {"ImporteSuplidos", D("1")}, {"ImporteIPV", D("1")},             {"TotalFactura", D("106")},
                {"ImporteCobrado", D("6")}, {"ImporteCobradoACuenta", D("4")},   {"CosteDL", D("60")},
                {"Comision", D("3")},    {"AsientoEjercicio", 0},                {"AsientoNumero", 0}});
        Insert(QStringLiteral("FacturasVentasAlba"), {{"Numero", n}, {"NumAlbaran", S(nota)}});
        Insert(QStringLiteral("FacturasVentasIVA"),
               {{"Numero", n}, {"Tipo", S("G21")}, {"Base", D("100")}, {"PorcIVA", D("21")}, {"CuotaIVA", D("21")}});
        Insert(QStringLiteral("FacturasVentasComi"),
               {{"Numero", n}, {"Linea", 1}, {"Vendedor", S("V1")}, {"Base", D("100")}, {"PorcComision", D("3")},
                {"ImporteComision", D("3")}});
        Insert(QStringLiteral("AlbaranesVentasCab"), {{"Numero", S(nota)},
                                                      {"Serie", 1},
                                                      {"Centro", S("TDA")},
                                                      {"Fecha", fecha},
                                                      {"Estado", 2},
                                                      {"NumFactura", n},
                                                      {"VenCliente", 1},
                                                      {"FraCliente", 1},
                                                      {"ImporteCobrado", D("6")},
                                                      {"FechaActualizado", Dia(3, 1)},
                                                      {"Operador", 3}});
        Efecto(efecto, numero);
    }
    // A receivable of the invoice, pending.
    void Efecto(int numero, const char* factura, int situacion = 0, const QList<std::pair<const char*, Variant>>& mas = {})
    {
        QList<std::pair<const char*, Variant>> valores{{"Numero", numero},
                                           {"Cartera", 0},
                                           {"Documento", S(factura)},
                                           {"Factura", S(factura)},
                                           {"Situacion", situacion},
                                           {"Estado", 0},
                                           {"Cancelado", 0},
                                           {"ClienteProveedor", 1},
                                           {"Cuenta", S("43000001")},
                                           {"ImportePdte", D("106")}};
        for (const auto& [campo, valor] : mas) {
            valores.removeIf([&](const auto& v) { return qstrcmp(v.first, campo) == 0; });
            valores.append({campo, valor});
        }
        Insert(QStringLiteral("Efectos"), valores);
    }

    // Reverses the invoices in one run, in the order given; true when
    // committed. The incidences as "kind|text".
    // With `nombradas`, the run is told its invoices beforehand, as the
    // undo wizard tells it.
    bool Retroceder(const QStringList& facturas, bool nombradas = false)
    {
        proceso = std::make_unique<TpuRetrocesoFacturacion>(nullptr, conn.get());
        proceso->ShowIncidencesAtEnd = false;
        if (nombradas) proceso->FacturasDelProceso = facturas;
        int siguiente = 0;
        proceso->OnNextItem = [&](TkxProcessUnit*, bool& done) {
            done = siguiente >= facturas.size();
            if (!done) proceso->NumFactura = facturas.at(siguiente++);
        };
        const bool ok = proceso->Execute(false);
        incidencias.clear();
        for (int i = 0; i < proceso->Incidences().Count(); ++i) {
            const TkxIncidenceItem& item = proceso->Incidences().GetItem(i);
            if (!item.Text.isEmpty()) incidencias << QStringLiteral("%1|%2").arg(item.Kind).arg(item.Text);
        }
        return ok;
    }
    // The incidences of one kind.
    QStringList DeTipo(int kind) const
    {
        QStringList out;
        const QString prefijo = QStringLiteral("%1|").arg(kind);
        for (const QString& i : incidencias)
            if (i.startsWith(prefijo)) out << i.mid(prefijo.size());
        return out;
    }
    QStringList Filas(const char* sql) { return Rows(S(sql)); }
    // Every row the undo may touch.
    QStringList Todo()
    {
        QStringList todo;
        for (const char* sql :
             {"SELECT * FROM FacturasVentas ORDER BY Numero", "SELECT * FROM FacturasVentasAlba ORDER BY Numero, NumAlbaran",
              "SELECT * FROM FacturasVentasIVA ORDER BY Numero", "SELECT * FROM FacturasVentasComi ORDER BY Numero",
              "SELECT * FROM AlbaranesVentasCab ORDER BY Numero", "SELECT * FROM Efectos ORDER BY Numero",
              "SELECT * FROM Contadores", "SELECT * FROM ClientesCtaPago", "SELECT * FROM Proyectos",
              "SELECT * FROM ZEVAsientosCab"})
            todo << Rows(S(sql));
        return todo;
    }
    QString Contador() { return Filas("SELECT UltimoUsado, FechaUltUsado FROM Contadores WHERE Codigo = 10 AND Serie = 1").value(0); }
    // "Estado|NumFactura|ImporteCobrado|FechaActualizado|Operador" of a note.
    QString Albaran(const char* numero)
    {
        return Rows(QStringLiteral("SELECT Estado, NumFactura, ImporteCobrado, FechaActualizado, Operador FROM AlbaranesVentasCab "
                                   "WHERE Numero = '%1'")
                        .arg(S(numero)))
            .value(0);
    }
    // How many rows of each sub-table of the invoice: "note list|VAT|commissions|receivables".
    QString Filas(const QString& factura)
    {
        QStringList n;
        for (const char* sql : {"SELECT COUNT(*) FROM FacturasVentasAlba WHERE Numero = '%1'",
                                "SELECT COUNT(*) FROM FacturasVentasIVA WHERE Numero = '%1'",
                                "SELECT COUNT(*) FROM FacturasVentasComi WHERE Numero = '%1'",
                                "SELECT COUNT(*) FROM Efectos WHERE Factura = '%1'"})
            n << Rows(S(sql).arg(factura)).value(0);
        return n.join(u'|');
    }

    QDate savedProtegido;
    std::unique_ptr<TpuRetrocesoFacturacion> proceso;
    QStringList incidencias;
};

// The last invoice of the series goes with everything it wrote, its number
// back in the counter, whose last date becomes that of the new last
// invoice; its note is printed and not invoiced again, its modification
// stamp untouched. Reversed from the last to the first, every number goes
// back.
TEST_F(Retroceso, TheLastInvoiceOfItsSeriesIsDeletedAndItsNumberGoesBack)
{
    ASSERT_TRUE(Retroceder({S("A000011")})) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(Filas("SELECT Numero FROM FacturasVentas ORDER BY Numero"), (QStringList{"A000009", "A000010"}));
    EXPECT_EQ(Filas(S("A000011")), S("0|0|0|0"));
    EXPECT_EQ(Filas(S("A000010")), S("1|1|1|1"));
    EXPECT_EQ(Contador(), S("A000010|10-03-2026"));
    EXPECT_EQ(Albaran("N11"), S("1|<null>|0|01-03-2026|3"));
    EXPECT_EQ(Albaran("N10"), S("2|A000010|6|01-03-2026|3"));
    EXPECT_EQ(incidencias, (QStringList{"0|A000011 La Factura ha sido Borrada."}));
    EXPECT_EQ(proceso->UltimaFactura, S("A000011"));
    EXPECT_EQ(proceso->UltimoNombre, S("Bar Pepe"));

    ASSERT_TRUE(Retroceder({S("A000010"), S("A000009")})) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM FacturasVentas"), QStringList{"0"});
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM FacturasVentasAlba"), QStringList{"0"});
    EXPECT_EQ(Contador(), S("A000008|05-03-2026"));
    EXPECT_EQ(Filas("SELECT Numero, Estado, NumFactura FROM AlbaranesVentasCab ORDER BY Numero"),
              (QStringList{"N09|1|<null>", "N10|1|<null>", "N11|1|<null>"}));
}

// With data changes audited, the rows a run deletes or changes (a batch at
// a time) leave in the trail the rows their plain deletion or change, one
// by one through each table's data component, leaves: table, key, kind of
// change, user, company, workstation and comment, row by row. The last
// invoice goes with its receivable, commissions and VAT rows (those two
// components keep no trail), its note back to printed without an invoice,
// and gives its mandate's use back; the invoice before it stays reversed,
// its receivable, commissions and VAT rows gone, its note back to printed.
TEST_F(Retroceso, DeletedAndChangedRowsLeaveTheAuditRowsOfTheirPlainChange)
{
    const TDatosAuditados auditados(conn.get());
    Exec(S("UPDATE FacturasVentas SET CtaPago = '1' WHERE Numero = 'A000011'"));
    // Every data change but the reversed header's own save.
    const QString sql = FilasAuditoria(S("NOT (TableName = 'FacturasVentas' AND Action = 1)"));
    const QStringList facturas{S("A000010"), S("A000011")};

    // The plain changes, rolled back.
    conn->BeginTrans();
    {
        std::unique_ptr<portfolio::TdcEfectos> efectos(CreateDataComponent<portfolio::TdcEfectos>(nullptr, conn.get()));
        for (int efecto : {10, 11}) {
            ASSERT_TRUE(efectos->SelectByPK(Variant(efecto)));
            efectos->Delete();
        }
        std::unique_ptr<TdcFacturasVentasComi> comisiones(CreateDataComponent<TdcFacturasVentasComi>(nullptr, conn.get()));
        std::unique_ptr<TdcFacturasVentasIVA> iva(CreateDataComponent<TdcFacturasVentasIVA>(nullptr, conn.get()));
        for (const QString& n : facturas) {
            ASSERT_TRUE(comisiones->SelectByPK(VarArrayOf({Variant(n), Variant(S("V1"))})));
            comisiones->Delete();
            ASSERT_TRUE(iva->SelectByPK(VarArrayOf({Variant(n), Variant(S("G21"))})));
            iva->Delete();
        }
        std::unique_ptr<TdcClientesCtaPago> cuenta(CreateDataComponent<TdcClientesCtaPago>(nullptr, conn.get()));
        SinControles(*cuenta);
        ASSERT_TRUE(cuenta->SelectByPK(VarArrayOf({Variant(1), Variant(S("1"))})));
        cuenta->Edit();
        cuenta->FieldByName(S("ContadorUsada"))->SetAsInteger(2);
        cuenta->Post();
        std::unique_ptr<TdcFacturasVentas> dc(CreateDataComponent<TdcFacturasVentas>(nullptr, conn.get()));
        ASSERT_TRUE(dc->SelectByPK(Variant(S("A000011"))));
        dc->Delete();
        std::unique_ptr<TdcAlbaranesVentasCab> nota(CreateDataComponent<TdcAlbaranesVentasCab>(nullptr, conn.get()));
        // As the undo writes them: no record checks, the stamp kept.
        SinControles(*nota);
        nota->StampOnPost = false;
        for (const char* n : {"N10", "N11"}) {
            ASSERT_TRUE(nota->SelectByPK(Variant(S(n))));
            nota->Edit();
            nota->FieldByName(S("Estado"))->SetAsInteger(1);
            nota->FieldByName(S("ImporteCobrado"))->SetAsCurrency(Money());
            if (qstrcmp(n, "N11") == 0) nota->FieldByName(S("NumFactura"))->Clear();
            nota->Post();
        }
    }
    const QStringList esperadas = Rows(sql);
    conn->RollbackTrans();
    // Two receivables, the account, the invoice, two notes.
    ASSERT_EQ(esperadas.size(), 6) << esperadas.join(u'\n').toStdString();
    ASSERT_TRUE(Rows(sql).isEmpty());

    ASSERT_TRUE(Retroceder(facturas)) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(Filas("SELECT Numero, Estado FROM FacturasVentas ORDER BY Numero"), (QStringList{"A000009|1", "A000010|0"}));
    EXPECT_EQ(Filas("SELECT ContadorUsada FROM ClientesCtaPago"), QStringList{"2"});
    EXPECT_EQ(Rows(sql).join(u'\n').toStdString(), esperadas.join(u'\n').toStdString());
}

// A run undoing many invoices from the last finds each new last invoice of
// the series as it goes (the run reads the invoices below a few at a time):
// the counter ends at the invoice below the last one undone, with its date,
// and every invoice undone is gone. Twenty invoices A000001 .. A000020 of
// 1 .. 20 March.
TEST_F(Retroceso, ALongRunFromTheLastLeavesTheCounterAtTheInvoiceBelow)
{
    const struct {
        int deshechas;
        const char* contador;
    } casos[] = {{1, "A000019|19-03-2026"},
                 {8, "A000012|12-03-2026"},
                 {9, "A000011|11-03-2026"},
                 {19, "A000001|01-03-2026"},
                 {20, "A000000|01-03-2026"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.deshechas);
        BorrarTodo();
        Insert(QStringLiteral("Clientes"), {{"Codigo", 1}, {"Nombre", S("Bar Pepe")}, {"CuentaContable", S("43000001")}});
        Insert(QStringLiteral("Contadores"), {{"Codigo", 10},
                                              {"Serie", 1},
                                              {"FechaInicio", Dia(1, 1)},
                                              {"UltimoUsado", S("A000020")},
                                              {"FechaUltUsado", Dia(3, 20)}});
        QStringList numeros;
        for (int i = 1; i <= 20; ++i) {
            const QByteArray numero = QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0')).toLatin1();
            const QByteArray nota = QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
            Factura(numero.constData(), Dia(3, i), nota.constData(), 100 + i);
            numeros.prepend(QString::fromLatin1(numero));
        }
        ASSERT_TRUE(Retroceder(numeros.mid(0, caso.deshechas))) << incidencias.join(u'\n').toStdString();
        EXPECT_EQ(Contador(), S(caso.contador));
        EXPECT_EQ(Filas("SELECT COUNT(*) FROM FacturasVentas"), QStringList{QString::number(20 - caso.deshechas)});
        EXPECT_EQ(Filas("SELECT COUNT(*) FROM AlbaranesVentasCab WHERE Estado = 1 AND NumFactura IS NULL"),
                  QStringList{QString::number(caso.deshechas)});
    }
}

// An invoice before the last stays "Retrocedida" with its number, date and
// customer and no amounts; it keeps its list of notes, and its note keeps
// the number for the next invoicing; the counter does not move.
TEST_F(Retroceso, AnEarlierInvoiceStaysReversedAndItsNoteKeepsTheNumber)
{
    Exec(QStringLiteral("UPDATE FacturasVentas SET FechaPrimeraImpr = '2026-03-11 00:00:00' WHERE Numero = 'A000010'"));
    ASSERT_TRUE(Retroceder({S("A000010")})) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(incidencias, (QStringList{"0|A000010 La Factura ha sido Retrocedida Por favor destruya todas las copias impresas de "
                                        "esta factura."}));
    EXPECT_EQ(Filas("SELECT Numero, Fecha, Cliente, Nombre, Estado, TipoIRPF, CalculoIRPF, GrupoIRPF, AsientoEjercicio, AsientoNumero, "
                    "FacturaAbonada, Proyecto FROM FacturasVentas WHERE Numero = 'A000010'"),
              QStringList{"A000010|10-03-2026|1|Bar Pepe|0|<null>|0|0|0|0|<null>|<null>"});
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM FacturasVentas WHERE Numero = 'A000010' AND ImporteDtos = 0 AND ImporteNeto = 0 AND "
                    "ImporteIVA = 0 AND PorcFinan = 0 AND ImporteFinan = 0 AND PorcIRPF = 0 AND ImporteIRPF = 0 AND "
                    "ImporteSuplidos = 0 AND ImporteIPV = 0 AND ImporteCobrado = 0 AND ImporteCobradoACuenta = 0 AND CosteDL = 0 "
                    "AND Comision = 0 AND ImporteAbonado = 0 AND TotalFactura = 0"),
              QStringList{"1"});
    EXPECT_EQ(Filas(S("A000010")), S("1|0|0|0"));
    EXPECT_EQ(Albaran("N10"), S("1|A000010|0|01-03-2026|3"));
    EXPECT_EQ(Contador(), S("A000011|14-03-2026"));
    EXPECT_EQ(Filas("SELECT Numero FROM FacturasVentas ORDER BY Numero"), (QStringList{"A000009", "A000010", "A000011"}));
}

// The refusals, in their order: the first one met is the only error, the
// run is rolled back and nothing changes.
TEST_F(Retroceso, RefusedInvoicesChangeNothing)
{
    struct Caso {
        const char* nombre;
        const char* factura;
        std::function<void()> preparar;
        QStringList errores;
        QStringList avisos = {};
        bool excepcion = false; // the run ends on the error, without "Proceso Abortado!"
    };
    const QString declarado = QStringLiteral("PERIODO CERRADO PARA CONTABILIZACIÓN FACTURAS \r\n\r\nNo es posible introducir, modificar "
                                             "o borrar facturas con fecha anterior al 14/03/2026 porque este periodo ya ha sido "
                                             "declarado.");
    const auto sql = [this](const char* texto) { return [this, texto] { Exec(S(texto)); }; };
    const auto declarar = [this] {
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QStringLiteral("14/03/2026"));
    };
    const QList<Caso> casos = {
        {"inexistente", "A000099", [] {}, {"A000099 Número de factura inexistente"}},
        {"periodo bloqueado", "A000011", [] { SetProtectedPeriodDate(QDate(2026, 3, 14)); },
         {DateToShortText(QDate(2026, 3, 14)) + QStringLiteral(": Periodo Bloqueado")},
         {},
         true},
        {"ya retrocedida", "A000011", sql("UPDATE FacturasVentas SET Estado = 0 WHERE Numero = 'A000011'"),
         {"A000011 Esta Factura ya estaba Retrocedida."}},
        {"retrocedida y declarada", "A000011",
         [&] {
             declarar();
             Exec(S("UPDATE FacturasVentas SET Estado = 0 WHERE Numero = 'A000011'"));
         },
         {"A000011 Esta Factura ya estaba Retrocedida."}},
        {"periodo declarado", "A000011", declarar, {declarado}},
        {"declarada con efecto remesado", "A000011",
         [&] {
             declarar();
             Exec(S("UPDATE Efectos SET Remesa = 3 WHERE Numero = 11"));
         },
         {declarado}},
        {"efecto remesado", "A000011", sql("UPDATE Efectos SET Remesa = 3 WHERE Numero = 11"),
         {"A000011 Factura con Efectos Remesados."}},
        {"efecto cancelado", "A000011", sql("UPDATE Efectos SET Cancelado = 1 WHERE Numero = 11"),
         {"A000011 Factura con Efectos Cancelados."}},
        {"abono compensado por otra factura", "A000011", sql("UPDATE Efectos SET Cancelado = 1, Situacion = 2 WHERE Numero = 11"),
         {"A000011 Factura Abono cancelada por otra factura"}},
        {"cobrada en caja", "A000011",
         [&] {
             Insert(QStringLiteral("CajasMovimientosDocumentos"), {{"Numero", S("M1")},
                                                                   {"Linea", 1},
                                                                   {"TipoMovimiento", 0},
                                                                   {"TipoDocumento", 2},
                                                                   {"Documento", S("A000011")}});
         },
         {"A000011 No es posible retroceder esta factura porque tiene movimientos de caja"}},
        {"impreso y cancelado", "A000011",
         [&] {
             Exec(S("UPDATE Efectos SET Estado = 1 WHERE Numero = 11"));
             Efecto(12, "A000011");
             Exec(S("UPDATE Efectos SET Estado = 1, Cancelado = 1 WHERE Numero = 12"));
         },
         {"A000011 Factura con Efectos Cancelados."},
         {"A000011 Efectos Impresos.", "A000011 Efectos Impresos."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BorrarTodo();
        Escribir();
        c.preparar();
        const QStringList antes = Todo();
        EXPECT_FALSE(Retroceder({S(c.factura)}));
        EXPECT_EQ(DeTipo(kxIncidenceError), c.errores + (c.excepcion ? QStringList() : QStringList{kxProcessAbortedText}));
        EXPECT_EQ(DeTipo(kxIncidenceWarning), c.avisos);
        EXPECT_EQ(Todo(), antes);
    }
}

// Sent by EDI and printed receivables are said, and the invoice goes.
TEST_F(Retroceso, SentAndPrintedInvoicesAreReversedWithAWarning)
{
    Exec(QStringLiteral("UPDATE FacturasVentas SET EDIFechaEnvio = '2026-03-15 00:00:00' WHERE Numero = 'A000011'"));
    Exec(QStringLiteral("UPDATE Efectos SET Estado = 1 WHERE Numero = 11"));
    ASSERT_TRUE(Retroceder({S("A000011")})) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(DeTipo(kxIncidenceWarning),
              (QStringList{"A000011 AVISO: Esta factura ya ha sido enviada a EDI", "A000011 Efectos Impresos."}));
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM FacturasVentas WHERE Numero = 'A000011'"), QStringList{"0"});
}

// The debit account's mandate gets back one use per receivable charged to
// it (a credit receivable charged none); a one-off mandate is usable again;
// a mandate back at no use starts a new sequence with "FRST".
TEST_F(Retroceso, TheMandateGetsBackOneUsePerReceivable)
{
    struct Caso {
        const char* nombre;
        const char* ctaPago;
        const char* referencia;
        int tipoPago;
        int cancelada;
        int usos;
        QList<int> situaciones; // of the invoice's receivables
        const char* esperado;   // ContadorUsada|Cancelada
    };
    const QList<Caso> casos = {
        {"tres plazos", "1", "M-1", 0, 0, 5, {0, 0, 0}, "2|0"},
        {"todos los usos", "1", "M-1", 0, 0, 3, {0, 0, 0}, "0|0"},
        {"un plazo y un abono", "1", "M-1", 0, 0, 3, {0, 2}, "2|0"},
        {"mandato único", "1", "M-1", 1, 1, 1, {0}, "0|0"},
        {"sin domiciliación", "", "M-1", 0, 0, 3, {0}, "3|0"},
        {"cuenta sin mandato", "1", "", 0, 0, 3, {0}, "3|0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BorrarTodo();
        Escribir();
        Exec(QStringLiteral("UPDATE ClientesCtaPago SET SEPA_ReferenciaMandato = '%1', SEPA_TipoPago = %2, Cancelada = %3, "
                            "ContadorUsada = %4")
                 .arg(S(c.referencia))
                 .arg(c.tipoPago)
                 .arg(c.cancelada)
                 .arg(c.usos));
        Exec(QStringLiteral("UPDATE FacturasVentas SET CtaPago = '%1' WHERE Numero = 'A000011'").arg(S(c.ctaPago)));
        Exec(S("DELETE FROM Efectos WHERE Numero = 11"));
        int numero = 20;
        for (int situacion : c.situaciones) Efecto(numero++, "A000011", situacion);
        ASSERT_TRUE(Retroceder({S("A000011")})) << incidencias.join(u'\n').toStdString();
        EXPECT_EQ(Filas("SELECT ContadorUsada, Cancelada FROM ClientesCtaPago"), QStringList{S(c.esperado)});
    }

    // Back at no use, the next receivable starts the sequence again.
    std::unique_ptr<TdcClientesCtaPago> cuenta(CreateDataComponent<TdcClientesCtaPago>(nullptr, conn.get()));
    Exec(S("UPDATE ClientesCtaPago SET SEPA_ReferenciaMandato = 'M-1', ContadorUsada = 1"));
    Exec(S("UPDATE FacturasVentas SET CtaPago = '1' WHERE Numero = 'A000010'"));
    ASSERT_TRUE(Retroceder({S("A000010")})) << incidencias.join(u'\n').toStdString();
    ASSERT_TRUE(cuenta->SelectByPK(Variant(VariantList{Variant(1), Variant(S("1"))})));
    EXPECT_EQ(cuenta->UsarMandato(QDate(2026, 3, 20)).SecuenciaSEPA, S("FRST"));
}

// The expiry that the invoice's use of the mandate set (its date + 36
// months) goes back to the one of the mandate's latest other receivable,
// or to none; an expiry the invoice did not set stays.
TEST_F(Retroceso, TheMandateExpiryGoesBackToItsLatestOtherUse)
{
    struct Caso {
        const char* nombre;
        const char* caducidad;     // before the undo of A000011 (of 14 March)
        bool otroUso;              // A000010's receivable (of 10 March) charged to the mandate too
        const char* esperada;      // after
    };
    const QList<Caso> casos = {
        {"la de otro uso", "2029-03-14", true, "10-03-2029"},
        {"ningún otro uso", "2029-03-14", false, "<null>"},
        {"puesta por el usuario", "2030-01-01", true, "01-01-2030"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BorrarTodo();
        Escribir();
        KxExecWithDates(*conn, QStringLiteral("UPDATE ClientesCtaPago SET SEPA_FechaFirmaMandato = '2026-01-01 00:00:00', "
                                              "SEPA_FechaCaducidadMandato = '%1 00:00:00'")
                                   .arg(S(c.caducidad)));
        Exec(S("UPDATE FacturasVentas SET CtaPago = '1' WHERE Numero = 'A000011'"));
        KxExecWithDates(*conn, S("UPDATE Efectos SET SEPA_ReferenciaMandato = 'M-1', FechaFra = '2026-03-14 00:00:00' WHERE Numero = 11"));
        if (c.otroUso)
            KxExecWithDates(*conn,
                            S("UPDATE Efectos SET SEPA_ReferenciaMandato = 'M-1', FechaFra = '2026-03-10 00:00:00' WHERE Numero = 10"));
        ASSERT_TRUE(Retroceder({S("A000011")})) << incidencias.join(u'\n').toStdString();
        EXPECT_EQ(Filas("SELECT SEPA_FechaCaducidadMandato FROM ClientesCtaPago"), QStringList{S(c.esperada)});
    }
}

// A run over the invoices of many mandates gives each expiry back to its
// own latest other use, whether the run read the mandate's uses alone or
// with all of the company's (after its first few mandates, or from the
// first when it was told its invoices beforehand); a bill the run deleted
// is no other use of the next invoice of its mandate.
TEST_F(Retroceso, ARunOverManyMandatesGivesEachExpiryBack)
{
    for (const bool nombradas : {false, true}) {
        SCOPED_TRACE(nombradas ? "invoices named beforehand" : "invoices taken step by step");
        BorrarTodo();
        Escribir();
        const auto fecha = [](int dia) { return QStringLiteral("2026-03-%1 00:00:00").arg(dia, 2, 10, QLatin1Char('0')); };
        // M-1: A000010 and A000011, the expiry A000011's use set.
        KxExecWithDates(*conn, S("UPDATE ClientesCtaPago SET SEPA_FechaFirmaMandato = '2026-01-01 00:00:00', "
                                 "SEPA_FechaCaducidadMandato = '2029-03-14 00:00:00'"));
        Exec(S("UPDATE FacturasVentas SET CtaPago = '1' WHERE Numero IN ('A000010', 'A000011')"));
        KxExecWithDates(*conn, S("UPDATE Efectos SET SEPA_ReferenciaMandato = 'M-1', FechaFra = '2026-03-14 00:00:00' WHERE Numero = 11"));
        KxExecWithDates(*conn, S("UPDATE Efectos SET SEPA_ReferenciaMandato = 'M-1', FechaFra = '2026-03-10 00:00:00' WHERE Numero = 10"));
        // M-2 ... M-6: the invoice A0000(10 + k) of 15 + k - 2 March on the
        // customer's account k, and an earlier use on the k-th of March.
        QStringList facturas, esperadas{S("<null>")};
        for (int k = 2; k <= 6; ++k) {
            const QString numero = QStringLiteral("A%1").arg(10 + k, 6, 10, QLatin1Char('0'));
            const int dia = 13 + k;
            Factura(numero.toLatin1().constData(), Dia(3, dia), QStringLiteral("N%1").arg(10 + k).toLatin1().constData(), 10 + k);
            Insert(QStringLiteral("ClientesCtaPago"), {{"Cliente", 1}, {"Codigo", QString::number(k)},
                                                       {"SEPA_ReferenciaMandato", QStringLiteral("M-%1").arg(k)},
                                                       {"SEPA_TipoPago", 0}, {"ContadorUsada", 2}});
            KxExecWithDates(*conn, QStringLiteral("UPDATE ClientesCtaPago SET SEPA_FechaFirmaMandato = '2026-01-01 00:00:00', "
                                                  "SEPA_FechaCaducidadMandato = '%1' WHERE Codigo = '%2'")
                                       .arg(fecha(dia).replace(S("2026"), S("2029")))
                                       .arg(k));
            Exec(QStringLiteral("UPDATE FacturasVentas SET CtaPago = '%1' WHERE Numero = '%2'").arg(k).arg(numero));
            KxExecWithDates(*conn, QStringLiteral("UPDATE Efectos SET SEPA_ReferenciaMandato = 'M-%1', FechaFra = '%2' WHERE Numero = %3")
                                       .arg(k)
                                       .arg(fecha(dia))
                                       .arg(10 + k));
            Efecto(100 + k, "X000001", 0, {{"SEPA_ReferenciaMandato", QStringLiteral("M-%1").arg(k)}});
            KxExecWithDates(*conn, QStringLiteral("UPDATE Efectos SET FechaFra = '%1' WHERE Numero = %2").arg(fecha(k)).arg(100 + k));
            facturas.prepend(numero);
            esperadas << QStringLiteral("%1-03-2029").arg(k, 2, 10, QLatin1Char('0'));
        }
        ASSERT_TRUE(Retroceder(facturas + QStringList{S("A000011"), S("A000010")}, nombradas)) << incidencias.join(u'\n').toStdString();
        EXPECT_EQ(Filas("SELECT SEPA_FechaCaducidadMandato FROM ClientesCtaPago ORDER BY Codigo"), esperadas);
    }
}

// The undo asks what its windows ask, whoever calls it: the delete right,
// then the restricted area (the user's permission, or a window's unlock by
// one who has it); refused, nothing changes. Before a login the program
// works on its own.
TEST_F(Retroceso, TheUndoNeedsTheDeleteRightAndTheRestrictedArea)
{
    const TkxSession guardada = Session();
    struct Restaurar {
        const TkxSession& s;
        ~Restaurar() { Session() = s; }
    } restaurar{guardada};
    struct Caso {
        const char* nombre;
        bool conectado, borrar, restringida, desbloqueada;
        bool hecho;
    };
    const QList<Caso> casos = {
        {"sin derecho a borrar", true, false, true, false, false},
        {"sin área restringida", true, true, false, false, false},
        {"desbloqueada por la ventana", true, true, false, true, true},
        {"con los dos", true, true, true, false, true},
        {"sin usuario", false, false, false, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BorrarTodo();
        Escribir();
        Session().UserLoggedIn = c.conectado;
        Session().CurrentUserLogin = QStringLiteral("pepe");
        Session().UserCanDelete = c.borrar;
        Session().UserRestrictedAreaAccess = c.restringida;
        std::optional<TkxRestrictedAreaUnlock> desbloqueo;
        if (c.desbloqueada) desbloqueo.emplace();
        const QStringList antes = Todo();
        EXPECT_EQ(Retroceder({S("A000011")}), c.hecho);
        if (c.hecho) continue;
        EXPECT_EQ(DeTipo(kxIncidenceError).join(u'|').toStdString(), "No tiene permiso para realizar esta acción");
        EXPECT_EQ(Todo(), antes);
    }
    // The reversal of one invoice by number goes through the same check.
    BorrarTodo();
    Escribir();
    Session().UserLoggedIn = true;
    Session().UserCanDelete = false;
    TpuRetrocederFactura una(nullptr, conn.get());
    EXPECT_FALSE(una.Ejecutar(S("A000011")));
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM FacturasVentas WHERE Numero = 'A000011'"), QStringList{"1"});
    // Once the user may, each call on the same object reverses its own
    // invoice: the second one runs again instead of answering done.
    Session().UserCanDelete = true;
    Session().UserRestrictedAreaAccess = true;
    EXPECT_TRUE(una.Ejecutar(S("A000011")));
    EXPECT_TRUE(una.Ejecutar(S("A000010")));
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM FacturasVentas WHERE Numero IN ('A000010', 'A000011')"), QStringList{"0"});
}

// The credit the invoice compensated and the receipts collected on account
// of its notes are pending again; a receipt that is not one on account is
// left as it is, with a warning.
TEST_F(Retroceso, CompensatedCreditsAndReceiptsOnAccountArePendingAgain)
{
    Exec(S("UPDATE FacturasVentas SET FacturaAbonada = 'R000001', ImporteAbonado = -30 WHERE Numero = 'A000011'"));
    // The credit note's receivables: the first one compensated.
    Efecto(20, "R000001", 2,
           {{"Cancelado", 1},
            {"FechaCancel", Dia(3, 14)},
            {"Comentario", QStringLiteral("Devolución Abonado en Factura: A000011")},
            {"CanceladoEnFactura", S("A000011")}});
    Efecto(21, "R000001", 2, {{"Cancelado", 1}, {"FechaCancel", Dia(3, 2)}, {"Comentario", S("Pagado")}});
    // Two notes: one with a receipt on account that the invoice took, one
    // whose receipt is of another situation.
    Insert(QStringLiteral("AlbaranesVentasCab"), {{"Numero", S("N12")}, {"Serie", 1}, {"Centro", S("TDA")}, {"Fecha", Dia(3, 14)}, {"Estado", 2}, {"NumFactura", S("A000011")}});
    Insert(QStringLiteral("FacturasVentasAlba"), {{"Numero", S("A000011")}, {"NumAlbaran", S("N12")}});
    Efecto(30, "", 3, {{"Cancelado", 1}, {"CanceladoEnFactura", S("A000011")}});
    Efecto(31, "", 0, {{"Cancelado", 1}, {"CanceladoEnFactura", S("A000011")}});
    Exec(S("UPDATE AlbaranesVentasCab SET ReciboACuenta = 30 WHERE Numero = 'N11'"));
    Exec(S("UPDATE AlbaranesVentasCab SET ReciboACuenta = 31 WHERE Numero = 'N12'"));

    ASSERT_TRUE(Retroceder({S("A000011")})) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(DeTipo(kxIncidenceWarning), QStringList{"El Recibo a Cuenta del Albarán: N12 No es correcto"});
    EXPECT_EQ(Filas("SELECT Numero, Cancelado, FechaCancel, COALESCE(Comentario, ''), CanceladoEnFactura FROM Efectos ORDER BY Numero"),
              (QStringList{"9|0|<null>||<null>", "10|0|<null>||<null>", "20|0|<null>||<null>", "21|1|02-03-2026|Pagado|<null>",
                           "30|0|<null>||<null>", "31|1|<null>||A000011"}));
}

// A certification invoice of a project gives the project its number back
// when it was the last one, and leaves the certification.
TEST_F(Retroceso, TheProjectGetsBackItsLastCertification)
{
    struct Caso {
        const char* nombre;
        int ultima;
        const char* proyecto;
    };
    for (const Caso& c : QList<Caso>{{"la última", 4, "3"}, {"otra posterior", 5, "5"}}) {
        SCOPED_TRACE(c.nombre);
        BorrarTodo();
        Escribir();
        Insert(QStringLiteral("Proyectos"), {{"Codigo", S("P1")}, {"Descripcion", S("Obra")}, {"Cliente", 1}, {"UltimaCertificacion", c.ultima}});
        Exec(S("UPDATE FacturasVentas SET Proyecto = 'P1', MetodoFacturacion = 1, CertificacionNum = 4, CertificacionTexto = 'Obra' "
               "WHERE Numero = 'A000010'"));
        ASSERT_TRUE(Retroceder({S("A000010")})) << incidencias.join(u'\n').toStdString();
        EXPECT_EQ(Filas("SELECT UltimaCertificacion FROM Proyectos"), QStringList{S(c.proyecto)});
        EXPECT_EQ(Filas("SELECT MetodoFacturacion, CertificacionNum, CertificacionTexto, Proyecto FROM FacturasVentas WHERE Numero = "
                        "'A000010'"),
                  QStringList{"0|0|<null>|<null>"});
    }
}

// A posted invoice has its journal entry deleted and says so; an entry that
// cannot be found is left to the user.
TEST_F(Retroceso, APostedInvoiceTakesItsJournalEntryWithIt)
{
    const QString manual = QStringLiteral("0|A000011 Factura Contabilizada. Debera borrar manualmente el asiento contable de esta factura.");
    struct Caso {
        const char* nombre;
        int asiento;
        QStringList asientos; // left afterwards
        QString nota;
    };
    const QList<Caso> casos = {
        {"su asiento", 12, {}, QStringLiteral("0|A000011  El Asiento Contable de la factura ha sido Borrado")},
        {"un asiento que no está", 13, {"12"}, manual},
        {"contabilizada sin asiento", 0, {"12"}, manual},
    };
    // The entry's company is read on the program's connection.
    SetMainConnection(conn.get());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BorrarTodo();
        Escribir();
        Exec(S("DELETE FROM ZEVEjercicios"));
        Exec(S("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre) VALUES "
               "(1, 2026, 0, '2026-01-01 00:00:00', '2026-12-31 00:00:00')"));
        Exec(S("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Mes, Fecha, OrigenDocumento) VALUES "
               "(1, 2026, 12, 0, 1, 3, '2026-03-14 00:00:00', 'A000011')"));
        Exec(S("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe) VALUES "
               "(1, 2026, 12, 10000, '43000001', 'D', 106), (1, 2026, 12, 20000, '70000001', 'H', 106)"));
        Exec(QStringLiteral("UPDATE FacturasVentas SET Estado = 3, AsientoEjercicio = 2026, AsientoNumero = %1 WHERE Numero = 'A000011'")
                 .arg(c.asiento));
        ASSERT_TRUE(Retroceder({S("A000011")})) << incidencias.join(u'\n').toStdString();
        EXPECT_EQ(Filas("SELECT Numero FROM ZEVAsientosCab"), c.asientos);
        EXPECT_EQ(Filas("SELECT COUNT(*) FROM ZEVAsientosLin"), QStringList{QString::number(c.asientos.size() * 2)});
        EXPECT_EQ(incidencias, (QStringList{c.nota, "0|A000011 La Factura ha sido Borrada."}));
    }
}

// ------------------------------------------------------------ invoicing and back

// Notes invoiced by the invoicing process and the invoices reversed from the
// last to the first: every row the two touched is as it was before, the
// bookkeeping stamps of a save aside (a mandate's expiry date too, which its
// use moves and the undo gives back). The notes are printed and nothing of
// them collected before, as the undo leaves them.
class RetrocesoDeLaFacturacion : public SalesInvoicingFixture {
protected:
    // The rows of the table, every declared column but those left out,
    // ordered by the key.
    QStringList Tabla(const TkxTableDecl& tabla, const QStringList& fuera = {})
    {
        QStringList columnas;
        for (const TkxColumnDecl& c : tabla.Columns)
            if (!fuera.contains(c.Name)) columnas << c.Name;
        return Rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                        .arg(columnas.join(u','), tabla.Name, tabla.PrimaryKey.join(u',')));
    }
    QStringList Todo()
    {
        const QStringList sello{QStringLiteral("FechaActualizado"), QStringLiteral("Actualizado"), QStringLiteral("Operador")};
        QStringList todo;
        for (const char* nombre : {"AlbaranesVentasCab", "AlbaranesVentasLin", "FacturasVentas", "FacturasVentasAlba",
                                   "FacturasVentasIVA", "FacturasVentasComi"})
            todo << Tabla(sales::Table(QString::fromLatin1(nombre)));
        todo << Tabla(portfolio::Table(QStringLiteral("Efectos")), sello);
        todo << Tabla(sales::Table(QStringLiteral("ClientesCtaPago")), sello);
        todo << Tabla(masters::Table(QStringLiteral("Contadores")), sello);
        return todo;
    }
};

TEST_F(RetrocesoDeLaFacturacion, ReversingFromTheLastGivesEveryLinkBack)
{
    // The books the undo looks into, empty.
    CreateTables(*conn, accounting::AccountingTables());
    // Customer 1 pays in three instalments through his mandate; customer 2
    // has a credit of -30.00 that his payment method compensates.
    FormaPago("R3", {{"NumeroPlazos", 3}, {"PrimerPlazo", 30}, {"RestoPlazos", 30}});
    FormaPago("DA", {{"DescuentaAbonos", 1}});
    CuentaPago(1, "1");
    Insert(QStringLiteral("Efectos"), {{"Numero", 500},
                                       {"Cartera", 0},
                                       {"Documento", "A000005"},
                                       {"Factura", "A000005"},
                                       {"Serie", 1},
                                       {"Situacion", 2},
                                       {"Cancelado", 0},
                                       {"Conforme", 1},
                                       {"ClienteProveedor", 2},
                                       {"Cuenta", "43000002"},
                                       {"ImporteInicial", D("-30")},
                                       {"ImportePdte", D("-30")}});
    Albaran("N1", 1, {{"Estado", 1}, {"FormaPago", "R3"}, {"CtaPago", "1"}, {"ImporteCobrado", D("0")}});
    Linea("N1", 10000, "100", "G21");
    Albaran("N2", 1, {{"Estado", 1}, {"FormaPago", "R3"}, {"CtaPago", "1"}, {"ImporteCobrado", D("0")}});
    Linea("N2", 10000, "50", "R10");
    Albaran("N3", 2, {{"Estado", 1}, {"FormaPago", "DA"}, {"ImporteCobrado", D("0")}});
    Linea("N3", 10000, "200", "G21", true);
    Albaran("N4", 1, {{"Estado", 1}, {"ImporteCobrado", D("0")}});
    Linea("N4", 10000, "20", "S4");
    const QStringList antes = Todo();

    ASSERT_TRUE(Facturar({{"N1", "N2"}, {"N3"}, {"N4"}})) << Texto(incidencias);
    ASSERT_EQ(facturas, (QStringList{"A000011", "A000012", "A000013"}));
    // What the invoicing took: three uses of the mandate, the credit.
    ASSERT_EQ(Rows(QStringLiteral("SELECT ContadorUsada FROM ClientesCtaPago")), QStringList{"3"});
    ASSERT_EQ(Rows(QStringLiteral("SELECT Cancelado, CanceladoEnFactura FROM Efectos WHERE Numero = 500")), QStringList{"1|A000012"});
    ASSERT_NE(Todo(), antes);

    TpuRetrocesoFacturacion proceso(nullptr, conn.get());
    proceso.ShowIncidencesAtEnd = false;
    QStringList pendientes{QStringLiteral("A000013"), QStringLiteral("A000012"), QStringLiteral("A000011")};
    proceso.OnNextItem = [&](TkxProcessUnit*, bool& done) {
        done = pendientes.isEmpty();
        if (!done) proceso.NumFactura = pendientes.takeFirst();
    };
    ASSERT_TRUE(proceso.Execute(false)) << [&] {
        QStringList textos;
        for (int i = 0; i < proceso.Incidences().Count(); ++i) textos << proceso.Incidences().GetItem(i).Text;
        return textos.join(u'\n').toStdString();
    }();
    const QStringList despues = Todo();
    EXPECT_EQ(despues.size(), antes.size());
    for (int i = 0; i < std::min(antes.size(), despues.size()); ++i)
        EXPECT_EQ(despues.at(i).toStdString(), antes.at(i).toStdString()) << i;
}

// More invoices than one batch of the undo's reads and writes, of two
// customers, one paying in three instalments through his mandate, undone
// from the last in one run: with the run's invoices named beforehand (read
// ahead a batch at a time) and with each read by its own step, every row
// is as it was before the invoicing.
TEST_F(RetrocesoDeLaFacturacion, ARunOverMoreInvoicesThanOneBatchGivesEveryRowBack)
{
    CreateTables(*conn, accounting::AccountingTables());
    FormaPago("R3", {{"NumeroPlazos", 3}, {"PrimerPlazo", 30}, {"RestoPlazos", 30}});
    CuentaPago(1, "1");
    QList<QStringList> pasos;
    for (int i = 1; i <= 430; ++i) {
        const QByteArray nota = "N" + QByteArray::number(i);
        if (i % 2 == 1) Albaran(nota.constData(), 1, {{"Estado", 1}, {"FormaPago", "R3"}, {"CtaPago", "1"}, {"ImporteCobrado", D("0")}});
        else Albaran(nota.constData(), 2, {{"Estado", 1}, {"ImporteCobrado", D("0")}});
        Linea(nota.constData(), 10000, i % 3 == 0 ? "50" : "100", i % 3 == 0 ? "R10" : "G21");
        pasos << QStringList{QString::fromLatin1(nota)};
    }
    const QStringList antes = Todo();
    for (const bool delante : {true, false}) {
        SCOPED_TRACE(delante ? "read ahead" : "read by each step");
        ASSERT_TRUE(Facturar(pasos)) << Texto(incidencias);
        ASSERT_EQ(facturas.size(), pasos.size());
        ASSERT_NE(Todo(), antes);
        QStringList pendientes(facturas.crbegin(), facturas.crend());
        TpuRetrocesoFacturacion proceso(nullptr, conn.get());
        proceso.ShowIncidencesAtEnd = false;
        if (delante) proceso.FacturasDelProceso = pendientes;
        proceso.OnNextItem = [&](TkxProcessUnit*, bool& done) {
            done = pendientes.isEmpty();
            if (!done) proceso.NumFactura = pendientes.takeFirst();
        };
        ASSERT_TRUE(proceso.Execute(false));
        const QStringList despues = Todo();
        ASSERT_EQ(despues.size(), antes.size());
        for (int i = 0; i < antes.size(); ++i) ASSERT_EQ(despues.at(i).toStdString(), antes.at(i).toStdString()) << i;
    }
}

// Three notes invoiced and posted (A000011 .. A000013, entries 2 .. 4 of
// the year, issued-book records 1 .. 3), then twice over: the middle invoice
// undone (it stays "Retrocedida": its record stays, emptied, and its entry
// leaves a gap), the last one undone (deleted with its record; its entry
// and its record were the last ones, so both counters go back to the
// highest number left), and the two notes invoiced and posted again: the
// middle invoice takes its record's number back, the last one the next
// number. No invoice ever stands twice in the book.
TEST_F(RetrocesoDeLaFacturacion, UndoAndInvoicingAgainKeepOneBookRecordPerInvoice)
{
    Contabilidad();
    SalesOptions().AutoContabilizarFacturasVentas = true;
    for (const char* nota : {"N1", "N2", "N3"}) {
        Albaran(nota, 1, {{"Estado", 1}, {"ImporteCobrado", D("0")}});
        Linea(nota, 10000, "100", "G21", false, {{"GrupoContable", "MER"}});
    }
    const auto facturar = [&](const QList<QStringList>& pasos) {
        return Facturar(pasos, QDate(2026, 3, 10), [](TpuFacturar& p) { p.AutoContabilizar = true; });
    };
    const auto retroceder = [&](const char* factura) {
        TpuRetrocesoFacturacion proceso(nullptr, conn.get());
        proceso.ShowIncidencesAtEnd = false;
        bool hecho = false;
        proceso.OnNextItem = [&](TkxProcessUnit*, bool& done) {
            done = hecho;
            proceso.NumFactura = QString::fromLatin1(factura);
            hecho = true;
        };
        return proceso.Execute(false);
    };
    // "register number|document|amount left|entry" of the issued book.
    const auto libro = [&] {
        return Rows(QStringLiteral("SELECT Numero, Documento, CASE WHEN ImporteFactura = 0 THEN 0 ELSE 1 END, Asiento "
                                   "FROM ZEVFacturasCab WHERE Libro = 1 ORDER BY Ejercicio, Numero"));
    };
    const auto asientos = [&] { return Rows(QStringLiteral("SELECT Numero FROM ZEVAsientosCab ORDER BY Numero")); };
    const auto contadores = [&] {
        return Rows(QStringLiteral("SELECT ContadorAsientos, ContadorFrasVenta FROM ZEVEjercicios WHERE Ejercicio = 2026")).value(0);
    };
    const QStringList completo{"1|A000011|1|2", "2|A000012|1|3", "3|A000013|1|4"};

    ASSERT_TRUE(facturar({{"N1"}, {"N2"}, {"N3"}})) << Texto(incidencias);
    ASSERT_EQ(libro(), completo);
    for (int vuelta = 1; vuelta <= 2; ++vuelta) {
        SCOPED_TRACE(vuelta);
        ASSERT_TRUE(retroceder("A000012"));
        EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM FacturasVentas WHERE Numero = 'A000012'")), QStringList{"0"});
        EXPECT_EQ(libro(), (QStringList{"1|A000011|1|2", "2|A000012|0|<null>", "3|A000013|1|4"}));
        EXPECT_EQ(asientos(), (QStringList{"2", "4"}));
        EXPECT_EQ(contadores(), QStringLiteral("4|3"));

        ASSERT_TRUE(retroceder("A000013"));
        EXPECT_EQ(libro(), (QStringList{"1|A000011|1|2", "2|A000012|0|<null>"}));
        EXPECT_EQ(asientos(), QStringList{"2"});
        EXPECT_EQ(contadores(), QStringLiteral("2|2"));

        ASSERT_TRUE(facturar({{"N2"}, {"N3"}})) << Texto(incidencias);
        EXPECT_EQ(facturas, (QStringList{"A000012", "A000013"}));
        EXPECT_EQ(libro(), completo);
        EXPECT_EQ(asientos(), (QStringList{"2", "3", "4"}));
        EXPECT_EQ(contadores(), QStringLiteral("4|3"));
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT Documento FROM ZEVFacturasCab GROUP BY Documento HAVING COUNT(*) > 1")), QStringList());
}

} // namespace
