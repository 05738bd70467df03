// Warehouses on a real database, once per backend: the company bound on
// every selection, the seeding row of a new company stored in the declared
// table, inspections and analyses following their master, and the analyses
// of a new inspection written one per analysis code in the codes' order,
// stopping quietly at the first row that fails; the stamps of a post; the
// inspections and analyses opened from their master once it is posted; the
// warehouse choices of listings (groups, then active codes) and the codes of
// a group; and a database of the version before the warehouses' full record
// brought up to this one.
#include "products/dmAlmacenes.h"
#include "products/productsLibrary.h"
#include "products/productsSchema.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/kxBDScript.h"
#include "app/qzProperties.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedModule.h"
#include "framework/data/kxUtils.h"
#include "framework/data/qmAudit.h"
#include "products/dmFichaTecnica.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliaresProductos.h"
#include "masters/mastersSchema.h"
#include "masters/pcNuevaEmpresa.h"
#include "productsDatabase.h"
#include "support/kxTestMessage.h"
#include "support/kxTestConnection.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace products;

namespace {

// The tests count on the fixture's session being in company 1: rows seeded for company 2 are there
// to be left out, and a new row is expected to carry 1.
class Almacenes : public ProductsDatabase {};

TEST_F(Almacenes, NewCompanySeedRowFitsTheDeclaredTable)
{
    // Counts the rows inserted, so a seed that named the warehouses' table twice, or not at all,
    // shows up as a wrong number and not only as odd contents.
    int seeded = 0;
    RegisterLibraries({&products::Library()});
    // The company is 7 and not the session's 1, so the 7 read back below can only come from the
    // argument given to the seed.
    for (const masters::TSeedRow& row : masters::NewCompanySeedRows(7)) {
        if (row.Table != QStringLiteral("Almacenes")) continue;
        QStringList params;
        // One placeholder per column, named by its index: three columns would give ":P0, :P1,
        // :P2". The same index later picks the value, so columns, placeholders and values must
        // stay in the same order.
        for (int i = 0; i < row.Columns.size(); ++i) params << QStringLiteral(":P%1").arg(i);
        TkxDBCommand command;
        command.SetConnection(conn.get());
        // The statement uses the column names as the seed spells them. A name the declared table
        // does not have makes the insert fail here, which is the mismatch this test looks for.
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
    // Both companies use the code '01', which the key allows because it starts with Empresa. A
    // selection without the company would bring "Otro" in as a third row.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES "
                                       "(1, '01', 'Uno'), (2, '01', 'Otro'), (1, '02', 'Dos')"));
    auto dc = Make<TdcAlmacenes>();
    dc->SelectAll(QStringLiteral("Codigo"));
    QStringList shown;
    for (dc->First(); !dc->Eof(); dc->Next()) shown << dc->FieldByName(QStringLiteral("Descripcion"))->AsString();
    EXPECT_EQ(shown, (QStringList{"Uno", "Dos"}));
    // The appended row is only looked at for its defaults and then cancelled, so nothing reaches
    // the table.
    dc->Append();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Empresa"))->AsInteger(), 1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Activo"))->AsInteger(), 1);
    dc->Cancel();
}

