// The entries of collections, unpaid returns and payments on a real
// database, once per backend: their lines in order with their concepts and
// documents, the origin of each entry, the discounted remittance, the
// cash-basis VAT lines, the charges of a return, the undo, the account
// items, the draft with analytics, and what a refusal (the question
// cancelled, the diagnosis, the company's rights) leaves once the caller
// rolls back. Amounts and lines were worked out by hand.
#include "treasuryDatabase.h"

#include "accounting/qzIVACaja.h"
#include "framework/data/kxExceptions.h"
#include "masters/qzParametrosEmpresa.h"
#include "support/kxPostingChart.h"
#include "support/kxTestQuestions.h"
#include "treasury/qzAsientoCarteraPagos.h"
#include "treasury/qzAsientoCarteraVentas.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

using treasury::TAsientoCobro;
using treasury::TAsientoImpagoCobro;
using treasury::TAsientoPago;

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

class AsientoCartera : public TreasuryDatabase {
protected:
    void SetUp() override
    {
        TreasuryDatabase::SetUp();
        Insert(QStringLiteral("Clientes"), {{"Codigo", 1},
                                            {"Nombre", QStringLiteral("Bar Pepe")},
                                            {"NombreFiscal", QStringLiteral("José Pérez S.L.")},
                                            {"CuentaContable", QStringLiteral("43000001")},
                                            {"NIF", QStringLiteral("12345678Z")},
                                            {"Poblacion", QStringLiteral("Valencia")},
                                            {"RegimenIVA", 7}});
        Insert(QStringLiteral("Clientes"), {{"Codigo", 2},
                                            {"Nombre", QStringLiteral("")},
                                            {"NombreFiscal", QStringLiteral("Comercial Norte S.A.")},
                                            {"CuentaContable", QStringLiteral("43000002")},
                                            {"NIF", QStringLiteral("A58818501")}});
        Insert(QStringLiteral("Proveedores"), {{"Codigo", 1},
                                               {"Nombre", QStringLiteral("Papelería Sol")},
                                               {"NombreFiscal", QStringLiteral("")},
                                               {"CuentaContable", QStringLiteral("40000001")},
                                               {"NIF", QStringLiteral("B00000018")},
                                               {"Telefono1", QStringLiteral("961234567")},
                                               {"Email1", QStringLiteral("sol@example.com")},
                                               {"RegimenIVA", 7}});
        Insert(QStringLiteral("Bancos"), {{"Codigo", QStringLiteral("B1")},
                                          {"Nombre", QStringLiteral("Banco")},
                                          {"CuentaContable", QStringLiteral("57200001")},
                                          {"CuentaEfecDescontados", QStringLiteral("43110001")},
                                          {"CuentaDeudasPorEfectos", QStringLiteral("52080001")}});
        // Book invoices: issued F-1 cash basis 100 + 21, received R-1 cash
        // basis 200 + 42.
        Exec(QStringLiteral(
            "INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Documento, Tipo, "
            "Cuenta, ImporteFactura) VALUES (1, 2025, 1, 1, '2025-03-01', '2025-03-01', 'F-1', 7, '43000001', 121), "
            "(1, 2025, 0, 1, '2025-03-01', '2025-03-01', 'R-1', 7, '40000001', 242)"));
        Exec(QStringLiteral(
            "INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, "
            "CuotaRE) VALUES (1, 2025, 1, 1, 10000, 100, 21, 21, 0, 0), (1, 2025, 0, 1, 10000, 200, 21, 42, 0, 0)"));
        const QSet<QString> cuentas{QStringLiteral("43000001"), QStringLiteral("43000002"), QStringLiteral("40000001"),
                                    QStringLiteral("57200001"), QStringLiteral("43110001"), QStringLiteral("52080001"),
                                    QStringLiteral("62600001"), QStringLiteral("47701001"), QStringLiteral("47700001"),
                                    QStringLiteral("47201001"), QStringLiteral("47200001")};
        KxAddPostingChart(*conn, 1, 2025, cuentas);
        KxAddPostingChart(*conn, 2, 2025, cuentas);
    }
    // A bill: to collect of customer 1 (cartera 0) or to pay of supplier 1,
    // collected or paid on 14 March 2025 by bank account; `factura` links
    // it to the book invoice 1 of its book.
    void Efecto(int numero, int cartera, const char* nombre, const char* documento, const char* importe,
                const QDate& vto, bool factura = false, const char* cuenta = nullptr, int serie = 1)
    {
        const QString deCuenta = cuenta ? QString::fromLatin1(cuenta)
                                        : cartera == 0 ? QStringLiteral("43000001") : QStringLiteral("40000001");
        Insert(QStringLiteral("Efectos"),
               {{"Numero", numero},
                {"Cartera", cartera},
                {"Cuenta", deCuenta},
                {"ClienteProveedor", 1},
                {"Nombre", QString::fromUtf8(nombre)},
                {"Documento", QString::fromLatin1(documento)},
                {"Serie", serie},
                {"ImporteInicial", M(importe)},
                {"ImportePdte", M(importe)},
                {"FechaVto", QDateTime(vto, QTime())},
                {"FechaCobroPago", QDateTime(QDate(2025, 3, 14), QTime())},
                {"MedioCobroPago", 0},
                {"FraContableEjercicio", factura ? Variant(2025) : Variant()},
                {"FraContableLibro", factura ? Variant(cartera == 0 ? 1 : 0) : Variant()},
                {"FraContableNumero", factura ? Variant(1) : Variant()}});
    }
    // The lines of the entry: account, side, amount, concept, document, bill.
    QStringList Lineas(const accounting::TAsientoContabilizado& r)
    {
        return Rows(QStringLiteral("SELECT Cuenta, Signo, Importe, Concepto, Documento, Efecto FROM ZEVAsientosLin "
                                   "WHERE Empresa = %1 AND Ejercicio = %2 AND Numero = %3 ORDER BY Linea")
                        .arg(r.Empresa)
                        .arg(r.Ejercicio)
                        .arg(r.Numero));
    }
    // The header: state, origin, origin document.
    QStringList Cabecera(const accounting::TAsientoContabilizado& r)
    {
        return Rows(QStringLiteral("SELECT Estado, Origen, OrigenDocumento FROM ZEVAsientosCab "
                                   "WHERE Empresa = %1 AND Ejercicio = %2 AND Numero = %3")
                        .arg(r.Empresa)
                        .arg(r.Ejercicio)
                        .arg(r.Numero));
    }
    // The work inside the caller's transaction, committed when it returns,
    // rolled back (and its message returned) when it throws.
    QString EnTransaccion(const std::function<void()>& work)
    {
        conn->BeginTrans();
        try {
            work();
        } catch (const EkxBase& e) {
            conn->RollbackTrans();
            return e.Message().isEmpty() ? QStringLiteral("(silencio)") : e.Message();
        }
        conn->CommitTrans();
        return QString();
    }
    // What a refused collection must leave untouched.
    QStringList Huella()
    {
        return Rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM ZEVAsientosCab), (SELECT COUNT(*) FROM ZEVAsientosLin), "
                                   "(SELECT COUNT(*) FROM ZEVFacturasIVACaja), "
                                   "(SELECT COUNT(*) FROM Efectos WHERE FraContableIVACajaLinea IS NOT NULL), "
                                   "(SELECT SUM(ContadorAsientos) FROM ZEVEjercicios)"));
    }
    void TearDown() override
    {
        // Every entry the case posted balances as a journal for hledger.
        EXPECT_EQ(HledgerRechaza(), QString());
        TreasuryDatabase::TearDown();
    }
    // The kept balance sums per sub-account and period against the same sums
    // grouped here over the lines joined to their headers: the rows each
    // side has and the other lacks.
    QStringList SumasDesiguales()
    {
        const QString sumas = QStringLiteral(
            "SELECT Empresa, Ejercicio, Estado, Cuenta, Mes, ROUND(Debe, 4), ROUND(Haber, 4), Apuntes "
            "FROM ZEVSubcuentasSaldosMes WHERE Apuntes <> 0");
        const QString lineas = QStringLiteral(
            "SELECT l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, c.Mes, ROUND(SUM(l.Debe), 4), ROUND(SUM(l.Haber), 4), "
            "COUNT(*) FROM ZEVAsientosLin l JOIN ZEVAsientosCab c ON c.Empresa = l.Empresa AND c.Ejercicio = l.Ejercicio "
            "AND c.Numero = l.Numero GROUP BY l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, c.Mes");
        return Rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM (%1 EXCEPT %2) a), (SELECT COUNT(*) FROM (%2 EXCEPT %1) b)")
                        .arg(sumas, lineas));
    }
    static QString Nombre19(const char* nombre) { return QString::fromUtf8(nombre).left(19).leftJustified(19, u' '); }
};

