// A database of the version before the sales data (31), brought up to this
// program's by the start-up, the upgrade and the steps after it, once per
// backend: every customer and bank account is kept, the customers complete
// their record (invoicing themselves, with the defaults of a new customer)
// and an account's number code becomes its text; the customers' new tables
// exist. The quotes, orders, delivery notes and invoices the database holds
// get their totals: the sales views, those kept as tables among them, hold
// the sums of the lines and follow the lines' later writes, and the
// invoices' totals are computed again; the bills are kept and are found by
// their account through an index of their own.
#include "sales/dmClientes.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/frmActualizatBDSteps.h"
#include "app/qzProperties.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "app/upgradeFixture.h"

#include <QMap>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

using namespace sales;

namespace {

using T = TFieldType;

// The customers and their accounts as version 31 had them.
QList<TkxTableDecl> TablesOfVersion31()
{
    TkxTableDecl clientes;
    clientes.Name = QStringLiteral("Clientes");
    clientes.Columns = {NotNull(SchemaColumn("Empresa", T::Smallint)), NotNull(SchemaColumn("Codigo", T::Integer)),
                        SchemaColumn("Nombre", T::String, 100), WithDefault(SchemaColumn("Estatus", T::Smallint), "0", true),
                        SchemaColumn("NIF", T::String, 20)};
    clientes.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    clientes.PerCompany = true;
    TkxTableDecl cuentas;
    cuentas.Name = QStringLiteral("ClientesCtaPago");
    cuentas.Columns = {NotNull(SchemaColumn("Empresa", T::Smallint)),
                       NotNull(SchemaColumn("Cliente", T::Integer)),
                       NotNull(SchemaColumn("Codigo", T::Smallint)),
                       SchemaColumn("NumeroCuenta", T::String, 34),
                       SchemaColumn("Swift", T::String, 11),
                       SchemaColumn("SEPA_ReferenciaMandato", T::String, 35),
                       SchemaColumn("SEPA_FechaFirmaMandato", T::DateTime),
                       WithDefault(SchemaColumn("SEPA_TipoPago", T::Smallint), "0"),
                       WithDefault(SchemaColumn("SEPA_TipoMandato", T::Smallint), "0")};
    cuentas.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Cliente"), QStringLiteral("Codigo")};
    cuentas.PerCompany = true;
    return {clientes, cuentas};
}

// A database that says it is of version 31, brought up by the program's
// unattended upgrade (that of a restored backup): the start-up's
// preparation, the revisions of the upgrade and the steps after them, the
// views rebuilt among them.
class SalesUpgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 4;
        Session().AuditDataChanges = false;
        RegisterLibraries({&app::Library(), &sales::Library()});
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, {TableOf(app::AdministrationTables(), QStringLiteral("_Properties"))});
        app::WriteVersion(*conn, 31, 0);
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    // The old designs the upgrade saves go to a folder of the test's.
    void Upgrade()
    {
        KxUpgradeTestDatabase(db);
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version, Rev FROM _Properties")),
                  QStringList{QStringLiteral("%1|%2").arg(app::kDatabaseVersion).arg(app::kDatabaseRevision)});
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(SalesUpgrade, CustomersAndTheirAccountsOfVersion31AreKeptWhole)
{
    CreateTables(*conn, TablesOfVersion31());
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, Estatus, NIF) VALUES "
                                       "(1, 7, 'Bar Pepe', 0, 'B12345678'), (1, -2, 'Posible', 1, NULL), (2, 7, 'Otra', 0, 'A1')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ClientesCtaPago (Empresa, Cliente, Codigo, NumeroCuenta, Swift, "
                                       "SEPA_ReferenciaMandato, SEPA_TipoPago, SEPA_TipoMandato) VALUES "
                                       "(1, 7, 1, 'ES9121000418450200051332', 'CAIXESBBXXX', 'M-1', 1, 1), "
                                       "(1, 7, 12, 'ES0021000418450200051332', NULL, NULL, 0, 0)"));

    Upgrade();

    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Codigo, Nombre, Estatus, NIF, FacturarA, PermiteDtoCant, "
                                                "PermiteComision, ValorarAlbaran, EnviarATPV, TTelefono3, TipoNIF "
                                                "FROM Clientes ORDER BY Empresa, Codigo"),
                          true),
              (QStringList{"1|-2|Posible|1|<null>|-2|1|1|1|1|6|1", "1|7|Bar Pepe|0|B12345678|7|1|1|1|1|6|1",
                           "2|7|Otra|0|A1|7|1|1|1|1|6|1"}));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Cliente, Codigo, NumeroCuenta, Swift, SEPA_ReferenciaMandato, SEPA_TipoPago, "
                                                "SEPA_TipoMandato, ContadorUsada, Cancelada FROM ClientesCtaPago ORDER BY Codigo"),
                          true),
              (QStringList{"7|1|ES9121000418450200051332|CAIXESBBXXX|M-1|1|1|0|0", "7|12|ES0021000418450200051332|<null>|<null>|0|0|0|0"}));

    // The code is text now: an account named in words joins them, in the
    // order of text.
    auto dc = std::unique_ptr<TdcClientesCtaPago>(CreateDataComponent<TdcClientesCtaPago>(nullptr, conn.get()));
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("Cliente"))->SetAsInteger(7);
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("Principal"));
    dc->Post();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Codigo FROM ClientesCtaPago ORDER BY Codigo")),
              (QStringList{"1", "12", "Principal"}));
    // The customers' new tables are there.
    for (const char* table : {"ClientesDirEnvio", "ClientesPrecios", "ClientesContactos", "ClientesCategorias"})
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), QStringList{"0"}) << table;
}


