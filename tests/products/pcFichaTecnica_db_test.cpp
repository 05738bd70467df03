// The rules of the technical sheets on a real database, once per backend:
// the next revision, the state change with its right, its Vigente rules and
// stamps, the new revision copied from a model (of this or another company,
// in one transaction, pictures only from this company and never over a
// file) and the deletion only in "Edición" with the folder after a yes.
#include "products/pcFichaTecnica.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLinkedFiles.h"
#include "products/dmProductosFichaTecnica.h"
#include "productsDatabase.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace products;

namespace {

// Fixture that seeds three products, A1 and B2 in company 1 and M in company 2, and drives the
// sheet functions against real rows and real folders. A test typically writes rows with
// InsertSheet, loads one through Sheet, calls the function under test and then checks the stored
// rows or the files on disk rather than the object in memory. Refusals arrive as an EStop, whose
// text StopOf turns into a comparable string. The session user, the restricted-area right and the
// links folder are settings read through the fixture, so a test may change them between two calls
// and see the effect.
class ReglasFichaTecnica : public ProductsDatabase {
protected:
    void SetUp() override
    {
        ProductsDatabase::SetUp();
        // User 7 differs from the 3 that InsertSheet writes as author and operator, so a stamp
        // made by the code can be told from a seeded one.
        Session().CurrentUserNumber = 7;
        Session().UserLoggedIn = true;
        Session().UserRestrictedAreaAccess = true;
        savedRoot = CompanyOptions().CarpetaVinculos;
        // Every sheet folder is resolved below this option, so it must point at the temporary
        // directory before a test writes or deletes a file.
        CompanyOptions().CarpetaVinculos = root.path();
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES "
                                           "(1, 'A1', 'Zumo'), (1, 'B2', 'Batido'), (2, 'M', 'Modelo')"));
    }
    void TearDown() override
    {
        // Restored while root still exists; otherwise the option would go on naming a directory
        // that vanishes with the fixture.
        CompanyOptions().CarpetaVinculos = savedRoot;
        ProductsDatabase::TearDown();
    }
    // The aprobado text goes into the SQL unquoted, so "NULL" becomes a real null and "5" a user
    // number. The state is written directly, without the rules of CambiarEstadoFichaTecnica, which
    // lets a test start from any state.
    void InsertSheet(int empresa, const char* cod, int revision, int estado = 0, const char* aprobado = "NULL")
    {
        // QString::arg fills the lowest marker left, so the six calls must stay in the order %1 to
        // %6; the last one fills all three dates at once. Pack, CodigoFCE and the quantity 250 are
        // recognisable values that the copy tests look for later.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosFichaTecnica (Empresa, CodProducto, Revision, FechaRevision, "
                                           "Estado, AprobadoPor, Pack, CodigoFCE, AnalisisNutricionalCant, FechaCreado, "
                                           "FechaModificado, Operador, ElaboradoPor) VALUES (%1, '%2', %3, %6, "
                                           "%4, %5, 'Caja 6', 'F1', 250, %6, %6, 3, 3)")
                                .arg(empresa)
                                .arg(QString::fromLatin1(cod))
                                .arg(revision)
                                .arg(estado)
                                .arg(QString::fromLatin1(aprobado))
                                .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 1, 10), QTime(0, 0)))));
    }
    // The key given is product and revision, without a company. Each call builds a new object, so
    // it holds the row as it was at that moment and not later changes made through another object.
    std::unique_ptr<TdcProductosFichaTecnica> Sheet(const char* cod, int revision)
    {
        auto dc = Make<TdcProductosFichaTecnica>();
        dc->SelectByPK(VarArrayOf({Variant(QString::fromLatin1(cod)), Variant(revision)}));
        return dc;
    }
    void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // ASSERT_TRUE leaves only this helper, not the calling test. The file is flushed and
        // closed when f goes out of scope, so callers can read it straight after the return.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Only EStop is caught: any other exception escapes and fails the test instead of passing for
    // a refusal. When nothing is thrown the result is a null string, which never equals the
    // non-empty messages expected by the tests.
    static QString StopOf(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const EStop& e) {
            return e.Message();
        }
        return QString();
    }

    // Removes its directory when the fixture is destroyed, which is after TearDown.
    QTemporaryDir root;
    QString savedRoot;
};