// The collections of two bills of one customer: single, as a remittance,
// and as a discounted remittance.
TEST_F(AsientoCartera, CollectionsOfTwoBills)
{
    Efecto(11, 0, "BAR PEPE", "F-100", "100", QDate(2025, 4, 30));
    Efecto(12, 0, "Bar Pepe", "F-101", "50", QDate(2025, 5, 31));
    const QString cliente1 = QStringLiteral("43000001|H|100|COBRO FACTURA VTO: 30-04-25|F-100|11");
    const QString cliente2 = QStringLiteral("43000001|H|50|COBRO FACTURA VTO: 31-05-25|F-101|12");
    struct Caso {
        const char* nombre;
        QString remesa;
        bool descuento;
        QStringList lineas;
        QStringList cabecera;
    };
    const QList<Caso> casos = {
        {"single bills",
         QString(),
         false,
         {cliente1, cliente2, QStringLiteral("57200001|D|150|Bar Pepe|F-101|<null>")},
         {QStringLiteral("1|3|12")}},
        {"remittance", QStringLiteral("R-7"), false,
         {cliente1, cliente2, QStringLiteral("57200001|D|150|REMESA COBRO 14-03-25|R-7|<null>")},
         {QStringLiteral("1|5|R-7")}},
        {"discounted remittance", QStringLiteral("R-8"), true,
         {cliente1, QStringLiteral("43110001|D|100|%1 30/04/2025|F-100|<null>").arg(Nombre19("BAR PEPE")),
          QStringLiteral("52080001|H|100|%1 30/04/2025|F-100|<null>").arg(Nombre19("BAR PEPE")), cliente2,
          QStringLiteral("43110001|D|50|%1 31/05/2025|F-101|<null>").arg(Nombre19("Bar Pepe")),
          QStringLiteral("52080001|H|50|%1 31/05/2025|F-101|<null>").arg(Nombre19("Bar Pepe")),
          QStringLiteral("57200001|D|150|REMESA COBRO 14-03-25|R-8|<null>")},
         {QStringLiteral("1|5|R-8")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TAsientoCobro cobro(&owner, conn.get());
        cobro.Fecha = QDate(2025, 3, 14);
        cobro.Banco = QStringLiteral("B1");
        cobro.Efectos = QStringList{QStringLiteral("11"), QStringLiteral("12")};
        cobro.Remesa = caso.remesa;
        cobro.FechaRemesa = QDate(2025, 3, 14);
        cobro.Descuento = caso.descuento;
        EXPECT_EQ(EnTransaccion([&] { cobro.Contabilizar(); }), QString());
        EXPECT_EQ(cobro.Resultado.Empresa, 1);
        EXPECT_EQ(Lineas(cobro.Resultado), caso.lineas);
        EXPECT_EQ(Cabecera(cobro.Resultado), caso.cabecera);
    }
    // Neither bill is of a book invoice: no VAT was moved.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasIVACaja")), QStringList{QStringLiteral("0")});
}

// A bill of half the cash-basis invoice moves half its VAT; the draft with
// analytics on.
TEST_F(AsientoCartera, CashBasisBillMovesItsShareOfTheVAT)
{
    Efecto(11, 0, "Bar Pepe", "F-1", "60.50", QDate(2025, 4, 30), true);
    masters::RegistroEmpresaActiva().ContableAnaliticaActivada = true;
    TAsientoCobro cobro(&owner, conn.get());
    cobro.Fecha = QDate(2025, 3, 14);
    cobro.Banco = QStringLiteral("B1");
    cobro.Efectos = QStringList{QStringLiteral("11")};
    EXPECT_EQ(EnTransaccion([&] { cobro.Contabilizar(); }), QString());
    EXPECT_EQ(Lineas(cobro.Resultado),
              (QStringList{QStringLiteral("43000001|H|60.5|COBRO FACTURA VTO: 30-04-25|F-1|11"),
                           QStringLiteral("47701001|D|10.5|Bar Pepe|F-1|<null>"),
                           QStringLiteral("47700001|H|10.5|Bar Pepe|F-1|<null>"),
                           QStringLiteral("57200001|D|60.5|Bar Pepe|F-1|<null>")}));
    // Analytics on: the entry waits in the draft.
    EXPECT_EQ(Cabecera(cobro.Resultado), QStringList{QStringLiteral("0|3|11")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Lin, Base, IVA, Efecto FROM ZEVFacturasIVACaja")),
              QStringList{QStringLiteral("1|50|10.5|11")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT FraContableIVACajaLinea FROM Efectos")), QStringList{QStringLiteral("1")});
}

// A remittance of more bills than one read takes (500): the second read's
// bill of the cash-basis invoice the first read's bill half collected
// takes the invoice's other half and the next movement line, its customer
// (met only there) gets his account item, and a bill missing from the
// second read refuses the whole remittance. Then the undo of the
// remittance takes both movements back.
TEST_F(AsientoCartera, RemittanceOfMoreBillsThanOneRead)
{
    QStringList efectos;
    Efecto(1000, 0, "Bar Pepe", "F-1", "60.50", QDate(2025, 4, 30), true);
    efectos << QStringLiteral("1000");
    for (int n = 1001; n < 1500; ++n) {
        Efecto(n, 0, "Bar Pepe", "F-2", "1", QDate(2025, 4, 30));
        efectos << QString::number(n);
    }
    Efecto(1500, 0, "Comercial Norte", "F-1", "60.50", QDate(2025, 5, 31), true, "43000002");
    efectos << QStringLiteral("1500");
    const QStringList antes = Huella();
    {
        TAsientoCobro cobro(&owner, conn.get());
        cobro.Fecha = QDate(2025, 3, 14);
        cobro.Banco = QStringLiteral("B1");
        cobro.Efectos = efectos;
        cobro.Efectos.insert(501, QStringLiteral("9999"));
        cobro.Remesa = QStringLiteral("R-9");
        cobro.FechaRemesa = QDate(2025, 3, 14);
        EXPECT_FALSE(EnTransaccion([&] { cobro.Contabilizar(); }).isEmpty());
        EXPECT_EQ(Huella(), antes);
    }
    TAsientoCobro cobro(&owner, conn.get());
    cobro.Fecha = QDate(2025, 3, 14);
    cobro.Banco = QStringLiteral("B1");
    cobro.Efectos = efectos;
    cobro.Remesa = QStringLiteral("R-9");
    cobro.FechaRemesa = QDate(2025, 3, 14);
    ASSERT_EQ(EnTransaccion([&] { cobro.Contabilizar(); }), QString());
    const QStringList lineas = Lineas(cobro.Resultado);
    // A line per bill, two VAT lines for each of the two halves, the bank's.
    ASSERT_EQ(lineas.size(), 501 + 2 * 2 + 1);
    EXPECT_EQ(lineas.mid(0, 3), (QStringList{QStringLiteral("43000001|H|60.5|COBRO FACTURA VTO: 30-04-25|F-1|1000"),
                                             QStringLiteral("47701001|D|10.5|Bar Pepe|F-1|<null>"),
                                             QStringLiteral("47700001|H|10.5|Bar Pepe|F-1|<null>")}));
    EXPECT_EQ(lineas.mid(502),
              (QStringList{QStringLiteral("43000002|H|60.5|COBRO FACTURA VTO: 31-05-25|F-1|1500"),
                           QStringLiteral("47701001|D|10.5|Comercial Norte|F-1|<null>"),
                           QStringLiteral("47700001|H|10.5|Comercial Norte|F-1|<null>"),
                           // 60.50 + 499 bills of 1 + 60.50
                           QStringLiteral("57200001|D|620|REMESA COBRO 14-03-25|R-9|<null>")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Lin, Base, IVA, Efecto FROM ZEVFacturasIVACaja ORDER BY Lin")),
              (QStringList{QStringLiteral("1|50|10.5|1000"), QStringLiteral("2|50|10.5|1500")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, FraContableIVACajaLinea FROM Efectos WHERE FraContableIVACajaLinea "
                                  "IS NOT NULL ORDER BY Numero")),
              (QStringList{QStringLiteral("1000|1"), QStringLiteral("1500|2")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Titulo, GestionCodigo FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta "
                                  "IN ('43000001', '43000002') ORDER BY Cuenta")),
              (QStringList{QStringLiteral("43000001|José Pérez S.L.|1"), QStringLiteral("43000002|Comercial Norte S.A.|2")}));
    // The balance sums the entry moved equal its lines.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVSubcuentasSaldosMes WHERE Apuntes <> 0")),
              QStringList{QStringLiteral("5")});
    EXPECT_EQ(SumasDesiguales(), QStringList{QStringLiteral("0|0")});

    EXPECT_EQ(EnTransaccion([&] { cobro.Anular(1, cobro.Resultado.Ejercicio, cobro.Resultado.Numero); }), QString());
    EXPECT_EQ(Cabecera(cobro.Resultado), QStringList());
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasIVACaja")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Efectos WHERE FraContableIVACajaLinea IS NOT NULL")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(SumasDesiguales(), QStringList{QStringLiteral("0|0")});
}

// The unpaid return of a collected bill, its charges to the customer or to
// an expense account, and its cash-basis VAT moved back.
TEST_F(AsientoCartera, UnpaidReturnWithCharges)
{
    Efecto(21, 0, "Bar Pepe", "F-200", "200", QDate(2025, 4, 30));
    Efecto(22, 0, "Bar Pepe", "F-1", "60.50", QDate(2025, 4, 30), true);
    struct Caso {
        const char* nombre;
        int efecto;
        bool aCliente;
        QStringList lineas;
    };
    const QList<Caso> casos = {
        {"charges to the customer", 21, true,
         {QStringLiteral("43000001|D|200|IMPAGO FACTURA VTO: 30-04-25|F-200|21"),
          QStringLiteral("43000001|D|3|GASTOS IMPAGO: Bar Pepe|F-200|<null>"),
          QStringLiteral("57200001|H|200|IMPAGO: Bar Pepe|F-200|<null>"), QStringLiteral("57200001|H|3|IMPAGO: Bar Pepe|F-200|<null>")}},
        {"charges to the expense account, cash-basis VAT moved back", 22, false,
         {QStringLiteral("43000001|D|60.5|IMPAGO FACTURA VTO: 30-04-25|F-1|22"),
          QStringLiteral("62600001|D|3|GASTOS IMPAGO: Bar Pepe|F-1|<null>"),
          QStringLiteral("47701001|D|-10.5|Bar Pepe|F-1|<null>"), QStringLiteral("47700001|H|-10.5|Bar Pepe|F-1|<null>"),
          QStringLiteral("57200001|H|60.5|IMPAGO: Bar Pepe|F-1|<null>"), QStringLiteral("57200001|H|3|IMPAGO: Bar Pepe|F-1|<null>")}},
    };
    // Bill 22 was collected first (its VAT 10.50 recorded).
    {
        TAsientoCobro cobro(&owner, conn.get());
        cobro.Banco = QStringLiteral("B1");
        cobro.Fecha = QDate(2025, 3, 14);
        cobro.Efectos = QStringList{QStringLiteral("22")};
        ASSERT_EQ(EnTransaccion([&] { cobro.Contabilizar(); }), QString());
    }
    Exec(QStringLiteral("UPDATE Efectos SET FechaImpago = '2025-03-20'"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TAsientoImpagoCobro impago(&owner, conn.get());
        impago.Fecha = QDate(2025, 3, 20);
        impago.Banco = QStringLiteral("B1");
        impago.Efecto = caso.efecto;
        impago.GastosImpago = M("3");
        impago.GastosACliente = caso.aCliente;
        impago.CuentaGastos = QStringLiteral("62600001");
        EXPECT_EQ(EnTransaccion([&] { impago.Contabilizar(); }), QString());
        EXPECT_EQ(Lineas(impago.Resultado), caso.lineas);
        EXPECT_EQ(Cabecera(impago.Resultado), QStringList{QStringLiteral("1|3|%1").arg(caso.efecto)});
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT Lin, Fecha, Base, IVA, Medio, Comentario FROM ZEVFacturasIVACaja ORDER BY Lin")),
              (QStringList{QStringLiteral("1|14-03-2025|50|10.5|0|<null>"),
                           QStringLiteral("2|20-03-2025|-50|-10.5|2|Impagado")}));
}

// Payments of three bills: single (origin 4, mended) and as a payment run.
TEST_F(AsientoCartera, PaymentsOfThreeBills)
{
    Efecto(31, 1, "Papelería Sol", "P-1", "10", QDate(2025, 4, 1));
    Efecto(32, 1, "Papelería Sol", "P-2", "20", QDate(2025, 4, 2));
    Efecto(33, 1, "Papelería Sol", "R-1", "121", QDate(2025, 4, 3), true);
    const QStringList proveedor = {QStringLiteral("40000001|D|10|PAGO FACTURA VTO: 01-04-25|P-1|31"),
                                   QStringLiteral("40000001|D|20|PAGO FACTURA VTO: 02-04-25|P-2|32"),
                                   QStringLiteral("40000001|D|121|PAGO FACTURA VTO: 03-04-25|R-1|33")};
    const QStringList iva = {QStringLiteral("47201001|H|21|Papelería Sol|R-1|<null>"),
                             QStringLiteral("47200001|D|21|Papelería Sol|R-1|<null>")};
    {
        TAsientoPago pago(&owner, conn.get());
        pago.Fecha = QDate(2025, 3, 14);
        pago.Banco = QStringLiteral("B1");
        pago.Efectos = QStringList{QStringLiteral("31"), QStringLiteral("32"), QStringLiteral("33")};
        EXPECT_EQ(EnTransaccion([&] { pago.Contabilizar(); }), QString());
        EXPECT_EQ(Lineas(pago.Resultado),
                  (QStringList{proveedor[0], QStringLiteral("57200001|H|10|Papelería Sol|P-1|<null>"), proveedor[1],
                               QStringLiteral("57200001|H|20|Papelería Sol|P-2|<null>"), proveedor[2], iva[0], iva[1],
                               QStringLiteral("57200001|H|121|Papelería Sol|R-1|<null>")}));
        // Single payments come from the bills' portfolio: the last bill.
        EXPECT_EQ(Cabecera(pago.Resultado), QStringList{QStringLiteral("1|4|33")});
        // The supplier's account item: the trade name for the blank fiscal one.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Titulo, NombreComercial, GestionFicha, GestionCodigo, NIF, Telefono1, EMail1, "
                                      "RegimenIVA FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta = '40000001'")),
                  QStringList{QStringLiteral("Papelería Sol|Papelería Sol|2|1|B00000018|961234567|sol@example.com|7")});
        pago.Anular(pago.Resultado.Empresa, pago.Resultado.Ejercicio, pago.Resultado.Numero);
        EXPECT_EQ(Cabecera(pago.Resultado), QStringList());
    }
    Exec(QStringLiteral("UPDATE Efectos SET FechaCobroPago = '2025-03-15'"));
    TAsientoPago remesa(&owner, conn.get());
    remesa.Fecha = QDate(2025, 3, 15);
    remesa.Banco = QStringLiteral("B1");
    remesa.Efectos = QStringList{QStringLiteral("31"), QStringLiteral("32"), QStringLiteral("33")};
    remesa.EsRemesa = true;
    remesa.Documento = QStringLiteral("RP-4");
    EXPECT_EQ(EnTransaccion([&] { remesa.Contabilizar(); }), QString());
    EXPECT_EQ(Lineas(remesa.Resultado), (QStringList{proveedor[0], proveedor[1], proveedor[2], iva[0], iva[1],
                                                     QStringLiteral("57200001|H|151|REMESA PAGOS|RP-4|<null>")}));
    EXPECT_EQ(Cabecera(remesa.Resultado), QStringList{QStringLiteral("1|6|RP-4")});
    // The undone payment's movement is gone; the run's is the one left.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Lin, Fecha, IVA FROM ZEVFacturasIVACaja")),
              QStringList{QStringLiteral("1|15-03-2025|21")});
}

// The undo of a collection: refused for a bill returned unpaid, nothing
// changed; otherwise the movements and the entry go.
TEST_F(AsientoCartera, UndoOfACollection)
{
    Efecto(11, 0, "Bar Pepe", "F-1", "60.50", QDate(2025, 4, 30), true);
    Efecto(12, 0, "Bar Pepe", "F-1", "60.50", QDate(2025, 5, 31), true);
    TAsientoCobro cobro(&owner, conn.get());
    cobro.Fecha = QDate(2025, 3, 14);
    cobro.Banco = QStringLiteral("B1");
    cobro.Efectos = QStringList{QStringLiteral("11"), QStringLiteral("12")};
    cobro.Remesa = QStringLiteral("R-1");
    cobro.FechaRemesa = QDate(2025, 3, 14);
    ASSERT_EQ(EnTransaccion([&] { cobro.Contabilizar(); }), QString());
    Exec(QStringLiteral("UPDATE Efectos SET ImpagoAsientoEjercicio = 2025, ImpagoAsientoNumero = 9 WHERE Numero = 12"));
    const QStringList antes = Huella();
    EXPECT_EQ(EnTransaccion([&] { cobro.Anular(1, cobro.Resultado.Ejercicio, cobro.Resultado.Numero); }),
              QStringLiteral("Error: Apunte con efecto relacionado con un Impagado en el Asiento: 9"));
    EXPECT_EQ(Huella(), antes);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasIVACaja")), QStringList{QStringLiteral("2")});

    Exec(QStringLiteral("UPDATE Efectos SET ImpagoAsientoEjercicio = NULL, ImpagoAsientoNumero = NULL"));
    EXPECT_EQ(EnTransaccion([&] { cobro.Anular(1, cobro.Resultado.Ejercicio, cobro.Resultado.Numero); }), QString());
    EXPECT_EQ(Cabecera(cobro.Resultado), QStringList());
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasIVACaja")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT FraContableIVACajaLinea FROM Efectos ORDER BY Numero")),
              (QStringList{QStringLiteral("<null>"), QStringLiteral("<null>")}));
}