// ------------------------------------------------------------ documents and bills

// A document header: TipoDoc 0 is a delivery note, 1 a quote, 2 an order.
struct THeader {
    int Empresa, TipoDoc;
    const char* Numero;
    int Cliente, Estado, Cotizacion;
};
const THeader kHeaders[] = {
    {1, 0, "A1", 7, 0, 1}, {1, 0, "A2", 7, 1, 2}, {2, 0, "A1", 7, 0, 1},
    {1, 1, "P1", 7, 0, 1}, {1, 2, "P1", 7, 0, 2}, {1, 2, "P2", 8, 1, 1},
};

struct TLine {
    int Empresa, TipoDoc;
    const char* Numero;
    int Linea;
    const char *IVA, *RE, *Importe, *Suplidos, *ConIVA, *Coste;
};
const TLine kLines[] = {
    {1, 0, "A1", 1, "21", "0", "10.25", "0", "12.4025", "6"},
    {1, 0, "A1", 2, "21", "0", "3.1", "0", "3.751", "2.5"},
    {1, 0, "A1", 3, "10", "0", "7.33", "1.5", "8.063", "4"},
    {1, 0, "A2", 1, "21", "5.2", "100", "0", "126.2", "60"},
    {2, 0, "A1", 1, "21", "0", "1", "0", "1.21", "0.5"},
    {1, 1, "P1", 1, "21", "0", "40", "0", "48.4", "30"},
    {1, 2, "P1", 1, "21", "0", "40", "0", "48.4", "30"},
    {1, 2, "P1", 2, "21", "0", "0.01", "0", "0.0121", "0"},
    {1, 2, "P2", 1, "4", "0.5", "12.5", "2", "13.0625", "9"},
};

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// A view's rows as texts, every number in the one form of Money::ToSqlText
// (rounded to four decimals: the per-customer sums multiply by a floating
// rate), sorted.
QStringList ViewRows(TkxConnection& conn, const QString& sql)
{
    QStringList rows;
    for (const QString& row : KxQueryRows(conn, sql, true)) {
        QStringList fields = row.split(u'|');
        for (QString& f : fields)
            if (const std::optional<Money> m = Money::FromSqlText(f)) f = m->ToSqlText();
        rows << fields.join(u'|');
    }
    rows.sort();
    return rows;
}

// The sums of the lines by group, as the views should hold them: "group|
// Importe|Suplidos|ConIVA|Coste|NumMovi".
struct TSums {
    Money Importe, Suplidos, ConIVA, Coste;
    int Lines = 0;
};
QStringList Expected(const QMap<QString, TSums>& groups)
{
    QStringList rows;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(it.key(), it->Importe.ToSqlText(), it->Suplidos.ToSqlText(), it->ConIVA.ToSqlText(), it->Coste.ToSqlText())
                    .arg(it->Lines);
    rows.sort();
    return rows;
}

