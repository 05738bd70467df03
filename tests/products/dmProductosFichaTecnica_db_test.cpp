// The technical sheets of the products on a real database, once per
// backend: a new sheet's defaults and stamps, the text lines numbered by
// the database, the nutrition figures per serving (expected values worked
// by hand with Python's decimal), the revision's folder of linked files
// and the lists of values used before, limited to the companies the
// user's group may use.
#include "products/dmProductosFichaTecnica.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLinkedFiles.h"
#include "masters/pcSeleccionEmpresa.h"
#include "productsDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using namespace products;

namespace {

// Sets up the product A1 in companies 1, 2 and 3 for each test of technical sheets. As the code is
// the same in all three, a query that forgets the company shows up as extra rows. Sheets come
// either from the component under test or from InsertSheet, which goes round it.
class FichaTecnicaProductos : public ProductsDatabase {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since conn is used a few lines below.
        ProductsDatabase::SetUp();
        // This is the operator the first post is expected to stamp. It differs from the 1 that
        // InsertSheet writes, so the two origins can be told apart.
        Session().CurrentUserNumber = 7;
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES "
                                           "(1, 'A1', 'Zumo'), (2, 'A1', 'Zumo dos'), (3, 'A1', 'Zumo tres')"));
    }
    // A sheet written directly: company, product, revision, serving and base.
    void InsertSheet(int empresa, int revision, double racion = 200, double base = 100)
    {
        // Plain SQL runs none of the component's defaults or stamps, so the dates and the operator
        // have to be given here. Each arg call fills the lowest marker still left, which is why
        // the order of the calls must follow %1 to %4.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosFichaTecnica (Empresa, CodProducto, Revision, FechaRevision, "
                                           "AnalisisNutricionalRacionCant, AnalisisNutricionalCant, FechaCreado, "
                                           "FechaModificado, Operador) VALUES (%1, 'A1', %2, '2026-01-10 00:00:00', %3, %4, "
                                           "'2026-01-10 00:00:00', '2026-01-10 00:00:00', 1)")
                                .arg(empresa)
                                .arg(revision)
                                .arg(racion)
                                .arg(base));
    }
};

// The first half checks what Append fills in before anything is stored and what Post adds to it.
// The second half posts the same row as another user, to separate the stamps that are renewed from
// the one that is kept.
TEST_F(FichaTecnicaProductos, NewSheetStartsInEditionWithItsNutritionBaseAndIsStamped)
{
    auto dc = Make<TdcProductosFichaTecnica>();
    dc->SelectAll();
    dc->Append();
    // The fields with coded values show a text and store a number: the state shown here is stored
    // as 0, and the unit shown as ml is stored as 1, as the query after the post confirms.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Estado"))->DisplayText(), QStringLiteral("Edición"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("AnalisisNutricionalCant"))->AsFloat(), 100.0);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("AnalisisNutricionalUnidadMedida"))->DisplayText(), QStringLiteral("ml"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("AnalisisNutricionalRacionCant"))->AsFloat(), 200.0);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("AnalisisNutricionalRacionesEnvase"))->AsFloat(), 0.0);
    dc->FieldByName(QStringLiteral("CodProducto"))->SetAsString(QStringLiteral("A1"));
    dc->FieldByName(QStringLiteral("Revision"))->SetAsInteger(1);
    dc->FieldByName(QStringLiteral("FechaRevision"))->SetAsDateTime(QDateTime(QDate(2026, 3, 1), QTime()));
    // The second taken off leaves room for a stamp cut to whole seconds. With a post at 10:00:05.7
    // stored as 10:00:05, the limit is 10:00:04.7 and the comparison still holds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    dc->Post();
    // The test never sets Empresa or Operador, so the 1 in front and the 7 at the end are filled
    // in by the component.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Estado, AnalisisNutricionalCant, AnalisisNutricionalUnidadMedida, "
                                  "AnalisisNutricionalRacionCant, AnalisisNutricionalRacionesEnvase, Operador "
                                  "FROM ProductosFichaTecnica")),
              QStringList{"1|0|100|1|200|0|7"});
    const QDateTime creado = dc->FieldByName(QStringLiteral("FechaCreado"))->AsDateTime();
    EXPECT_GE(creado, before);
    // The first post gives both dates the same moment, so a sheet that was never changed can be
    // recognised by their being equal.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaModificado"))->AsDateTime(), creado);

    // A later post by another user keeps the creation and stamps the rest.
    Session().CurrentUserNumber = 9;
    // The last check compares whole seconds and wants a strictly later one. A wait of more than a
    // second is sure to reach the next: 10:00:05.0 becomes 10:00:06.1.
    QThread::msleep(1100);
    dc->Edit();
    dc->FieldByName(QStringLiteral("Pack"))->SetAsString(QStringLiteral("6 x 1 l"));
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Operador, Pack FROM ProductosFichaTecnica")), QStringList{"9|6 x 1 l"});
    // Selecting again makes the next checks read what the database holds, not what the component
    // still had in memory.
    dc->SelectAll();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaCreado"))->AsDateTime().toSecsSinceEpoch(), creado.toSecsSinceEpoch());
    EXPECT_GT(dc->FieldByName(QStringLiteral("FechaModificado"))->AsDateTime().toSecsSinceEpoch(), creado.toSecsSinceEpoch());
}