TEST_F(Almacenes, AnalysesOfANewInspectionFollowTheOrderOfTheCodes)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'A1')"));
    // Orden differs from the order of insertion and from the alphabet, so Proteina, Humedad,
    // Acidez can only come from sorting by it. The code of company 2 has 0 and would come first if
    // the company were ignored.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO CodigosAnalisis (Empresa, Codigo, Orden) VALUES "
                                       "(1, 'Humedad', 2), (1, 'Acidez', 3), (1, 'Proteina', 1), (2, 'Ajena', 0)"));
    auto almacenes = Make<TdcAlmacenes>();
    ASSERT_TRUE(almacenes->SelectByPK(QStringLiteral("A1")));
    auto inspecciones = Make<TdcAlmacenesInspecciones>();
    // The master has to be linked before the append: the new inspection takes its warehouse from
    // there, and the test never sets Almacen itself.
    inspecciones->SetMasterDataSet(almacenes->Query());
    inspecciones->SelectOfWarehouse(QStringLiteral("A1"));
    inspecciones->Append();
    EXPECT_EQ(inspecciones->FieldByName(QStringLiteral("Almacen"))->AsString(), QStringLiteral("A1"));
    const QDateTime fecha(QDate(2026, 3, 9), QTime(0, 0));
    inspecciones->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(fecha);
    // The inspection is stored before any analysis is seeded, because the analyses take their
    // warehouse and date from this row.
    inspecciones->Post();

    auto analisis = Make<TdcAlmacenesInspeccionesAnalisis>();
    analisis->SetMasterDataSet(inspecciones->Query());
    // False means that no row was found. The component is still open on the empty selection, and
    // that is where the seeded rows are added.
    EXPECT_FALSE(analisis->SelectOfInspection(QStringLiteral("A1"), fecha));
    EXPECT_EQ(analisis->SeedAnalyses(), 3);
    // Written in the codes' order; the other company's code is not used.
    QStringList written;
    // Read from the component, with no sorting, to see the order of writing. The query further
    // down sorts by name, so it proves only which rows were stored and for which company.
    for (analisis->First(); !analisis->Eof(); analisis->Next())
        written << analisis->FieldByName(QStringLiteral("Analisis"))->AsString();
    EXPECT_EQ(written, (QStringList{"Proteina", "Humedad", "Acidez"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Almacen, Analisis FROM AlmacenesInspeccionesAnalisis ORDER BY Analisis")),
              (QStringList{"1|A1|Acidez", "1|A1|Humedad", "1|A1|Proteina"}));

    // A warehouse with inspections stays, the refusal naming them; an
    // inspection goes with its analyses.
    EXPECT_TRUE(KxMessageOf([&] { almacenes->Delete(); }).contains(QStringLiteral("utilizado en la tabla Inspecciones Almacenes")));
    // A refused delete may leave the data set in another state than browsing. Cancelling brings it
    // back, so that the later refresh and second delete start from a settled row.
    if (almacenes->GetState() != TDataSetState::Browse) almacenes->Cancel();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Almacenes WHERE Codigo = 'A1'")), QStringList{"1"});
    inspecciones->First();
    // Removing the inspection takes its three analyses along, as the count of 0 shows, and leaves
    // nothing that refers to the warehouse. Only then can the delete refused above go through.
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
    // This inspection has no master data set, unlike the one in the test before, so its warehouse
    // has to be set by hand before the post.
    inspecciones->SelectOfWarehouse(QStringLiteral("A1"));
    inspecciones->Append();
    inspecciones->FieldByName(QStringLiteral("Almacen"))->SetAsString(QStringLiteral("A1"));
    inspecciones->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(fecha);
    inspecciones->Post();
    // Another user wrote the second analysis meanwhile: its row clashes.
    auto other = Make<TdcAlmacenesInspeccionesAnalisis>();
    // A second component writes the clashing row through the normal path. Its key is the one the
    // seeding will build for the second code: same company, warehouse, date and analysis.
    other->SelectOfInspection(QStringLiteral("A1"), fecha);
    other->Append();
    other->FieldByName(QStringLiteral("Almacen"))->SetAsString(QStringLiteral("A1"));
    other->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(fecha);
    other->FieldByName(QStringLiteral("Analisis"))->SetAsString(QStringLiteral("Segundo"));
    other->Post();

    auto analisis = Make<TdcAlmacenesInspeccionesAnalisis>();
    analisis->SetMasterDataSet(inspecciones->Query());
    // Selecting for warehouse Z leaves the component open and empty, so it does not hold the row
    // already written. The seeded rows still belong to A1, since that comes from the master and
    // not from the selection.
    analisis->SelectOfInspection(QStringLiteral("Z"), fecha);
    // Primero is stored, Segundo hits the existing key, and Tercero is not tried, so the count is
    // 1. No exception reaches the caller: the returned number is the only sign that the seeding
    // was cut short.
    EXPECT_EQ(analisis->SeedAnalyses(), 1);
    // The row that failed must not stay pending in the component, or the next move or post would
    // try to write it again.
    EXPECT_EQ(analisis->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Analisis FROM AlmacenesInspeccionesAnalisis ORDER BY Analisis")),
              (QStringList{"Primero", "Segundo"}));
}

TEST_F(Almacenes, EveryComponentWritesTheAuditTrail)
{
    // The warehouse and the inspection are written directly, before auditing is switched on, as
    // parents for the cases below. They therefore leave no lines of their own in the trail.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'A1')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlmacenesInspecciones (Empresa, Almacen, Fecha) VALUES "
                                       "(1, 'A1', '2026-01-02 00:00:00.000')"));
    const QDateTime fecha(QDate(2026, 1, 2), QTime(0, 0));
    const QDateTime otra(QDate(2026, 1, 3), QTime(0, 0));
    // Each case holds the least a row needs to be posted. The inspection uses the second date
    // because the first is taken by the row inserted above, while the analysis uses the first so
    // that it hangs from that row.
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
    // The order matters: the writer has to exist before it is given a connection, and it needs the
    // connection before the first audited post.
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    // Components are created by class name below, and that works only for classes registered
    // beforehand.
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
        // The post of a new row leaves action 0 and the delete leaves 2. Sorting by Id gives them
        // in the order written, so a missing, doubled or swapped entry fails.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Action FROM _Audit WHERE TableName = '%1' ORDER BY Id").arg(QLatin1String(c.table))),
                  (QStringList{"0", "2"}));
    }
    // The writer is shared and outlives this test, while the connection belongs to the fixture.
    // Detaching it keeps the writer from holding on to a connection that is about to go.
    AuditWriter()->SetConnection(nullptr);
}

