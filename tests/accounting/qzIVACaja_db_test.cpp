// Cash-basis VAT movements on a real database, once per backend: the share
// of the invoice's base and VAT a bill records, the last bill taking what is
// left, bills of other invoices, the means-of-payment question, the unpaid
// return and the undo with its declared-period refusal. The amounts were
// worked out by hand (121.00 = 100.00 + 21.00 at 21 %), the overshooting pair
// found and checked with Python's decimal module.
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVFacturas.h"
#include "accounting/qzIVACaja.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestEmpresa.h"
#include "support/kxTestQuestions.h"

#include <gtest/gtest.h>

using namespace accounting;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

class IVACaja : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        savedRegistro = masters::RegistroEmpresaActiva();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, portfolio::PortfolioTables());
            CreateTables(c, AccountingTables());
        });
        SetMainConnection(conn.get());
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        masters::RegistroEmpresaActiva().Decimales = 2;
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa 1"), QStringLiteral("B12345674"));
        SetCurrentDateTime(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
        // Invoice 1: issued, cash basis, 100.00 + 21.00. Invoice 2: the same
        // amounts of the normal kind.
        Sql("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Documento, Tipo, "
            "ImporteFactura) VALUES (1, 2025, 1, 1, '2025-03-01', '2025-03-01', 'F-1', 7, 121), "
            "(1, 2025, 1, 2, '2025-03-01', '2025-03-01', 'F-2', 0, 121)");
        Sql("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, "
            "CuotaRE) VALUES (1, 2025, 1, 1, 10000, 100, 21, 21, 0, 0), (1, 2025, 1, 2, 10000, 100, 21, 21, 0, 0)");
        efectos.reset(CreateDataComponent<portfolio::TdcEfectos>(nullptr, conn.get()));
        caja = std::make_unique<TqzZEVRegistrarMovimientoIVACaja>(nullptr, conn.get());
    }
    void TearDown() override
    {
        caja.reset();
        efectos.reset();
        SetCurrentDateTime(QDateTime());
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
        masters::RegistroEmpresaActiva() = savedRegistro;
    }
    void Sql(const char* sql) { conn->ExecuteDirect(QString::fromUtf8(sql)); }
    QStringList Rows(const char* sql) { return KxQueryRows(*conn, QString::fromUtf8(sql), true); }
    // A bill of `importe` of invoice `factura` (0: none), collected on 14
    // March 2025 by bank account (medio -1: no means given); the component
    // stands on it.
    portfolio::TdcEfectos& Efecto(int numero, const char* importe, int factura, int medio = 0)
    {
        efectos->AppendRecord();
        efectos->FieldByName(QStringLiteral("Numero"))->SetAsInteger(numero);
        efectos->FieldByName(QStringLiteral("ImportePdte"))->SetAsCurrency(M(importe));
        efectos->FieldByName(QStringLiteral("Documento"))->SetAsString(QStringLiteral("F-%1").arg(numero));
        efectos->FieldByName(QStringLiteral("Cuenta"))->SetAsString(QStringLiteral("43000001"));
        for (const char* fecha : {"FechaFra", "FechaVto"})
            efectos->FieldByName(QString::fromLatin1(fecha))->SetAsDateTime(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        efectos->FieldByName(QStringLiteral("CCC"))->SetAsString(QStringLiteral("ES7621000418450200051332"));
        efectos->FieldByName(QStringLiteral("FechaCobroPago"))
            ->SetAsDateTime(QDateTime(QDate(2025, 3, 14), QTime(12, 30)));
        if (medio >= 0) efectos->FieldByName(QStringLiteral("MedioCobroPago"))->SetAsInteger(medio);
        if (factura != 0) {
            efectos->FieldByName(QStringLiteral("FraContableEjercicio"))->SetAsInteger(2025);
            efectos->FieldByName(QStringLiteral("FraContableLibro"))->SetAsInteger(1);
            efectos->FieldByName(QStringLiteral("FraContableNumero"))->SetAsInteger(factura);
        }
        efectos->Post();
        return *efectos;
    }
    QStringList Movimientos()
    {
        return Rows("SELECT Numero, Lin, Fecha, Importe, Base, IVA, Medio, IBAN, Efecto, Comentario "
                    "FROM ZEVFacturasIVACaja ORDER BY Numero, Lin");
    }
    QString Refused(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QString();
    }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<portfolio::TdcEfectos> efectos;
    std::unique_ptr<TqzZEVRegistrarMovimientoIVACaja> caja;
};

