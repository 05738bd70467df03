// A database of an earlier version (50, and 51 which holds nothing of the
// suppliers' tables: the upgrade passes over a version with nothing to do)
// brought up by the program's unattended upgrade, once per backend: every
// supplier and bank account kept, an account's number code becoming its
// text, the accounts of suppliers deleted before removed, a country or a
// language that is not in its list cleared; the supplier's new columns, the
// new tables (contacts numbered by the database) and the keys that make the
// satellites go with their supplier.
#include "purchases/purchasesLibrary.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/qzProperties.h"
#include "app/upgradeFixture.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PurchasesUpgrade : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        saved = Session();
        Session() = TkxSession();
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        RegisterLibraries({&app::Library(), &purchases::Library()});
        conn = KxConnectTestDatabase(db);
        const int version = GetParam();
        QList<TkxTableDecl> tables;
        for (const TkxTableDecl& t : DeclaredTables())
            if (t.Version <= version) tables << TableAtVersion(t, version);
        CreateTables(*conn, tables);
        app::WriteVersion(*conn, version, 0);
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    void Exec(const char* sql) { conn->ExecuteDirect(QString::fromUtf8(sql)); }
    QStringList Rows(const char* sql) { return KxQueryRows(*conn, QString::fromUtf8(sql), true); }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_P(PurchasesUpgrade, SuppliersAndAccountsAreKeptAndGetTheirWholeRecord)
{
    // The tables of the supplier data are not there yet.
    EXPECT_ANY_THROW(Exec("SELECT 1 FROM ProveedoresContactos"));
    Exec("INSERT INTO Paises (Codigo, Descripcion) VALUES ('ES', 'España')");
    Exec("INSERT INTO Idiomas (Codigo, Descripcion) VALUES ('CAS', 'Castellano')");
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, Pais, Idioma, NIF) VALUES (1, 101, 'Papeles', 'ES', 'CAS', 'B1'), "
         "(1, 102, 'Sol', 'ZZ', 'XX', 'B2')");
    Exec("INSERT INTO ProveedoresCtaPago (Empresa, Proveedor, Codigo, NumeroCuenta, Swift) VALUES (1, 101, 1, 'ES01', 'BIC1'), "
         "(1, 101, 2, 'ES02', NULL), (1, 999, 1, 'ES99', NULL)");

    KxUpgradeTestDatabase(db);

    EXPECT_EQ(Rows("SELECT Version FROM _Properties"), QStringList{QString::number(app::kDatabaseVersion)});
    EXPECT_EQ(Rows("SELECT Codigo, Nombre, NIF, Pais, Idioma, FormaPago, Bloqueado, TTelefono3 FROM Proveedores ORDER BY Codigo"),
              (QStringList{"101|Papeles|B1|ES|CAS|<null>|<null>|<null>", "102|Sol|B2|<null>|<null>|<null>|<null>|<null>"}));
    EXPECT_EQ(Rows("SELECT Proveedor, Codigo, NumeroCuenta, Swift, Comentario FROM ProveedoresCtaPago ORDER BY Proveedor, Codigo"),
              (QStringList{"101|1|ES01|BIC1|<null>", "101|2|ES02|<null>|<null>"}));
    // An account's code is a text now.
    Exec("INSERT INTO ProveedoresCtaPago (Empresa, Proveedor, Codigo, NumeroCuenta) VALUES (1, 102, 'CAIXA', 'ES03')");
    // The contacts are numbered by the database.
    Exec("INSERT INTO ProveedoresContactos (Empresa, Proveedor, Nombre) VALUES (1, 101, 'Ana')");
    Exec("INSERT INTO ProveedoresContactos (Empresa, Proveedor, Nombre) VALUES (1, 101, 'Luis')");
    EXPECT_EQ(Rows("SELECT COUNT(DISTINCT Contador) FROM ProveedoresContactos"), QStringList{"2"});
    Exec("INSERT INTO ProveedoresCategorias (Empresa, Codigo) VALUES (1, 'PAPEL')");
    Exec("UPDATE Proveedores SET Categoria = 'PAPEL', Vacaciones = '01080108' WHERE Codigo = 101");
    Exec("INSERT INTO ProveedoresNotas (Empresa, Proveedor, Notas) VALUES (1, 101, 'Nota')");
    Exec("INSERT INTO ProveedoresVinculos (Empresa, Proveedor, Nombre, Tipo) VALUES (1, 101, 'Web', 3)");
    // A supplier takes his satellites with him; a code not in its list is refused.
    Exec("DELETE FROM Proveedores WHERE Codigo = 101");
    for (const char* table : {"ProveedoresCtaPago", "ProveedoresNotas", "ProveedoresVinculos", "ProveedoresContactos"})
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Proveedor = 101").arg(QString::fromLatin1(table))),
                  QStringList{"0"})
            << table;
    EXPECT_ANY_THROW(Exec("UPDATE Proveedores SET Pais = 'ZZ' WHERE Codigo = 102"));
    EXPECT_ANY_THROW(Exec("INSERT INTO ProveedoresNotas (Empresa, Proveedor) VALUES (1, 999)"));
}