// Each document's totals by VAT and surcharge rate (notes: "Empresa|Numero|
// IVA|RE"; quotes and orders with TipoDoc after Empresa).
QStringList DocumentTotals(const QList<TLine>& lines, bool notes)
{
    QMap<QString, TSums> groups;
    for (const TLine& l : lines) {
        if ((l.TipoDoc == 0) != notes) continue;
        const QString kind = notes ? QString() : QStringLiteral("%1|").arg(l.TipoDoc);
        TSums& s = groups[QStringLiteral("%1|%2%3|%4|%5").arg(l.Empresa).arg(kind, QLatin1String(l.Numero), M(l.IVA).ToSqlText(),
                                                                       M(l.RE).ToSqlText())];
        s.Importe += M(l.Importe);
        s.Suplidos += M(l.Suplidos);
        s.ConIVA += M(l.ConIVA);
        s.Coste += M(l.Coste);
        ++s.Lines;
    }
    return Expected(groups);
}

// Each customer's totals by state (and kind) at the document's rate; the
// cost stays as it is.
QStringList CustomerTotals(const QList<TLine>& lines, bool notes)
{
    QMap<QString, TSums> groups;
    for (const TLine& l : lines) {
        if ((l.TipoDoc == 0) != notes) continue;
        const THeader* h = nullptr;
        for (const THeader& c : kHeaders)
            if (c.Empresa == l.Empresa && c.TipoDoc == l.TipoDoc && qstrcmp(c.Numero, l.Numero) == 0) h = &c;
        const QString kind = notes ? QString() : QStringLiteral("%1|").arg(l.TipoDoc);
        TSums& s = groups[QStringLiteral("%1|%2|%3%4").arg(l.Empresa).arg(h->Cliente).arg(kind).arg(h->Estado)];
        s.Importe += M(l.Importe) * h->Cotizacion;
        s.Suplidos += M(l.Suplidos) * h->Cotizacion;
        s.ConIVA += M(l.ConIVA) * h->Cotizacion;
        s.Coste += M(l.Coste);
        ++s.Lines;
    }
    return Expected(groups);
}

void InsertLine(TkxConnection& conn, const TLine& l)
{
    const bool note = l.TipoDoc == 0;
    conn.ExecuteDirect(QStringLiteral("INSERT INTO %1 (Empresa, %2Numero, Linea, IVA, RE, Importe, ImporteSuplidos, ImporteConIVA, "
                                      "ImporteCoste) VALUES (%3, %4'%5', %6, %7, %8, %9, %10, %11, %12)")
                           .arg(note ? QStringLiteral("AlbaranesVentasLin") : QStringLiteral("DocumentosVentasLin"),
                                note ? QString() : QStringLiteral("TipoDoc, "))
                           .arg(l.Empresa)
                           .arg(note ? QString() : QStringLiteral("%1, ").arg(l.TipoDoc), QLatin1String(l.Numero))
                           .arg(l.Linea)
                           .arg(QLatin1String(l.IVA), QLatin1String(l.RE), QLatin1String(l.Importe), QLatin1String(l.Suplidos),
                                QLatin1String(l.ConIVA), QLatin1String(l.Coste)));
}

// The columns of an index in their order, lower-cased, from the database's
// own catalogue; none when the index does not exist.
QStringList IndexColumns(TkxConnection& conn, const QString& index)
{
    if (conn.Dialect().Backend() == TkxBackend::SQLite)
        return KxQueryRows(conn, QStringLiteral("SELECT lower(name) FROM pragma_index_info('%1') ORDER BY seqno").arg(index));
    return KxQueryRows(conn, QStringLiteral("SELECT lower(pg_get_indexdef(c.oid, k, true)) FROM pg_class c "
                                            "JOIN pg_index i ON i.indexrelid = c.oid "
                                            "JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = current_schema() "
                                            "CROSS JOIN generate_series(1, i.indnatts) AS k "
                                            "WHERE c.relname = lower('%1') ORDER BY k")
                                 .arg(index));
}