// Bills of one invoice in turn: the VAT each returns, and the movements.
TEST_F(IVACaja, EachBillRecordsItsShareAndTheLastTakesWhatIsLeft)
{
    struct Caso {
        const char* nombre;
        std::vector<const char*> importes;
        std::vector<const char*> iva;
        QStringList filas;
        QStringList efectos; // each bill and the line of its movement
    };
    const QList<Caso> casos = {
        {"two halves, then a third bill",
         {"60.50", "60.50", "10"},
         {"10.5", "10.5", "0"},
         {"1|1|14-03-2025|60.5|50|10.5|0|ES7621000418450200051332|1|<null>",
          "1|2|14-03-2025|60.5|50|10.5|0|ES7621000418450200051332|2|<null>"},
         {"1|1", "2|2", "3|<null>"}},
        {"40.00 then 81.00",
         {"40", "81"},
         {"6.94", "14.06"},
         {"1|1|14-03-2025|40|33.06|6.94|0|ES7621000418450200051332|1|<null>",
          "1|2|14-03-2025|81|66.94|14.06|0|ES7621000418450200051332|2|<null>"},
         {"1|1", "2|2"}},
        // Rounded alone, the second share would overshoot (99.41 and 20.88):
        // it takes what is left.
        {"0.72 then 120.28",
         {"0.72", "120.28"},
         {"0.13", "20.87"},
         {"1|1|14-03-2025|0.72|0.6|0.13|0|ES7621000418450200051332|1|<null>",
          "1|2|14-03-2025|120.28|99.4|20.87|0|ES7621000418450200051332|2|<null>"},
         {"1|1", "2|2"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Sql("DELETE FROM ZEVFacturasIVACaja");
        Sql("DELETE FROM Efectos");
        for (size_t i = 0; i < caso.importes.size(); ++i) {
            const int numero = static_cast<int>(i) + 1;
            EXPECT_EQ(caja->Registrar(Efecto(numero, caso.importes[i], 1)), M(caso.iva[i])) << numero;
        }
        EXPECT_EQ(Movimientos(), caso.filas);
        // Each bill points at its own movement; the bill that recorded
        // nothing at none.
        EXPECT_EQ(Rows("SELECT Numero, FraContableIVACajaLinea FROM Efectos ORDER BY Numero"), caso.efectos);
    }
}

// A bill of no book invoice, of a missing one, of another kind: nothing.
TEST_F(IVACaja, BillsOfNoCashBasisInvoiceRecordNothing)
{
    EXPECT_EQ(caja->Registrar(Efecto(1, "121", 0)), Money());
    EXPECT_EQ(caja->Registrar(Efecto(2, "121", 99)), Money());
    EXPECT_EQ(caja->Registrar(Efecto(3, "121", 2)), Money());
    EXPECT_EQ(Movimientos(), QStringList());
}

// No means on the bill: the question; its answer is the movement's means,
// a cancelled question records nothing and stops with EAbort.
TEST_F(IVACaja, ABillWithoutMeansAsksForIt)
{
    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {1};
        EXPECT_EQ(caja->Registrar(Efecto(1, "60.50", 1, -1)), M("10.5"));
        ASSERT_EQ(preguntas.Asked.size(), 1);
        const TkxScriptedQuestions::TAsked& r = preguntas.Asked.first();
        EXPECT_TRUE(r.Options);
        EXPECT_EQ(r.Message, QStringLiteral("¿Medio de Pago o Cobro?"));
        EXPECT_EQ(r.Caption, QStringLiteral("Medio Pago/Cobro Factura"));
        EXPECT_EQ(r.OptionTexts, (QStringList{QStringLiteral("Cuenta Bancaria"), QStringLiteral("Cheque"),
                                              QStringLiteral("Otros")}));
        EXPECT_EQ(r.OptionIndex, 0);
    }
    EXPECT_EQ(Rows("SELECT Medio FROM ZEVFacturasIVACaja"), QStringList{QStringLiteral("1")});
    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {-1};
        portfolio::TdcEfectos& e = Efecto(2, "60.50", 1, -1);
        EXPECT_THROW(caja->Registrar(e), EAbort);
    }
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVFacturasIVACaja"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Rows("SELECT FraContableIVACajaLinea FROM Efectos WHERE Numero = 2"), QStringList{QStringLiteral("<null>")});
}

