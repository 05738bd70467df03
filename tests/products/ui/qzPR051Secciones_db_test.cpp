// The technical sheet's section grids, pictures and prints on both
// backends: the prefill of characteristics (1, 2, 3) and nutrition (10, 20,
// 30) only while the sheet is in "Edición", the nutrition captions from the
// sheet and reloaded after its quantities change, a nutrition key not in
// the catalogue refused, renumbering after a delete (none for nutrition),
// moves up and down written in one transaction (an error leaves every
// position as it was), a text line inserted at the current one, the
// pictures pasted only in "Edición". The prints are in qzPR051IT_db_test.
#include "productsWindowsFixture.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductosFichaTecnica.h"
#include "products/ui/qzPR051I.h"
#include "products/ui/qzPR051Secciones.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

using namespace products;

namespace {

// Exercises the section grids and the logo picture of a technical sheet against a real database,
// through one shared product "P1" at revision 1. SetUp seeds the two catalogues and a sheet in
// "Edición". Each test opens a section with Open, which loads that sheet afresh, acts on the
// section's dcLineas or its line commands, and then reads the tables back with SQL, so what is
// checked is what was stored. Tests that need another state change Estado by SQL before opening,
// because the window works from the sheet loaded at that moment.
class SeccionesFicha : public ProductsWindowsTest {
protected:
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        // Copied before the folder is changed, so TearDown can put back the options as they stood
        // and later tests do not inherit this test's temporary folder.
        savedOptions = CompanyOptions();
        // Picture files are built under this folder, so the paste test writes only inside the
        // temporary directory.
        CompanyOptions().CarpetaVinculos = dir.path();
        Producto(QStringLiteral("P1"), QStringLiteral("Pan de molde"));
        // Inserted out of position order on purpose of the check: a prefill following Posicion
        // gives Olor, Color, Sabor. The 'pH' row belongs to group 1 and must not show up in the
        // group 0 grid.
        Exec(QStringLiteral("INSERT INTO FichaTecnicaCaracteres (Grupo, Clave, Posicion) VALUES "
                            "(0, 'Color', 2), (0, 'Olor', 1), (0, 'Sabor', 3), (1, 'pH', 1)"));
        // Positions run in tens and out of insert order, so the expected 10, 20, 30 shows both
        // that they are copied as they are and that they are not renumbered.
        Exec(QStringLiteral("INSERT INTO FichaTecnicaTiposAnalisisNutricional (Clave, ValorIRAdultos, Posicion) VALUES "
                            "('Grasas', 70, 20), ('Energia', 2000, 10), ('Sal', 6, 30)"));
        Ficha(0);
    }
    void TearDown() override
    {
        ProductsWindowsTest::TearDown();
        CompanyOptions() = savedOptions;
    }
    void Ficha(int estado)
    {
        // Written through its component, as the sheet window writes it.
        std::unique_ptr<TdcProductosFichaTecnica> dc(CreateDataComponent<TdcProductosFichaTecnica>(nullptr, conn.get()));
        dc->SelectAll();
        dc->Append();
        dc->FieldByName(QStringLiteral("CodProducto"))->SetAsString(QStringLiteral("P1"));
        dc->FieldByName(QStringLiteral("Revision"))->SetAsInteger(1);
        dc->FieldByName(QStringLiteral("FechaRevision"))->SetAsDateTime(QDateTime(QDate(2026, 1, 10), QTime(0, 0)));
        dc->Post();
        // The state is set after the Post, directly in the table. There is no WHERE, so it touches
        // every sheet, which is enough while the fixture holds a single one.
        Exec(QStringLiteral("UPDATE ProductosFichaTecnica SET Estado = %1").arg(estado));
    }
    // The sheet a host window would hand its grids.
    TdcProductosFichaTecnica* Sheet()
    {
        // Replaces the previous component, so `sheet` is the one handed to the section opened
        // last; a test that edits `sheet` is editing that section's host.
        sheet.reset(CreateDataComponent<TdcProductosFichaTecnica>(nullptr, conn.get()));
        sheet->SelectByPK(VariantList{Variant(QStringLiteral("P1")), Variant(1)});
        return sheet.get();
    }
    template <class W>
    W* Open(const QString& className)
    {
        // A class name that is not registered as a W gives null here, which is why callers assert
        // the result before using it.
        auto* w = dynamic_cast<W*>(CreateModule(className, Sheet()));
        if (!w) return nullptr;
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    QStringList Lines(const QString& sql) { return Rows(sql); }
    TkxCompanyOptions savedOptions;
    QTemporaryDir dir;
    std::unique_ptr<TdcProductosFichaTecnica> sheet;
};

TEST_F(SeccionesFicha, CharacteristicsAndNutritionPrefilledOnlyInEdition)
{
    auto* co = Open<TqzPR051CO>(QStringLiteral("TqzPR051CO"));
    ASSERT_NE(co, nullptr);
    EXPECT_EQ(co->Title(), QStringLiteral("Ficha Técnica (Caracteres Organolépticos)"));
    // Nothing was typed or posted by the test: opening the grid is what wrote these rows.
    EXPECT_EQ(Lines(QStringLiteral("SELECT ClaveCaracter, Posicion FROM ProductosFichaTecnicaCaracteres ORDER BY Posicion")),
              (QStringList{"Olor|1", "Color|2", "Sabor|3"}));

    auto* an = Open<TqzPR051AN>(QStringLiteral("TqzPR051AN"));
    ASSERT_NE(an, nullptr);
    // The adult reference value comes from the catalogue, while Valor starts at 0 for the user to
    // fill in.
    EXPECT_EQ(Lines(QStringLiteral("SELECT Clave, Valor, ValorIRAdultos, Posicion FROM ProductosFichaTecnicaAnalisisNutricional "
                                   "ORDER BY Posicion")),
              (QStringList{"Energia|0|2000|10", "Grasas|0|70|20", "Sal|0|6|30"}));
    TkxDataComponent* lineas = an->dcLineas;
    // Ficha sets no quantities, so 100 ml and the 200 ml serving are the values a new sheet starts
    // with.
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Valor"))->DisplayLabel(), QStringLiteral("100 ml"));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("CAL_IR"))->DisplayLabel(), QStringLiteral("% I.R. (100 ml)"));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("CAL_ValorRacion"))->DisplayLabel(), QStringLiteral("200 ml"));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("CAL_IR_Racion"))->DisplayLabel(), QStringLiteral("% I.R. Ración (200 ml)"));
    // The quantities change: the host reloads and the captions follow.
    sheet->Edit();
    sheet->FieldByName(QStringLiteral("AnalisisNutricionalCant"))->SetAsFloat(250);
    // Unit 0 turns the captions from ml to g, so with 250 and 30 they become "250 g" and "(30 g)".
    sheet->FieldByName(QStringLiteral("AnalisisNutricionalUnidadMedida"))->SetAsInteger(0);
    sheet->FieldByName(QStringLiteral("AnalisisNutricionalRacionCant"))->SetAsFloat(30);
    sheet->Post();
    // Called after the Post, as a host would, so that the captions are rebuilt from the new
    // quantities.
    an->Recargar();
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Valor"))->DisplayLabel(), QStringLiteral("250 g"));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("CAL_IR_Racion"))->DisplayLabel(), QStringLiteral("% I.R. Ración (30 g)"));
    // A key the catalogue does not hold is refused with the not-found message.
    lineas->First();
    lineas->Edit();
    try {
        // The refusal is expected on the assignment itself, before any Post.
        lineas->FieldByName(QStringLiteral("Clave"))->SetAsString(QStringLiteral("Azucar"));
        ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("La clave \"Azucar\" no existe en la tabla"))) << e.what();
    }
    // Drops the edit left open by the refused key, so the window closes with no pending change.
    lineas->Cancel();
    co->close();
    an->close();
    FlushDeletes();

    // An approved sheet: opening the grids writes nothing.
    Exec(QStringLiteral("DELETE FROM ProductosFichaTecnicaCaracteres"));
    // Both tables are emptied first; with lines already there, a count would not tell whether
    // opening had prefilled anything.
    Exec(QStringLiteral("DELETE FROM ProductosFichaTecnicaAnalisisNutricional"));
    Exec(QStringLiteral("UPDATE ProductosFichaTecnica SET Estado = 2"));
    co = Open<TqzPR051CO>(QStringLiteral("TqzPR051CO"));
    an = Open<TqzPR051AN>(QStringLiteral("TqzPR051AN"));
    ASSERT_NE(co, nullptr);
    ASSERT_NE(an, nullptr);
    co->close();
    an->close();
    FlushDeletes();
    EXPECT_EQ(Lines(QStringLiteral("SELECT COUNT(*) FROM ProductosFichaTecnicaCaracteres")), QStringList{"0"});
    EXPECT_EQ(Lines(QStringLiteral("SELECT COUNT(*) FROM ProductosFichaTecnicaAnalisisNutricional")), QStringList{"0"});
}