// ------------------------------------------------------------ stamps and detail windows

TEST_F(Almacenes, EveryPostStampsTheUserAndTheTimeAndTheCreationOnce)
{
    Session().CurrentUserNumber = 7;
    auto dc = Make<TdcAlmacenes>();
    dc->SelectAll(QStringLiteral("Codigo"));
    dc->Append();
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("N1"));
    // One second of margin, because a database may keep less of the time than the clock gives: a
    // stamp cut from 10:00:05.400 to 10:00:05.000 would otherwise seem older than the post.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Operador, Activo FROM Almacenes WHERE Codigo = 'N1'")), QStringList{"7|1"});
    const QDateTime creado = dc->FieldByName(QStringLiteral("FechaCreado"))->AsDateTime();
    EXPECT_GE(creado, before);
    // At the first post both stamps hold the very same moment, so they can be compared for
    // equality and not just for closeness.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaModificado"))->AsDateTime(), creado);

    // A warehouse written before the stamps (the new company's seeding) is
    // stamped at its first post; a stamped one keeps its creation.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'S1')"));
    // The creation is moved years back directly in the table. Without this, a post that wrongly
    // stamped it again could pass unnoticed, because the two times would be almost equal.
    conn->ExecuteDirect(QStringLiteral("UPDATE Almacenes SET FechaCreado = '2020-02-03 04:05:06.000' WHERE Codigo = 'N1'"));
    Session().CurrentUserNumber = 9;
    for (const char* code : {"N1", "S1"}) {
        SCOPED_TRACE(code);
        // Selecting by key reads the row again, so the component sees the creation date changed
        // behind its back and the row it did not write itself.
        ASSERT_TRUE(dc->SelectByPK(QString::fromLatin1(code)));
        dc->Edit();
        dc->FieldByName(QStringLiteral("Direccion1"))->SetAsString(QStringLiteral("Calle Mayor 1"));
        dc->Post();
        EXPECT_EQ(dc->FieldByName(QStringLiteral("Operador"))->AsInteger(), 9);
        EXPECT_GE(dc->FieldByName(QStringLiteral("FechaModificado"))->AsDateTime(), before);
    }
    // N1 was first posted by user 7 and now shows 9: the operator is replaced at each post, and
    // only the creation is kept.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Operador, Direccion1 FROM Almacenes ORDER BY Codigo")),
              (QStringList{"N1|9|Calle Mayor 1", "S1|9|Calle Mayor 1"}));
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("N1")));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaCreado"))->AsDateTime(), QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6)));
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("S1")));
    // S1 had no creation date when it was edited, so its post filled one in. This is the other
    // half of the rule checked on N1, whose 2020 date stays.
    EXPECT_GE(dc->FieldByName(QStringLiteral("FechaCreado"))->AsDateTime(), before);
}