INSTANTIATE_TEST_SUITE_P(FromVersion, PurchasesUpgrade, ::testing::Values(50, 51));

} // namespace

namespace {

// A database of version 60, when the delivery notes held their number,
// date, supplier and rate and their lines the product, quantity and
// amount, brought up: every note and line kept, the lines of notes deleted
// before and the order lines of orders deleted before removed, the notes'
// whole record, their lines' stock entries, the purchase invoices' tables,
// the documents' totals kept, and the details that go with their header.
class PurchaseDocumentsUpgrade : public PurchasesUpgrade {};

TEST_P(PurchaseDocumentsUpgrade, NotesAndOrdersAreKeptAndCompleted)
{
    EXPECT_ANY_THROW(Exec("SELECT 1 FROM FacturasCompras"));
    Exec("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'ALM')");
    Exec("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Folio'), (1, 'P2', 'Sobre')");
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 101, 'Papeles')");
    Exec("INSERT INTO AlbaranesComprasCab (Empresa, Numero, ComProveedor, Cotizacion) VALUES (1, 'C1', 101, 1)");
    Exec("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Cantidad, Importe) VALUES "
         "(1, 'C1', 10000, 'P1', 4, 10), (1, 'C1', 20000, 'P2', 1, 2.5), (1, 'GONE', 10000, 'P1', 9, 9)");
    Exec("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero) VALUES (1, 2, 'PC1')");
    Exec("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Importe) VALUES (1, 2, 'PC1', 10000, 7), "
         "(1, 2, 'GONE', 10000, 1)");

    KxUpgradeTestDatabase(db);

