// Warehouses on a real database, once per backend: the company bound on
// every selection, the seeding row of a new company stored in the declared
// table, inspections and analyses following their master, and the analyses
// of a new inspection written one per analysis code in the codes' order,
// stopping quietly at the first row that fails.
#include "products/dmAlmacenes.h"
#include "products/productsLibrary.h"
#include "products/productsSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/qmAudit.h"
#include "products/dmFichaTecnica.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliaresProductos.h"
#include "masters/mastersSchema.h"
#include "masters/pcNuevaEmpresa.h"
#include "support/kxTestConnection.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace products;

namespace {

class Almacenes : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, FrameworkTables());
        CreateTables(*conn, masters::MastersTables());
        CreateTables(*conn, ProductsTables());
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql); }
    template <class DC>
    std::unique_ptr<DC> Make()
    {
        return std::unique_ptr<DC>(CreateDataComponent<DC>(nullptr, conn.get()));
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(Almacenes, NewCompanySeedRowFitsTheDeclaredTable)
{
    int seeded = 0;
    RegisterLibraries({&products::Library()});
    for (const masters::TSeedRow& row : masters::NewCompanySeedRows(7)) {
        if (row.Table != QStringLiteral("Almacenes")) continue;
        QStringList params;
        for (int i = 0; i < row.Columns.size(); ++i) params << QStringLiteral(":P%1").arg(i);
        TkxDBCommand command;
        command.SetConnection(conn.get());
        command.SetCommandText(QStringLiteral("INSERT INTO Almacenes (%1) VALUES (%2)")
                                   .arg(row.Columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
        for (int i = 0; i < row.Values.size(); ++i) command.Parameters().Item(i).SetValue(row.Values[i]);
        command.Execute();
        ++seeded;
    }
    EXPECT_EQ(seeded, 1);
    // The company's central warehouse is active.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo, Descripcion, Activo FROM Almacenes")),
              QStringList{"7|Central|Almacen Central|1"});
}

TEST_F(Almacenes, WarehousesAreThoseOfTheCurrentCompany)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES "
                                       "(1, '01', 'Uno'), (2, '01', 'Otro'), (1, '02', 'Dos')"));
    auto dc = Make<TdcAlmacenes>();
    dc->SelectAll(QStringLiteral("Codigo"));
    QStringList shown;
    for (dc->First(); !dc->Eof(); dc->Next()) shown << dc->FieldByName(QStringLiteral("Descripcion"))->AsString();
    EXPECT_EQ(shown, (QStringList{"Uno", "Dos"}));
    dc->Append();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Empresa"))->AsInteger(), 1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Activo"))->AsInteger(), 1);
    dc->Cancel();
}