const QString kBillsIndex = QStringLiteral("IX_Efectos_Empresa_Cuenta");

TEST_F(SalesUpgrade, DocumentsOfVersion31GetTheirTotalsAndTheBillsTheirIndex)
{
    // What a database of version 31 kept by the program's earlier release
    // holds: the documents' tables under these names with their rows, and
    // the sales views as plain views. The upgrade takes them as they are.
    QList<TkxTableDecl> documents;
    for (const char* table : {"DocumentosVentasCab", "DocumentosVentasLin", "AlbaranesVentasCab", "AlbaranesVentasLin", "FacturasVentas"})
        documents << sales::Table(QLatin1String(table));
    CreateTables(*conn, documents);
    for (const THeader& h : kHeaders)
        conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 (Empresa, %2Numero, VenCliente, Estado, Cotizacion) "
                                           "VALUES (%3, %4'%5', %6, %7, %8)")
                                .arg(h.TipoDoc == 0 ? QStringLiteral("AlbaranesVentasCab") : QStringLiteral("DocumentosVentasCab"),
                                     h.TipoDoc == 0 ? QString() : QStringLiteral("TipoDoc, "))
                                .arg(h.Empresa)
                                .arg(h.TipoDoc == 0 ? QString() : QStringLiteral("%1, ").arg(h.TipoDoc), QLatin1String(h.Numero))
                                .arg(h.Cliente)
                                .arg(h.Estado)
                                .arg(h.Cotizacion));
    QList<TLine> lines(std::begin(kLines), std::end(kLines));
    for (const TLine& l : lines) InsertLine(*conn, l);
    for (const TkxViewDecl& view : SalesViews()) conn->ExecuteDirect(CreateViewStatement(conn->Dialect(), view));
    // An invoice whose stored total is stale.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO FacturasVentas (Empresa, Numero, Cliente, ImporteNeto, ImporteIVA, ImporteIRPF, "
                                       "ImporteFinan, ImporteSuplidos, TotalFactura) VALUES (1, 'F1', 7, 100, 21, 15, 0, 3.5, 0)"));
    // The bills as version 31 has them: no account yet, and no index on it.
    app::InitializeDatabase(*conn);
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado, Documento, NumeroVto) "
                                       "VALUES (1, 1, 0, 0, 'F1', 1), (1, 2, 1, 0, 'C9', 2)"));
    EXPECT_EQ(IndexColumns(*conn, kBillsIndex), QStringList());

    Upgrade();

    const auto views = [&] {
        return std::array{
            ViewRows(*conn, QStringLiteral("SELECT Empresa, Numero, IVA, RE, Importe, Suplidos, ImporteConIVA, Coste, NumMovi "
                                           "FROM VistaAlbaranesVentasTotales")),
            ViewRows(*conn, QStringLiteral("SELECT Empresa, TipoDoc, Numero, IVA, RE, Importe, Suplidos, ImporteConIVA, Coste, NumMovi "
                                           "FROM VistaDocumentosVentasTotales")),
            ViewRows(*conn, QStringLiteral("SELECT Empresa, VenCliente, Estado, Importe, ImporteSuplidos, ImporteConIVA, Coste, NumMovi "
                                           "FROM VistaAlbaranesVentasClientes")),
            ViewRows(*conn, QStringLiteral("SELECT Empresa, VenCliente, TipoDoc, Estado, Importe, ImporteSuplidos, ImporteConIVA, Coste, "
                                           "NumMovi FROM VistaDocumentosVentasClientes")),
        };
    };
    const auto expected = [&] {
        return std::array{DocumentTotals(lines, true), DocumentTotals(lines, false), CustomerTotals(lines, true),
                          CustomerTotals(lines, false)};
    };
    EXPECT_EQ(views(), expected());
    // The documents' totals are tables now, the old plain views gone.
    QStringList tables;
    for (const QString& t : KxQueryRows(*conn, conn->Dialect().BaseTablesQuery())) tables << t.toLower();
    for (const char* kept : {"vistaalbaranesventastotales", "vistadocumentosventastotales"})
        EXPECT_TRUE(tables.contains(QLatin1String(kept))) << kept;

    // The totals kept as tables follow the lines written after the upgrade.
    const TLine later[] = {{1, 0, "A1", 4, "10", "0", "2.5", "0", "2.75", "1"}, {1, 2, "P2", 2, "4", "0.5", "1", "0", "1.045", "0"}};
    for (const TLine& l : later) {
        InsertLine(*conn, l);
        lines << l;
    }
    conn->ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesVentasLin WHERE Empresa = 1 AND Numero = 'A2'"));
    lines.removeIf([](const TLine& l) { return l.Empresa == 1 && l.TipoDoc == 0 && qstrcmp(l.Numero, "A2") == 0; });
    EXPECT_EQ(views(), expected());

    // The invoice's total computed again: net + VAT - withholding - financing
    // + outlays.
    const Money total = M("100") + M("21") - M("15") - M("0") + M("3.5");
    EXPECT_EQ(ViewRows(*conn, QStringLiteral("SELECT Numero, TotalFactura FROM FacturasVentas")),
              QStringList{QStringLiteral("F1|") + total.ToSqlText()});

    // The bills are kept, with what version 32 adds at its defaults, and
    // found by their account through the new index.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Numero, Cartera, Documento, NumeroVto, Cuenta, Situacion, ImportePdte "
                                                "FROM Efectos ORDER BY Numero"),
                          true),
              (QStringList{"1|0|F1|1|<null>|0|0", "2|1|C9|2|<null>|0|0"}));
    EXPECT_EQ(IndexColumns(*conn, kBillsIndex), (QStringList{"empresa", "cuenta"}));
}

} // namespace