TEST_F(ReglasFichaTecnica, NextRevisionFollowsTheProductsHighestInThisCompany)
{
    // With no sheet at all the numbering starts at 1.
    EXPECT_EQ(SiguienteRevisionFichaTecnica(*conn, QStringLiteral("A1")), 1);
    InsertSheet(1, "A1", 1);
    InsertSheet(1, "A1", 3);
    InsertSheet(2, "M", 9);
    // Highest plus one, 3 + 1 = 4; the gap left at revision 2 is not filled.
    EXPECT_EQ(SiguienteRevisionFichaTecnica(*conn, QStringLiteral("A1")), 4);
    // The sheet of M with revision 9 belongs to company 2, so for company 1 the product still has
    // none.
    EXPECT_EQ(SiguienteRevisionFichaTecnica(*conn, QStringLiteral("M")), 1);
}

TEST_F(ReglasFichaTecnica, StateChangeNeedsTheRightAndStampsEachState)
{
    InsertSheet(1, "A1", 1);
    auto ficha = Sheet("A1", 1);
    Session().UserRestrictedAreaAccess = false;
    // The change asked for is otherwise allowed, as the same step succeeds further down, so the
    // refusal can only come from the missing right.
    EXPECT_EQ(StopOf([&] { CambiarEstadoFichaTecnica(*ficha, kFichaElaborada); }),
              QStringLiteral("No tiene permiso para realizar esta acción"));
    Session().UserRestrictedAreaAccess = true;
    // The users, and whether each date is set.
    const auto state = [this] {
        QStringList rows;
        for (const QString& row : Rows(QStringLiteral("SELECT Estado, ElaboradoPor, AprobadoPor, CambioEstadoPor, FechaElaborado, "
                                                      "FechaAprobado, FechaCambioEstado FROM ProductosFichaTecnica"))) {
            QStringList parts = row.split(u'|');
            // The first four fields are the state and the users and stay as they are; from index 4
            // on come the dates, reduced to 0 or 1 because the moment of the stamp can't be
            // predicted.
            for (int i = 4; i < parts.size(); ++i) parts[i] = parts[i].isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
            rows << parts.join(u'|');
        }
        return rows;
    };
    EXPECT_EQ(state(), QStringList{"0|3|||0|0|0"});
    // Vigente needs an approved sheet.
    EXPECT_EQ(StopOf([&] { CambiarEstadoFichaTecnica(*ficha, kFichaVigente); }), QStringLiteral("La Ficha no esta Aprobada"));
    // A new user for each step shows which columns that step writes: 8 elaborates, 9 approves.
    Session().CurrentUserNumber = 8;
    ficha = Sheet("A1", 1);
    CambiarEstadoFichaTecnica(*ficha, kFichaElaborada);
    // Elaborating replaces author 3 with 8 and also stamps the change of state; the approver and
    // its date stay empty.
    EXPECT_EQ(state(), QStringList{"1|8||8|1|0|1"});
    Session().CurrentUserNumber = 9;
    ficha = Sheet("A1", 1);
    CambiarEstadoFichaTecnica(*ficha, kFichaAprobada);
    // Approval writes user 9 as approver and as author of the change, while the 8 of the
    // elaboration is kept.
    EXPECT_EQ(state(), QStringList{"2|8|9|9|1|1|1"});
    ficha = Sheet("A1", 1);
    CambiarEstadoFichaTecnica(*ficha, kFichaVigente);
    EXPECT_EQ(state(), QStringList{"3|8|9|9|1|1|1"});
    // Vigente again names itself.
    EXPECT_EQ(StopOf([&] { CambiarEstadoFichaTecnica(*ficha, kFichaVigente); }),
              QString::fromUtf8("La revisión \"1\" aún esta vigente.\r\nPara poner esta revisión como vigente, antes deberá "
                                "cambiar a estado histórico la revisión \"1\""));
    // Back to Edición clears the elaboration and the approval.
    ficha = Sheet("A1", 1);
    CambiarEstadoFichaTecnica(*ficha, kFichaEdicion);
    // The change itself is still stamped, so user 9 and the last date remain although the other
    // two pairs are emptied.
    EXPECT_EQ(state(), QStringList{"0|||9|0|0|1"});
}

