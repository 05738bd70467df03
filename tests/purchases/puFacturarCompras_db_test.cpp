// Purchase invoicing and its undo on a real database, once per backend.
// The expected amounts and dates are worked out by hand from the rules:
// VAT quotas on each type's summed base, withholding on the bases subject
// to it, the instalments split into whole units with the remainder on the
// first and moved to the pay days (5 and 20: a day after the 20th goes to
// the 5th of the next month), each counting from the previous due date.
#include "purchases/puFacturarCompras.h"

#include "framework/data/kxDataRights.h"
#include "framework/data/qmAudit.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/qzParametrosEmpresa.h"
#include "portfolio/portfolioSchema.h"

#include "comprasDbTest.h"
#include "support/kxTestEmpresa.h"

using namespace purchases;

// Rows as one text, for a failure's message.
std::string J(const QStringList& filas) { return filas.join(QStringLiteral(" / ")).toStdString(); }

namespace {

struct TLinea {
    const char* tipo; // VAT type: GEN 21 %, RED 10 %, EXE 0 %
    const char* importe;
};

class FacturarCompras : public ComprasDbTest {
protected:
    void MoreTables(TkxConnection& c) const override { CreateTables(c, {portfolio::Table(QStringLiteral("Efectos"))}); }
    QString MoreTablesName() const override { return QStringLiteral("FacturarCompras"); }

    void SetUp() override
    {
        ComprasDbTest::SetUp();
        Listas();
        Session().UserRestrictedAreaAccess = true;
        Session().UserCanDelete = true;
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, NIF, TipoNIF, CuentaContable, Banco, DirFiscal1, "
             "Poblacion) VALUES (1, 1, 'Alfa', 'Alfa SL', 'B12345674', 1, '40000001', 'BK1', 'Calle Mayor 1', 'Soria'), "
             "(1, 2, 'Beta', 'Beta SA', 'A58818501', 1, '40000002', NULL, 'Plaza 2', 'Lugo')");
        Exec("INSERT INTO ProveedoresCtaPago (Empresa, Proveedor, Codigo, NumeroCuenta, IBAN, Swift) VALUES "
             "(1, 1, 'T1', '21000418450200051332', 'ES9121000418450200051332', 'CAIXESBBXXX')");
        Exec("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE, RetencionIRPF) VALUES (1, 'GEN', 21, 0, 1), (1, 'RED', 10, 0, 1), "
             "(1, 'EXE', 0, 0, 1)");
        Exec("INSERT INTO TiposIRPF (Empresa, Codigo, PorcIRPF, CalculoIRPF, Grupo) VALUES (1, 'R15', 15, 0, 1)");
        Exec("INSERT INTO FormasPago (Empresa, Codigo, Descripcion, NumeroPlazos, PrimerPlazo, RestoPlazos, TipoEfecto) VALUES "
             "(1, '30D', '30 dias', 1, 30, 0, 'Recibo'), (1, 'TRES', 'Tres plazos', 3, 20, 10, 'Recibo')");
        Exec("INSERT INTO FormasPago (Empresa, Codigo, Descripcion, NumeroPlazos, PrimerPlazo, RestoPlazos, TipoEfecto, ImporteMinimo, "
             "SiMinimoCambiarPor, Financiacion) VALUES (1, 'MIN', 'Con minimo', 1, 30, 0, 'Recibo', 100, 'DOS', 0), "
             "(1, 'DOS', 'Dos plazos', 2, 0, 30, 'Pagare', 0, NULL, 2.5)");
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 6, 1, %1, 'FC0000'), "
                            "(1, 6, 2, %1, 'FD0000')")
                 .arg(Fecha(QDate(2026, 1, 1))));
    }

    QString Fecha(const QDate& d) { return conn->Dialect().DateTimeLiteral(QDateTime(d, QTime(0, 0))); }

    // A conforming note of the supplier with its lines, not invoiced, last
    // saved on 1 April 2026 by user 3.
    void Nota(const char* numero, int proveedor, std::initializer_list<TLinea> lineas, const char* formaPago = "30D",
              int serie = 1, const QDate& fecha = QDate(2026, 4, 6), const char* extra = "")
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Serie, Fecha, Estado, Conforme, ComProveedor, "
                            "FrarProveedor, FormaPago, RegimenIVA, MonedaDecimales, ComNombre, NIF, TipoNIF, FechaActualizado, Operador) "
                            "VALUES (1, '%1', %2, %3, 0, 1, %4, %4, '%5', 0, 2, 'Nota %4', 'B12345674', 1, %6, 3)")
                 .arg(QString::fromLatin1(numero))
                 .arg(serie)
                 .arg(Fecha(fecha))
                 .arg(proveedor)
                 .arg(QString::fromLatin1(formaPago))
                 .arg(Fecha(QDate(2026, 4, 1))));
        if (*extra) Exec(QStringLiteral("UPDATE AlbaranesComprasCab SET %1 WHERE Numero = '%2'").arg(QString::fromLatin1(extra), QString::fromLatin1(numero)));
        int linea = 0;
        for (const TLinea& l : lineas) {
            const int iva = QByteArray(l.tipo) == "GEN" ? 21 : QByteArray(l.tipo) == "RED" ? 10 : 0;
            Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Descripcion, TipoIVA, IVA, RE, Cantidad, "
                                "CantAFacturar, PrecioCompra, Importe) VALUES (1, '%1', %2, 'Linea %2 de %1', '%3', %4, 0, 1, 1, %5, %5)")
                     .arg(QString::fromLatin1(numero))
                     .arg((++linea) * 10000)
                     .arg(QString::fromLatin1(l.tipo))
                     .arg(iva)
                     .arg(QString::fromLatin1(l.importe)));
        }
    }

    // Invoices the notes in one run as the note's "Facturar...": the
    // supplier's number "P-77" of 8 April 2026, registered on 9 April.
    bool Facturar(const QStringList& notas, std::unique_ptr<TpuFacturar>* unidad = nullptr)
    {
        auto u = std::make_unique<TpuFacturar>(nullptr, conn.get());
        u->ShowIncidencesAtEnd = false;
        u->Albaranes = notas;
        u->FraProveedor = QStringLiteral("P-77");
        u->FechaFactura = QDate(2026, 4, 8);
        u->FechaRegistro = QDate(2026, 4, 9);
        const bool ok = u->Execute(true);
        incidencias = Textos(u->Incidences());
        if (unidad) *unidad = std::move(u);
        return ok;
    }
    static QStringList Textos(const TkxIncidenceCollection& c)
    {
        QStringList t;
        for (int i = 0; i < c.Count(); ++i) t << c.GetItem(i).Text;
        return t;
    }
    // Everything an invoicing writes, for "nothing written".
    QStringList Escrito()
    {
        QStringList todo;
        for (const char* sql : {"SELECT Numero, Estado, NumFactura, FechaActualizado, Operador FROM AlbaranesComprasCab ORDER BY Numero",
                                "SELECT Numero, Proveedor, TotalFactura FROM FacturasCompras ORDER BY Numero",
                                "SELECT Numero, Tipo, Base FROM FacturasComprasIVA ORDER BY Numero, Tipo",
                                "SELECT Numero, NumAlbaran FROM FacturasComprasAlba ORDER BY Numero, NumAlbaran",
                                "SELECT Numero, Factura, ImporteInicial, FechaVto FROM Efectos ORDER BY Numero",
                                "SELECT Serie, UltimoUsado FROM Contadores WHERE Codigo = 6 ORDER BY Serie"})
            todo << Filas(sql);
        return todo;
    }

    QStringList incidencias;
};