// A database made by the release of version 32, every table as that version
// declared it and its bills holding a row: the upgrade to 33 gives the bills
// their invoice date and makes the journal-entry tables, the row kept.
TEST_F(SalesUpgrade, ADatabaseOfVersion32GetsTheBillsInvoiceDateAndTheJournalTables)
{
    QList<TkxTableDecl> tables = DeclaredTables();
    tables.removeIf([](const TkxTableDecl& t) { return t.Version > 32 || t.Name == QLatin1String("_Properties"); });
    for (TkxTableDecl& t : tables) t = TableAtVersion(t, 32);
    CreateTables(*conn, tables);
    conn->ExecuteDirect(QStringLiteral("UPDATE _Properties SET Version = 32, Rev = 0"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Efectos (Empresa, Numero) VALUES (1, 5)"));
    ASSERT_ANY_THROW(conn->ExecuteDirect(QStringLiteral("SELECT FechaFra FROM Efectos")));

    Upgrade();

    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Numero, FechaFra FROM Efectos"), true), QStringList{"5|<null>"});
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin")), QStringList{"0"});
}

// A database of version 39 holding delivery notes with product lines: the
// upgrade to 40 gives every product line its stock movement (an exit of its
// units from its warehouse), and the lines written afterwards keep theirs;
// the movements take the documents' longest numbers.
TEST_F(SalesUpgrade, TheDeliveryNoteLinesOfVersion39GetTheirStockMovements)
{
    QList<TkxTableDecl> tables = DeclaredTables();
    tables.removeIf([](const TkxTableDecl& t) { return t.Version > 39 || t.Name == QLatin1String("_Properties"); });
    for (TkxTableDecl& t : tables) t = TableAtVersion(t, 39);
    CreateTables(*conn, tables);
    conn->ExecuteDirect(QStringLiteral("UPDATE _Properties SET Version = 39, Rev = 0"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'ALM')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Uno'), (1, 'P2', 'Dos')"));
    const QString largo = QStringLiteral("A-2026/000000001"); // 16 characters
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Almacen, VenCliente, VenNombre) VALUES "
                                       "(1, 'A1', 'ALM', 7, 'Bar Pepe'), (1, '%1', 'ALM', 8, 'Otro')")
                            .arg(largo));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Unidades) VALUES "
                                       "(1, 'A1', 10000, 'P1', 4), (1, 'A1', 20000, NULL, 1), (1, 'A1', 30000, 'P2', 2)"));

    Upgrade();

    const auto movimientos = [&] {
        QStringList rows;
        for (const QString& row : KxQueryRows(*conn, QStringLiteral("SELECT Documento, DocumentoLin, Producto, Almacen, Tipo, "
                                                                    "Origen, Unidades, CodigoOrigen FROM Movimientos "
                                                                    "ORDER BY Documento, DocumentoLin"))) {
            QStringList fields = row.split(u'|');
            fields[6] = M(fields[6].toLatin1().constData()).ToSqlText();
            rows << fields.join(u'|');
        }
        return rows;
    };
    EXPECT_EQ(movimientos(), (QStringList{"A1|10000|P1|ALM|1|5|4|7", "A1|30000|P2|ALM|1|5|2|7"}));
    conn->ExecuteDirect(QStringLiteral("UPDATE AlbaranesVentasLin SET Unidades = 1.5 WHERE Numero = 'A1' AND Linea = 30000"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Unidades) VALUES "
                                       "(1, '%1', 10000, 'P1', 3)")
                            .arg(largo));
    EXPECT_EQ(movimientos(), (QStringList{largo + QStringLiteral("|10000|P1|ALM|1|5|3|8"), "A1|10000|P1|ALM|1|5|4|7",
                                          "A1|30000|P2|ALM|1|5|1.5|7"}));
}