// The undo of a collection whose movements lie in a declared VAT period is
// refused, nothing changed; once the declared period ends before them, the
// movements and the entry go.
TEST_F(AsientoCartera, UndoOfACollectionInADeclaredPeriod)
{
    Efecto(11, 0, "Bar Pepe", "F-1", "60.50", QDate(2025, 4, 30), true);
    Efecto(12, 0, "Bar Pepe", "F-1", "60.50", QDate(2025, 5, 31), true);
    TAsientoCobro cobro(&owner, conn.get());
    cobro.Fecha = QDate(2025, 3, 14);
    cobro.Banco = QStringLiteral("B1");
    cobro.Efectos = QStringList{QStringLiteral("11"), QStringLiteral("12")};
    cobro.Remesa = QStringLiteral("R-1");
    cobro.FechaRemesa = QDate(2025, 3, 14);
    ASSERT_EQ(EnTransaccion([&] { cobro.Contabilizar(); }), QString());
    const QStringList antes = Huella();
    // The movements are dated 14 March 2025.
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QStringLiteral("14/03/2025"));
    const QString rechazo = EnTransaccion([&] { cobro.Anular(1, cobro.Resultado.Ejercicio, cobro.Resultado.Numero); });
    EXPECT_TRUE(rechazo.startsWith(QStringLiteral("PERIODO CERRADO PARA CONTABILIZACIÓN"))) << rechazo.toStdString();
    EXPECT_EQ(Huella(), antes);

    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QStringLiteral("13/03/2025"));
    EXPECT_EQ(EnTransaccion([&] { cobro.Anular(1, cobro.Resultado.Ejercicio, cobro.Resultado.Numero); }), QString());
    EXPECT_EQ(Cabecera(cobro.Resultado), QStringList());
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasIVACaja")), QStringList{QStringLiteral("0")});
}

