// The windows that hang off one product, on both backends: the picture
// file named after the code (with "/" and "\" as "_"), the missing-folder
// message, the picture of a production order's set shown only; the links
// (attach starting in the linked-files folder or in the row's file, the
// row then a document, a pending edit of the shared product posted first);
// the phases a product starts with; allergen and phytosanitary codes that
// their master does not hold refused; and a user who may not change
// products changing nothing.
#include "productsWindowsFixture.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "products/ui/qzPR008.h"
#include "products/ui/qzPR008I.h"
#include "products/ui/qzPR013.h"
#include "products/ui/qzPR018.h"
#include "products/ui/qzPR027.h"
#include "products/ui/qzPR028.h"
#include "support/kxTestTables.h"

#include <QAction>
#include <QBuffer>
#include <QPointer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>

using namespace products;

namespace {

// A production order's header as far as the picture window reads it.
const TkxTableDecl& OrdenesTable()
{
    // Built on the first call and kept for the rest of the run, because GetParams below hands out
    // its address and a component must be able to rely on that pointer for as long as it lives.
    static const TkxTableDecl t = KxTestTable(QStringLiteral("OrdenesPrueba"),
                                              {SchemaColumn("Orden", TFieldType::Integer),
                                               SchemaColumn("CodConjunto", TFieldType::String, 30)},
                                              {QStringLiteral("Orden")}, true);
    return t;
}

// A caller that is not a product: its row names one only through CodConjunto. With it the picture
// window can be tested on a data set that has no product code of its own.
class TdcOrdenesPrueba : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override
    {
        params.Table = &OrdenesTable();
        CustomDefinitions = false;
    }
};