// A database of version 42 whose packages lost content rows' package or
// line: the upgrade to 43 removes those rows and keeps the others, and from
// then on deleting a package or a packed note line deletes its content rows.
TEST_F(SalesUpgrade, PackageContentsOfVersion42GoWithTheirPackageAndLine)
{
    QList<TkxTableDecl> tables = DeclaredTables();
    tables.removeIf([](const TkxTableDecl& t) { return t.Version > 42 || t.Name == QLatin1String("_Properties"); });
    for (TkxTableDecl& t : tables) t = TableAtVersion(t, 42);
    CreateTables(*conn, tables);
    conn->ExecuteDirect(QStringLiteral("UPDATE _Properties SET Version = 42, Rev = 0"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, VenCliente) VALUES (1, 'A1', 7), (2, 'A1', 7)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Envases) VALUES "
                                       "(1, 'A1', 10000, 'P1', 4), (1, 'A1', 20000, 'P2', 2), (2, 'A1', 10000, 'P1', 1)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajes (Empresa, Numero, Pos) VALUES "
                                       "(1, 'A1', 10000), (1, 'A1', 20000), (2, 'A1', 10000)"));
    // Package 30000 and line 30000 of company 1 are gone; company 2 has no
    // package 20000.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajesContenido (Empresa, Numero, Pos, Linea, Cantidad) VALUES "
                                       "(1, 'A1', 10000, 10000, 2), (1, 'A1', 20000, 10000, 2), (1, 'A1', 20000, 20000, 2), "
                                       "(1, 'A1', 30000, 10000, 1), (1, 'A1', 10000, 30000, 1), (2, 'A1', 10000, 10000, 1), "
                                       "(2, 'A1', 20000, 10000, 1)"));

    Upgrade();

    const auto contenido = [&] {
        return KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Pos, Linea FROM AlbaranesVentasEmbalajesContenido "
                                                 "ORDER BY Empresa, Pos, Linea"));
    };
    EXPECT_EQ(contenido(), (QStringList{"1|10000|10000", "1|20000|10000", "1|20000|20000", "2|10000|10000"}));
    conn->ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesVentasEmbalajes WHERE Empresa = 1 AND Pos = 10000"));
    conn->ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesVentasLin WHERE Empresa = 1 AND Linea = 20000"));
    EXPECT_EQ(contenido(), (QStringList{"1|20000|10000", "2|10000|10000"}));
    EXPECT_ANY_THROW(conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajesContenido (Empresa, Numero, Pos, "
                                                        "Linea, Cantidad) VALUES (1, 'A1', 20000, 30000, 1)")));
}

