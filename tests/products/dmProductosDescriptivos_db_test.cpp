// The descriptive sub-tables of a product and the small product masters on a
// real database, once per backend: every component writes its company's
// rows and the audit trail; a posted or deleted note sends its product to
// the e-commerce service again only when the component and the link both
// ask for it; a lot's block reason names the user who wrote
// it; a manufacturing phase keeps its creator and shows its last editor;
// its instructions are looked up only when asked; a new product type is a
// resource; the free texts already used by the company's products.
#include "products/dmProductosDescriptivos.h"
#include "products/dmProductos.h"
#include "products/productsLibrary.h"
#include "products/productsSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"
#include "masters/mastersSchema.h"
#include "productsDatabase.h"
#include "support/kxTestConnection.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace products;

namespace {

// Every test here starts as user 3 with the same products: four of company 1 and one of company 2
// that repeats the code P1, so a query that forgets the company has something wrong to find.
class Descriptivos : public ProductsDatabase {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the lines after it use the connection and
        // change the session.
        ProductsDatabase::SetUp();
        Session().CurrentUserNumber = 3;
        // The free texts serve the last test: rojo is used twice, P4 has none, and verde belongs
        // only to the other company.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, LibreTexto1) VALUES "
                                           "(1, 'P1', 'Uno', 'rojo'), (1, 'P2', 'Dos', 'azul'), (1, 'P3', 'Tres', 'rojo'), "
                                           "(1, 'P4', 'Cuatro', NULL), (2, 'P1', 'Ajeno', 'verde')"));
        RegisterProductosDescriptivos();
    }
};

