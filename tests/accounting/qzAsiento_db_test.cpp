// The posting engine on a real database, once per backend: header, lines
// and VAT-book invoices with their numbers, the accounts it creates or
// updates (and leaves alone when nothing changed), missing accounts and
// centres, the SII and date checks with the parameters of the company posted
// into, the settlement date read at each posting, the company switch and
// its rights, and the company of the VAT-exempt series. Amounts, numbers and
// working days were worked out by hand.
#include "accounting/accountingSchema.h"
#include "accounting/qzAsiento.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestEmpresa.h"
#include "support/kxTestTrace.h"

#include <gtest/gtest.h>

using namespace accounting;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

class Motor : public ::testing::Test {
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
        // The process-wide values of the open company say SII off: the
        // engine must read those of the company it posts into instead.
        masters::RegistroEmpresaActiva().SII_Activo = false;
        masters::RegistroEmpresaActiva().RegimenCriterioIVACaja = false;
        for (int id : {1, 2}) KxAltaEmpresa(*conn, id, QStringLiteral("Empresa %1").arg(id), QStringLiteral("B1234567%1").arg(id));
        Sql("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre, ContadorAsientos) VALUES "
            "(1, 2026, 0, '2026-01-01', '2026-12-31', 1), (2, 2026, 0, '2026-01-01', '2026-12-31', 1)");
        Sql("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, NIF, RegimenIVA) VALUES "
            "(1, '43000001', 'GARCÍA LÓPEZ', '11111111H', 0), (1, '70000000', 'Ventas', NULL, 0), "
            "(1, '47700021', 'IVA 21', NULL, 0), (1, '40000001', 'Proveedor', NULL, 0), "
            "(1, '60000000', 'Compras', NULL, 0), (2, '43000001', 'GARCÍA LÓPEZ', '11111111H', 0), "
            "(2, '70000000', 'Ventas', NULL, 0)");
        // The accounts' stamps, bound as the layer writes dates.
        TkxQuery sello;
        sello.SetConnection(conn.get());
        sello.SetSQL({QStringLiteral("UPDATE ZEVCuentas SET Actualizada = :P_FECHA")});
        sello.ParamByName(QStringLiteral("P_FECHA")).SetValue(Variant(QDateTime(QDate(2020, 1, 1), QTime(8, 0))));
        sello.ExecSQL();
        Sql("INSERT INTO ZEVCentros (Empresa, Codigo, Descripcion) VALUES (1, 'TIENDA', 'Tienda')");
        Sql("INSERT INTO Efectos (Empresa, Numero) VALUES (1, 501), (1, 502)");
        SetCurrentDateTime(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
        engine = std::make_unique<TNURAsiento>(nullptr, conn.get());
    }
    void TearDown() override
    {
        engine.reset();
        SetCurrentDateTime(QDateTime());
        SetCompanyRightCheck(nullptr);
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
        masters::RegistroEmpresaActiva() = savedRegistro;
    }
    void Sql(const char* sql) { conn->ExecuteDirect(QString::fromUtf8(sql)); }
    QStringList Rows(const char* sql) { return KxQueryRows(*conn, QString::fromUtf8(sql), true); }
    void Parametro(int empresa, const char* clave, const char* valor)
    {
        masters::SetParametroEmpresa(conn.get(), empresa, QString::fromLatin1(clave), QString::fromLatin1(valor));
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
    static TLineaAsiento* Linea(TAsiento& a, QChar signo, const char* cuenta, const char* importe)
    {
        TLineaAsiento* l = a.AddLinea();
        l->Signo = signo;
        l->Cuenta = QString::fromUtf8(cuenta);
        l->Importe = M(importe);
        return l;
    }
    // A sales invoice of one rate on the customer's line.
    static TAsientoIVA* Factura(TLineaAsiento* l, QChar libro, const QDate& fecha, const char* documento)
    {
        TAsientoIVA* iva = l->GetAsientoIVA();
        iva->Libro = libro;
        iva->Fecha = QDateTime(fecha, QTime());
        iva->Documento = QString::fromLatin1(documento);
        iva->Cuenta = l->Cuenta;
        iva->ImporteFactura = l->Importe;
        return iva;
    }
    // A received invoice of 100 + 21 dated `fecha`, posted on `hoy`.
    QString Recibida(const QDate& fecha, const QDate& hoy, int empresa = 0)
    {
        SetCurrentDateTime(QDateTime(hoy, QTime(10, 0)));
        TAsiento a;
        a.SetFecha(hoy);
        Linea(a, u'D', "60000000", "100");
        Factura(Linea(a, u'H', "40000001", "121"), u'S', fecha, "R-1")->AddLinea({}, M("100"), M("21"), M("21"), {}, {});
        TAsientoContabilizado r;
        return Refused([&] { engine->ContabilizarEnEmpresa(empresa, a, 2, QStringLiteral("R-1"), r); });
    }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TNURAsiento> engine;
};

TEST_F(Motor, WritesTheHeaderLinesInvoicesAndBillLinksOfAnEntry)
{
    TAsiento a;
    a.SetFecha(QDate(2026, 5, 12));
    a.Comentario = QStringLiteral("Factura A-7");
    // An issued invoice of two rates with a withholding, and its bills (502
    // exists, 999 does not).
    TLineaAsiento* cliente = Linea(a, u'D', "43000001", "1016");
    cliente->Centro = QStringLiteral("TIENDA");
    TAsientoIVA* iva = Factura(cliente, u'R', QDate(2026, 5, 12), "A-7");
    iva->IRPFBase = M("1000");
    iva->IRPFPorc = M("15");
    iva->IRPFImporte = M("150");
    iva->AddLinea(QStringLiteral("47700021"), M("600"), M("21"), M("126"), {}, {});
    iva->AddLinea(QStringLiteral("47700010"), M("400"), M("10"), M("40"), M("1.4"), M("5.6"));
    TAsientoEfectos* efectos = cliente->GetEfectos();
    efectos->Add()->Numero = 502;
    efectos->Add()->Numero = 999;
    // The sales line with a centre that does not exist; a line to an account
    // that is not in the chart.
    TLineaAsiento* ventas = Linea(a, u'h', "70000000", "1000");
    ventas->Centro = QStringLiteral("NOEXISTE");
    ventas->Concepto = QStringLiteral("Ventas");
    Linea(a, u'H', "47700010", "45.6")->Documento = QStringLiteral("A-7");
    // A second invoice on the last line: a rectifying export, one rate,
    // without withholding although its base and rate are given.
    TLineaAsiento* otra = Linea(a, u'H', "43000001", "120.4");
    TAsientoIVA* rect = Factura(otra, u'R', QDate(2026, 5, 12), "R-3");
    rect->Rectificativa = true;
    rect->RegimenIVA = 5;
    rect->IRPFBase = M("120");
    rect->IRPFPorc = M("15");
    rect->AddLinea({}, M("120.4"), {}, {}, {}, {});

    TAsientoContabilizado r;
    r.FacturaNumero = 99;
    engine->Contabilizar(a, 1, QStringLiteral("A-7"), r);

    // The counter of a new year starts at 1: the first entry is 2; the
    // result names the last invoice.
    EXPECT_EQ(r.Empresa, 1);
    EXPECT_EQ(r.Ejercicio, 2026);
    EXPECT_EQ(r.Numero, 2);
    EXPECT_EQ(r.FacturaLibro, 1);
    EXPECT_EQ(r.FacturaNumero, 2);
    EXPECT_EQ(Rows("SELECT Empresa, Ejercicio, Numero, Estado, Tipo, Mes, Origen, OrigenDocumento, Comentario, CreadoPor "
                   "FROM ZEVAsientosCab"),
              QStringList{"1|2026|2|0|1|5|1|A-7|Factura A-7|7"});
    EXPECT_EQ(Rows("SELECT Linea, Cuenta, CuentaError, Centro, Signo, Debe, Haber, Concepto, Documento, FacturaLibro, "
                   "FacturaNumero FROM ZEVAsientosLin WHERE Empresa = 1 AND Ejercicio = 2026 AND Numero = 2 ORDER BY Linea"),
              (QStringList{"10000|43000001|<null>|TIENDA|D|1016|0|<null>|<null>|2|1",
                           "20000|70000000|<null>|<null>|H|0|1000|Ventas|<null>|0|<null>",
                           "30000|<null>|47700010|<null>|H|0|45.6|<null>|A-7|0|<null>",
                           "40000|43000001|<null>|<null>|H|0|120.4|<null>|<null>|2|2"}));
    EXPECT_EQ(Rows("SELECT Libro, Numero, Tipo, TipoOperacion349, Naturaleza, Documento, Cuenta, IRPFBase, IRPFPorc, "
                   "IRPFImporte, ImporteFactura, Asiento, Fecha, FechaEmision FROM ZEVFacturasCab ORDER BY Numero"),
              (QStringList{"1|1|0|<null>|0|A-7|43000001|1000|15|150|1016|2|12-05-2026|12-05-2026",
                           "1|2|3|<null>|1|R-3|43000001|0|0|0|120.4|2|12-05-2026|12-05-2026"}));
    EXPECT_EQ(Rows("SELECT Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE, CuotaDeducible "
                   "FROM ZEVFacturasIVA ORDER BY Numero, Lin"),
              (QStringList{"1|1|10000|600|21|126|0|0|0", "1|1|20000|400|10|40|1.4|5.6|0",
                           "1|2|10000|120.4|0|0|0|0|0"}));
    EXPECT_EQ(Rows("SELECT Numero, FraContableEjercicio, FraContableNumero FROM Efectos ORDER BY Numero"),
              (QStringList{"501|<null>|<null>", "502|2026|1"}));
    EXPECT_EQ(Rows("SELECT ContadorAsientos, ContadorFrasCompra, ContadorFrasVenta FROM ZEVEjercicios WHERE Empresa = 1"),
              QStringList{"2|<null>|2"});

    // The next entry takes the next numbers.
    TAsiento b;
    b.SetFecha(QDate(2026, 5, 13));
    // An intra-community delivery: issued kind 4, 349 operation 2.
    Factura(Linea(b, u'D', "43000001", "10"), u'R', QDate(2026, 5, 13), "A-8")->RegimenIVA = 4;
    engine->Contabilizar(b, 1, QStringLiteral("A-8"), r);
    EXPECT_EQ(r.Numero, 3);
    EXPECT_EQ(r.FacturaNumero, 3);
    EXPECT_EQ(Rows("SELECT Tipo, TipoOperacion349, Asiento FROM ZEVFacturasCab WHERE Numero = 3"), QStringList{"4|2|3"});
}

// In a run inside a transaction the bills' links to the book invoice are
// gathered and written with the lines: after the run, the bill the entry
// lists points at its invoice (the missing one skipped), the other stays.
TEST_F(Motor, ARunLinksTheBillsOfItsEntriesToTheirInvoices)
{
    TAsiento a;
    a.SetFecha(QDate(2026, 5, 12));
    TLineaAsiento* cliente = Linea(a, u'D', "43000001", "121");
    Factura(cliente, u'R', QDate(2026, 5, 12), "A-7")->AddLinea(QStringLiteral("47700021"), M("100"), M("21"), M("21"), {}, {});
    TAsientoEfectos* efectos = cliente->GetEfectos();
    efectos->Add()->Numero = 502;
    efectos->Add()->Numero = 999;
    Linea(a, u'H', "70000000", "100");
    Linea(a, u'H', "47700021", "21");
    conn->BeginTrans();
    engine->EmpezarLote();
    TAsientoContabilizado r;
    engine->Contabilizar(a, 1, QStringLiteral("A-7"), r);
    engine->TerminarLote();
    conn->CommitTrans();
    EXPECT_EQ(r.FacturaNumero, 1);
    EXPECT_EQ(Rows("SELECT Numero, FraContableEjercicio, FraContableNumero FROM Efectos ORDER BY Numero"),
              (QStringList{"501|<null>|<null>", "502|2026|1"}));
}

TEST_F(Motor, CreatesOrUpdatesTheAccountsOnlyWhenTheirDataDiffer)
{
    // One account fails to be written (a NIF taken by another account):
    // its error is swallowed, inside the caller's transaction as well.
    Sql("CREATE UNIQUE INDEX test_nif_unico ON ZEVCuentas (Empresa, NIF)");
    conn->BeginTrans();
    TAsiento a;
    a.SetFecha(QDate(2026, 5, 12));
    const auto cuenta = [&](const char* codigo, const char* titulo, const char* nif) {
        TAsientoCuenta* c = a.GetCuentas()->Add();
        c->SetCuenta(QString::fromLatin1(codigo));
        c->Titulo = QString::fromUtf8(titulo);
        c->NIF = QString::fromLatin1(nif);
        c->GestionFicha = 1;
        return c;
    };
    cuenta("43000001", "garcía lópez", "11111111h");       // equal, case aside: untouched
    cuenta("43000002", "Nuevo Cliente", "22222222J");      // created
    cuenta("43000003", "Repetido", "11111111H");           // its NIF is taken: not created
    cuenta("70000000", "VENTAS", "")->RegimenIVA = 1;      // regime differs: rewritten
    Linea(a, u'D', "43000003", "10");
    Linea(a, u'H', "43000002", "10");
    TAsientoContabilizado r;
    engine->Contabilizar(a, 1, QString(), r);
    conn->CommitTrans();

    EXPECT_EQ(Rows("SELECT Cuenta, Titulo, NIF, RegimenIVA, GestionFicha FROM ZEVCuentas WHERE Empresa = 1 AND "
                   "Cuenta IN ('43000001', '43000002', '43000003', '70000000') ORDER BY Cuenta"),
              (QStringList{"43000001|GARCÍA LÓPEZ|11111111H|0|<null>", "43000002|Nuevo Cliente|22222222J|0|1",
                           "70000000|VENTAS|<null>|1|1"}));
    // The untouched account keeps its stamp; the rewritten one gets a new one.
    EXPECT_EQ(Rows("SELECT Cuenta, Actualizada FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta IN ('43000001', '70000000') "
                   "ORDER BY Cuenta")
                  .first(),
              QStringLiteral("43000001|01-01-2020 08:00:00"));
    EXPECT_NE(Rows("SELECT Actualizada FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta = '70000000'"),
              QStringList{"01-01-2020 08:00:00"});
    EXPECT_EQ(Rows("SELECT Linea, Cuenta, CuentaError FROM ZEVAsientosLin ORDER BY Linea"),
              (QStringList{"10000|<null>|43000003", "20000|43000002|<null>"}));

    // Accents count: "GARCIA" is not "GARCÍA", so the account is rewritten.
    TAsiento b;
    b.SetFecha(QDate(2026, 5, 12));
    TAsientoCuenta* c = b.GetCuentas()->Add();
    c->SetCuenta(QStringLiteral("43000001"));
    c->Titulo = QStringLiteral("GARCIA LOPEZ");
    c->NIF = QStringLiteral("11111111H");
    engine->Contabilizar(b, 1, QString(), r);
    EXPECT_EQ(Rows("SELECT Titulo FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta = '43000001'"), QStringList{"GARCIA LOPEZ"});
    EXPECT_NE(Rows("SELECT Actualizada FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta = '43000001'"),
              QStringList{"01-01-2020 08:00:00"});
}

// In a run the accounts its next entries list are read and written a batch
// at a time, as each entry would write them (the rows of the test above);
// the entries then neither read nor write them. When one of the batch fails
// (a NIF another account holds), none is written: each entry writes its
// own as before, the failed one left as it was.
class MotorLote : public Motor {
protected:
    struct TCaso {
        bool nifOcupado;
        QStringList trasPreparar;  // the rows once the batch is written (or undone)
        int lecturasDeLasEntradas; // the entries' own reads of an account by key
        bool auditoria = false;    // the audit trail of data changes on
    };
    void Comprobar(const TCaso& caso)
    {
        const QStringList escritas{"43000001|GARCÍA LÓPEZ|11111111H|0|<null>", "43000002|Nuevo Cliente|22222222J|0|1",
                                   "70000000|VENTAS|<null>|1|1"};
        const QString propia = QStringLiteral("43000003|Repetido|33333333P|0|1");
        const auto filas = [&] {
            QStringList r = Rows("SELECT Cuenta, Titulo, NIF, RegimenIVA, GestionFicha FROM ZEVCuentas WHERE Empresa = 1 AND "
                                 "Cuenta IN ('43000001', '43000002', '43000003', '70000000') ORDER BY Cuenta");
            r.removeAll(propia);
            return r;
        };
        const auto lecturasPorClave = [](const QStringList& lineas) {
            int n = 0;
            for (const QString& l : lineas)
                if (l.contains(QStringLiteral("ZEVCuentas")) && l.startsWith(QStringLiteral("Select *")) &&
                    l.contains(QStringLiteral("Cuenta =")) && !l.contains(QStringLiteral("ANY")))
                    ++n;
            return n;
        };
        if (caso.nifOcupado) Sql("CREATE UNIQUE INDEX test_nif_unico ON ZEVCuentas (Empresa, NIF)");
        std::vector<TAsientoCuenta> lista(4);
        const auto cuenta = [&](int i, const char* codigo, const char* titulo, const char* nif) -> TAsientoCuenta& {
            TAsientoCuenta& c = lista[size_t(i)];
            c.SetCuenta(QString::fromLatin1(codigo));
            c.Titulo = QString::fromUtf8(titulo);
            c.NIF = QString::fromLatin1(nif);
            c.GestionFicha = 1;
            return c;
        };
        cuenta(0, "43000001", "garcía lópez", "11111111h");  // equal, case aside: untouched
        cuenta(1, "43000002", "Nuevo Cliente", "22222222J"); // created
        cuenta(2, "70000000", "VENTAS", "").RegimenIVA = 1;  // regime differs: rewritten
        // Without the index a NIF of its own (created); with it, the NIF of
        // 43000001 (never written).
        cuenta(3, "43000003", "Repetido", caso.nifOcupado ? "11111111H" : "33333333P");
        Session().AuditDataChanges = caso.auditoria;
        const bool enLote = !caso.nifOcupado && !caso.auditoria;
        conn->BeginTrans();
        engine->EmpezarLote();
        engine->PrepararCuentas(1, {QDate(2026, 5, 12)}, lista);
        EXPECT_EQ(filas(), caso.trasPreparar);
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta = '43000003'"),
                  QStringList{enLote ? "1" : "0"});