// A database of version 44 whose invoices deleted before left their lists of
// delivery notes behind: the upgrade to 45 removes those rows and keeps the
// others, and from then on deleting an invoice deletes its list.
TEST_F(SalesUpgrade, InvoiceNoteListsOfVersion44GoWithTheirInvoice)
{
    QList<TkxTableDecl> tables = DeclaredTables();
    tables.removeIf([](const TkxTableDecl& t) { return t.Version > 44 || t.Name == QLatin1String("_Properties"); });
    for (TkxTableDecl& t : tables) t = TableAtVersion(t, 44);
    CreateTables(*conn, tables);
    conn->ExecuteDirect(QStringLiteral("UPDATE _Properties SET Version = 44, Rev = 0"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO FacturasVentas (Empresa, Numero) VALUES (1, 'A1'), (1, 'A2'), (2, 'A3')"));
    // A3 of company 1 and A1 of company 2 are gone.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO FacturasVentasAlba (Empresa, Numero, NumAlbaran) VALUES "
                                       "(1, 'A1', 'N1'), (1, 'A1', 'N2'), (1, 'A2', 'N3'), (1, 'A3', 'N4'), (2, 'A1', 'N1'), "
                                       "(2, 'A3', 'N5')"));

    Upgrade();

    const auto lista = [&] {
        return KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Numero, NumAlbaran FROM FacturasVentasAlba "
                                                 "ORDER BY Empresa, Numero, NumAlbaran"));
    };
    EXPECT_EQ(lista(), (QStringList{"1|A1|N1", "1|A1|N2", "1|A2|N3", "2|A3|N5"}));
    conn->ExecuteDirect(QStringLiteral("DELETE FROM FacturasVentas WHERE Empresa = 1 AND Numero = 'A1'"));
    EXPECT_EQ(lista(), (QStringList{"1|A2|N3", "2|A3|N5"}));
    EXPECT_ANY_THROW(conn->ExecuteDirect(QStringLiteral("INSERT INTO FacturasVentasAlba (Empresa, Numero, NumAlbaran) "
                                                        "VALUES (2, 'A2', 'N6')")));
}

// A database of version 45, its sales order lines pointing at production
// and purchase orders that no table held yet: the upgrade to 46 makes the
// production orders and the purchase quotes and orders, the rows kept, and
// the new tables take rows.
TEST_F(SalesUpgrade, ADatabaseOfVersion45GetsTheProductionAndPurchaseOrders)
{
    QList<TkxTableDecl> tables = DeclaredTables();
    tables.removeIf([](const TkxTableDecl& t) { return t.Version > 45 || t.Name == QLatin1String("_Properties"); });
    for (TkxTableDecl& t : tables) t = TableAtVersion(t, 45);
    CreateTables(*conn, tables);
    for (const char* nueva : {"OrdenesProduccionCab", "OrdenesProduccionCabComponentes", "DocumentosComprasCab", "DocumentosComprasLin"})
        ASSERT_ANY_THROW(conn->ExecuteDirect(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(nueva)))) << nueva;
    conn->ExecuteDirect(QStringLiteral("UPDATE _Properties SET Version = 45, Rev = 0"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 101, 'Papeles del Norte')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, NumeroOP, PedidoCompraNumero) "
                                       "VALUES (1, 2, 'PV1', 10000, 'OP0001', 'PC0001')"));

    Upgrade();

    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Codigo, Nombre FROM Proveedores")), QStringList{"101|Papeles del Norte"});
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Numero, Linea, NumeroOP, PedidoCompraNumero FROM DocumentosVentasLin")),
              QStringList{"PV1|10000|OP0001|PC0001"});
    conn->ExecuteDirect(QStringLiteral("INSERT INTO OrdenesProduccionCab (Empresa, Numero, CodConjunto) VALUES (1, 'OP0001', 'KIT')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO OrdenesProduccionCabComponentes (Empresa, Numero, LineaComponente, Producto, Cantidad) "
                                       "VALUES (1, 'OP0001', 10000, 'PATA', 4)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, ComProveedor) VALUES (1, 2, 'PC0001', 101)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Folio')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto) "
                                       "VALUES (1, 2, 'PC0001', 10000, 'P1')"));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT o.Numero, o.Tipo, o.Estado, o.Serie, c.Imprimir, d.Serie, d.Estado, d.Cotizacion "
                                                "FROM OrdenesProduccionCab o JOIN OrdenesProduccionCabComponentes c ON c.Numero = o.Numero "
                                                "JOIN DocumentosComprasCab d ON d.Numero = 'PC0001'")),
              QStringList{"OP0001|0|0|1|1|1|0|1"});
}