TEST_F(ReglasFichaTecnica, OnlyOneRevisionOfAProductIsInForce)
{
    InsertSheet(1, "A1", 1, kFichaVigente, "5");
    // Already approved, so the approval rule can't be what stops this revision from coming into
    // force.
    InsertSheet(1, "A1", 2, kFichaAprobada, "5");
    // A sheet in force for another product must not block A1; it also has to come through
    // untouched, as the last check shows.
    InsertSheet(1, "B2", 1, kFichaVigente, "5");
    auto ficha = Sheet("A1", 2);
    EXPECT_EQ(StopOf([&] { CambiarEstadoFichaTecnica(*ficha, kFichaVigente); }), MensajeRevisionVigente(1));
    EXPECT_TRUE(MensajeRevisionVigente(1).startsWith(QString::fromUtf8("La revisión \"1\" aún esta vigente.")));
    // The refused change must not have reached the table: revision 2 is still approved.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM ProductosFichaTecnica WHERE CodProducto = 'A1' AND Revision = 2")),
              QStringList{"2"});
    auto vigente = Sheet("A1", 1);
    // Retiring revision 1 is what frees the place; only after this can the same request for
    // revision 2 succeed.
    CambiarEstadoFichaTecnica(*vigente, kFichaHistorico);
    ficha->SelectByPK(VarArrayOf({Variant(QStringLiteral("A1")), Variant(2)}));
    CambiarEstadoFichaTecnica(*ficha, kFichaVigente);
    EXPECT_EQ(Rows(QStringLiteral("SELECT CodProducto, Revision, Estado FROM ProductosFichaTecnica ORDER BY CodProducto, Revision")),
              (QStringList{"A1|1|4", "A1|2|3", "B2|1|3"}));
}

// Adds one model sheet per company, both with revision 2 and identical lines, so that a copy
// differs only by where its model comes from. Nueva describes the sheet to create, always B2
// revision 1, and Lines reads the lines of model and copy in a form that can be compared directly.
class CopiaFichaTecnica : public ReglasFichaTecnica {
protected:
    void SetUp() override
    {
        ReglasFichaTecnica::SetUp();
        for (int empresa : {1, 2}) {
            const char* cod = empresa == 1 ? "A1" : "M";
            InsertSheet(empresa, cod, 2, kFichaVigente, "5");
            // The three leading values shared by every insert below; in the inserts with several
            // rows, one arg call fills each repeated %1.
            const QString values = QStringLiteral("%1, '%2', 2").arg(empresa).arg(QString::fromLatin1(cod));
            // Written out of position order and over two groups, so both the group and the
            // position have to be copied for Lines to match.
            conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosFichaTecnicaTextos (Empresa, CodProducto, Revision, Grupo, "
                                               "Posicion, Texto, EstiloTexto) VALUES (%1, 1, 2, 'Naranja', 3), (%1, 1, 1, 'Agua', 0), "
                                               "(%1, 0, 1, 'Zumo', 1)")
                                    .arg(values));
            conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosFichaTecnicaCaracteres (Empresa, CodProducto, Revision, "
                                               "GrupoCaracter, ClaveCaracter, Valor, Posicion) VALUES (%1, 0, 'Color', 'Naranja', 1)")
                                    .arg(values));
            conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosFichaTecnicaNormas (Empresa, CodProducto, Revision, "
                                               "GrupoNormas, ClaveNorma, Detalles, Posicion) VALUES (%1, 1, 'ISO', 'Anual', 1)")
                                    .arg(values));
            // The null in Sal must stay null in the copy.
            conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosFichaTecnicaAnalisisNutricional (Empresa, CodProducto, "
                                               "Revision, Clave, Valor, ValorIRAdultos, Posicion) VALUES (%1, 'Grasas', 5, 50, 10), "
                                               "(%1, 'Sal', 0.5, NULL, 20)")
                                    .arg(values));
        }
    }
    // The lines of a sheet, table by table, without company, product, revision or id.
    QStringList Lines(int empresa, const char* cod, int revision)
    {
        const QString where = QStringLiteral(" WHERE Empresa = %1 AND CodProducto = '%2' AND Revision = %3")
                                  .arg(empresa)
                                  .arg(QString::fromLatin1(cod))
                                  .arg(revision);
        // Texts and nutrition have several rows per sheet and need an ORDER BY for a stable
        // comparison; the other two tables hold a single row per seeded sheet.
        return Rows(QStringLiteral("SELECT Grupo, Posicion, Texto, EstiloTexto FROM ProductosFichaTecnicaTextos") + where +
                    QStringLiteral(" ORDER BY Grupo, Posicion")) +
               Rows(QStringLiteral("SELECT GrupoCaracter, ClaveCaracter, Valor, Posicion FROM ProductosFichaTecnicaCaracteres") +
                    where) +
               Rows(QStringLiteral("SELECT GrupoNormas, ClaveNorma, Detalles, Posicion FROM ProductosFichaTecnicaNormas") + where) +
               Rows(QStringLiteral("SELECT Clave, Valor, ValorIRAdultos, Posicion FROM ProductosFichaTecnicaAnalisisNutricional") +
                    where + QStringLiteral(" ORDER BY Posicion"));
    }
    // The product name is given here because it becomes the description of the new sheet. Modelo
    // keeps its default; the test of a model not asked for switches it off.
    static TNuevaFichaTecnica Nueva(int empresa, const char* cod, int revision)
    {
        TNuevaFichaTecnica n;
        n.CodProducto = QStringLiteral("B2");
        n.NombreProducto = QStringLiteral("Batido");
        n.Revision = 1;
        n.OrigenEmpresa = empresa;
        n.OrigenProducto = QString::fromLatin1(cod);
        n.OrigenRevision = revision;
        return n;
    }
};