// Each test starts with products P1 and P2 and has a temporary folder of its own. The tests write
// into the object that CompanyOptions() refers to, so it is copied at the start and put back at
// the end.
class ProductoDetalleWindows : public ProductsWindowsTest {
protected:
    void SetUp() override
    {
        // The base goes first because Producto writes to the tables it prepares. The options are
        // copied before a test body can change them.
        ProductsWindowsTest::SetUp();
        savedOptions = CompanyOptions();
        Producto(QStringLiteral("P1"), QStringLiteral("Uno"));
        Producto(QStringLiteral("P2"), QStringLiteral("Dos"));
    }
    void TearDown() override
    {
        ProductsWindowsTest::TearDown();
        CompanyOptions() = savedOptions;
    }
    // The window of the class, its link component and link value given.
    template <class W>
    W* OpenWith(const QString& className, QObject* caller, const Variant& value)
    {
        // The cast gives null both when no module comes back and when it is of another class, so
        // callers check the result before using it. The link value is set between creation and
        // ShowModule, so that it is in place when the window opens. With a caller the tests pass
        // an empty value, and the product then comes from the caller.
        auto* w = dynamic_cast<W*>(CreateModule(className, caller));
        if (!w) return nullptr;
        w->Link().InputValue = value;
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // The product component a card would hand, on the product.
    std::unique_ptr<TdcProductos> Card(const QString& codigo)
    {
        // The component belongs to the test body and dies when the body ends, before TearDown
        // runs. A window opened on it must therefore cope with its caller going first.
        std::unique_ptr<TdcProductos> dc(CreateDataComponent<TdcProductos>(nullptr, conn.get()));
        dc->SelectByPK(Variant(codigo));
        return dc;
    }
    static QStringList Values(TDataSet* ds, const QString& field)
    {
        QStringList values;
        // This moves the data set's own cursor and leaves it past the last row, so a test that
        // goes on working with the rows has to position it again.
        for (ds->First(); !ds->Eof(); ds->Next()) values << ds->FieldByName(field)->AsString();
        return values;
    }
    TkxCompanyOptions savedOptions;
    QTemporaryDir dir;
};

TEST_F(ProductoDetalleWindows, PictureFileNamedAfterTheCodeAndTheMissingFolder)
{
    // The C++ literal stands for the code A/B\C. Each of the two separators becomes one
    // underscore, which gives A_B_C.jpg below; left as they are, they would point into subfolders.
    Producto(QStringLiteral("A/B\\C"), QStringLiteral("Barras"));
    const QString images = dir.filePath(QStringLiteral("imagenes"));
    ASSERT_TRUE(QDir().mkpath(images));
    // Width and height differ, so the size check below also notices a picture that was turned or
    // swapped. JPEG may alter colours slightly, which is why size is compared and not pixels.
    QImage red(16, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(images + QStringLiteral("/A_B_C.jpg"), "JPEG"));
    ASSERT_TRUE(red.save(images + QStringLiteral("/P2.jpg"), "JPEG"));
    CompanyOptions().CarpetaImagenesProductos = images;

    // Opened alone with a code: its own product.
    auto* w = OpenWith<TqzPR008I>(QStringLiteral("TqzPR008I"), nullptr, Variant(QStringLiteral("A/B\\C")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Producto Imagen"));
    EXPECT_EQ(w->FileName(), images + QStringLiteral("/A_B_C.jpg"));
    EXPECT_EQ(w->Picture().size(), QSize(16, 8));
    EXPECT_FALSE(w->SoloVer());
    // Closing only schedules the deletion; FlushDeletes carries it out, so the first window is
    // gone before w is pointed at a second one.
    w->close();
    FlushDeletes();

    // From the card: its product, and the next one's picture when it moves.
    auto card = Card(QStringLiteral("P1"));
    w = OpenWith<TqzPR008I>(QStringLiteral("TqzPR008I"), card.get(), Variant());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->SharedDataSet());
    // No P1.jpg was saved. The file name is still built from the code, and a file that is not
    // there simply leaves the picture null.
    EXPECT_EQ(w->FileName(), images + QStringLiteral("/P1.jpg"));
    EXPECT_TRUE(w->Picture().isNull());
    // Only the card is moved, from P1 to P2, and the window is not touched. The new file name and
    // picture therefore show that it follows the shared data set.
    ASSERT_TRUE(card->Navigate(2));
    EXPECT_EQ(card->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("P2"));
    EXPECT_EQ(w->FileName(), images + QStringLiteral("/P2.jpg"));
    EXPECT_FALSE(w->Picture().isNull());
    EXPECT_FALSE(w->ErrorStrip()->isVisibleTo(w));

    // Without a folder of product pictures: the framework's message.
    CompanyOptions().CarpetaImagenesProductos.clear();
    // The folder option was emptied while the window was open, and the move makes the window look
    // at it again. The picture of P2 must also go, so that no stale image stays beside the
    // message.
    ASSERT_TRUE(card->Navigate(1));
    EXPECT_TRUE(w->ErrorStrip()->isVisibleTo(w));
    EXPECT_EQ(w->ErrorLabel()->text(), ImagesFolderMissingMessage());
    EXPECT_TRUE(w->Picture().isNull());
}

TEST_F(ProductoDetalleWindows, AProductionOrdersSetIsShownOnly)
{
    // This table belongs to the test alone, so it is created here before the order is inserted.
    // Order 7 has P2 as its set, and P2.jpg is the only picture saved.
    CreateTables(*conn, {OrdenesTable()});
    Exec(QStringLiteral("INSERT INTO OrdenesPrueba (Empresa, Orden, CodConjunto) VALUES (1, 7, 'P2')"));
    const QString images = dir.filePath(QStringLiteral("imagenes"));
    ASSERT_TRUE(QDir().mkpath(images));
    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(images + QStringLiteral("/P2.jpg"), "JPEG"));
    CompanyOptions().CarpetaImagenesProductos = images;
    std::unique_ptr<TdcOrdenesPrueba> orden(CreateDataComponent<TdcOrdenesPrueba>(nullptr, conn.get()));
    orden->SelectByPK(Variant(7));

    auto* w = OpenWith<TqzPR008I>(QStringLiteral("TqzPR008I"), orden.get(), Variant());
    ASSERT_NE(w, nullptr);
    // The window works directly on the order's data set and does not open a product of its own.
    EXPECT_EQ(w->MainDataSet(), orden->Query());
    EXPECT_EQ(w->FileName(), images + QStringLiteral("/P2.jpg"));
    EXPECT_FALSE(w->Picture().isNull());
    // No way to change it: no popup menu, no paste or delete, no buttons.
    EXPECT_TRUE(w->SoloVer());
    EXPECT_TRUE(w->PopupMenu()->actions().isEmpty());
    EXPECT_FALSE(w->CanDeleteImage());
    // The actions are looked up by object name and must exist: a renamed action fails the test
    // here and does not pass unnoticed as one that cannot be used.
    for (const char* name : {"actPegar", "actBorrar"}) {
        auto* a = w->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->isEnabled()) << name;
    }
    EXPECT_FALSE(w->BottomBar()->isVisibleTo(w));
    // Called directly, past the disabled action, to show that the method itself refuses. The proof
    // is that the file is still on disk.
    w->DeletePicture();
    EXPECT_TRUE(QFileInfo::exists(images + QStringLiteral("/P2.jpg")));
    // The order is destroyed by hand while the window is still open, and pending deletions run at
    // once, so this sequence happens inside the test and not during TearDown.
    orden.reset();
    FlushDeletes();
}