// Two notes at 21 % and 10 %, regime 0, one instalment at 30 days.
TEST_F(FacturarCompras, TwoNotesMakeOneInvoiceWithTheirVATRowsAndOneBill)
{
    Nota("A1", 1, {{"GEN", "100"}});
    Nota("A2", 1, {{"RED", "50"}}, "30D", 1, QDate(2026, 4, 7));
    std::unique_ptr<TpuFacturar> u;
    ASSERT_TRUE(Facturar({QStringLiteral("A1"), QStringLiteral(""), QStringLiteral("A2")}, &u)) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(u->NumFactura, QStringLiteral("FC0001"));
    EXPECT_EQ(u->Nombre, QStringLiteral("Nota 1"));
    EXPECT_EQ(u->Serie, 1);
    EXPECT_EQ(J(Filas("SELECT Numero, Serie, Estado, Proveedor, FraProveedor, NombreFiscal, Nombre, NIF, ImporteNeto, ImporteIVA, "
                    "TotalFactura, FormaPago, FechaFra, FechaRegistro FROM FacturasCompras")), J(QStringList{QStringLiteral("FC0001|1|1|1|P-77|Alfa SL|Nota 1|B12345674|150|26|176|30D|08-04-2026|"
                                         "09-04-2026")}));
    EXPECT_EQ(J(Filas("SELECT Tipo, Base, PorcIVA, CuotaIVA FROM FacturasComprasIVA WHERE Numero = 'FC0001' ORDER BY CuotaIVA DESC")), J((QStringList{QStringLiteral("GEN|100|21|21"), QStringLiteral("RED|50|10|5")})));
    EXPECT_EQ(J(Filas("SELECT Cartera, Documento, Factura, NumeroVto, Situacion, ClienteProveedor, Cuenta, Banco, ImporteInicial, "
                    "ImportePdte, FechaFra, FechaVto, TipoEfecto, FormaPago, Conforme FROM Efectos")), J(QStringList{QStringLiteral("1|P-77|FC0001|1|0|1|40000001|BK1|176|176|08-04-2026|08-05-2026|Recibo|30D|1")}));
    // The notes invoiced, their save stamps as they were.
    EXPECT_EQ(J(Filas("SELECT Numero, Estado, NumFactura, FechaActualizado, Operador FROM AlbaranesComprasCab ORDER BY Numero")), J((QStringList{QStringLiteral("A1|2|FC0001|01-04-2026|3"), QStringLiteral("A2|2|FC0001|01-04-2026|3")})));
    EXPECT_EQ(J(Filas("SELECT NumAlbaran FROM FacturasComprasAlba WHERE Numero = 'FC0001' ORDER BY NumAlbaran")), J((QStringList{QStringLiteral("A1"), QStringLiteral("A2")})));
    EXPECT_EQ(J(Filas("SELECT UltimoUsado FROM Contadores WHERE Codigo = 6 AND Serie = 1")), J(QStringList{QStringLiteral("FC0001")}));
}