TEST_F(CopiaFichaTecnica, AModelOfAnotherCompanyGivesItsHeaderAndLinesButNoPicture)
{
    WriteFile(LinkedFilePath(CarpetaFichaTecnica(QStringLiteral("M"), 2), QStringLiteral("Logo.jpg")), "logo");
    CrearFichaTecnica(*conn, Nueva(2, "M", 2));
    // Pack, code and 250 come from the model, but its state 3, approver 5 and author 3 do not: the
    // copy starts at state 0 with both users empty and the session's user 7 as operator.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Revision, Estado, Descripcion, Pack, CodigoFCE, AnalisisNutricionalCant, "
                                  "AprobadoPor, ElaboradoPor, Operador FROM ProductosFichaTecnica WHERE CodProducto = 'B2'")),
              QStringList{"1|1|0|Batido|Caja 6|F1|250|||7"});
    // The revision date is that of the creation, not the fixed date of the model.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosFichaTecnica WHERE CodProducto = 'B2' AND "
                                  "FechaRevision >= '%1'")
                       .arg(QDate::currentDate().toString(Qt::ISODate))),
              QStringList{"1"});
    const QStringList model = Lines(2, "M", 2);
    // Three texts, one character, one norm and two nutrition lines make 7; without this check two
    // empty lists would also compare equal.
    EXPECT_EQ(model.size(), 7);
    EXPECT_EQ(Lines(1, "B2", 1), model);
    EXPECT_FALSE(QFile::exists(LinkedFilePath(CarpetaFichaTecnica(QStringLiteral("B2"), 1), QStringLiteral("Logo.jpg"))));
}

TEST_F(CopiaFichaTecnica, AModelOfThisCompanyGivesItsTwoPicturesNeverOverAFile)
{
    const QString from = CarpetaFichaTecnica(QStringLiteral("A1"), 2);
    const QString to = CarpetaFichaTecnica(QStringLiteral("B2"), 1);
    WriteFile(LinkedFilePath(from, QStringLiteral("Logo.jpg")), "logo");
    WriteFile(LinkedFilePath(from, QStringLiteral("EsquemaPaletizacion.jpg")), "palet");
    // A picture outside the two known names, to show that the folder is not copied whole.
    WriteFile(LinkedFilePath(from, QStringLiteral("Otra.jpg")), "otra");
    // Placed in the target folder before the sheet exists; its different content tells afterwards
    // whether it was overwritten.
    WriteFile(LinkedFilePath(to, QStringLiteral("EsquemaPaletizacion.jpg")), "mio");
    CrearFichaTecnica(*conn, Nueva(1, "A1", 2));
    EXPECT_EQ(Lines(1, "B2", 1), Lines(1, "A1", 2));
    const auto read = [&](const char* name) {
        QFile f(LinkedFilePath(to, QString::fromLatin1(name)));
        // The marker keeps a missing file apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    EXPECT_EQ(read("Logo.jpg"), QByteArray("logo"));
    EXPECT_EQ(read("EsquemaPaletizacion.jpg"), QByteArray("mio"));
    EXPECT_EQ(read("Otra.jpg"), QByteArray("<none>"));
}

TEST_F(CopiaFichaTecnica, AFailedCopyLeavesNoHalfSheet)
{
    // Takes away one of the line tables so that the copy fails while its model is still found.
    conn->ExecuteDirect(QStringLiteral("DROP TABLE ProductosFichaTecnicaNormas"));
    EXPECT_THROW(CrearFichaTecnica(*conn, Nueva(1, "A1", 2)), EkxBase);
    // The header and the lines of the intact tables must all be gone, which holds only if
    // everything written before the error is rolled back with it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosFichaTecnica WHERE CodProducto = 'B2'")), QStringList{"0"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosFichaTecnicaTextos WHERE CodProducto = 'B2'")), QStringList{"0"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosFichaTecnicaCaracteres WHERE CodProducto = 'B2'")),
              QStringList{"0"});
}