TEST_F(Almacenes, AnalysesOfANewInspectionFollowTheOrderOfTheCodes)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'A1')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO CodigosAnalisis (Empresa, Codigo, Orden) VALUES "
                                       "(1, 'Humedad', 2), (1, 'Acidez', 3), (1, 'Proteina', 1), (2, 'Ajena', 0)"));
    auto almacenes = Make<TdcAlmacenes>();
    ASSERT_TRUE(almacenes->SelectByPK(QStringLiteral("A1")));
    auto inspecciones = Make<TdcAlmacenesInspecciones>();
    inspecciones->SetMasterDataSet(almacenes->Query());
    inspecciones->SelectOfWarehouse(QStringLiteral("A1"));
    inspecciones->Append();
    EXPECT_EQ(inspecciones->FieldByName(QStringLiteral("Almacen"))->AsString(), QStringLiteral("A1"));
    const QDateTime fecha(QDate(2026, 3, 9), QTime(0, 0));
    inspecciones->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(fecha);
    inspecciones->Post();

    auto analisis = Make<TdcAlmacenesInspeccionesAnalisis>();
    analisis->SetMasterDataSet(inspecciones->Query());
    EXPECT_FALSE(analisis->SelectOfInspection(QStringLiteral("A1"), fecha));
    EXPECT_EQ(analisis->SeedAnalyses(), 3);
    // Written in the codes' order; the other company's code is not used.
    QStringList written;
    for (analisis->First(); !analisis->Eof(); analisis->Next())
        written << analisis->FieldByName(QStringLiteral("Analisis"))->AsString();
    EXPECT_EQ(written, (QStringList{"Proteina", "Humedad", "Acidez"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Almacen, Analisis FROM AlmacenesInspeccionesAnalisis ORDER BY Analisis")),
              (QStringList{"1|A1|Acidez", "1|A1|Humedad", "1|A1|Proteina"}));

    // A warehouse with inspections stays; an inspection goes with its analyses.
    EXPECT_THROW(almacenes->Delete(), EDBForeignKey);
    if (almacenes->GetState() != TDataSetState::Browse) almacenes->Cancel();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Almacenes WHERE Codigo = 'A1'")), QStringList{"1"});
    inspecciones->First();
    inspecciones->Delete();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlmacenesInspeccionesAnalisis")), QStringList{"0"});
    almacenes->Refresh();
    almacenes->Delete();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Almacenes WHERE Codigo = 'A1'")), QStringList{"0"});
}

TEST_F(Almacenes, AnalysisSeedingStopsQuietlyAtTheFirstFailure)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'A1')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO CodigosAnalisis (Empresa, Codigo, Orden) VALUES "
                                       "(1, 'Primero', 1), (1, 'Segundo', 2), (1, 'Tercero', 3)"));
    const QDateTime fecha(QDate(2026, 3, 9), QTime(0, 0));
    auto inspecciones = Make<TdcAlmacenesInspecciones>();
    inspecciones->SelectOfWarehouse(QStringLiteral("A1"));
    inspecciones->Append();
    inspecciones->FieldByName(QStringLiteral("Almacen"))->SetAsString(QStringLiteral("A1"));
    inspecciones->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(fecha);
    inspecciones->Post();
    // Another user wrote the second analysis meanwhile: its row clashes.
    auto other = Make<TdcAlmacenesInspeccionesAnalisis>();
    other->SelectOfInspection(QStringLiteral("A1"), fecha);
    other->Append();
    other->FieldByName(QStringLiteral("Almacen"))->SetAsString(QStringLiteral("A1"));
    other->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(fecha);
    other->FieldByName(QStringLiteral("Analisis"))->SetAsString(QStringLiteral("Segundo"));
    other->Post();

    auto analisis = Make<TdcAlmacenesInspeccionesAnalisis>();
    analisis->SetMasterDataSet(inspecciones->Query());
    analisis->SelectOfInspection(QStringLiteral("Z"), fecha);
    EXPECT_EQ(analisis->SeedAnalyses(), 1);
    EXPECT_EQ(analisis->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Analisis FROM AlmacenesInspeccionesAnalisis ORDER BY Analisis")),
              (QStringList{"Primero", "Segundo"}));
}

TEST_F(Almacenes, EveryComponentWritesTheAuditTrail)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'A1')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlmacenesInspecciones (Empresa, Almacen, Fecha) VALUES "
                                       "(1, 'A1', '2026-01-02 00:00:00.000')"));
    const QDateTime fecha(QDate(2026, 1, 2), QTime(0, 0));
    const QDateTime otra(QDate(2026, 1, 3), QTime(0, 0));
    const struct {
        const char* component;
        const char* table;
        QList<QPair<QString, Variant>> values;
    } cases[] = {
        {"TdcAlmacenes", "Almacenes", {{"Codigo", Variant(QStringLiteral("K1"))}}},
        {"TdcAlmacenesInspecciones", "AlmacenesInspecciones",
         {{"Almacen", Variant(QStringLiteral("A1"))}, {"Fecha", Variant(otra)}}},
        {"TdcAlmacenesInspeccionesAnalisis", "AlmacenesInspeccionesAnalisis",
         {{"Almacen", Variant(QStringLiteral("A1"))}, {"Fecha", Variant(fecha)}, {"Analisis", Variant(QStringLiteral("H"))}}},
        {"TdcFichaTecnicaCaracteres", "FichaTecnicaCaracteres", {{"Grupo", Variant(1)}, {"Clave", Variant(QStringLiteral("K1"))}}},
        {"TdcFichaTecnicaTiposAnalisisNutricional", "FichaTecnicaTiposAnalisisNutricional",
         {{"Clave", Variant(QStringLiteral("K1"))}}},
        {"TdcFichaTecnicaNormas", "FichaTecnicaNormas", {{"Grupo", Variant(1)}, {"Clave", Variant(QStringLiteral("K1"))}}},
    };
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    RegisterAlmacenes();
    RegisterFichaTecnica();
    QObject owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(c.component), &owner, conn.get());
        ASSERT_NE(dc, nullptr);
        dc->AppendRecord();
        for (const auto& v : c.values) dc->FieldByName(v.first)->SetValue(v.second);
        dc->Post();
        dc->Delete();
        EXPECT_EQ(Rows(QStringLiteral("SELECT Action FROM _Audit WHERE TableName = '%1' ORDER BY Id").arg(QLatin1String(c.table))),
                  (QStringList{"0", "2"}));
    }
    AuditWriter()->SetConnection(nullptr);
}

} // namespace