TEST_F(Descriptivos, EveryComponentWritesItsCompanysRowsAndTheAuditTrail)
{
    const QDateTime caducidad(QDate(2027, 1, 31), QTime(0, 0));
    const QDateTime fecha(QDate(2026, 5, 4), QTime(10, 0));
    // A block reason needs a lot, so one is written directly for its case. It belongs to P2 and
    // thus cannot clash with the lot of P1 that another case posts.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosLotes (Empresa, Producto, Lote, FechaCaducidad, Bloqueado, Fecha, Motivo) "
                                       "VALUES (1, 'P2', 'L0', '2027-01-31 00:00:00.000', 1, '2026-05-04 10:00:00.000', 'Humedad')"));
    // Each case gives the component's class, its table, its caption and just enough values for a
    // post. Empresa is never among them, because the component has to supply it.
    const struct {
        const char* component;
        const char* table;
        const char* caption;
        QList<QPair<QString, Variant>> values;
    } cases[] = {
        {"TdcProductosNotas", "ProductosNotas", "Notas Productos",
         {{"Producto", Variant(QStringLiteral("P1"))}, {"Notas", Variant(QStringLiteral("Frágil"))}}},
        {"TdcProductosImagenes", "ProductosImagenes", "Productos Imagenes", {{"Producto", Variant(QStringLiteral("P1"))}}},
        {"TdcProductosVinculos", "ProductosVinculos", "Vínculos Productos",
         {{"Producto", Variant(QStringLiteral("P1"))}, {"Nombre", Variant(QStringLiteral("Ficha"))}, {"Tipo", Variant(3)}}},
        {"TdcProductosTraducciones", "ProductosTraducciones", "Traducciones Productos",
         {{"Codigo", Variant(QStringLiteral("P1"))}, {"Idioma", Variant(QStringLiteral("EN"))}, {"Nombre", Variant(QStringLiteral("One"))}}},
        {"TdcProductosLotes", "ProductosLotes", "Productos Lotes",
         {{"Producto", Variant(QStringLiteral("P1"))}, {"Lote", Variant(QStringLiteral("L1"))}, {"FechaCaducidad", Variant(caducidad)},
          {"Bloqueado", Variant(0)}, {"Fecha", Variant(fecha)}, {"Motivo", Variant(QStringLiteral("Alta"))}}},
        {"TdcProductosLotesMotivosBloqueo", "ProductosLotesMotivosBloqueo", "Productos Lotes Motivos Bloqueo",
         {{"Producto", Variant(QStringLiteral("P2"))}, {"Lote", Variant(QStringLiteral("L0"))}, {"FechaCaducidad", Variant(caducidad)},
          {"Fecha", Variant(fecha)}, {"Bloqueado", Variant(1)}, {"Motivo", Variant(QStringLiteral("Humedad"))}}},
        {"TdcProductosFasesFabricacion", "ProductosFasesFabricacion", "Productos Fases Fabricación",
         {{"Producto", Variant(QStringLiteral("P1"))}, {"Codigo", Variant(QStringLiteral("F1"))}, {"Orden", Variant(1)},
          {"Nombre", Variant(QStringLiteral("Corte"))}}},
        {"TdcProductosAlergenos", "ProductosAlergenos", "Productos Alérgenos",
         {{"Producto", Variant(QStringLiteral("P1"))}, {"Alergeno", Variant(QStringLiteral("Gluten"))}}},
        {"TdcProductosClasificacionFitosanitarios", "ProductosClasificacionFitosanitarios", "Productos Clasificación Fitosanitarios",
         {{"Producto", Variant(QStringLiteral("P1"))}, {"ClasificacionFitosanitario", Variant(QStringLiteral("T"))}}},
        {"TdcProductosFabricantes", "ProductosFabricantes", "Productos Fabricantes",
         {{"Codigo", Variant(QStringLiteral("ACME"))}, {"Nombre", Variant(QStringLiteral("Acme"))}}},
        {"TdcProductosTipos", "ProductosTipos", "Tipos Productos", {{"Codigo", Variant(QStringLiteral("MP"))}}},
        {"TdcProductosTemporadas", "ProductosTemporadas", "Productos Temporadas",
         {{"Codigo", Variant(QStringLiteral("VER"))}, {"DiaMesInicio", Variant(QStringLiteral("21/06"))}}},
    };
    // Auditing is switched on only once the writer exists and has a connection. The lot inserted
    // above therefore leaves nothing in the trail, and each table's entries come from its own
    // case.
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    QObject owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(c.component), &owner, conn.get());
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(dc->GetCaption(), QString::fromUtf8(c.caption));
        dc->AppendRecord();
        for (const auto& v : c.values) dc->FieldByName(v.first)->SetValue(v.second);
        dc->Post();
        // Only the first row is compared, because the lots' table already holds L0 as well. Both
        // rows are of company 1, so it does not matter which of them comes first.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa FROM %1").arg(QLatin1String(c.table))).value(0), QStringLiteral("1"));
        dc->Delete();
        // The new row is audited as 0 and its removal as 2, in that order. Exactly two entries
        // also means that neither step was recorded twice.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Action FROM _Audit WHERE TableName = '%1' ORDER BY Id").arg(QLatin1String(c.table))),
                  (QStringList{"0", "2"}));
    }
    // The writer is shared with other tests, so it must let go of the fixture's connection before
    // that connection is closed.
    AuditWriter()->SetConnection(nullptr);
}