// A database of version 47 whose delivery notes deleted before left their
// lines, kit components, packages and package contents behind: the upgrade
// to 48 removes those rows and keeps the others; from then on deleting a
// note deletes them, a row of a missing note is refused and the lines keep
// their stock movements.
TEST_F(SalesUpgrade, NoteDetailsOfVersion47GoWithTheirNote)
{
    QList<TkxTableDecl> tables = DeclaredTables();
    tables.removeIf([](const TkxTableDecl& t) { return t.Version > 47 || t.Name == QLatin1String("_Properties"); });
    for (TkxTableDecl& t : tables) t = TableAtVersion(t, 47);
    CreateTables(*conn, tables);
    conn->ExecuteDirect(QStringLiteral("UPDATE _Properties SET Version = 47, Rev = 0"));
    KxCreateRowTriggersUpTo(*conn, 47);
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'ALM'), (2, 'ALM')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Uno'), (2, 'P1', 'Uno')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Almacen, VenCliente) VALUES "
                                       "(1, 'A1', 'ALM', 7), (1, 'A2', 'ALM', 7), (2, 'A2', 'ALM', 8)"));
    // A9 of company 1 and A1 of company 2 are gone.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Unidades) VALUES "
                                       "(1, 'A1', 10000, 'P1', 4), (1, 'A2', 10000, 'P1', 2), (1, 'A9', 10000, 'P1', 1), "
                                       "(2, 'A1', 10000, 'P1', 1), (2, 'A2', 10000, 'P1', 3)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLinComponentes (Empresa, Numero, Linea, LineaComponente, "
                                       "Producto) VALUES (1, 'A1', 10000, 10000, 'P1'), (1, 'A9', 10000, 10000, 'P1'), "
                                       "(2, 'A1', 10000, 10000, 'P1')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajes (Empresa, Numero, Pos) VALUES "
                                       "(1, 'A1', 10000), (1, 'A9', 10000), (2, 'A1', 10000)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajesContenido (Empresa, Numero, Pos, Linea, Cantidad) "
                                       "VALUES (1, 'A1', 10000, 10000, 1), (1, 'A9', 10000, 10000, 1), "
                                       "(2, 'A1', 10000, 10000, 1)"));

    Upgrade();

    const auto detalle = [&] {
        QStringList rows;
        for (const char* tabla : {"AlbaranesVentasLin", "AlbaranesVentasLinComponentes", "AlbaranesVentasEmbalajes",
                                  "AlbaranesVentasEmbalajesContenido"})
            for (const QString& row : KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Numero FROM %1 ORDER BY Empresa, Numero")
                                                             .arg(QString::fromLatin1(tabla))))
                rows << QString::fromLatin1(tabla).mid(15) + u':' + row;
        return rows;
    };
    const auto movimientos = [&] {
        QStringList rows;
        for (const QString& row : KxQueryRows(*conn, QStringLiteral("SELECT Documento, Unidades FROM Movimientos "
                                                                    "ORDER BY Documento, Unidades"))) {
            QStringList fields = row.split(u'|');
            fields[1] = M(fields[1].toLatin1().constData()).ToSqlText();
            rows << fields.join(u'|');
        }
        return rows;
    };
    EXPECT_EQ(detalle(), (QStringList{"Lin:1|A1", "Lin:1|A2", "Lin:2|A2", "LinComponentes:1|A1", "Embalajes:1|A1",
                                      "EmbalajesContenido:1|A1"}));
    EXPECT_EQ(movimientos(), (QStringList{"A1|4", "A2|2", "A2|3"}));

    conn->ExecuteDirect(QStringLiteral("UPDATE AlbaranesVentasLin SET Unidades = 5 WHERE Empresa = 1 AND Numero = 'A2'"));
    conn->ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesVentasCab WHERE Empresa = 1 AND Numero = 'A1'"));
    EXPECT_EQ(detalle(), (QStringList{"Lin:1|A2", "Lin:2|A2"}));
    EXPECT_EQ(movimientos(), (QStringList{"A2|3", "A2|5"}));
    EXPECT_ANY_THROW(conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea) "
                                                        "VALUES (1, 'A1', 10000)")));
}