TEST_F(ProductoDetalleWindows, LinksAttachStartingInTheRightFolderAfterPostingTheProduct)
{
    CompanyOptions().CarpetaVinculos = dir.filePath(QStringLiteral("vinculos"));
    const QString ficha = dir.filePath(QStringLiteral("fichas/p1.pdf"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("fichas"))));
    QStringList starts;
    QString chosen = ficha;
    // The hook takes the place of the file dialog. Its first argument works both ways: it arrives
    // holding the place to start in, which is recorded, and leaves holding the chosen file. The
    // lambda refers to local variables, so it must not stay installed after the test; the last
    // line puts the previous hook back.
    auto previous = SelectOpenFileHook();
    SelectOpenFileHook() = [&](QString& fileName, const QString&, const QString&) {
        starts << fileName;
        fileName = chosen;
        return true;
    };
    auto card = Card(QStringLiteral("P1"));
    auto* w = OpenWith<TqzPR013>(QStringLiteral("TqzPR013"), card.get(), Variant());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Vínculos Productos"));
    EXPECT_EQ(w->GetDefaultColumns(), QStringLiteral("Nombre;Tipo;Vinculo"));
    EXPECT_TRUE(w->SharedDataSet());
    // A pending edit of the card's product is the card's, not the window's ...
    card->Edit();
    card->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Uno nuevo"));
    // The window shares the product but must not count the card's edit as its own, although both
    // look at the same record.
    EXPECT_FALSE(w->HasPendingChanges());
    // ... and is posted before a link is inserted.
    TDataSet* ds = w->dcVinculos->Query();
    ds->Append();
    EXPECT_EQ(card->GetState(), TDataSetState::Browse);
    // Browse state alone could also mean that the edit was cancelled, so the table is read to see
    // that the new name was really written.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM Productos WHERE Codigo = 'P1'")), QStringList{QStringLiteral("Uno nuevo")});
    ds->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Ficha"));
    w->AdjuntarDocumento();
    // The new row has no link yet, so the dialog starts in the root of the linked files.
    EXPECT_EQ(starts, QStringList{LinkedFilesRoot()});
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Vinculo"))->AsString(), ficha);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Tipo"))->AsInteger(), 1);
    ds->Post();
    // A row that names a file starts in that file.
    chosen = dir.filePath(QStringLiteral("fichas/p1-v2.pdf"));
    // The row was posted and is in Browse state. Attaching puts it into Edit by itself and leaves
    // the Post to the caller, as the checks below show.
    w->AdjuntarDocumento();
    EXPECT_EQ(starts.value(1), ficha);
    EXPECT_EQ(ds->State(), TDataSetState::Edit);
    ds->Post();
    // Still one row: the second attachment replaced the link and did not add another. Producto was
    // never set by the test; it comes from the window's product.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Nombre, Tipo, Vinculo FROM ProductosVinculos")),
              QStringList{QStringLiteral("P1|Ficha|1|") + chosen});
    // The popup of the link column: open (the default) and attach.
    QMenu* popup = qobject_cast<QMenu*>(GetFieldAnnex(w->dcVinculos->FieldByName(QStringLiteral("Vinculo")))->PopupMenu);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->actions().size(), 2);
    EXPECT_EQ(popup->defaultAction(), popup->actions()[0]);
    EXPECT_EQ(popup->actions()[0]->text(), QStringLiteral("&Abrir Vínculo"));
    EXPECT_EQ(popup->actions()[1]->text(), QStringLiteral("Adjun&tar Documento..."));
    SelectOpenFileHook() = previous;
}