// Lines are added through a component tied to the sheet as its master, and then the sheet is
// deleted to see them go too.
TEST_F(FichaTecnicaProductos, TextLinesAreNumberedByTheDatabaseAndGoWithTheirSheet)
{
    InsertSheet(1, 1);
    auto sheet = Make<TdcProductosFichaTecnica>();
    sheet->SelectAll();
    auto textos = Make<TdcProductosFichaTecnicaTextos>();
    // The link supplies the key: the loop sets only Grupo and Texto, yet the stored lines carry A1
    // and revision 1. The master must stand on the sheet before a line is appended.
    textos->SetMasterDataSet(sheet->DataSet());
    textos->SetMasterFields(QStringLiteral("CodProducto;Revision"));
    textos->SelectAll();
    QList<int> ids;
    for (const char* text : {"Agua", "Naranja"}) {
        textos->Append();
        textos->FieldByName(QStringLiteral("Grupo"))->SetAsInteger(1);
        textos->FieldByName(QStringLiteral("Texto"))->SetAsString(QString::fromLatin1(text));
        textos->Post();
        // The number is read straight after Post with no new selection, so the component itself
        // must have fetched what the database assigned.
        ids << textos->FieldByName(QStringLiteral("id"))->AsInteger();
    }
    EXPECT_EQ(textos->FieldByName(QStringLiteral("Grupo"))->DisplayText(), QStringLiteral("Ingredientes"));
    // An assertion rather than an expectation, because the next lines index both entries.
    ASSERT_EQ(ids.size(), 2);
    EXPECT_GT(ids[0], 0);
    EXPECT_NE(ids[0], ids[1]);
    // Sorting by id while expecting Agua first also demands that the second line gets the higher
    // number.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, CodProducto, Revision, id, Texto FROM ProductosFichaTecnicaTextos ORDER BY id")),
              (QStringList{QStringLiteral("1|A1|1|%1|Agua").arg(ids[0]), QStringLiteral("1|A1|1|%1|Naranja").arg(ids[1])}));
    // Deleting the sheet deletes its lines.
    sheet->Delete();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosFichaTecnicaTextos")), QStringList{"0"});
}