// The movement's date: within the issue date and the end of the next year,
// each refusal a field error naming the invoice's document.
TEST_F(IVACaja, TheMovementDateStaysWithinTheInvoicesYears)
{
    portfolio::TdcEfectos& e = Efecto(1, "60.50", 1);
    e.Edit();
    e.FieldByName(QStringLiteral("FechaCobroPago"))->SetAsDateTime(QDateTime(QDate(2027, 1, 1), QTime()));
    e.Post();
    EXPECT_EQ(Refused([&] { caja->Registrar(e); }),
              QStringLiteral("Fecha: La Fecha del registro del IVA de Caja no puede ser superior a 31/12/2026 "
                             "(Documento: F-1)"));
    e.Edit();
    e.FieldByName(QStringLiteral("FechaCobroPago"))->SetAsDateTime(QDateTime(QDate(2025, 2, 28), QTime()));
    e.Post();
    EXPECT_EQ(Refused([&] { caja->Registrar(e); }),
              QStringLiteral("Fecha: La Fecha del registro del IVA de Caja no puede ser inferior a la Fecha de "
                             "Emisión (Documento: F-1)"));
    e.Edit();
    e.FieldByName(QStringLiteral("FechaCobroPago"))->SetAsDateTime(QDateTime(QDate(2026, 12, 31), QTime(18, 0)));
    e.Post();
    EXPECT_EQ(caja->Registrar(e), M("10.5"));
    EXPECT_EQ(Rows("SELECT Fecha FROM ZEVFacturasIVACaja"), QStringList{QStringLiteral("31-12-2026")});
}

// The unpaid return records the bill's movement again with the opposite
// sign; the undo deletes the last movement, unless its period is declared.
TEST_F(IVACaja, UnpaidReturnAndUndo)
{
    portfolio::TdcEfectos& e = Efecto(1, "60.50", 1);
    EXPECT_EQ(caja->Registrar(e), M("10.5"));
    e.Edit();
    e.FieldByName(QStringLiteral("FechaImpago"))->SetAsDateTime(QDateTime(QDate(2025, 3, 20), QTime(8, 0)));
    e.Post();
    EXPECT_EQ(caja->Impagar(e), M("-10.5"));
    EXPECT_EQ(Movimientos(),
              (QStringList{QStringLiteral("1|1|14-03-2025|60.5|50|10.5|0|ES7621000418450200051332|1|<null>"),
                           QStringLiteral("1|2|20-03-2025|-60.5|-50|-10.5|2|ES7621000418450200051332|1|Impagado")}));
    EXPECT_EQ(Rows("SELECT FraContableIVACajaLinea FROM Efectos"), QStringList{QStringLiteral("2")});

    // The return's own movement is undone first; a declared period refuses.
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QStringLiteral("31/03/2025"));
    EXPECT_TRUE(Refused([&] { caja->Anular(e); }).startsWith(QStringLiteral("PERIODO CERRADO PARA CONTABILIZACIÓN "
                                                                            "FACTURAS")));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVFacturasIVACaja"), QStringList{QStringLiteral("2")});
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QStringLiteral("19/03/2025"));
    caja->Anular(e);
    EXPECT_EQ(Rows("SELECT Lin FROM ZEVFacturasIVACaja"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Rows("SELECT FraContableIVACajaLinea FROM Efectos"), QStringList{QStringLiteral("<null>")});
    // Without a movement the undo does nothing.
    caja->Anular(e);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVFacturasIVACaja"), QStringList{QStringLiteral("1")});
}

} // namespace