// 1,000.00 at 21 % with 15 % withholding in three instalments, the
// supplier's pay days 5 and 20: 1,000 + 210 - 150 = 1,060 in 354 + 353 +
// 353; from 8 April: +20 days 28 April -> 5 May; +10 15 May -> 20 May;
// +10 30 May -> 5 June. The bank data of the supplier's transfer account.
TEST_F(FacturarCompras, WithholdingAndThreeInstalmentsOnThePayDays)
{
    Exec("UPDATE Proveedores SET DiaPago1 = 5, DiaPago2 = 20 WHERE Codigo = 1");
    Nota("W1", 1, {{"GEN", "600"}, {"GEN", "400"}}, "TRES", 1, QDate(2026, 4, 6), "TipoIRPF = 'R15', CtaPago = 'T1'");
    ASSERT_TRUE(Facturar({QStringLiteral("W1")})) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(J(Filas("SELECT ImporteNeto, ImporteIVA, TipoIRPF, PorcIRPF, ImporteIRPF, GrupoIRPF, TotalFactura, CtaPago FROM FacturasCompras")), J(QStringList{QStringLiteral("1000|210|R15|15|150|1|1060|T1")}));
    EXPECT_EQ(J(Filas("SELECT NumeroVto, ImporteInicial, FechaVto, CCC, IBAN, Swift FROM Efectos ORDER BY NumeroVto")), J((QStringList{QStringLiteral("1|354|05-05-2026|21000418450200051332|ES9121000418450200051332|CAIXESBBXXX"),
                           QStringLiteral("2|353|20-05-2026|21000418450200051332|ES9121000418450200051332|CAIXESBBXXX"),
                           QStringLiteral("3|353|05-06-2026|21000418450200051332|ES9121000418450200051332|CAIXESBBXXX")})));
}

// Without the supplier's pay days the company's "DiasPago" (two
// characters each) are taken: "0520" is 5 and 20, the same schedule.
TEST_F(FacturarCompras, TheCompanysPayDaysWhenTheSupplierHasNone)
{
    masters::RegistroEmpresaActiva().DiasPago = QStringLiteral("0520");
    Nota("W2", 1, {{"EXE", "1060"}}, "TRES");
    ASSERT_TRUE(Facturar({QStringLiteral("W2")})) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(J(Filas("SELECT ImporteInicial, FechaVto FROM Efectos ORDER BY NumeroVto")), J((QStringList{QStringLiteral("354|05-05-2026"), QStringLiteral("353|20-05-2026"),
                           QStringLiteral("353|05-06-2026")})));
}

// A method of minimum 100 replaced by "DOS" on a total of 80: two
// instalments of "DOS" after its 2.5 % prompt-payment discount (80 - 2 =
// 78, 39 + 39 on 8 April and 8 May), the bill kind of the note's method.
TEST_F(FacturarCompras, AMinimumAmountReplacesThePaymentMethod)
{
    Nota("M1", 1, {{"EXE", "80"}}, "MIN");
    ASSERT_TRUE(Facturar({QStringLiteral("M1")})) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(J(Filas("SELECT FormaPago, ImporteNeto, PorcFinan, ImporteFinan, TotalFactura FROM FacturasCompras")), J(QStringList{QStringLiteral("DOS|80|2.5|2|78")}));
    EXPECT_EQ(J(Filas("SELECT NumeroVto, ImporteInicial, FechaVto, TipoEfecto, FormaPago FROM Efectos ORDER BY NumeroVto")), J((QStringList{QStringLiteral("1|39|08-04-2026|Recibo|DOS"), QStringLiteral("2|39|08-05-2026|Recibo|DOS")})));
}

// Lines totalling -50: one "Abono" bill of situation 2 without payment data.
TEST_F(FacturarCompras, ANegativeTotalMakesOneCreditBill)
{
    Nota("N1", 1, {{"EXE", "-80"}, {"EXE", "30"}}, "30D", 1, QDate(2026, 4, 6), "CtaPago = 'T1'");
    ASSERT_TRUE(Facturar({QStringLiteral("N1")})) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(J(Filas("SELECT NumeroVto, Situacion, TipoEfecto, ImporteInicial, FechaVto, FormaPago, CCC, IBAN, Swift FROM Efectos")), J(QStringList{QStringLiteral("1|2|Abono|-50|08-04-2026|<null>|<null>|<null>|<null>")}));
    EXPECT_EQ(J(Filas("SELECT TotalFactura FROM FacturasCompras")), J(QStringList{QStringLiteral("-50")}));
}