// Needs no database: the calculation is a plain function of the figure, its reference intake, the
// serving and the base quantity.
TEST(FichaTecnicaNutricion, ServingValuesFollowTheSheetsBaseQuantity)
{
    // An optional without a value stands for a figure that cannot be worked out, as opposed to one
    // that is 0. The first four numbers are the input, the last three the expected results.
    struct Case {
        const char* name;
        double valor;
        std::optional<double> ir;
        double racion, base;
        std::optional<double> cir, valorRacion, cirRacion;
    };
    // Python decimal: 5*100/50 = 10, 5*200/100 = 10, 10*100/50 = 20;
    // 5*200/250 = 4, 4*100/50 = 8; 3*330/100 = 9.9.
    const Case cases[] = {
        {"serving 200 on 100", 5, 50, 200, 100, 10, 10, 20},
        {"no intake", 5, std::nullopt, 200, 100, std::nullopt, 10, std::nullopt},
        {"intake 0", 5, 0, 200, 100, std::nullopt, 10, std::nullopt},
        {"base 250", 5, 50, 200, 250, 10, 4, 8},
        {"serving 330", 3, std::nullopt, 330, 100, std::nullopt, 9.9, std::nullopt},
        {"base 0", 5, 50, 200, 0, 10, std::nullopt, std::nullopt},
    };
    // The two divisors fail separately. Without a usable intake both percentages are missing but
    // the serving's value remains; with a base of 0 the serving's two figures are missing but the
    // first percentage, which does not use the base, is still 10.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TValoresRacion r = CalcularValoresRacion(c.valor, c.ir, c.racion, c.base);
        // Presence is asserted before the value is compared, so the dereference below is reached
        // only when both sides hold one.
        ASSERT_EQ(r.IR.has_value(), c.cir.has_value());
        if (c.cir) EXPECT_DOUBLE_EQ(*r.IR, *c.cir);
        ASSERT_EQ(r.ValorRacion.has_value(), c.valorRacion.has_value());
        if (c.valorRacion) EXPECT_DOUBLE_EQ(*r.ValorRacion, *c.valorRacion);
        ASSERT_EQ(r.IRRacion.has_value(), c.cirRacion.has_value());
        if (c.cirRacion) EXPECT_DOUBLE_EQ(*r.IRRacion, *c.cirRacion);
    }
}

// The same calculation seen through the component's calculated fields, where serving and base come
// from the linked sheet and not from the nutrition row.
TEST_F(FichaTecnicaProductos, NutritionRowsShowTheirServingFromTheLinkedSheet)
{
    InsertSheet(1, 1, 200, 100);
    InsertSheet(1, 2, 200, 250);
    // Grasas has an intake, Sal has NULL and Fibra has 0. Revision 2 repeats Grasas against a base
    // of 250, so any difference in its result comes from the sheet.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosFichaTecnicaAnalisisNutricional (Empresa, CodProducto, Revision, "
                                       "Clave, Valor, ValorIRAdultos, Posicion) VALUES "
                                       "(1, 'A1', 1, 'Grasas', 5, 50, 10), (1, 'A1', 1, 'Sal', 5, NULL, 20), "
                                       "(1, 'A1', 1, 'Fibra', 5, 0, 30), (1, 'A1', 2, 'Grasas', 5, 50, 10)"));
    auto sheet = Make<TdcProductosFichaTecnica>();
    auto lines = Make<TdcProductosFichaTecnicaAnalisisNutricional>();
    // Null becomes an empty text, which keeps a missing figure apart from a calculated 0.
    const auto figure = [&](const char* name) {
        TField* f = lines->FieldByName(QString::fromLatin1(name));
        return f->IsNull() ? QString() : QString::number(f->AsFloat());
    };
    const auto shown = [&](int revision) {
        // The sheet is moved to the revision and linked before the lines are selected, because
        // their figures are calculated from the sheet's current row.
        sheet->SelectByPK(VarArrayOf({Variant(QStringLiteral("A1")), Variant(revision)}));
        lines->FichaTecnica = sheet.get();
        // Fields, values and operators are parallel lists: the first value and the first operator
        // belong to CodProducto, the second to Revision.
        lines->SelectWhere({QStringLiteral("CodProducto"), QStringLiteral("Revision")}, 0, QStringLiteral("Posicion"),
                           VarArrayOf({Variant(QStringLiteral("A1")), Variant(revision)}),
                           VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
        QStringList rows;
        for (lines->DataSet()->First(); !lines->DataSet()->Eof(); lines->DataSet()->Next())
            rows << lines->FieldByName(QStringLiteral("Clave"))->AsString() + u'|' + figure("CAL_IR") + u'|' +
                        figure("CAL_ValorRacion") + u'|' + figure("CAL_IR_Racion");
        return rows;
    };
    EXPECT_EQ(shown(1), (QStringList{"Grasas|10|10|20", "Sal||10|", "Fibra||10|"}));
    // With base 250 the serving holds 5*200/250 = 4, which is 4*100/50 = 8 % of the intake. The
    // first figure stays at 10, as it does not depend on the base.
    EXPECT_EQ(shown(2), (QStringList{"Grasas|10|4|8"}));
    EXPECT_EQ(lines->FieldByName(QStringLiteral("CAL_IR"))->DisplayLabel(), QStringLiteral("% I.R."));
}