    EXPECT_EQ(Rows("SELECT Version FROM _Properties"), QStringList{QString::number(app::kDatabaseVersion)});
    EXPECT_EQ(Rows("SELECT Numero, ComProveedor, Serie, Estado, NumFactura FROM AlbaranesComprasCab"),
              QStringList{"C1|101|1|0|<null>"});
    EXPECT_EQ(Rows("SELECT Numero, Linea, Producto FROM AlbaranesComprasLin ORDER BY Linea"),
              (QStringList{"C1|10000|P1", "C1|20000|P2"}));
    EXPECT_EQ(Rows("SELECT Numero, Linea FROM DocumentosComprasLin"), QStringList{"PC1|10000"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM VistaDocumentosComprasTotales"), QStringList{"1"});
    EXPECT_EQ(Rows("SELECT NumMovi FROM VistaAlbaranesComprasTotales"), QStringList{"2"});
    // The lines' units arrived with the whole record (0 for the lines from
    // before): an entry appears as soon as a line gets its units and
    // warehouse.
    Exec("UPDATE AlbaranesComprasLin SET Unidades = 4, Almacen = 'ALM' WHERE Linea = 10000");
    EXPECT_EQ(Rows("SELECT Documento, DocumentoLin, Origen, Tipo FROM Movimientos"), QStringList{"C1|10000|4|0"});
    Exec("INSERT INTO FacturasCompras (Empresa, Numero) VALUES (1, 'F1')");
    Exec("INSERT INTO FacturasComprasAlba (Empresa, Numero, NumAlbaran) VALUES (1, 'F1', 'C1')");
    // The lines, their entries and totals go with their note.
    Exec("DELETE FROM AlbaranesComprasCab");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM AlbaranesComprasLin"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Movimientos"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM VistaAlbaranesComprasTotales"), QStringList{"0"});
    EXPECT_ANY_THROW(Exec("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea) VALUES (1, 2, 'NONE', 10000)"));
}

INSTANTIATE_TEST_SUITE_P(FromVersion, PurchaseDocumentsUpgrade, ::testing::Values(60));

} // namespace

namespace {

// A database of version 70, its order lines indexed by product alone,
// brought up: the lines are indexed with what a typed line asks of the
// product's other orders and the headers with their state, the index by
// product is gone, every row is kept and the kept totals of the lines are
// there again, leaving alone a change of quantities only.
class PurchaseOrderIndexesUpgrade : public PurchasesUpgrade {
protected:
    QStringList Indices()
    {
        const bool sqlite = conn->Backend() == TkxBackend::SQLite;
        QStringList out;
        for (const QString& i : Rows(sqlite ? "SELECT name FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) IN "
                                              "('documentoscompraslin', 'documentoscomprascab') AND name LIKE 'IX%' ORDER BY name"
                                            : "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND tablename IN "
                                              "('documentoscompraslin', 'documentoscomprascab') AND indexname LIKE 'ix%' ORDER BY indexname"))
            out << i.toLower();
        out.sort();
        return out;
    }
};

TEST_P(PurchaseOrderIndexesUpgrade, TheOrderLinesAreIndexedForTheQuestionsOfATypedLine)
{
    // The indexes as version 70 had them.
    Exec("DROP INDEX IX_DocumentosComprasLin_Pendientes");
    Exec("DROP INDEX IX_DocumentosComprasCab_Empresa_TipoDoc_Numero_Estado");
    Exec("CREATE INDEX IX_DocumentosComprasLin_Empresa_Producto ON DocumentosComprasLin (Empresa, Producto)");
    EXPECT_EQ(Indices(), (QStringList{"ix_documentoscomprascab_empresa_comproveedor_tipodoc", "ix_documentoscomprascab_empresa_tipodoc_fecha_numero",
                                      "ix_documentoscompraslin_empresa_producto"}));
    Exec("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero) VALUES (1, 2, 'PC1')");
    Exec("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Importe, Cantidad) VALUES "
         "(1, 2, 'PC1', 10000, 'P1', 7, 1), (1, 2, 'PC1', 20000, 'P2', 3, 1)");

    KxUpgradeTestDatabase(db);

    EXPECT_EQ(Indices(), (QStringList{"ix_documentoscomprascab_empresa_comproveedor_tipodoc",
                                      "ix_documentoscomprascab_empresa_tipodoc_fecha_numero",
                                      "ix_documentoscomprascab_empresa_tipodoc_numero_estado", "ix_documentoscompraslin_pendientes"}));
    EXPECT_EQ(Rows("SELECT Numero, Importe, NumMovi FROM VistaDocumentosComprasTotales"), QStringList{"PC1|10|2"});
    Exec("UPDATE VistaDocumentosComprasTotales SET Importe = 99");
    Exec("UPDATE DocumentosComprasLin SET Cantidad = 0, TotCantRecibida = 1");
    EXPECT_EQ(Rows("SELECT Importe FROM VistaDocumentosComprasTotales"), QStringList{"99"});
    Exec("UPDATE DocumentosComprasLin SET Importe = 8 WHERE Linea = 10000");
    EXPECT_EQ(Rows("SELECT Importe FROM VistaDocumentosComprasTotales"), QStringList{"11"});
}

INSTANTIATE_TEST_SUITE_P(FromVersion, PurchaseOrderIndexesUpgrade, ::testing::Values(70));

} // namespace

namespace {

// A database of version 72, when the coded columns of the purchase
// documents named their lists without a key, brought up: every document
// and line kept, a code that names a row of its list kept and one that
// names none cleared, the lines'
// stock entries and the documents' kept totals still kept; from then on a
// code not in its list is refused and a list row in use is not deleted.
class PurchaseListKeysUpgrade : public PurchasesUpgrade {};

TEST_P(PurchaseListKeysUpgrade, CodesInTheirListsAreKeptAndTheOthersCleared)
{
    // The views and row triggers that a database of that version keeps.
    CreateViews(*conn, DeclaredViews());
    CreateRowTriggers(*conn);
    Exec("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'ALM')");
    Exec("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Folio')");
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 101, 'Papeles'), (1, 102, 'Sol')");
    Exec("INSERT INTO FormasPago (Empresa, Codigo) VALUES (1, 'CON')");
    Exec("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'GEN', 21)");
    Exec("INSERT INTO Paises (Codigo) VALUES ('ES')");
    Exec("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, ComProveedor, FrarProveedor, Almacen, FormaPago, "
         "ComPais, Moneda) VALUES (1, 2, 'PC1', 101, 999, 'ALM', 'CON', 'ES', 'EUR'), "
         "(1, 2, 'PC2', 102, 102, 'GONE', 'GONE', 'ZZ', NULL)");
    Exec("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Almacen, TipoIVA, Importe) VALUES "
         "(1, 2, 'PC1', 10000, 'P1', 'ALM', 'GEN', 7), (1, 2, 'PC2', 10000, 'GONE', 'GONE', 'RED', 3)");
    Exec("INSERT INTO AlbaranesComprasCab (Empresa, Numero, ComProveedor, Almacen, Cotizacion) VALUES (1, 'C1', 101, 'ALM', 1), "
         "(1, 'C2', 999, 'ALM', 1)");
    Exec("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Almacen, Unidades, Cantidad, Importe) VALUES "
         "(1, 'C1', 10000, 'P1', 'ALM', 4, 4, 10), (1, 'C2', 10000, 'GONE', NULL, 0, 1, 2)");
    Exec("INSERT INTO FacturasCompras (Empresa, Numero, Proveedor, FormaPago) VALUES (1, 'F1', 101, 'CON'), "
         "(1, 'F2', 102, 'GONE')");