TEST_F(CopiaFichaTecnica, MissingModelsAndAModelNotAskedForAreRefused)
{
    // M with revision 2 does exist, but in company 2; the model is looked up with its company, so
    // asking for it in company 1 finds nothing.
    EXPECT_EQ(StopOf([&] { CrearFichaTecnica(*conn, Nueva(1, "M", 2)); }), MensajeModeloInexistente());
    EXPECT_EQ(MensajeModeloInexistente(), QString::fromUtf8("No existe la Ficha Técnica del Producto Modelo"));
    TNuevaFichaTecnica sinModelo = Nueva(1, "A1", 2);
    sinModelo.Modelo = false;
    EXPECT_EQ(StopOf([&] { CrearFichaTecnica(*conn, sinModelo); }),
              QStringLiteral("No ha seleccionado que quiere Copiar el Modelo pero ha seleccionado un código de Producto a Duplicar"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosFichaTecnica WHERE CodProducto = 'B2'")), QStringList{"0"});
    // Without a model: a blank sheet with the new-sheet values.
    sinModelo.OrigenProducto = QStringLiteral("  ");
    // A product code of blanks counts as no model, even though the model's revision 2 is still
    // filled in.
    CrearFichaTecnica(*conn, sinModelo);
    // Without a model the quantities are 100 and 200 instead of the 250 of the seeded sheets, and
    // the description is still the product name.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, Descripcion, Pack, AnalisisNutricionalCant, AnalisisNutricionalRacionCant "
                                  "FROM ProductosFichaTecnica WHERE CodProducto = 'B2'")),
              QStringList{"0|Batido||100|200"});
    EXPECT_EQ(Lines(1, "B2", 1), QStringList{});
}

TEST_F(ReglasFichaTecnica, DeletingIsOnlyForEditionAndTakesTheFolderAfterAYes)
{
    Session().UserLoggedIn = false; // the data rights of a logged-in user are not under test here
    InsertSheet(1, "A1", 1, kFichaElaborada);
    InsertSheet(1, "A1", 2, kFichaEdicion);
    InsertSheet(1, "A1", 3, kFichaEdicion);
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosFichaTecnicaTextos (Empresa, CodProducto, Revision, Grupo, Texto) "
                                       "VALUES (1, 'A1', 2, 0, 'Uno')"));
    for (int revision : {1, 2, 3})
        WriteFile(LinkedFilePath(CarpetaFichaTecnica(QStringLiteral("A1"), revision), QStringLiteral("Logo.jpg")), "x");
    QStringList asked;
    // Records each folder it is asked about, so the test can also tell when the question was never
    // put.
    const auto yes = [&](const QString& carpeta) {
        asked << carpeta;
        return true;
    };
    auto elaborada = Sheet("A1", 1);
    // The refusal comes before the question: the list checked below holds only the folder of
    // revision 2.
    EXPECT_EQ(StopOf([&] { BorrarFichaTecnica(*elaborada, yes); }), MensajeFichaSoloEdicion());
    EXPECT_EQ(MensajeFichaSoloEdicion(), QString::fromUtf8("Solo es posible modificar/borrar la ficha si el estado es \"Edición\""));
    auto edicion = Sheet("A1", 2);
    BorrarFichaTecnica(*edicion, yes);
    // The question shows the folder relative to the links folder, with backslashes, whereas
    // RutaCarpetaFichaTecnica gives the path to look for on disk.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Productos\\A1\\Ficha Tecnica\\2")});
    EXPECT_FALSE(QDir(RutaCarpetaFichaTecnica(QStringLiteral("A1"), 2)).exists());
    auto otra = Sheet("A1", 3);
    // Answering no keeps only the folder; the sheet itself is deleted all the same, as the
    // remaining revisions show.
    BorrarFichaTecnica(*otra, [](const QString&) { return false; });
    EXPECT_TRUE(QDir(RutaCarpetaFichaTecnica(QStringLiteral("A1"), 3)).exists());
    EXPECT_TRUE(QDir(RutaCarpetaFichaTecnica(QStringLiteral("A1"), 1)).exists());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Revision FROM ProductosFichaTecnica ORDER BY Revision")), QStringList{"1"});
    // The only text line belonged to revision 2 and must go with its sheet, leaving no orphan.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosFichaTecnicaTextos")), QStringList{"0"});
}

} // namespace