// Follows one folder through naming, creation and removal, and then tries two removals that must
// be refused.
TEST_F(FichaTecnicaProductos, RevisionFolderLiesUnderTheLinkedFilesRootAndGoesWithEverythingInIt)
{
    // The relative path is written with backslashes; the full path below has forward slashes under
    // the configured root.
    EXPECT_EQ(CarpetaFichaTecnica(QStringLiteral("A1"), 2), QStringLiteral("Productos\\A1\\Ficha Tecnica\\2"));
    QTemporaryDir root, outside;
    const QString saved = CompanyOptions().CarpetaVinculos;
    // The options are shared beyond this test, so a destructor puts the old root back even when an
    // assertion leaves early.
    struct Restore {
        QString value;
        ~Restore() { CompanyOptions().CarpetaVinculos = value; }
    } restore{saved};
    CompanyOptions().CarpetaVinculos = root.path();
    const QString folder = RutaCarpetaFichaTecnica(QStringLiteral("A1"), 2);
    EXPECT_EQ(folder, root.path() + QStringLiteral("/Productos/A1/Ficha Tecnica/2"));
    // A subfolder with a file of its own makes the removal prove that it works at every depth.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    for (const char* name : {"/Logo.jpg", "/sub/otro.txt"}) {
        QFile f(folder + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    EXPECT_TRUE(BorrarCarpetaFichaTecnica(QStringLiteral("A1"), 2));
    EXPECT_FALSE(QDir(folder).exists());
    // Only the revision's own folder goes. Its parent is shared with the product's other revisions
    // and has to stay.
    EXPECT_TRUE(QDir(root.path() + QStringLiteral("/Productos/A1/Ficha Tecnica")).exists());
    // A missing folder is fine.
    EXPECT_TRUE(BorrarCarpetaFichaTecnica(QStringLiteral("A1"), 3));
    // A product code that would leave the root is refused.
    EXPECT_THROW(BorrarCarpetaFichaTecnica(QStringLiteral(".."), 1), EStop);
    // A link in the folder's place that leads out of the root is refused: what it points to stays.
    QFile keep(outside.path() + QStringLiteral("/guardar.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/Productos/A1/Ficha Tecnica")));
    // The folder's name is free because the removal above succeeded, so a link can now take its
    // place.
    ASSERT_TRUE(QFile::link(outside.path(), folder));
    EXPECT_THROW(BorrarCarpetaFichaTecnica(QStringLiteral("A1"), 2), EStop);
    EXPECT_TRUE(QFile::exists(outside.path() + QStringLiteral("/guardar.txt")));
}