TEST_F(Almacenes, InspectionsAndAnalysesOpenOnceTheirMasterIsPosted)
{
    QStringList opened;
    // The hook is shared by the whole program, so a copy is kept here and put back when the test
    // ends.
    const TkxShowLinkedModuleHook saved = ShowLinkedModuleHook();
    // Instead of opening a window, the hook notes the class name and how many rows the linked
    // component's table holds at that moment. A count of 1 proves that the master was stored
    // before the opening, not after it.
    ShowLinkedModuleHook() = [&](const QString& className, QObject* link) {
        auto* dc = dynamic_cast<TkxDataComponent*>(link);
        opened << className + u' ' + (dc ? Rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(dc->TableName())).join(u',') : QString());
    };
    // The destructor puts the hook back even if an assertion leaves the test early. It is declared
    // after the list the hook writes to, so the hook is gone before that list is destroyed.
    struct Restore {
        TkxShowLinkedModuleHook hook;
        ~Restore() { ShowLinkedModuleHook() = hook; }
    } restore{saved};

    auto almacenes = Make<TdcAlmacenes>();
    // Nothing shown: no warehouse, nothing opens.
    EXPECT_FALSE(almacenes->SelectByPK(QStringLiteral("A1")));
    almacenes->AbrirInspecciones();
    EXPECT_TRUE(opened.isEmpty());

    // A new warehouse is posted first; the "..." field's button does the same.
    almacenes->Append();
    almacenes->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("A1"));
    EXPECT_EQ(almacenes->FieldByName(QStringLiteral("CALInspeccion"))->AsString(), QStringLiteral("..."));
    // The warehouse is still an unposted new row here. The button has to post it first, which
    // shows in the browse state and in the count of 1 noted by the hook.
    GetFieldAnnex(almacenes->FieldByName(QStringLiteral("CALInspeccion")))->DoEditButton();
    EXPECT_EQ(almacenes->GetState(), TDataSetState::Browse);
    EXPECT_EQ(opened, QStringList{"TqzGN014I 1"});

    auto inspecciones = Make<TdcAlmacenesInspecciones>();
    inspecciones->SetMasterDataSet(almacenes->Query());
    inspecciones->SelectOfWarehouse(QStringLiteral("A1"));
    inspecciones->Append();
    // Today without the time.
    EXPECT_EQ(inspecciones->FieldByName(QStringLiteral("Fecha"))->AsDateTime(), QDateTime(CurrentDate(), QTime(0, 0)));
    EXPECT_EQ(inspecciones->FieldByName(QStringLiteral("CALAnalisis"))->AsString(), QStringLiteral("..."));
    // The inspection has not been posted and needs nothing more: the warehouse came from the
    // master and the date from the defaults. Opening its analyses stores it, and the 1 in the
    // second entry counts that row.
    inspecciones->AbrirAnalisis();
    EXPECT_EQ(opened, (QStringList{"TqzGN014I 1", "TqzGN014A 1"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Almacen FROM AlmacenesInspecciones")), QStringList{"A1"});
}

// ------------------------------------------------------------ warehouse choices of listings

TEST_F(Almacenes, ListingsOfferTheGroupsThenTheActiveWarehouses)
{
    // Each row stands for one rule: 03 has no group and 07 an empty one, 04 is inactive in a group
    // that is offered, 05 is the only warehouse of SUR and inactive, and 08 and 09 belong to
    // company 2.
    conn->ExecuteDirect(QStringLiteral(
        "INSERT INTO Almacenes (Empresa, Codigo, Activo, Grupo) VALUES "
        "(1, '02', 1, 'NORTE'), (1, '01', 1, 'NORTE'), (1, '03', 1, NULL), (1, '04', 0, 'NORTE'), "
        "(1, '05', 0, 'SUR'), (1, '06', 1, 'O''Brien'), (1, '07', 1, ''), (2, '09', 1, 'NORTE'), (2, '08', 1, 'ESTE')"));
    // The list starts with an entry of its own to show that filling it replaces what was there.
    // The second fill reuses the list for the same reason: the group lines must be gone.
    QStringList list{QStringLiteral("left over")};
    FillListaAlmacenes(list, conn.get());
    // NORTE appears once although two active warehouses share it. SUR is missing because none of
    // its warehouses is active, and 03 and 07 add no group line but are still listed by code.
    EXPECT_EQ(list, (QStringList{"Grupo: NORTE", "Grupo: O'Brien", "01", "02", "03", "06", "07"}));
    FillCodigosAlmacenes(list, conn.get());
    EXPECT_EQ(list, (QStringList{"01", "02", "03", "06", "07"}));

    // An entry that starts with the prefix is answered with the group's active codes joined by
    // "|", or with an empty text if there are none. The prefix includes the space after the colon,
    // so "Grupo:NORTE" is taken for a plain code and comes back unchanged.
    const struct {
        const char* entry;
        const char* codes;
    } cases[] = {
        {"Grupo: NORTE", "01|02"},     // the inactive 04 and the other company's 09 are left out
        {"grupo: NORTE", "01|02"},     // the prefix in any letter case
        {"GRUPO: norte", "01|02"},     // and the group's name too
        {"Grupo: SUR", ""},            // no active warehouse
        {"Grupo: ESTE", ""},           // another company's group
        {"Grupo: O'Brien", "06"},      // a quote is part of the name
        {"Grupo: x' OR '1'='1", ""},   // and cannot change the statement
        {"01", "01"},                  // not a group: as it is
        {"Grupo:NORTE", "Grupo:NORTE"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(ExpandGrupoAlmacenes(QString::fromUtf8(c.entry), conn.get()), QString::fromUtf8(c.codes));
    }
}

TEST_F(Almacenes, TheDropDownListsActiveWarehousesByCode)
{
    // B is inserted before A, so the expected order comes from sorting by code. C is inactive and
    // D belongs to company 2, so each is left out for a different reason.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Activo) VALUES "
                                       "(1, 'B', 1), (1, 'A', 1), (1, 'C', 0), (2, 'D', 1)"));
    TluAlmacenes list;
    list.SetConnection(conn.get());
    EXPECT_EQ(Listed(list, QStringLiteral("Codigo")), (QStringList{"A", "B"}));
    EXPECT_EQ(list.ModuleName(), QStringLiteral("TqzGN014"));
}

// ------------------------------------------------------------ a database of the version before

// The warehouses as the version before had them.
TkxTableDecl OldWarehouses()
{
    using T = TFieldType;
    TkxTableDecl t;
    t.Name = QStringLiteral("Almacenes");
    // EMail2, LibreNumerico1 and Operador are absent on purpose: the test fills them after the
    // upgrade, so an upgrade that failed to add them could not pass. Adding them here would make
    // the test prove nothing.
    t.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),   NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 60),      WithDefault(SchemaColumn("Activo", T::Smallint), "1", true),
        SchemaColumn("Poblacion", T::String, 60),        SchemaColumn("Responsable", T::String, 60),
        SchemaColumn("Telefono1", T::String, 20),        SchemaColumn("Telefono2", T::String, 20),
        SchemaColumn("Grupo", T::String, 30),            SchemaColumn("Comentario", T::Memo),
    };
    t.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    t.PerCompany = true;
    return t;
}