// A customer with a blank trade name: his fiscal name is the item's trade
// name; a bill of an account with no customer adds no item.
TEST_F(AsientoCartera, AccountItemsOfTheCustomers)
{
    Efecto(41, 0, "Comercial Norte", "F-300", "80", QDate(2025, 4, 30), false, "43000002");
    Efecto(42, 0, "Bar Pepe", "F-301", "20", QDate(2025, 4, 30));
    Efecto(43, 0, "Bar Pepe", "F-302", "20", QDate(2025, 4, 30));
    Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '43000009', 'Sin cliente')"));
    Efecto(44, 0, "Sin cliente", "F-303", "5", QDate(2025, 4, 30), false, "43000009");
    TAsientoCobro cobro(&owner, conn.get());
    cobro.Fecha = QDate(2025, 3, 14);
    cobro.Banco = QStringLiteral("B1");
    cobro.Efectos = QStringList{QStringLiteral("41"), QStringLiteral("42"), QStringLiteral("43"), QStringLiteral("44")};
    ASSERT_EQ(EnTransaccion([&] { cobro.Contabilizar(); }), QString());
    const accounting::TAsientoCuentas* items = cobro.Asiento().Cuentas();
    ASSERT_NE(items, nullptr);
    QStringList vistos;
    for (int i = 0; i < items->Count(); ++i) {
        const accounting::TAsientoCuenta& c = *items->GetCuenta(i);
        vistos << QStringLiteral("%1|%2|%3|%4").arg(c.Cuenta(), c.Titulo, c.NombreComercial).arg(c.GestionFicha);
    }
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("43000002|Comercial Norte S.A.|Comercial Norte S.A.|1"),
                                   QStringLiteral("43000001|José Pérez S.L.|Bar Pepe|1")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Titulo, NombreComercial, GestionFicha, GestionCodigo FROM ZEVCuentas "
                                  "WHERE Empresa = 1 AND Cuenta IN ('43000001', '43000002', '43000009') ORDER BY Cuenta")),
              (QStringList{QStringLiteral("43000001|José Pérez S.L.|Bar Pepe|1|1"),
                           QStringLiteral("43000002|Comercial Norte S.A.|Comercial Norte S.A.|1|2"),
                           QStringLiteral("43000009|Sin cliente|<null>|<null>|<null>")}));
}