TEST_F(ProductoDetalleWindows, LinksOpenedByKindWebOnlyAsHttp)
{
    // Tipo 3 is opened as a web address and 2 as mail. Row B carries a script in place of an
    // address, and row D belongs to P2, so it must not appear in the list for P1.
    Exec(QStringLiteral("INSERT INTO ProductosVinculos (Empresa, Producto, Nombre, Tipo, Vinculo) VALUES "
                        "(1, 'P1', 'A', 3, 'www.ejemplo.es'), (1, 'P1', 'B', 3, 'javascript:alert(1)'), "
                        "(1, 'P1', 'C', 2, 'ana@ejemplo.es'), (1, 'P2', 'D', 3, 'www.otro.es')"));
    QStringList opened;
    auto previous = DesktopOpenHook();
    // Records the address and reports success, so no browser or mail program starts during the
    // test.
    DesktopOpenHook() = [&](const QUrl& url) {
        opened << url.toString();
        return true;
    };
    auto* w = OpenWith<TqzPR013>(QStringLiteral("TqzPR013"), nullptr, Variant(QStringLiteral("P1")));
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->dcVinculos->Query();
    EXPECT_EQ(Values(ds, QStringLiteral("Nombre")), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // Values left the cursor past the last row, so it goes back to A before the links are opened
    // one by one.
    ds->First();
    w->AbrirVinculo();
    ds->Next();
    EXPECT_THROW(w->AbrirVinculo(), EStop);
    ds->Next();
    w->AbrirVinculo();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("http://www.ejemplo.es"), QStringLiteral("mailto:ana@ejemplo.es")}));
    DesktopOpenHook() = previous;
}