// Every refusal of the notes is listed at once and nothing is written:
// another series and another supplier; a note invoiced already; a note
// that is not conforming; a VAT type at other rates.
TEST_F(FacturarCompras, RefusedNotesListEveryErrorAndWriteNothing)
{
    Nota("R1", 1, {{"GEN", "100"}});
    Nota("R2", 2, {{"GEN", "100"}}, "30D", 2);
    Nota("R3", 1, {{"GEN", "100"}}, "30D", 1, QDate(2026, 4, 6), "Estado = 2, NumFactura = 'FC0099'");
    Nota("R4", 1, {{"GEN", "100"}}, "30D", 1, QDate(2026, 4, 6), "Conforme = 0");
    Nota("R5", 1, {{"GEN", "100"}});
    Exec("UPDATE AlbaranesComprasLin SET IVA = 18 WHERE Numero = 'R5'");
    const QStringList antes = Escrito();
    const struct {
        QStringList notas;
        QStringList errores;
    } casos[] = {
        {{QStringLiteral("R1"), QStringLiteral("R2")},
         {QStringLiteral("Todos los albaranes a facturar deben ser de la misma serie"),
          QStringLiteral("Todos los albaranes a facturar deben ser del mismo Proveedor")}},
        {{QStringLiteral("R1"), QStringLiteral("R3")}, {QStringLiteral("El Albarán: R3 ya esta facturado en la Factura: FC0099")}},
        {{QStringLiteral("R4")},
         {QStringLiteral("Albaran Número: R4 no esta Conforme. Verifique el campo Conforme en la cabercera del albarán.")}},
        {{QStringLiteral("R1"), QStringLiteral("R5")},
         {QStringLiteral("GEN: Los Porcentajes de IVA o RE no coinciden con las demas líneas en el Albarán: R5 Producto: Linea 10000 de R5")}},
        {{QStringLiteral(" ")}, {QStringLiteral("No se han suministrado albaranes para facturar")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.notas.join(u',').toStdString());
        EXPECT_FALSE(Facturar(c.notas));
        for (const QString& e : c.errores) EXPECT_TRUE(incidencias.contains(e)) << incidencias.join(u'\n').toStdString();
        EXPECT_EQ(J(Escrito()), J(antes));
    }
}

// A note without payment method, or naming a payment method or a
// withholding type that does not exist, refuses the invoice by name and
// nothing is written. The database's keys refuse such codes on a note, so
// the notes are written around them (a company's data from before the keys
// or from outside the program): the keys of this copy of the database
// turned off on SQLite's connection, dropped on PostgreSQL.
TEST_F(FacturarCompras, AMissingPaymentMethodOrWithholdingTypeRefusesTheNote)
{
    if (conn->Backend() == TkxBackend::SQLite)
        Exec("PRAGMA foreign_keys = OFF");
    else
        Exec("DO $$DECLARE n text; BEGIN FOR n IN SELECT conname FROM pg_constraint WHERE contype = 'f' AND conrelid = "
             "'albaranescomprascab'::regclass AND confrelid IN ('formaspago'::regclass, 'tiposirpf'::regclass) LOOP "
             "EXECUTE 'ALTER TABLE albaranescomprascab DROP CONSTRAINT ' || quote_ident(n); END LOOP; END$$");
    const struct {
        const char* nota;
        const char* formaPago;
        const char* extra;
        const char* error;
    } casos[] = {
        {"M1", "", "", "No hay forma de pago en el albarán: M1"},
        {"M2", "30D", "FormaPago = NULL", "No hay forma de pago en el albarán: M2"},
        {"M3", "NOEX", "", "Forma de Pago: NOEX Inexistente en el albarán: M3"},
        {"M4", "30D", "TipoIRPF = 'R99'", "Tipo IRPF: R99 Inexistente en el albarán: M4"},
    };
    for (const auto& c : casos) Nota(c.nota, 1, {{"GEN", "100"}}, c.formaPago, 1, QDate(2026, 4, 6), c.extra);
    if (conn->Backend() == TkxBackend::SQLite) Exec("PRAGMA foreign_keys = ON");
    const QStringList antes = Escrito();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.error);
        EXPECT_FALSE(Facturar({QString::fromLatin1(c.nota)}));
        EXPECT_TRUE(incidencias.contains(QString::fromUtf8(c.error))) << incidencias.join(u'\n').toStdString();
        EXPECT_EQ(J(Escrito()), J(antes));
    }
}