TEST_F(SeccionesFicha, DeleteRenumbersAndMovesSwapInOneTransaction)
{
    auto* co = Open<TqzPR051CO>(QStringLiteral("TqzPR051CO"));
    ASSERT_NE(co, nullptr);
    TkxDataComponent* l = co->dcLineas;
    // Deleting the second of three renumbers the rest 1, 2.
    ASSERT_TRUE(l->Query()->Locate(QStringLiteral("ClaveCaracter"), Variant(QStringLiteral("Color"))));
    // Sabor moves from 3 to 2, closing the gap left by Color.
    l->Delete();
    const QString sql = QStringLiteral("SELECT ClaveCaracter, Posicion FROM ProductosFichaTecnicaCaracteres ORDER BY Posicion");
    EXPECT_EQ(Lines(sql), (QStringList{"Olor|1", "Sabor|2"}));
    // Down and up.
    ASSERT_TRUE(l->Query()->Locate(QStringLiteral("ClaveCaracter"), Variant(QStringLiteral("Olor"))));
    co->BajarLinea();
    EXPECT_EQ(Lines(sql), (QStringList{"Sabor|1", "Olor|2"}));
    // The cursor follows the moved line, so a repeated command keeps moving the same one.
    EXPECT_EQ(l->FieldByName(QStringLiteral("ClaveCaracter"))->AsString(), QStringLiteral("Olor"));
    co->BajarLinea(); // the last line down: nothing
    EXPECT_EQ(Lines(sql), (QStringList{"Sabor|1", "Olor|2"}));
    co->SubirLinea();
    EXPECT_EQ(Lines(sql), (QStringList{"Olor|1", "Sabor|2"}));
    // A write that fails in the middle of the swap leaves every position.
    ASSERT_TRUE(l->Query()->Locate(QStringLiteral("ClaveCaracter"), Variant(QStringLiteral("Sabor"))));
    auto previous = l->Query()->BeforePost;
    // Keeps the existing handler running, then fails when Olor is posted. Moving Sabor up has to
    // write both lines, so the swap breaks whichever goes first, and only a rollback of the whole
    // move can leave Olor at 1 and Sabor at 2.
    l->Query()->BeforePost = [previous](TDataSet* ds) {
        if (previous) previous(ds);
        if (ds->FieldByName(QStringLiteral("ClaveCaracter"))->AsString() == QStringLiteral("Olor")) throw EkxException(QStringLiteral("falla"));
    };
    EXPECT_ANY_THROW(co->SubirLinea());
    // Put back so that later posts of Olor through this grid are not refused.
    l->Query()->BeforePost = previous;
    EXPECT_EQ(Lines(sql), (QStringList{"Olor|1", "Sabor|2"}));

    // Nutrition: a delete leaves the gap.
    auto* an = Open<TqzPR051AN>(QStringLiteral("TqzPR051AN"));
    ASSERT_NE(an, nullptr);
    ASSERT_TRUE(an->dcLineas->Query()->Locate(QStringLiteral("Clave"), Variant(QStringLiteral("Grasas"))));
    an->dcLineas->Delete();
    EXPECT_EQ(Lines(QStringLiteral("SELECT Clave, Posicion FROM ProductosFichaTecnicaAnalisisNutricional ORDER BY Posicion")),
              (QStringList{"Energia|10", "Sal|30"}));
}