// It stands outside the fixture because it needs databases of its own that start at an older
// version. That is why it sets up the session, libraries and connection by hand.
TEST(AlmacenesUpgrade, ADatabaseOfTheVersionBeforeGetsTheWholeWarehouseRecord)
{
    // The whole session is copied because the lines below change several of its values, and the
    // copy is put back at the end for the tests that follow.
    const TkxSession saved = Session();
    Session().CurrentCompany = 1;
    Session().CurrentUserNumber = 4;
    Session().AuditDataChanges = false;
    RegisterLibraries({&app::Library()});
    // With its warehouses' table, or before it had one.
    for (const bool hadTable : {true, false}) {
        SCOPED_TRACE(hadTable ? "old table" : "no table");
        // Created inside the loop, so the second pass starts from an empty database and not from
        // the one already upgraded.
        TkxTestDatabase db;
        auto conn = KxConnectTestDatabase(db);
        // Only the table that holds the version is created, and it has to come before the version
        // is written. The upgrade reads that version to know where to start.
        CreateTables(*conn, {TableOf(app::AdministrationTables(), QStringLiteral("_Properties"))});
        app::WriteVersion(*conn, 30, 0);
        if (hadTable) {
            CreateTables(*conn, {OldWarehouses()});
            conn->ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'V1', 'Viejo')"));
        }
        // What the start-up and the upgrade do.
        app::InitializeDatabase(*conn);
        app::TkxBDScript script;
        // The script opens a connection of its own to the same database, while the test keeps
        // using the first one to prepare and check the data.
        script.Connect = [&] { return KxConnectTestDatabase(db); };
        QStringList log;
        // The script's messages are collected so that a failed upgrade prints them along with the
        // assertion.
        script.Log = [&](const QString& line) { log << line; };
        ASSERT_TRUE(script.UpgradeDatabase()) << log.join(u'\n').toStdString();
        // The expected version is built from the program's own constants, so raising them needs no
        // change here.
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version, Rev FROM _Properties")),
                  QStringList{QStringLiteral("%1|%2").arg(app::kDatabaseVersion).arg(app::kDatabaseRevision)});
        // Where there was no table, this insert works only because the upgrade has created it.
        // From here on both passes hold the same row and share the same checks.
        if (!hadTable) conn->ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'V1', 'Viejo')"));

        // The component is given no owner, so the pointer has to free it. It is declared after the
        // connection and therefore goes first, while the connection still exists.
        auto dc = std::unique_ptr<TdcAlmacenes>(CreateDataComponent<TdcAlmacenes>(nullptr, conn.get()));
        ASSERT_TRUE(dc->SelectByPK(QStringLiteral("V1")));
        dc->Edit();
        dc->FieldByName(QStringLiteral("EMail2"))->SetAsString(QStringLiteral("nave@example.com"));
        dc->FieldByName(QStringLiteral("LibreNumerico1"))->SetAsString(QStringLiteral("12.5"));
        dc->Post();
        // Viejo, stored before the upgrade in the first pass, shows that old rows survive it. The
        // 4 is the session's user, stamped by the post into a column the old table did not have.
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Descripcion, EMail2, Operador FROM Almacenes")),
                  QStringList{"Viejo|nave@example.com|4"});
    }
    Session() = saved;
}

} // namespace