TEST_F(ProductoDetalleWindows, TheStoredPictureFollowsTheProduct)
{
    // Saved as PNG, which loses nothing, so a single pixel can be compared exactly further down.
    QImage green(12, 6, QImage::Format_RGB32);
    green.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(green.save(&buffer, "PNG"));
    std::unique_ptr<TdcProductosImagenes> imagenes(CreateDataComponent<TdcProductosImagenes>(nullptr, conn.get()));
    // Only P2 gets a stored picture. The window opens on P1 with none and must load this one when
    // it moves.
    imagenes->AppendRecord();
    imagenes->FieldByName(QStringLiteral("Producto"))->SetAsString(QStringLiteral("P2"));
    imagenes->FieldByName(QStringLiteral("Imagen"))->SetValue(Variant(png));
    imagenes->Post();

    auto* w = OpenWith<TqzPR008>(QStringLiteral("TqzPR008"), nullptr, Variant(QStringLiteral("P1")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Producto Imagen"));
    EXPECT_TRUE(w->Image()->Picture().isNull());
    w->Navigate(2);
    EXPECT_EQ(w->Image()->Picture().size(), QSize(12, 6));
    EXPECT_EQ(w->Image()->Picture().pixelColor(3, 3), QColor(Qt::green));
}

TEST_F(ProductoDetalleWindows, ASharedProductIsTheCallersAndTheWindowClosesWithIt)
{
    auto* traducciones = OpenWith<TqzPR018>(QStringLiteral("TqzPR018"), nullptr, Variant(QStringLiteral("P1")));
    ASSERT_NE(traducciones, nullptr);
    EXPECT_FALSE(traducciones->SharedDataSet());
    EXPECT_EQ(traducciones->Title(), QStringLiteral("Traducciones Producto"));
    // A QPointer turns null when its window is destroyed, so it can still be tested afterwards,
    // where a plain pointer would dangle. The caller here is the product component that the first
    // window owns.
    QPointer<TqzPR013> vinculos = OpenWith<TqzPR013>(QStringLiteral("TqzPR013"), traducciones->dcProductos(), Variant());
    ASSERT_FALSE(vinculos.isNull());
    EXPECT_EQ(vinculos->dcProductos(), traducciones->dcProductos());
    EXPECT_TRUE(vinculos->SharedDataSet());
    // Only the translations window is closed. Its product component goes with it, and the links
    // window that shares that component must not stay open without it.
    traducciones->close();
    FlushDeletes();
    EXPECT_TRUE(vinculos.isNull());
}

TEST_F(ProductoDetalleWindows, APhaselessProductGetsTheFourPhasesOnce)
{
    // P2 already has a phase, so it must come through without the standard ones.
    Exec(QStringLiteral("INSERT INTO ProductosFasesFabricacion (Empresa, Producto, Codigo, Orden, Nombre) VALUES "
                        "(1, 'P2', 'MEZCLA', 5, 'Mezcla')"));
    auto* w = OpenWith<TqzPR027>(QStringLiteral("TqzPR027"), nullptr, Variant(QStringLiteral("P1")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Fases Fabricación"));
    const QString sql = QStringLiteral("SELECT Producto, Orden, Codigo, Nombre, TipoProductos, Aplicacble FROM "
                                       "ProductosFasesFabricacion ORDER BY Producto, Orden");
    // TipoProductos holds a list that itself uses "|". In the first row MateriaPrima|Intermedio is
    // therefore one column, and the seven parts stand for six columns. For MEZCLA that column is
    // empty, which gives the double bar.
    const QStringList expected{
        QStringLiteral("P1|10|PREPARACION|Preparación|MateriaPrima|Intermedio|1"),
        QStringLiteral("P1|20|ELABORACION|Elaboración|MateriaPrima|Intermedio|1"),
        QStringLiteral("P1|30|ENVASADO|Envasado|Acabado|Envase|1"),
        QStringLiteral("P1|40|ALMACENAJE|Almacenaje|Acabado|1"),
        QStringLiteral("P2|5|MEZCLA|Mezcla||1"),
    };
    EXPECT_EQ(Rows(sql), expected);
    EXPECT_EQ(w->dcFases->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("PREPARACION"));
    // Moving to a product with one phase, and back: nothing more.
    w->Navigate(2);
    EXPECT_EQ(Values(w->dcFases->Query(), QStringLiteral("Codigo")), QStringList{QStringLiteral("MEZCLA")});
    w->Navigate(1);
    // The same query must give the same rows: coming back to P1 finds its four phases and adds no
    // second set.
    EXPECT_EQ(Rows(sql), expected);
    // The phase written by the window can be found by its typed code.
    EXPECT_TRUE(w->dcFases->Query()->Locate(QStringLiteral("Codigo"), Variant(QStringLiteral("ALMACENAJE"))));
    // A phase edited: the product is posted again first (its stamp of the
    // user), the phases stay.
    const QString operador = QStringLiteral("SELECT Operador FROM Productos WHERE Codigo = 'P1'");
    // The operator on P1 must differ from the current user to begin with, or the check after Edit
    // would prove nothing.
    const QStringList before = Rows(operador);
    EXPECT_NE(before, QStringList{QString::number(CurrentUserNumber())});
    // Edit alone, before any field is changed, already posts the product and so stamps it with the
    // current user.
    w->dcFases->Edit();
    EXPECT_EQ(Rows(operador), QStringList{QString::number(CurrentUserNumber())});
    w->dcFases->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Almacén"));
    w->dcFases->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM ProductosFasesFabricacion WHERE Codigo = 'ALMACENAJE'")),
              QStringList{QStringLiteral("Almacén")});
    EXPECT_EQ(w->dcFases->Query()->RecordCount(), 4);
    w->dcFases->First();
    Screenshot(QStringLiteral("PR027"));
}

TEST_F(ProductoDetalleWindows, AllergenAndClassCodesMustExistInTheirMaster)
{
    Exec(QStringLiteral("INSERT INTO Alergenos (Nombre, Descripcion) VALUES ('Gluten', 'Cereales con gluten')"));
    Exec(QStringLiteral("INSERT INTO ClasificacionFitosanitarios (Codigo, Descripcion) VALUES ('Xn', 'Nocivo')"));
    // Both windows are driven through their common base class, so a case only needs the window,
    // its column, a code that the master holds and the table to read back.
    struct Case {
        const char* window;
        const char* column;
        const char* known;
        const char* table;
    };
    for (const Case& c : {Case{"TqzPR028", "Alergeno", "Gluten", "ProductosAlergenos"},
                          Case{"TqzPR029", "ClasificacionFitosanitario", "Xn", "ProductosClasificacionFitosanitarios"}}) {
        SCOPED_TRACE(c.window);
        auto* w = OpenWith<TqzProductoGrid>(QString::fromLatin1(c.window), nullptr, Variant(QStringLiteral("P1")));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetDefaultColumns(), QString::fromLatin1(c.column));
        TDataSet* ds = w->GetGridDataSet();
        ds->Append();
        TField* f = ds->FieldByName(QString::fromLatin1(c.column));
        // The refusal comes when the value is assigned, not at Post. The row stays in insertion,
        // so the known code can be entered straight afterwards.
        EXPECT_THROW(f->SetAsString(QStringLiteral("Inexistente")), EkxBase);
        f->SetAsString(QString::fromLatin1(c.known));
        ds->Post();
        EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, %1 FROM %2").arg(QString::fromLatin1(c.column), QString::fromLatin1(c.table))),
                  QStringList{QStringLiteral("P1|") + QString::fromLatin1(c.known)});
        w->close();
        FlushDeletes();
    }
}

TEST_F(ProductoDetalleWindows, AUserWhoMayNotChangeProductsChangesNothing)
{
    // The right is set before the windows open. The value 1 makes them come up with ReadOnlyMode
    // 1.
    Session().UserProductsRight = 1;
    auto* fases = OpenWith<TqzPR027>(QStringLiteral("TqzPR027"), nullptr, Variant(QStringLiteral("P1")));
    ASSERT_NE(fases, nullptr);
    EXPECT_EQ(fases->ReadOnlyMode(), 1);
    // P1 has no phases, which would normally make the window write the four standard ones. For
    // this user opening it must leave the table empty.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM ProductosFasesFabricacion")), QStringList());
    auto card = Card(QStringLiteral("P1"));
    for (const char* name : {"TqzPR013", "TqzPR018", "TqzPR028", "TqzPR029"}) {
        SCOPED_TRACE(name);
        auto* w = OpenWith<TqzProductoGrid>(QString::fromLatin1(name), card.get(), Variant());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ReadOnlyMode(), 1);
        // The kind of exception is left open. What counts is that the append fails and, as the
        // next line checks, that the data set is not left inserting.
        EXPECT_ANY_THROW(w->GetGridDataSet()->Append());
        EXPECT_NE(w->GetGridDataSet()->State(), TDataSetState::Insert);
    }
    auto* imagen = OpenWith<TqzPR008I>(QStringLiteral("TqzPR008I"), card.get(), Variant());
    ASSERT_NE(imagen, nullptr);
    EXPECT_TRUE(imagen->PopupMenu()->actions().isEmpty());
    EXPECT_FALSE(imagen->CanDeleteImage());
}

} // namespace