TEST_F(SeccionesFicha, TextInsertedTakesTheCurrentLinesPlace)
{
    Exec(QStringLiteral("INSERT INTO ProductosFichaTecnicaTextos (Empresa, CodProducto, Revision, Grupo, Posicion, Texto, EstiloTexto) "
                        "VALUES (1, 'P1', 1, 1, 1, 'Harina', 0), (1, 'P1', 1, 1, 2, 'Agua', 0), (1, 'P1', 1, 1, 3, 'Sal', 0)"));
    auto* in = Open<TqzPR051IN>(QStringLiteral("TqzPR051IN"));
    ASSERT_NE(in, nullptr);
    ASSERT_TRUE(in->dcLineas->Query()->Locate(QStringLiteral("Texto"), Variant(QStringLiteral("Agua"))));
    // With Agua current at 2, Agua and Sal shift to 3 and 4 and the new line takes 2; the text set
    // next goes into that line.
    in->InsertarLinea();
    in->dcLineas->Edit();
    in->dcLineas->FieldByName(QStringLiteral("Texto"))->SetAsString(QStringLiteral("Levadura"));
    in->dcLineas->Post();
    EXPECT_EQ(Lines(QStringLiteral("SELECT Texto, Posicion FROM ProductosFichaTecnicaTextos ORDER BY Posicion")),
              (QStringList{"Harina|1", "Levadura|2", "Agua|3", "Sal|4"}));
}

TEST_F(SeccionesFicha, PicturesPastedOnlyInEdition)
{
    // The uneven 16 by 8 size lets the last check recognise this picture in the saved file; JPG is
    // lossy, so exact pixels would be a poor comparison.
    QImage red(16, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QApplication::clipboard()->setImage(red);
    const QString file = LinkedFilePath(CarpetaFichaTecnica(QStringLiteral("P1"), 1), QStringLiteral("Logo.jpg"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("/Productos/P1/Ficha Tecnica/1/Logo.jpg"))) << file.toStdString();

    // The approved state is tried first, while no file exists yet, so a missing file afterwards
    // proves the paste wrote nothing.
    Exec(QStringLiteral("UPDATE ProductosFichaTecnica SET Estado = 2"));
    auto* w = Open<TqzPR051IL>(QStringLiteral("TqzPR051IL"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->FileName(), file);
    EXPECT_TRUE(QFileInfo(file).dir().exists()); // the folder is made at once
    w->PastePicture();
    EXPECT_FALSE(QFileInfo::exists(file));
    w->close();
    FlushDeletes();

    Exec(QStringLiteral("UPDATE ProductosFichaTecnica SET Estado = 0"));
    // Reopened after the change so that the section gets a sheet loaded in "Edición"; the
    // clipboard still holds the same picture.
    w = Open<TqzPR051IL>(QStringLiteral("TqzPR051IL"));
    ASSERT_NE(w, nullptr);
    w->PastePicture();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QImage(file).size(), QSize(16, 8));
}

} // namespace