// Refusals inside the caller's transaction leave nothing once it rolls
// back: the question cancelled, the diagnosis' first error, the company the
// user's group may not work in, a missing bill or bank.
TEST_F(AsientoCartera, RefusalsLeaveNothing)
{
    Efecto(11, 0, "Bar Pepe", "F-1", "60.50", QDate(2025, 4, 30), true);
    Exec(QStringLiteral("UPDATE Efectos SET MedioCobroPago = NULL"));
    Efecto(12, 0, "Bar Pepe", "F-500", "50", QDate(2025, 4, 30), false, "43999999");
    Efecto(13, 0, "Bar Pepe", "F-600", "70", QDate(2025, 4, 30), false, nullptr, 3);
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("SerieIVAExento"), QStringLiteral("3"));
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("EmpresaIVAExento"), QStringLiteral("2"));
    Session().UserLoggedIn = true;
    SetCompanyRightCheck([](int empresa) { return empresa != 2; });
    const QStringList antes = Huella();
    const auto cobrar = [&](const QStringList& efectos, const QString& banco = QStringLiteral("B1")) {
        TAsientoCobro cobro(&owner, conn.get());
        cobro.Fecha = QDate(2025, 3, 14);
        cobro.Banco = banco;
        cobro.Efectos = efectos;
        return EnTransaccion([&] { cobro.Contabilizar(); });
    };

    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {-1};
        // The bill of the account outside the chart comes first: the
        // question of the next bill stops the whole collection silently.
        EXPECT_EQ(cobrar({QStringLiteral("12"), QStringLiteral("11")}), QStringLiteral("(silencio)"));
        EXPECT_EQ(preguntas.Asked.size(), 1);
    }
    EXPECT_EQ(Huella(), antes);

    // Analytics off: the diagnosis refuses the account outside the chart.
    const QString diagnosis = cobrar({QStringLiteral("12")});
    EXPECT_FALSE(diagnosis.isEmpty());
    EXPECT_NE(diagnosis, QStringLiteral("(silencio)"));
    EXPECT_EQ(Huella(), antes);

    // Bill 13 is of the exempt series, posted in company 2, which the
    // user's group may not work in.
    EXPECT_EQ(cobrar({QStringLiteral("13")}), kxNoPermissionMessage);
    EXPECT_EQ(CurrentCompany(), 1);
    EXPECT_EQ(Huella(), antes);
    SetCompanyRightCheck(nullptr);
    EXPECT_EQ(cobrar({QStringLiteral("13")}), QString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Origen, OrigenDocumento FROM ZEVAsientosCab")),
              QStringList{QStringLiteral("2|3|13")});

    // Missing bill and bank: the data component's missing-key error.
    EXPECT_FALSE(cobrar({QStringLiteral("99")}).isEmpty());
    EXPECT_FALSE(cobrar({QStringLiteral("13")}, QStringLiteral("NOHAY")).isEmpty());
    TAsientoCobro cobro(&owner, conn.get());
    cobro.Banco = QStringLiteral("B1");
    cobro.Efectos = QStringList{QStringLiteral("99")};
    EXPECT_THROW(cobro.Contabilizar(), EkxDCRecordNotFound);
}

} // namespace