TEST_F(Descriptivos, APostedOrDeletedNoteSendsItsProductAgainWhenBothSwitchesAreOn)
{
    QStringList sent;
    const TProductoSyncLink saved = ProductoSyncLink();
    // The link is shared by the whole program. Restoring it in a destructor covers every way out
    // of the test, and the functions set below must not outlive the local variables they refer to.
    struct Restore {
        TProductoSyncLink link;
        ~Restore() { ProductoSyncLink() = link; }
    } restore{saved};
    bool autoSync = false;
    // The function reads the variable each time it is called, so every case can change the answer
    // without replacing the link.
    ProductoSyncLink().AutoSync = [&] { return autoSync; };
    ProductoSyncLink().Guardar = [&](TkxConnection*, const QString& codigo) { sent << QStringLiteral("guardar ") + codigo; };
    // Removals are recorded too, although none is expected. If deleting a note asked for the
    // product to be removed, the list would show "borrar P2" instead of a second "guardar P2".
    ProductoSyncLink().Borrar = [&](TkxConnection*, const QString& codigo, bool) { sent << QStringLiteral("borrar ") + codigo; };
    const struct {
        bool component, link;
        QStringList sent;
    } cases[] = {
        {false, true, {}},
        {true, false, {}},
        {true, true, {"guardar P2", "guardar P2"}}, // the product stays: it is saved again, not removed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.component << c.link);
        sent.clear();
        autoSync = c.link;
        auto dc = Make<TdcProductosNotas>();
        // This switch belongs to the single component, while the other belongs to the link. The
        // first two cases turn on one at a time to show that neither is enough alone.
        dc->SincronizarECommerce = c.component;
        dc->SelectAll();
        dc->Append();
        dc->FieldByName(QStringLiteral("Producto"))->SetAsString(QStringLiteral("P2"));
        dc->FieldByName(QStringLiteral("Notas"))->SetAsString(QStringLiteral("Frágil"));
        dc->Post();
        // With both switches on, the post sends the product once and this delete sends it again,
        // which gives the two entries of the third case. It also leaves the table empty for the
        // next pass.
        dc->Delete();
        EXPECT_EQ(sent, c.sent);
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosNotas")), QStringList{"0"});
}

TEST_F(Descriptivos, ABlockReasonNamesTheUserWhoWroteIt)
{
    // The reason posted below repeats this lot's product, lot and expiry date, so the lot has to
    // be there first.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosLotes (Empresa, Producto, Lote, FechaCaducidad, Bloqueado, Fecha, Motivo) "
                                       "VALUES (1, 'P1', 'L1', '2027-01-31 00:00:00.000', 1, '2026-05-04 10:00:00.000', 'Humedad')"));
    Session().CurrentUserNumber = 12;
    auto dc = Make<TdcProductosLotesMotivosBloqueo>();
    dc->SelectAll();
    dc->Append();
    // The user is filled in when the row is appended, not at the post, so it can be seen while the
    // reason is still being written.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Usuario"))->AsInteger(), 12);
    // The list leaves out Empresa and Usuario. Both show up in the stored row all the same,
    // because the component filled them.
    for (const auto& [field, value] : QList<QPair<QString, Variant>>{
             {"Producto", Variant(QStringLiteral("P1"))},
             {"Lote", Variant(QStringLiteral("L1"))},
             {"FechaCaducidad", Variant(QDateTime(QDate(2027, 1, 31), QTime(0, 0)))},
             {"Fecha", Variant(QDateTime(QDate(2026, 5, 4), QTime(10, 0)))},
             {"Bloqueado", Variant(1)},
             {"Motivo", Variant(QStringLiteral("Humedad"))}})
        dc->FieldByName(field)->SetValue(value);
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Lote, Usuario, Motivo FROM ProductosLotesMotivosBloqueo")),
              QStringList{"1|L1|12|Humedad"});
    // The history outlives its lot.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM ProductosLotes"));
    // The lot was deleted directly in the table, without going through a component. The row that
    // remains therefore shows a property of the schema: the reason neither blocks the delete nor
    // goes with the lot.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosLotesMotivosBloqueo")), QStringList{"1"});
}

TEST_F(Descriptivos, APhaseKeepsItsCreatorAndShowsItsLastEditor)
{
    auto dc = Make<TdcProductosFasesFabricacion>();
    dc->SelectAll();
    dc->Append();
    // The odd spelling is the column's real name, and the query further down uses it too. It
    // starts at 1 and is stored so without being set.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Aplicacble"))->AsInteger(), 1);
    dc->FieldByName(QStringLiteral("Producto"))->SetAsString(QStringLiteral("P1"));
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("F1"));
    dc->FieldByName(QStringLiteral("Orden"))->SetAsInteger(1);
    dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Corte"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    dc->Post();
    // At creation the same user, 3, stands in both columns. The edits below then have to change
    // one and leave the other.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CreadoPor, ActualizadoPor, Aplicacble FROM ProductosFasesFabricacion")),
              QStringList{"3|3|1"});
    // An old creation date is written directly, so that an edit that stamped it anew would be
    // plainly visible.
    conn->ExecuteDirect(QStringLiteral("UPDATE ProductosFasesFabricacion SET FechaCreado = '2021-03-04 05:06:07.000'"));
    // Edited twice, by two other users.
    for (const int user : {5, 8}) {
        Session().CurrentUserNumber = user;
        // The refresh brings in the date just changed in the table. Without it the component would
        // go on holding the creation time of its own post.
        dc->Refresh();
        dc->Edit();
        dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Corte %1").arg(user));
        dc->Post();
    }
    // After users 5 and 8 the creator is still 3, and only the last editor remains: 5 was
    // overwritten by 8.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre, CreadoPor, ActualizadoPor FROM ProductosFasesFabricacion")),
              QStringList{"Corte 8|3|8"});
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaCreado"))->AsDateTime(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)));
    EXPECT_GE(dc->FieldByName(QStringLiteral("Actualizado"))->AsDateTime(), before);
}