// Each list of earlier values must leave out the companies denied to the current group, and must
// follow a change of group.
TEST_F(FichaTecnicaProductos, ValuesUsedBeforeComeFromTheCompaniesTheGroupMayUse)
{
    TkxConnection* main = MainConnection();
    SetMainConnection(conn.get());
    // Both settings are global, so they are undone on leaving the test however it ends.
    struct Restore {
        TkxConnection* c;
        ~Restore()
        {
            SetMainConnection(c);
            masters::SetDeniedCompaniesQuery(QString());
        }
    } restore{main};
    // The table holds denials, not permissions: a row takes a company away from a group, and a
    // group without rows loses none.
    CreateTables(*conn, {DeclareTable("GruposSinEmpresa", {NotNull(SchemaColumn("Grupo", TFieldType::String, 20)),
                                                           NotNull(SchemaColumn("Empresa", TFieldType::Smallint))},
                                      {QStringLiteral("Grupo"), QStringLiteral("Empresa")}, false)});
    conn->ExecuteDirect(QStringLiteral("INSERT INTO GruposSinEmpresa (Grupo, Empresa) VALUES ('VENTAS', 3), ('OTRO', 2)"));
    masters::SetDeniedCompaniesQuery(QStringLiteral("SELECT Empresa FROM GruposSinEmpresa WHERE Grupo = :PARAM_GRUPO"));
    Session().CurrentUserGroup = QStringLiteral("VENTAS");
    for (int empresa : {1, 2, 3}) InsertSheet(empresa, 1);
    // Rojo belongs to the denied company 3, Fresco to another characteristic and Verde to another
    // group of them. Each of the three has its own reason to be missing from the first list.
    conn->ExecuteDirect(QStringLiteral(
        "INSERT INTO ProductosFichaTecnicaCaracteres (Empresa, CodProducto, Revision, GrupoCaracter, ClaveCaracter, Valor, Detalles) "
        "VALUES (1, 'A1', 1, 0, 'Color', 'Naranja', 'Intenso'), (2, 'A1', 1, 0, 'Color', 'Amarillo', NULL), "
        "(3, 'A1', 1, 0, 'Color', 'Rojo', NULL), (1, 'A1', 1, 0, 'Olor', 'Fresco', NULL), "
        "(2, 'A1', 1, 1, 'Color', 'Verde', NULL)"));
    conn->ExecuteDirect(QStringLiteral("UPDATE ProductosFichaTecnica SET FormatoImpresion = 'F' || Empresa"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosFichaTecnicaTextos (Empresa, CodProducto, Revision, Grupo, Texto) "
                                       "VALUES (1, 'A1', 1, 1, 'Agua'), (2, 'A1', 1, 1, 'Azúcar'), (3, 'A1', 1, 1, 'Sal'), "
                                       "(2, 'A1', 1, 0, 'Zumo')"));

    TluProductosFichaTecnicaCaracteres valores;
    // Group 0 and Color narrow the list to three values, and the denial of company 3 leaves two.
    // They come sorted, Amarillo before Naranja.
    valores.SetLookupKey(VarArrayOf({Variant(0), Variant(QStringLiteral("Color")), Variant(QString())}));
    EXPECT_EQ(Listed(valores, QStringLiteral("Valor")), (QStringList{"Amarillo", "Naranja"}));
    TluProductosFichaTecnicaTextos textos;
    // Group 1 leaves out Zumo, and the denied company takes Sal with it.
    textos.SetLookupKey(VarArrayOf({Variant(1), Variant(QString())}));
    EXPECT_EQ(Listed(textos, QStringLiteral("Texto")), (QStringList{"Agua", QString::fromUtf8("Azúcar")}));
    TluProductosFichaTecnicaFormatoImpresion formatos;
    EXPECT_EQ(Listed(formatos, QStringLiteral("FormatoImpresion")), (QStringList{"F1", "F2"}));

    // The administrators see every company.
    Session().CurrentUserGroup = QStringLiteral("ADMIN");
    // The same list object is asked again, so the group has to be looked up at each listing and
    // not kept from the first.
    EXPECT_EQ(Listed(formatos, QStringLiteral("FormatoImpresion")), (QStringList{"F1", "F2", "F3"}));
    // A group without denials sees every company too.
    Session().CurrentUserGroup = QStringLiteral("COMPRAS");
    TluProductosFichaTecnicaCaracteresDetalles detalles;
    detalles.SetLookupKey(VarArrayOf({Variant(0), Variant(QStringLiteral("Color")), Variant(QString())}));
    // Only the filled detail matters here; the filter drops whatever the rows with NULL details
    // contribute.
    EXPECT_EQ(Listed(detalles, QStringLiteral("Detalles")).filter(QStringLiteral("Intenso")), QStringList{"Intenso"});
    EXPECT_EQ(Listed(valores, QStringLiteral("Valor")), (QStringList{"Amarillo", "Naranja", "Rojo"}));
}

} // namespace