        TkxTraceCapture trace;
        for (const TAsientoCuenta& c : lista) {
            TAsiento a;
            a.SetFecha(QDate(2026, 5, 12));
            *a.GetCuentas()->Add() = c;
            Linea(a, u'D', "70000000", "10");
            Linea(a, u'H', c.Cuenta().toLatin1().constData(), "10");
            TAsientoContabilizado r;
            engine->Contabilizar(a, 1, QString(), r);
        }
        engine->TerminarLote();
        conn->CommitTrans();
        EXPECT_EQ(lecturasPorClave(trace.Lines), caso.lecturasDeLasEntradas);
        EXPECT_EQ(filas(), escritas);
        // The untouched account keeps its stamp.
        EXPECT_EQ(Rows("SELECT Actualizada FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta = '43000001'"),
                  QStringList{"01-01-2020 08:00:00"});
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVAsientosLin WHERE CuentaError = '43000003'"),
                  QStringList{caso.nifOcupado ? "1" : "0"});
    }
};

TEST_F(MotorLote, EveryAccountOfTheBatchWrittenTogether)
{
    Comprobar({false, {"43000001|GARCÍA LÓPEZ|11111111H|0|<null>", "43000002|Nuevo Cliente|22222222J|0|1", "70000000|VENTAS|<null>|1|1"}, 0});
}