// Instructions answered from a table of (product, phase) pairs; counts the
// finders made.
struct FakeInstrucciones : TInstruccionesFase {
    QString Instrucciones(const QString& producto, const QString& fase) override
    {
        // Only phase F1 of P1 has an answer. Any other pair gives an empty text, so a phase
        // without instructions can be told apart from one that was wrongly matched.
        return producto == QLatin1String("P1") && fase == QLatin1String("F1") ? QStringLiteral("Afilar; Cortar") : QString();
    }
};

TEST_F(Descriptivos, PhaseInstructionsAreLookedUpOnlyWhenAsked)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosFasesFabricacion (Empresa, Producto, Codigo, Orden, Nombre) VALUES "
                                       "(1, 'P1', 'F1', 1, 'Corte'), (1, 'P1', 'F2', 2, 'Pulido')"));
    int made = 0;
    const TInstruccionesFaseFactory saved = InstruccionesFaseFactory();
    // The factory is replaced so that each finder it hands out is counted. The real source of the
    // instructions is not touched, and the connection is ignored.
    InstruccionesFaseFactory() = [&](TkxConnection*) {
        ++made;
        return std::make_unique<FakeInstrucciones>();
    };
    // Puts the factory back on leaving the test, since the replacement refers to the local counter
    // and must not be called once that is gone.
    struct Restore {
        TInstruccionesFaseFactory f;
        ~Restore() { InstruccionesFaseFactory() = f; }
    } restore{saved};
    const struct {
        bool calc;
        QStringList shown;
        int made;
    } cases[] = {
        {false, {"", ""}, 0},
        {true, {"Afilar; Cortar", ""}, 1}, // one finder for every row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calc);
        // Reset for each case, so the number compared is that of one component alone.
        made = 0;
        auto dc = Make<TdcProductosFasesFabricacion>();
        // Set before the selection, so that it already holds when the first row's calculated field
        // is worked out.
        dc->CalcInstrucciones = c.calc;
        dc->SelectAll(QStringLiteral("Orden"));
        QStringList shown;
        for (dc->First(); !dc->Eof(); dc->Next()) shown << dc->FieldByName(QStringLiteral("CALInstrucciones"))->AsString();
        EXPECT_EQ(shown, c.shown);
        // With the switch off, the factory is not called at all. With it on, two rows are shown
        // but one finder is made, so the component keeps it from row to row.
        EXPECT_EQ(made, c.made);
    }
}

TEST_F(Descriptivos, ANewProductTypeIsAResource)
{
    auto dc = Make<TdcProductosTipos>();
    dc->SelectAll();
    dc->Append();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("EsRecurso"))->AsInteger(), 1);
    // The field is hidden, so a user sees neither it nor its default. The stored 1 has to come
    // from the component, since the test sets only the code.
    EXPECT_FALSE(dc->FieldByName(QStringLiteral("EsRecurso"))->Visible());
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("MO"));
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo, EsRecurso FROM ProductosTipos")), QStringList{"1|MO|1"});
}

TEST_F(Descriptivos, TheFreeTextsAlreadyUsedByTheCompanysProducts)
{
    // The list below is given no connection, so it works on the main one. The test puts the
    // fixture's in its place and keeps the old one to restore.
    TkxConnection* main = MainConnection();
    SetMainConnection(conn.get());
    // Declared before the list, so the list is destroyed first and the main connection is put back
    // only after it has gone.
    struct Restore {
        TkxConnection* c;
        ~Restore() { SetMainConnection(c); }
    } restore{main};
    TluProductosLibreTexto1 list;
    // rojo is used by P1 and P3 but listed once, and verde is absent because only a product of
    // company 2 has it.
    QStringList texts = Listed(list, QStringLiteral("LibreTexto1"));
    // Empty entries are dropped before comparing, so the test does not settle whether a product
    // without a text adds one to the list.
    texts.removeAll(QString()); // the product without one
    EXPECT_EQ(texts, (QStringList{"azul", "rojo"}));
    EXPECT_EQ(list.KeyFieldName(), QStringLiteral("LibreTexto1"));
}

} // namespace