    KxUpgradeTestDatabase(db);

    EXPECT_EQ(Rows("SELECT Version FROM _Properties"), QStringList{QString::number(app::kDatabaseVersion)});
    EXPECT_EQ(Rows("SELECT Numero, ComProveedor, FrarProveedor, Almacen, FormaPago, ComPais, Moneda FROM DocumentosComprasCab "
                   "ORDER BY Numero"),
              (QStringList{"PC1|101|<null>|ALM|CON|ES|<null>", "PC2|102|102|<null>|<null>|<null>|<null>"}));
    EXPECT_EQ(Rows("SELECT Numero, Producto, Almacen, TipoIVA, Importe FROM DocumentosComprasLin ORDER BY Numero"),
              (QStringList{"PC1|P1|ALM|GEN|7", "PC2|<null>|<null>|<null>|3"}));
    EXPECT_EQ(Rows("SELECT Numero, ComProveedor FROM AlbaranesComprasCab ORDER BY Numero"), (QStringList{"C1|101", "C2|<null>"}));
    EXPECT_EQ(Rows("SELECT Numero, Producto, Cantidad FROM AlbaranesComprasLin ORDER BY Numero"),
              (QStringList{"C1|P1|4", "C2|<null>|1"}));
    EXPECT_EQ(Rows("SELECT Numero, FormaPago FROM FacturasCompras ORDER BY Numero"), (QStringList{"F1|CON", "F2|<null>"}));
    // The stock entry of the note line and the kept totals are still kept
    // by the database.
    EXPECT_EQ(Rows("SELECT Documento, Producto, Unidades FROM Movimientos"), QStringList{"C1|P1|4"});
    Exec("UPDATE AlbaranesComprasLin SET Unidades = 6, Cantidad = 6 WHERE Numero = 'C1'");
    EXPECT_EQ(Rows("SELECT Unidades FROM Movimientos"), QStringList{"6"});
    Exec("UPDATE DocumentosComprasLin SET Importe = 8 WHERE Numero = 'PC1'");
    EXPECT_EQ(Rows("SELECT Numero, Importe FROM VistaDocumentosComprasTotales ORDER BY Numero"), (QStringList{"PC1|8", "PC2|3"}));
    // A code not in its list is refused; a list row in use stays.
    for (const char* sql : {"UPDATE DocumentosComprasCab SET Almacen = 'ZZ' WHERE Numero = 'PC1'",
                            "UPDATE DocumentosComprasLin SET Producto = 'ZZ' WHERE Numero = 'PC1'",
                            "UPDATE AlbaranesComprasCab SET ComProveedor = 999 WHERE Numero = 'C1'",
                            "UPDATE AlbaranesComprasLin SET TipoIVA = 'ZZ' WHERE Numero = 'C1'",
                            "UPDATE FacturasCompras SET FormaPago = 'ZZ' WHERE Numero = 'F1'", "DELETE FROM FormasPago",
                            "DELETE FROM TiposIVA"})
        EXPECT_ANY_THROW(Exec(sql)) << sql;
}

INSTANTIATE_TEST_SUITE_P(FromVersion, PurchaseListKeysUpgrade, ::testing::Values(72));

} // namespace