TEST_F(MotorLote, OneFailedAccountLeavesTheBatchToTheEntries)
{
    // 43000001 was found as listed: the entries take it as it stands.
    Comprobar({true, {"43000001|GARCÍA LÓPEZ|11111111H|0|<null>", "70000000|Ventas|<null>|0|<null>"}, 3});
}

// With the audit trail of data changes on, each entry writes its own
// accounts (an audit row is written apart from the run's transaction).
TEST_F(MotorLote, WithTheAuditTrailEachEntryWritesItsAccounts)
{
    Comprobar({false, {"43000001|GARCÍA LÓPEZ|11111111H|0|<null>", "70000000|Ventas|<null>|0|<null>"}, 4, true});
}

// In a run an account is read once: found as the entries list it, it is
// neither read again nor looked up for their lines; listed with other data
// later, it is written.
TEST_F(Motor, ARunReadsEachListedAccountOnce)
{
    const auto lecturas = [](const QStringList& lineas) {
        int porClave = 0, existencia = 0;
        for (const QString& l : lineas) {
            if (!l.contains(QStringLiteral("ZEVCuentas"))) continue;
            if (l.startsWith(QStringLiteral("Select *"))) ++porClave;
            if (l.startsWith(QStringLiteral("SELECT Cuenta FROM"))) ++existencia;
        }
        return std::pair{porClave, existencia};
    };
    const auto asiento = [&](const char* titulo) {
        TAsiento a;
        a.SetFecha(QDate(2026, 5, 12));
        TAsientoCuenta* c = a.GetCuentas()->Add();
        c->SetCuenta(QStringLiteral("43000001"));
        c->Titulo = QString::fromUtf8(titulo);
        c->NIF = QStringLiteral("11111111H");
        Linea(a, u'D', "43000001", "10");
        Linea(a, u'H', "43000001", "10");
        TAsientoContabilizado r;
        engine->Contabilizar(a, 1, QString(), r);
    };
    conn->BeginTrans();
    engine->EmpezarLote();
    {
        TkxTraceCapture trace;
        for (int i = 0; i < 3; ++i) asiento("GARCÍA LÓPEZ");
        EXPECT_EQ(lecturas(trace.Lines), (std::pair{1, 0}));
    }
    asiento("GARCÍA LÓPEZ E HIJOS");
    engine->TerminarLote();
    conn->CommitTrans();
    EXPECT_EQ(Rows("SELECT Titulo FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta = '43000001'"),
              QStringList{"GARCÍA LÓPEZ E HIJOS"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVAsientosLin WHERE Cuenta = '43000001'"), QStringList{"8"});
}

TEST_F(Motor, ReceivedInvoicesKeepTheDateAndSiiDeadlines)
{
    const QString futuro = QStringLiteral("La Fecha del Registro de unaa Factura de Recibida no puede ser del Futuro");
    const QString plazo = QStringLiteral("La Fecha del Registro Contable de la Factura esta fuera del Plazo de Presentación del SII");
    // SII off: only the future is refused.
    EXPECT_EQ(Recibida(QDate(2026, 5, 21), QDate(2026, 5, 20)), futuro);
    EXPECT_EQ(Recibida(QDate(2026, 2, 10), QDate(2026, 4, 5)), QString());
    // SII on with 4 working days, in the company posted into.
    Parametro(1, "SII_Activo", "True");
    Parametro(1, "SII_DiasPlazoEnvioFacturas", "4");
    struct Caso {
        QDate fecha, hoy;
        QString esperado;
    };
    for (const Caso& c : {Caso{QDate(2026, 3, 31), QDate(2026, 4, 15), QString()},
                          Caso{QDate(2026, 3, 31), QDate(2026, 4, 16), plazo},
                          Caso{QDate(2026, 2, 10), QDate(2026, 4, 5), plazo},
                          Caso{QDate(2026, 5, 21), QDate(2026, 5, 20), futuro}})
        EXPECT_EQ(Recibida(c.fecha, c.hoy), c.esperado) << c.fecha.toString().toStdString() << " / "
                                                         << c.hoy.toString().toStdString();

    // An issued invoice is late when dated before the fourth working day
    // before today (Wednesday 20 May 2026: 19, 18, 15, 14 May).
    for (const auto& [fecha, esperado] : {std::pair{QDate(2026, 5, 14), QString()}, std::pair{QDate(2026, 5, 13), plazo}}) {
        TAsiento a;
        a.SetFecha(fecha);
        Factura(Linea(a, u'D', "43000001", "10"), u'R', fecha, "E-1");
        TAsientoContabilizado r;
        EXPECT_EQ(Refused([&] { engine->Contabilizar(a, 1, QString(), r); }), esperado);
    }
}

TEST_F(Motor, TheSettlementDateIsReadAtEachPosting)
{
    const auto postear = [&] {
        TAsiento a;
        a.SetFecha(QDate(2026, 5, 12));
        Factura(Linea(a, u'D', "43000001", "10"), u'R', QDate(2026, 5, 12), "A-1");
        TAsientoContabilizado r;
        return Refused([&] { engine->Contabilizar(a, 1, QString(), r); });
    };
    EXPECT_EQ(postear(), QString());
    Parametro(1, "LiquidacionIVAHastaFecha", "31/05/2026");
    EXPECT_TRUE(postear().startsWith(QStringLiteral("PERIODO CERRADO PARA CONTABILIZACIÓN FACTURAS")));
}

TEST_F(Motor, PostsInAnotherCompanyWithItsOwnParametersAndRestoresTheOpenOne)
{
    // Company 2 has the SII on; the open company 1 has not.
    Parametro(2, "SII_Activo", "True");
    Parametro(2, "SII_DiasPlazoEnvioFacturas", "4");
    const QString plazo = QStringLiteral("La Fecha del Registro Contable de la Factura esta fuera del Plazo de Presentación del SII");
    EXPECT_EQ(Recibida(QDate(2026, 2, 10), QDate(2026, 4, 5), 2), plazo);
    EXPECT_EQ(CurrentCompany(), 1);
    EXPECT_EQ(Recibida(QDate(2026, 2, 10), QDate(2026, 4, 5), 0), QString());
    EXPECT_EQ(Rows("SELECT Empresa, Numero FROM ZEVFacturasCab"), QStringList{"1|1"});

    // Company 2 cash-basis VAT: a differing regime does not rewrite its account.
    Parametro(2, "RegimenCriterioIVACaja", "True");
    TAsiento a;
    a.SetFecha(QDate(2026, 4, 5));
    TAsientoCuenta* c = a.GetCuentas()->Add();
    c->SetCuenta(QStringLiteral("43000001"));
    c->Titulo = QStringLiteral("GARCÍA LÓPEZ");
    c->NIF = QStringLiteral("11111111H");
    c->RegimenIVA = 7;
    Linea(a, u'D', "43000001", "5");
    Linea(a, u'H', "70000000", "5");
    TAsientoContabilizado r;
    engine->ContabilizarEnEmpresa(2, a, 0, QString(), r);
    EXPECT_EQ(CurrentCompany(), 1);
    EXPECT_EQ(r.Empresa, 2);
    // The refused posting left its header in company 2 (no transaction here).
    EXPECT_EQ(Rows("SELECT Empresa, Numero FROM ZEVAsientosCab ORDER BY Empresa, Numero"),
              (QStringList{"1|2", "2|2", "2|3"}));
    EXPECT_EQ(Rows("SELECT RegimenIVA FROM ZEVCuentas WHERE Empresa = 2 AND Cuenta = '43000001'"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT Linea, Cuenta FROM ZEVAsientosLin WHERE Empresa = 2 AND Numero = 3 ORDER BY Linea"),
              (QStringList{"10000|43000001", "20000|70000000"}));

    // A posting that raises in the other company restores the open one too,
    // and leaves the open company's registry as it was.
    masters::TqzRegistroEmpresaActiva& registro = masters::RegistroEmpresaActiva();
    registro.Nombre = QStringLiteral("Empresa 1");
    registro.Decimales = 2;
    const auto huella = [&] {
        return QStringLiteral("%1|%2|%3|%4|%5|%6")
            .arg(registro.Nombre)
            .arg(int(registro.Decimales))
            .arg(int(registro.SII_Activo))
            .arg(int(registro.RegimenCriterioIVACaja))
            .arg(int(registro.ContableSubcuentasLong))
            .arg(int(registro.ContableNivelesPC));
    };
    const QString antes = huella();
    TAsiento sinEjercicio;
    sinEjercicio.SetFecha(QDate(2031, 1, 1));
    EXPECT_TRUE(Refused([&] { engine->ContabilizarEnEmpresa(2, sinEjercicio, 0, QString(), r); })
                    .startsWith(QStringLiteral("No existe ningun ejercicio para la fecha")));
    EXPECT_EQ(CurrentCompany(), 1);
    EXPECT_EQ(huella().toStdString(), antes.toStdString());

    // A company the user's group may not work in is refused before anything.
    Session().UserLoggedIn = true;
    SetCompanyRightCheck([](int empresa) { return empresa != 2; });
    EXPECT_EQ(Refused([&] { engine->ContabilizarEnEmpresa(2, a, 0, QString(), r); }), kxNoPermissionMessage);
    EXPECT_EQ(CurrentCompany(), 1);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVAsientosCab WHERE Empresa = 2"), QStringList{"2"});
}

TEST_F(Motor, TheCompanyOfTheVatExemptSeries)
{
    const QString sinEmpresa = QStringLiteral(
        "No se ha definido la empresa para las Facturas con IVA Exento. Para poder contabilizar estas facturas vaya al "
        "mantenimiento de los datos de la empresa e indique el número de empresa para esta serie.");
    EXPECT_EQ(GetEmpresaContable(0), 1);
    EXPECT_EQ(GetEmpresaContable(3), 1);
    Parametro(1, "SerieIVAExento", "3");
    EXPECT_EQ(Refused([] { GetEmpresaContable(3); }), sinEmpresa);
    EXPECT_EQ(GetEmpresaContable(2), 1);
    Parametro(1, "EmpresaIVAExento", "2");
    EXPECT_EQ(GetEmpresaContable(3), 2);
    EXPECT_EQ(GetEmpresaContable(1), 1);
}

} // namespace