// A note of the run's own earlier invoice is refused as invoiced too (a
// run of two steps over the same note writes nothing).
TEST_F(FacturarCompras, TheSameNoteInTwoStepsOfARunIsRefused)
{
    Nota("S1", 1, {{"GEN", "100"}});
    const QStringList antes = Escrito();
    TpuFacturar u(nullptr, conn.get());
    u.ShowIncidencesAtEnd = false;
    u.FechaFactura = QDate(2026, 4, 8);
    int paso = 0;
    u.OnNextItem = [&](TkxProcessUnit*, bool& done) {
        done = paso++ == 2;
        u.Albaranes = {QStringLiteral("S1")};
    };
    EXPECT_FALSE(u.Execute(false));
    EXPECT_TRUE(Textos(u.Incidences()).contains(QStringLiteral("El Albarán: S1 ya esta facturado en la Factura: FC0001")));
    EXPECT_EQ(J(Escrito()), J(antes));
}

// The first note's period checks and the Intrastat checks of a note to
// declare: an error rolls the run back; a line without its commodity code
// only warns, and the invoice is made.
TEST_F(FacturarCompras, PeriodAndIntrastatChecks)
{
    KxAltaEmpresa(*conn, 1, QStringLiteral("Compradora SL"), QStringLiteral("B12345674"));
    Exec("INSERT INTO Incoterms (Codigo, Descripcion) VALUES ('EXW', 'En fábrica')");
    Exec("INSERT INTO IntrastatNaturalezaTransaccion (Codigo, Descripcion) VALUES ('11', 'Compra')");
    Exec("INSERT INTO IntrastatModoTransporte (Codigo, Descripcion) VALUES ('3', 'Carretera')");
    Productos({"P1"});
    Nota("I1", 1, {{"GEN", "100"}}, "30D", 1, QDate(2026, 4, 6), "IntrastatDeclarar = 1");
    Exec("UPDATE AlbaranesComprasLin SET Producto = 'P1'");
    const QString declarado = QStringLiteral("PERIODO CERRADO PARA CONTABILIZACIÓN FACTURAS \r\n\r\nNo es posible introducir, modificar "
                                             "o borrar facturas con fecha anterior al 09/04/2026 porque este periodo ya ha sido declarado.");
    const QString incoterms = QStringLiteral("Incoterms (Intrastat): No puede quedarse sin rellenar.");
    const struct {
        std::function<void()> preparar;
        QString error;
    } casos[] = {
        {[] { SetProtectedPeriodDate(QDate(2026, 4, 9)); }, DateToShortText(QDate(2026, 4, 9)) + QStringLiteral(": Periodo Bloqueado")},
        {[this] { masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QStringLiteral("09/04/2026")); },
         declarado},
        {[] {}, incoterms},
    };
    const QStringList antes = Escrito();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.error.toStdString());
        c.preparar();
        EXPECT_FALSE(Facturar({QStringLiteral("I1")}));
        EXPECT_TRUE(incidencias.contains(c.error)) << incidencias.join(u'\n').toStdString();
        EXPECT_EQ(J(Escrito()), J(antes));
        SetProtectedPeriodDate(QDate());
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QString());
    }
    Exec("UPDATE AlbaranesComprasCab SET IncotermsCodigo = 'EXW', IntrastatNaturaleza = '11', IntrastatModoTransporte = '3'");
    EXPECT_TRUE(Facturar({QStringLiteral("I1")})) << incidencias.join(u'\n').toStdString();
    EXPECT_TRUE(incidencias.contains(
        QStringLiteral("Nº de Línea: 10000 - Producto: Linea 10000 de I1. No se ha rellenado el campo Intrastat - Cód. NC")))
        << incidencias.join(u'\n').toStdString();
}

// A counter whose last number was given after the registration date
// refuses the draw: nothing is written and the counter stays.
TEST_F(FacturarCompras, TheCounterKeepsTheChronologicalOrder)
{
    Exec(QStringLiteral("UPDATE Contadores SET FechaUltUsado = %1 WHERE Codigo = 6 AND Serie = 1").arg(Fecha(QDate(2026, 4, 20))));
    Nota("C1", 1, {{"GEN", "100"}});
    const QStringList antes = Escrito();
    EXPECT_FALSE(Facturar({QStringLiteral("C1")}));
    EXPECT_EQ(J(Escrito()), J(antes));
}

// The first note's invoice row of Estado 0 registered on 10 March is
// re-used by a note of 9 March; a note of 11 March is warned and draws.
TEST_F(FacturarCompras, AReversedInvoiceRowIsReusedOnlyWhenNotLaterThanTheNote)
{
    const struct {
        QDate fecha;
        const char* numero;
        bool aviso;
    } casos[] = {{QDate(2026, 3, 9), "FC0050", false}, {QDate(2026, 3, 11), "FC0001", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        Exec("DELETE FROM AlbaranesComprasLin");
        Exec("DELETE FROM AlbaranesComprasCab");
        Exec("DELETE FROM Efectos");
        Exec("DELETE FROM FacturasComprasIVA");
        Exec("DELETE FROM FacturasComprasAlba");
        Exec("DELETE FROM FacturasCompras");
        Exec(QStringLiteral("INSERT INTO FacturasCompras (Empresa, Numero, Serie, Estado, FechaRegistro, Proveedor) VALUES "
                            "(1, 'FC0050', 1, 0, %1, 1)")
                 .arg(Fecha(QDate(2026, 3, 10))));
        Nota("U1", 1, {{"GEN", "100"}}, "30D", 1, c.fecha, "NumFactura = 'FC0050'");
        std::unique_ptr<TpuFacturar> u;
        ASSERT_TRUE(Facturar({QStringLiteral("U1")}, &u)) << incidencias.join(u'\n').toStdString();
        EXPECT_EQ(u->NumFactura, QString::fromLatin1(c.numero));
        EXPECT_EQ(incidencias.contains(QStringLiteral("FC0050: No es posible utilizar este número de factura")), c.aviso);
        EXPECT_EQ(J(Filas(QStringLiteral("SELECT Estado, TotalFactura FROM FacturasCompras WHERE Numero = '%1'")
                            .arg(QString::fromLatin1(c.numero))
                            .toUtf8()
                            .constData())), J(QStringList{QStringLiteral("1|121")}));
    }
}

// The tax identifier of kind 1 must have nine letters and digits; the
// table's verdicts are python-stdnum's (es.nif / es.cif, dots removed:
// only an InvalidLength is a refusal here).
TEST_F(FacturarCompras, TheTaxIdentifierOfKind1HasNineCharacters)
{
    const struct {
        const char* nif;
        bool bien;
    } tabla[] = {
        {"12345678Z", true},   {"12.345.678-Z", true}, {"12345678 Z", true},  {"30000001C", true},   {"30.000.001-C", true},
        {"07654321J", true},   {"07.654.321-J", true}, {"B12345674", true},   {"B-12.345.674", true}, {"A58818501", true},
        {"A-58.818.501", true}, {"B1234567", false},    {"B-1.234.567", false}, {"1234567Z", false},   {"123456789Z", false},
        {"B123456740", false}, {"12.345.678", false},
    };
    for (const auto& c : tabla) {
        SCOPED_TRACE(c.nif);
        const QString nif = QString::fromLatin1(c.nif);
        EXPECT_EQ(ErrorNIFFactura(1, nif).isEmpty(), c.bien);
    }
    EXPECT_TRUE(ErrorNIFFactura(0, QString()).isEmpty());
    EXPECT_EQ(ErrorNIFFactura(2, QStringLiteral("  ")), QStringLiteral("El NIF no puede estar en blanco."));
    EXPECT_TRUE(ErrorNIFFactura(2, QStringLiteral("X12")).isEmpty());
    // On an invoice the error rolls the run back.
    Nota("T1", 1, {{"GEN", "100"}}, "30D", 1, QDate(2026, 4, 6), "NIF = 'B-1.234.567'");
    EXPECT_FALSE(Facturar({QStringLiteral("T1")}));
    EXPECT_TRUE(incidencias.contains(QStringLiteral("Factura: FC0001 NIF o Tipo identificación Incorrecto: B-1.234.567")));
    EXPECT_EQ(J(Filas("SELECT COUNT(*) FROM FacturasCompras")), J(QStringList{QStringLiteral("0")}));
}

// The undo: the invoices of a month invoiced and reversed leave the notes,
// bills and links row by row as they were; the counter stays.
TEST_F(FacturarCompras, ReversingTheInvoicesRestoresEveryRow)
{
    Nota("V1", 1, {{"GEN", "100"}});
    Nota("V2", 1, {{"RED", "50"}});
    Nota("V3", 2, {{"GEN", "10"}}, "TRES");
    const QStringList antes = Escrito();
    ASSERT_TRUE(Facturar({QStringLiteral("V1"), QStringLiteral("V2")}));
    ASSERT_TRUE(Facturar({QStringLiteral("V3")}));
    ASSERT_EQ(Filas("SELECT COUNT(*) FROM Efectos"), QStringList{QStringLiteral("4")});
    TpuRetrocederFactura r(nullptr, conn.get());
    EXPECT_TRUE(r.Retroceder(QStringLiteral("FC0002")));
    EXPECT_TRUE(r.Retroceder(QStringLiteral("FC0001")));
    QStringList despues = Escrito();
    QStringList esperado = antes;
    esperado.replace(esperado.indexOf(QStringLiteral("1|FC0000")), QStringLiteral("1|FC0002"));
    EXPECT_EQ(J(despues), J(esperado));
    // A second call for the same number runs again and is refused.
    EXPECT_FALSE(r.Retroceder(QStringLiteral("FC0001")));
    EXPECT_TRUE(Textos(r.Proceso()->Incidences()).contains(QStringLiteral("FC0001 Número de factura inexistente")));
}

// The undo's refusals, each leaving everything as it was: a remitted bill,
// a credit bill cancelled by another invoice, an invoice of Estado 0, the
// rights; a printed bill only warns.
TEST_F(FacturarCompras, TheUndoRefusesAndWarns)
{
    Nota("X1", 1, {{"GEN", "100"}});
    ASSERT_TRUE(Facturar({QStringLiteral("X1")}));
    const struct {
        const char* preparar;
        const char* error;
        bool usuario, borrar, restringida;
    } casos[] = {
        {"UPDATE Efectos SET Remesa = 'R7'", "FC0001 Factura con Efectos Remesados.", false, true, true},
        {"UPDATE Efectos SET Situacion = 2, Cancelado = 1", "FC0001 Factura Abono cancelada por otra factura", false, true, true},
        {"UPDATE FacturasCompras SET Estado = 0", "FC0001 Ya esta Retrocedida.", false, true, true},
        {"", "No tiene permiso para realizar esta acción", true, false, true},
        {"", "No tiene permiso para realizar esta acción", true, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.error);
        if (*c.preparar) Exec(c.preparar);
        const QStringList antes = Escrito();
        Session().UserLoggedIn = c.usuario;
        Session().UserCanDelete = c.borrar;
        Session().UserRestrictedAreaAccess = c.restringida;
        TpuRetrocesoFacturacion u(nullptr, conn.get());
        u.ShowIncidencesAtEnd = false;
        u.Factura = QStringLiteral("FC0001");
        EXPECT_FALSE(u.Execute(true));
        EXPECT_TRUE(Textos(u.Incidences()).contains(QString::fromUtf8(c.error))) << Textos(u.Incidences()).join(u'\n').toStdString();
        EXPECT_EQ(J(Escrito()), J(antes));
        Session().UserLoggedIn = false;
        Exec("UPDATE Efectos SET Remesa = NULL, Situacion = 0, Cancelado = 0");
        Exec("UPDATE FacturasCompras SET Estado = 1");
    }
    Exec("UPDATE Efectos SET Estado = 1");
    TpuRetrocesoFacturacion u(nullptr, conn.get());
    u.ShowIncidencesAtEnd = false;
    u.Factura = QStringLiteral("FC0001");
    EXPECT_TRUE(u.Execute(true));
    EXPECT_TRUE(Textos(u.Incidences()).contains(QStringLiteral("FC0001 Efectos Impresos.")));
    EXPECT_EQ(J(Filas("SELECT Estado, NumFactura FROM AlbaranesComprasCab")), J(QStringList{QStringLiteral("0|<null>")}));
}

// The undo told the run's invoices beforehand (as the reversal wizard does)
// reads and deletes them a batch at a time; it refuses, warns and rolls
// back as the undo of one invoice a step does. 205 invoices, one a note:
// more than one batch. Each refusal is run both ways on the same rows.
TEST_F(FacturarCompras, AnUndoOfNamedInvoicesRefusesAndReversesAsOneByOne)
{
    constexpr int kFacturas = 205;
    QStringList notas, facturas;
    for (int i = 1; i <= kFacturas; ++i) {
        const QByteArray nota = QStringLiteral("L%1").arg(i, 3, 10, QChar(u'0')).toLatin1();
        Nota(nota.constData(), 1 + i % 2, {{i % 3 ? "GEN" : "RED", "10"}}, i % 4 ? "30D" : "TRES");
        notas << QString::fromLatin1(nota);
        facturas << QStringLiteral("FC%1").arg(i, 4, 10, QChar(u'0'));
    }
    const QStringList antes = Escrito();
    {
        TpuFacturar u(nullptr, conn.get());
        u.ShowIncidencesAtEnd = false;
        u.AlbaranesDelProceso = notas;
        u.FraProveedor = QStringLiteral("P-77");
        u.FechaFactura = QDate(2026, 4, 8);
        u.FechaRegistro = QDate(2026, 4, 9);
        qsizetype siguiente = 0;
        u.OnNextItem = [&](TkxProcessUnit*, bool& done) {
            done = siguiente >= notas.size();
            if (!done) u.Albaranes = {notas.at(siguiente++)};
        };
        ASSERT_TRUE(u.Execute(false)) << J(Textos(u.Incidences()));
    }
    ASSERT_EQ(J(Filas("SELECT MIN(Numero), MAX(Numero), COUNT(*) FROM FacturasCompras")), "FC0001|FC0205|205");
    Exec("UPDATE Efectos SET Estado = 1 WHERE Factura = 'FC0002'");
    const auto deshacer = [&](const QStringList& lista, bool nombradas, QStringList& textos) {
        TpuRetrocesoFacturacion u(nullptr, conn.get());
        u.ShowIncidencesAtEnd = false;
        if (nombradas) u.FacturasDelProceso = lista;
        qsizetype siguiente = 0;
        u.OnNextItem = [&](TkxProcessUnit*, bool& done) {
            done = siguiente >= lista.size();
            if (!done) u.Factura = lista.at(siguiente++);
        };
        const bool ok = u.Execute(false);
        textos = Textos(u.Incidences());
        return ok;
    };
    QStringList alReves = facturas;
    std::reverse(alReves.begin(), alReves.end());
    const struct {
        const char* nombre;
        const char* preparar;
        QStringList lista;
        const char* error;
    } rechazos[] = {
        {"a remitted bill in the second batch", "UPDATE Efectos SET Remesa = 'R7' WHERE Factura = 'FC0203'", facturas,
         "FC0203 Factura con Efectos Remesados."},
        {"a credit cancelled by another invoice", "UPDATE Efectos SET Situacion = 2, Cancelado = 1 WHERE Factura = 'FC0100'", alReves,
         "FC0100 Factura Abono cancelada por otra factura"},
        {"an invoice reversed already", "UPDATE FacturasCompras SET Estado = 0 WHERE Numero = 'FC0201'", facturas,
         "FC0201 Ya esta Retrocedida."},
        {"an invoice named twice", "", {QStringLiteral("FC0004"), QStringLiteral("FC0002"), QStringLiteral("FC0004")},
         "FC0004 Número de factura inexistente"},
        {"an invoice that does not exist", "", {QStringLiteral("FC0002"), QStringLiteral("FC0999"), QStringLiteral("FC0003")},
         "FC0999 Número de factura inexistente"},
    };
    for (const auto& r : rechazos) {
        SCOPED_TRACE(r.nombre);
        if (*r.preparar) Exec(r.preparar);
        const QStringList escrito = Escrito();
        QStringList unaAUna, porLotes;
        EXPECT_FALSE(deshacer(r.lista, false, unaAUna));
        EXPECT_EQ(J(Escrito()), J(escrito));
        EXPECT_FALSE(deshacer(r.lista, true, porLotes));
        EXPECT_EQ(J(Escrito()), J(escrito));
        EXPECT_EQ(J(porLotes), J(unaAUna));
        EXPECT_TRUE(porLotes.contains(QString::fromUtf8(r.error))) << J(porLotes);
        EXPECT_TRUE(porLotes.contains(QStringLiteral("FC0002 Efectos Impresos."))) << J(porLotes);
        EXPECT_TRUE(porLotes.contains(QStringLiteral("Proceso Abortado!"))) << J(porLotes);
        Exec("UPDATE Efectos SET Remesa = NULL, Situacion = 0, Cancelado = 0");
        Exec("UPDATE FacturasCompras SET Estado = 1");
    }
    // Every invoice reversed, the last first: the notes, bills and links as
    // before the invoicing, the counter where the invoicing left it; the
    // printed bill only warned.
    QStringList textos;
    EXPECT_TRUE(deshacer(alReves, true, textos)) << J(textos);
    EXPECT_EQ(J(textos), "FC0002 Efectos Impresos.");
    QStringList esperado = antes;
    esperado.replace(esperado.indexOf(QStringLiteral("1|FC0000")), QStringLiteral("1|FC0205"));
    EXPECT_EQ(J(Escrito()), J(esperado));
}

// The note's "Facturar..." finds this unit by its class name (registered
// again here: another test's stand-in may have taken the name meanwhile).
TEST_F(FacturarCompras, TheNotesInvoicingIsRegisteredByClassName)
{
    RegistrarFacturarComprasDelPrograma();
    Nota("K1", 1, {{"GEN", "100"}});
    std::unique_ptr<TkxFacturarAlbaranesCompras> u(CrearFacturarCompras(kClaseFacturarCompras, nullptr, conn.get()));
    u->ShowIncidencesAtEnd = false;
    u->SetAlbaranes({QStringLiteral("K1")});
    u->SetNumeroFacturaProveedor(QStringLiteral("P-1"));
    u->SetFechaFactura(QDate(2026, 4, 8));
    ASSERT_TRUE(u->Execute(true));
    EXPECT_EQ(u->NumeroFactura(), QStringLiteral("FC0001"));
    EXPECT_EQ(J(Filas("SELECT Estado, NumFactura FROM AlbaranesComprasCab")), J(QStringList{QStringLiteral("2|FC0001")}));
}

// With data changes audited, every row the invoicing and its undo write by
// their own statements gets its audit row, as a component's save would.
TEST_F(FacturarCompras, InvoicingAndUndoLeaveTheirAuditTrail)
{
    Nota("D1", 1, {{"GEN", "100"}, {"RED", "50"}});
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    ASSERT_TRUE(Facturar({QStringLiteral("D1")})) << incidencias.join(u'\n').toStdString();
    const char* porTabla = "SELECT TableName, Action, COUNT(*) FROM _Audit GROUP BY TableName, Action ORDER BY TableName, Action";
    EXPECT_EQ(J(Filas(porTabla)), "AlbaranesComprasCab|1|1 / Efectos|0|1 / FacturasCompras|0|1 / FacturasComprasAlba|0|1 / FacturasComprasIVA|0|2");
    Exec("DELETE FROM _Audit");
    TpuRetrocederFactura r(nullptr, conn.get());
    EXPECT_TRUE(r.Retroceder(QStringLiteral("FC0001")));
    AuditWriter()->SetConnection(nullptr);
    EXPECT_EQ(J(Filas(porTabla)), "AlbaranesComprasCab|1|1 / Efectos|2|1 / FacturasCompras|2|1 / FacturasComprasAlba|2|1 / FacturasComprasIVA|2|2");
}

} // namespace
