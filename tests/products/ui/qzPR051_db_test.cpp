// The technical-sheet window PR051 and its dialogs on both backends: a
// sheet outside "Edición" refuses every change with the information-bar
// text (its fields, a section line, a grid's prefill, a picture pasted,
// its deletion) and a sheet in "Edición" takes them; the state moves with
// their stamps, a second revision in force refused naming the other; the
// new-revision dialog proposing the next number and copying another
// company's model line for line, a missing model refused and a cancelled
// dialog leaving a blank sheet; PR050's "Ficha" menu opening the window;
// the shipped design (data/designs/PR051.xml is the design the window
// writes; KX_WRITE_DESIGNS=1 writes it there again) and screenshots
// of the window's pages.
#include "productsWindowsFixture.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductosFichaTecnica.h"
#include "products/ui/kxDisenosVariantes.h"
#include "products/ui/qzPR050.h"
#include "products/ui/qzPR051.h"
#include "products/ui/qzPR051Diseno.h"
#include "products/ui/qzPR051I.h"
#include "products/ui/qzPR051Secciones.h"

#include <QClipboard>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace products;

namespace {

const QString kSoloEdicion = QStringLiteral("Solo es posible modificar/borrar la ficha si el estado es \"Edición\"");

class VentanaFicha : public ProductsWindowsTest {
protected:
    void SetUp() override
    {
        MainWindowSize = QSize(1280, 860);
        ProductsWindowsTest::SetUp();
        savedOptions = CompanyOptions();
        CompanyOptions().CarpetaVinculos = dir.path();
        Session().UserRestrictedAreaAccess = true;
        Producto(QStringLiteral("P1"), QStringLiteral("Pan de molde"));
        Exec(QStringLiteral("INSERT INTO FichaTecnicaCaracteres (Grupo, Clave, Posicion) VALUES "
                            "(0, 'Color', 2), (0, 'Olor', 1), (1, 'pH', 1)"));
        Exec(QStringLiteral("INSERT INTO FichaTecnicaTiposAnalisisNutricional (Clave, ValorIRAdultos, Posicion) VALUES "
                            "('Energia', 2000, 10), ('Grasas', 70, 20)"));
    }
    void TearDown() override
    {
        SetOptionsPresenter(savedPresenter);
        ProductsWindowsTest::TearDown();
        CompanyOptions() = savedOptions;
    }
    // A sheet of company 1 written through its component, as the window
    // writes it; then its state (and approval) set.
    void Ficha(const QString& producto, int revision, int estado, bool aprobada = false)
    {
        std::unique_ptr<TdcProductosFichaTecnica> dc(CreateDataComponent<TdcProductosFichaTecnica>(nullptr, conn.get()));
        dc->SelectByPK(VariantList{Variant(producto), Variant(revision)});
        dc->Append();
        dc->FieldByName(QStringLiteral("CodProducto"))->SetAsString(producto);
        dc->FieldByName(QStringLiteral("Revision"))->SetAsInteger(revision);
        dc->FieldByName(QStringLiteral("FechaRevision"))->SetAsDateTime(QDateTime(QDate(2026, 1, 10), QTime(0, 0)));
        dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Ficha"));
        dc->FieldByName(QStringLiteral("Pack"))->SetAsString(QStringLiteral("Caja de 12"));
        dc->FieldByName(QStringLiteral("FormatoImpresion"))->SetAsString(QStringLiteral("Estandard"));
        dc->Post();
        Exec(QStringLiteral("UPDATE ProductosFichaTecnica SET Estado = %1, AprobadoPor = %2 WHERE CodProducto = '%3' AND "
                            "Revision = %4")
                 .arg(estado)
                 .arg(aprobada ? QStringLiteral("5") : QStringLiteral("NULL"))
                 .arg(producto)
                 .arg(revision));
    }
    // Company 2 with product M2 and its approved sheet, revision 7.
    void ModeloEmpresa2()
    {
        std::unique_ptr<masters::TdcEmpresa> e(CreateDataComponent<masters::TdcEmpresa>(nullptr, conn.get()));
        e->AppendRecord();
        e->FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
        e->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Dos"));
        e->FieldByName(QStringLiteral("NIF"))->SetAsString(QStringLiteral("B87654321"));
        e->FieldByName(QStringLiteral("Decimales"))->SetAsInteger(2);
        e->Post();
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (2, 'General', 21)"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TVTarifaVenta, TipoIVA, GrupoContable, AccesoRestringido) "
                            "VALUES (2, 'M2', 'Modelo', 0, 'General', 'Mercaderias', 0)"));
        Exec(QStringLiteral("INSERT INTO ProductosFichaTecnica (Empresa, CodProducto, Revision, FechaRevision, Estado, Descripcion, "
                            "Pack, CodigoEnvase, FormatoImpresion, AnalisisNutricionalCant, AnalisisNutricionalUnidadMedida, "
                            "AnalisisNutricionalRacionCant, AnalisisNutricionalRacionesEnvase, FechaCreado, FechaModificado, "
                            "Operador, ElaboradoPor, AprobadoPor) VALUES (2, 'M2', 7, '2026-01-10', 2, 'Modelo', 'Bolsa', 'E-7', "
                            "'Estandard', 250, 1, 200, 0, '2026-01-10', '2026-01-10', 9, 9, 9)"));
    }
    TqzPR051* Abrir(const QString& producto, int revision)
    {
        auto* w = dynamic_cast<TqzPR051*>(CreateModule(QStringLiteral("TqzPR051")));
        if (!w) return nullptr;
        w->Link().InputValue = VariantList{Variant(producto), Variant(revision)};
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    template <class W>
    static W* Docked(TqzPR051* w, const char* cls)
    {
        return dynamic_cast<W*>(w->FindDockedModule(QString::fromLatin1(cls)));
    }
    // Answers the next state question with `estado`, keeping the question.
    void ResponderEstado(int estado)
    {
        savedPresenter = SetOptionsPresenter([this, estado](const TkxOptionsRequest& r) {
            preguntas << r;
            return estado;
        });
    }
    // Runs `accion` on the window of class W once it is shown modally
    // (looked for every few milliseconds).
    template <class W>
    void CuandoSeMuestre(std::function<void(W*)> accion)
    {
        auto* timer = new QTimer(main.get());
        timer->setInterval(5);
        auto intentos = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, accion, intentos] {
            W* w = nullptr;
            for (W* c : main->findChildren<W*>())
                if (c->InModalLoop()) w = c;
            if (!w && ++*intentos < 2000) return;
            timer->stop();
            timer->deleteLater();
            if (w) accion(w);
        });
        timer->start();
    }
    // Runs `accion` on the dialog TqzPR051D once it is shown modally; the
    // dialog is closed (cancelled) afterwards when the action left it open.
    void EnDialogo(std::function<void(TqzPR051D*)> accion)
    {
        dialogoVisto = false;
        CuandoSeMuestre<TqzPR051D>([this, accion](TqzPR051D* d) {
            dialogoVisto = true;
            accion(d);
            if (d->ModalResult() == 0) d->SetModalResult(mrCancel);
        });
    }
    QString Uno(const QString& sql)
    {
        const QStringList r = Rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }

    TkxCompanyOptions savedOptions;
    TkxOptionsPresenter savedPresenter;
    QList<TkxOptionsRequest> preguntas;
    QTemporaryDir dir;
    bool dialogoVisto = false;
};

// An approved sheet refuses its fields, a section line, the prefill of an
// empty group, a picture pasted over and its deletion; back in "Edición"
// every one of them goes through.
TEST_F(VentanaFicha, OnlyASheetInEditionChanges)
{
    Ficha(QStringLiteral("P1"), 1, kFichaAprobada, true);
    Exec(QStringLiteral("INSERT INTO ProductosFichaTecnicaCaracteres (Empresa, CodProducto, Revision, GrupoCaracter, Posicion, "
                        "ClaveCaracter, Valor) VALUES (1, 'P1', 1, 1, 1, 'pH', '5')"));
    QImage red(16, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QApplication::clipboard()->setImage(red);

    TqzPR051* w = Abrir(QStringLiteral("P1"), 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Ficha Técnica Producto"));
    // The design docks the sixteen sections, the nutrition grid and the four pictures.
    EXPECT_EQ(w->DockedModules().size(), 21);
    EXPECT_EQ(w->dcFicha->FieldByName(QStringLiteral("Revision"))->AsInteger(), 1);

    // The sheet's own fields.
    EXPECT_THROW(w->dcFicha->Edit(), EAbort);
    EXPECT_EQ(w->GetInfoBarText().trimmed(), kSoloEdicion);
    EXPECT_EQ(w->dcFicha->GetState(), TDataSetState::Browse);
    w->ShowInfoBar(QString());
    // A line of a section: its re-post of the sheet is refused.
    auto* cf = Docked<TqzPR051BaseCaracteres>(w, "TqzPR051CF");
    ASSERT_NE(cf, nullptr);
    ASSERT_FALSE(cf->dcLineas->IsEmpty());
    EXPECT_THROW(cf->dcLineas->Edit(), EAbort);
    EXPECT_EQ(w->GetInfoBarText().trimmed(), kSoloEdicion);
    if (w->SubWindow()) w->SubWindow()->showMaximized();
    Screenshot(QStringLiteral("PR051_aprobada"));
    EXPECT_THROW(cf->dcLineas->Append(), EAbort);
    // The empty groups were not filled from the catalogue.
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM ProductosFichaTecnicaCaracteres")), QStringLiteral("1"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM ProductosFichaTecnicaAnalisisNutricional")), QStringLiteral("0"));
    // The logo is not pasted.
    auto* logo = Docked<TqzPR051IL>(w, "TqzPR051IL");
    ASSERT_NE(logo, nullptr);
    logo->PastePicture();
    EXPECT_FALSE(QFileInfo::exists(logo->FileName()));
    // Deleting is refused and asks nothing.
    asked.clear();
    EXPECT_FALSE(w->Borrar());
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    EXPECT_EQ(w->GetInfoBarText().trimmed(), kSoloEdicion);
    EXPECT_EQ(Uno(QStringLiteral("SELECT Estado, Pack FROM ProductosFichaTecnica")), QStringLiteral("2|Caja de 12"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT Valor FROM ProductosFichaTecnicaCaracteres")), QStringLiteral("5"));
    w->close();
    FlushDeletes();

    // In "Edición": the sheet, a line, the prefill and the picture.
    Exec(QStringLiteral("UPDATE ProductosFichaTecnica SET Estado = 0, AprobadoPor = NULL"));
    w = Abrir(QStringLiteral("P1"), 1);
    ASSERT_NE(w, nullptr);
    w->dcFicha->Edit();
    w->dcFicha->FieldByName(QStringLiteral("Pack"))->SetAsString(QStringLiteral("Caja de 6"));
    w->dcFicha->Post();
    EXPECT_EQ(w->GetInfoBarText().trimmed(), QString());
    cf = Docked<TqzPR051BaseCaracteres>(w, "TqzPR051CF");
    ASSERT_NE(cf, nullptr);
    cf->dcLineas->First();
    cf->dcLineas->Edit();
    cf->dcLineas->FieldByName(QStringLiteral("Valor"))->SetAsString(QStringLiteral("6"));
    cf->dcLineas->Post();
    logo = Docked<TqzPR051IL>(w, "TqzPR051IL");
    ASSERT_NE(logo, nullptr);
    logo->PastePicture();
    EXPECT_TRUE(QFileInfo::exists(logo->FileName()));
    EXPECT_EQ(Uno(QStringLiteral("SELECT Estado, Pack FROM ProductosFichaTecnica")), QStringLiteral("0|Caja de 6"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT ClaveCaracter, Valor FROM ProductosFichaTecnicaCaracteres ORDER BY GrupoCaracter, "
                                  "Posicion")),
              (QStringList{"Olor|", "Color|", "pH|6"}));
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM ProductosFichaTecnicaAnalisisNutricional")), QStringLiteral("2"));

    // Deleting asks "¿Borrar?", then whether the folder goes too.
    const QString carpeta = RutaCarpetaFichaTecnica(QStringLiteral("P1"), 1);
    ASSERT_TRUE(QDir(carpeta).exists());
    asked.clear();
    answers = {mrYes, mrYes};
    EXPECT_TRUE(w->Borrar());
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringLiteral("¿Borrar?"));
    EXPECT_TRUE(asked[1].contains(QStringLiteral("Productos\\P1\\Ficha Tecnica\\1"))) << asked[1].toStdString();
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM ProductosFichaTecnica")), QStringLiteral("0"));
    EXPECT_FALSE(QDir(carpeta).exists());
    EXPECT_TRUE(QDir(dir.path()).exists());
}

// "Tabla" acts on the section grid that holds the focus; the nutrition
// grid's captions follow the sheet's quantities as they are typed.
TEST_F(VentanaFicha, TheTableMenuAndTheNutritionCaptions)
{
    Ficha(QStringLiteral("P1"), 1, kFichaEdicion);
    TqzPR051* w = Abrir(QStringLiteral("P1"), 1);
    ASSERT_NE(w, nullptr);
    auto* co = Docked<TqzPR051BaseCaracteres>(w, "TqzPR051CO");
    auto* cf = Docked<TqzPR051BaseCaracteres>(w, "TqzPR051CF");
    ASSERT_NE(co, nullptr);
    ASSERT_NE(cf, nullptr);
    const QString sql = QStringLiteral("SELECT ClaveCaracter, Posicion FROM ProductosFichaTecnicaCaracteres WHERE GrupoCaracter = 0 "
                                       "ORDER BY Posicion");
    ASSERT_EQ(Rows(sql), (QStringList{"Olor|1", "Color|2"}));
    // Nothing focused in a section: nothing moves.
    w->setFocus();
    EXPECT_EQ(w->SeccionConFoco(), nullptr);
    w->BajarLinea();
    EXPECT_EQ(Rows(sql), (QStringList{"Olor|1", "Color|2"}));
    // The organoleptic grid focused: its current line moves down, then up.
    ASSERT_NE(co->Grid(), nullptr);
    co->Grid()->setFocus();
    EXPECT_EQ(w->SeccionConFoco(), co);
    co->dcLineas->First();
    w->BajarLinea();
    EXPECT_EQ(Rows(sql), (QStringList{"Color|1", "Olor|2"}));
    w->SubirLinea();
    EXPECT_EQ(Rows(sql), (QStringList{"Olor|1", "Color|2"}));
    // The physico-chemical grid focused: the insert lands there.
    cf->Grid()->setFocus();
    EXPECT_EQ(w->SeccionConFoco(), cf);
    w->InsertarLinea();
    EXPECT_EQ(cf->dcLineas->GetState(), TDataSetState::Insert);
    EXPECT_EQ(cf->dcLineas->FieldByName(QStringLiteral("Posicion"))->AsInteger(), 2);
    cf->dcLineas->Cancel();

    // The sheet's base quantity and serving typed: the captions follow.
    auto* an = Docked<TqzPR051AN>(w, "TqzPR051AN");
    ASSERT_NE(an, nullptr);
    TkxDataComponent* lineas = an->dcLineas;
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Valor"))->DisplayLabel(), QStringLiteral("100 ml"));
    w->dcFicha->Edit();
    w->dcFicha->FieldByName(QStringLiteral("AnalisisNutricionalCant"))->SetAsFloat(250);
    w->dcFicha->FieldByName(QStringLiteral("AnalisisNutricionalRacionCant"))->SetAsFloat(30);
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Valor"))->DisplayLabel(), QStringLiteral("250 ml"));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("CAL_IR"))->DisplayLabel(), QStringLiteral("% I.R. (250 ml)"));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("CAL_ValorRacion"))->DisplayLabel(), QStringLiteral("30 ml"));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("CAL_IR_Racion"))->DisplayLabel(), QStringLiteral("% I.R. Ración (30 ml)"));
    w->dcFicha->Post();
}

// The state moves with their stamps; "Vigente" needs the approval and no
// other revision in force; a user without the restricted-area right is
// refused.
TEST_F(VentanaFicha, StateChangesStampAndOneRevisionIsInForce)
{
    Ficha(QStringLiteral("P1"), 1, kFichaEdicion);
    Ficha(QStringLiteral("P1"), 2, kFichaEdicion);
    TqzPR051* w = Abrir(QStringLiteral("P1"), 1);
    ASSERT_NE(w, nullptr);
    const QString sql = QStringLiteral("SELECT Estado, ElaboradoPor, AprobadoPor, CambioEstadoPor, "
                                       "CASE WHEN FechaElaborado IS NULL THEN 1 ELSE 0 END AS SinElaborado, "
                                       "CASE WHEN FechaAprobado IS NULL THEN 1 ELSE 0 END AS SinAprobado, "
                                       "CASE WHEN FechaCambioEstado IS NULL THEN 1 ELSE 0 END AS SinCambio FROM ProductosFichaTecnica "
                                       "WHERE Revision = %1");
    struct Paso {
        int estado;
        const char* fila; // user 5 stamps; 1 = date empty
    } pasos[] = {
        {kFichaVigente, nullptr}, // not approved yet
        {kFichaElaborada, "1|5||5|0|1|0"},
        {kFichaAprobada, "2|5|5|5|0|0|0"},
        {kFichaVigente, "3|5|5|5|0|0|0"},
        {kFichaEdicion, "0|||5|1|1|0"},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.estado);
        const int antes = w->dcFicha->FieldByName(QStringLiteral("Estado"))->AsInteger();
        preguntas.clear();
        ResponderEstado(p.estado);
        if (!p.fila) {
            try {
                w->CambiarEstado();
                ADD_FAILURE() << "accepted";
            } catch (const EkxBase& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("La Ficha no esta Aprobada"));
            }
            continue;
        }
        w->CambiarEstado();
        ASSERT_EQ(preguntas.size(), 1);
        EXPECT_EQ(preguntas[0].message, QStringLiteral("¿Seleccione el Nuevo Estado?"));
        EXPECT_EQ(preguntas[0].options, (QStringList{"Edición", "Elaborada", "Aprobada", "Vigente", "Histórico"}));
        EXPECT_EQ(preguntas[0].optionIndex, antes);
        EXPECT_EQ(Uno(sql.arg(1)), QString::fromUtf8(p.fila));
    }

    // Revision 1 in force again; revision 2, approved, cannot join it.
    ResponderEstado(kFichaAprobada);
    w->CambiarEstado();
    ResponderEstado(kFichaVigente);
    w->CambiarEstado();
    ASSERT_EQ(Uno(sql.arg(1)).left(1), QStringLiteral("3"));
    w->close();
    FlushDeletes();
    w = Abrir(QStringLiteral("P1"), 2);
    ASSERT_NE(w, nullptr);
    ResponderEstado(kFichaAprobada);
    w->CambiarEstado();
    ResponderEstado(kFichaVigente);
    try {
        w->CambiarEstado();
        ADD_FAILURE() << "accepted";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La revisión \"1\" aún esta vigente.\r\nPara poner esta revisión como vigente, "
                                              "antes deberá cambiar a estado histórico la revisión \"1\""));
    }
    EXPECT_EQ(Uno(sql.arg(2)).left(1), QStringLiteral("2"));
    // The approved sheet is still refused for edits; the state action is not.
    EXPECT_THROW(w->dcFicha->Edit(), EAbort);

    // Without the right to restricted areas nothing is asked.
    Session().UserRestrictedAreaAccess = false;
    preguntas.clear();
    ResponderEstado(kFichaEdicion);
    try {
        w->CambiarEstado();
        ADD_FAILURE() << "accepted";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No tiene permiso para realizar esta acción"));
    }
    EXPECT_TRUE(preguntas.isEmpty());
    EXPECT_EQ(Uno(sql.arg(2)).left(1), QStringLiteral("2"));
}

// "Nueva" proposes the next revision copying the one on screen; the model
// taken from another company is copied line for line (no pictures); a
// missing model is refused; a cancelled dialog leaves a blank sheet.
TEST_F(VentanaFicha, NewRevisionFromAnotherCompanysModel)
{
    Ficha(QStringLiteral("P1"), 1, kFichaVigente);
    Ficha(QStringLiteral("P1"), 3, kFichaEdicion);
    ModeloEmpresa2();
    // No catalogue group without model lines: the grids shown on the new
    // revision fill nothing in that would not be in the model.
    Exec(QStringLiteral("DELETE FROM FichaTecnicaCaracteres WHERE Grupo = 1"));
    Exec(QStringLiteral("INSERT INTO ProductosFichaTecnicaTextos (Empresa, CodProducto, Revision, Grupo, Posicion, Texto, EstiloTexto) "
                        "VALUES (2, 'M2', 7, 1, 1, 'Harina', 1), (2, 'M2', 7, 1, 2, 'Agua', 0), (2, 'M2', 7, 3, 1, 'Sin azúcar', 7)"));
    Exec(QStringLiteral("INSERT INTO ProductosFichaTecnicaCaracteres (Empresa, CodProducto, Revision, GrupoCaracter, Posicion, "
                        "ClaveCaracter, Valor, Detalles) VALUES (2, 'M2', 7, 0, 1, 'Olor', 'Suave', NULL), "
                        "(2, 'M2', 7, 7, 1, 'Gluten', 'SI', 'Trigo')"));
    Exec(QStringLiteral("INSERT INTO ProductosFichaTecnicaNormas (Empresa, CodProducto, Revision, GrupoNormas, Posicion, ClaveNorma, "
                        "Detalles) VALUES (2, 'M2', 7, 1, 1, 'ISO 22000', 'Auditada')"));
    Exec(QStringLiteral("INSERT INTO ProductosFichaTecnicaAnalisisNutricional (Empresa, CodProducto, Revision, Posicion, Clave, "
                        "SignoValor, Valor, ValorIRAdultos) VALUES (2, 'M2', 7, 10, 'Energia', NULL, 250, 2000), "
                        "(2, 'M2', 7, 20, 'Grasas', '<', 0.5, 70)"));
    // A picture of the model's folder, which another company's copy leaves.
    const QString logoModelo = LinkedFilePath(CarpetaFichaTecnica(QStringLiteral("M2"), 7), QStringLiteral("Logo.jpg"));
    QDir().mkpath(QFileInfo(logoModelo).path());
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(logoModelo, "JPG"));

    TqzPR051* w = Abrir(QStringLiteral("P1"), 3);
    ASSERT_NE(w, nullptr);
    // A missing model first: refused with its message, the dialog stays.
    QString refusal;
    EnDialogo([&](TqzPR051D* d) {
        EXPECT_EQ(d->Title(), QStringLiteral("Nueva Ficha Técnica"));
        EXPECT_EQ(d->Revision(), 4);
        EXPECT_EQ(d->OptionSheet->NodeByName(QStringLiteral("Modelo"))->GetValue().ToBool(), true);
        EXPECT_EQ(d->OptionSheet->NodeByName(QStringLiteral("OrigenEmpresa"))->GetValue().ToInt(), 1);
        EXPECT_EQ(d->OptionSheet->NodeByName(QStringLiteral("OrigenProducto"))->GetValue().ToString(), QStringLiteral("P1"));
        EXPECT_EQ(d->OptionSheet->NodeByName(QStringLiteral("OrigenRevision"))->GetValue().ToInt(), 3);
        d->SetValores(4, true, 2, QStringLiteral("M2"), 8);
        try {
            d->Execute();
        } catch (const EkxBase& e) {
            refusal = e.Message();
        }
        d->SetValores(4, false, 2, QStringLiteral("M2"), 7);
        try {
            d->Execute();
        } catch (const EkxBase& e) {
            refusal += u'|' + e.Message();
        }
        // Then the other company's model.
        d->SetValores(4, true, 2, QStringLiteral("M2"), 7);
        d->btnOk->click();
    });
    w->Nueva();
    EXPECT_TRUE(dialogoVisto);
    EXPECT_EQ(refusal, QStringLiteral("No existe la Ficha Técnica del Producto Modelo|No ha seleccionado que quiere Copiar el "
                                      "Modelo pero ha seleccionado un código de Producto a Duplicar"));
    QApplication::processEvents();
    EXPECT_EQ(w->dcFicha->GetState(), TDataSetState::Browse);
    EXPECT_EQ(w->dcFicha->FieldByName(QStringLiteral("Revision"))->AsInteger(), 4);
    EXPECT_EQ(w->RevisionMostrada(), 4);
    // The header: the model's fields, this product's name, no state or stamps.
    EXPECT_EQ(Uno(QStringLiteral("SELECT Empresa, CodProducto, Estado, Descripcion, Pack, CodigoEnvase, "
                                 "CAST(AnalisisNutricionalCant AS INTEGER) AS Base, CASE WHEN AprobadoPor IS NULL THEN 1 ELSE 0 END AS SinAprobar "
                                 "FROM ProductosFichaTecnica WHERE Revision = 4")),
              QStringLiteral("1|P1|0|Pan de molde|Bolsa|E-7|250|1"));
    // Line for line, each table.
    struct Tabla {
        const char* nombre;
        const char* columnas;
        const char* orden;
    } tablas[] = {
        {"ProductosFichaTecnicaTextos", "Grupo, Posicion, Texto, EstiloTexto", "Grupo, Posicion"},
        {"ProductosFichaTecnicaCaracteres", "GrupoCaracter, Posicion, ClaveCaracter, Valor, Detalles", "GrupoCaracter, Posicion"},
        {"ProductosFichaTecnicaNormas", "GrupoNormas, Posicion, ClaveNorma, Detalles", "GrupoNormas, Posicion"},
        {"ProductosFichaTecnicaAnalisisNutricional", "Posicion, Clave, SignoValor, Valor, ValorIRAdultos", "Posicion"},
    };
    for (const Tabla& t : tablas) {
        SCOPED_TRACE(t.nombre);
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE Empresa = %3 AND CodProducto = '%4' AND Revision = %5 ORDER BY %6");
        const QStringList modelo =
            Rows(sql.arg(QString::fromLatin1(t.columnas), QString::fromLatin1(t.nombre), QStringLiteral("2"), QStringLiteral("M2"),
                         QStringLiteral("7"), QString::fromLatin1(t.orden)));
        EXPECT_FALSE(modelo.isEmpty());
        EXPECT_EQ(Rows(sql.arg(QString::fromLatin1(t.columnas), QString::fromLatin1(t.nombre), QStringLiteral("1"), QStringLiteral("P1"),
                               QStringLiteral("4"), QString::fromLatin1(t.orden))),
                  modelo);
    }
    // No picture from another company.
    EXPECT_FALSE(QFileInfo::exists(LinkedFilePath(CarpetaFichaTecnica(QStringLiteral("P1"), 4), QStringLiteral("Logo.jpg"))));

    // Cancelled: a blank new sheet of the product, today, "Estandard".
    EnDialogo([](TqzPR051D* d) {
        EXPECT_EQ(d->Revision(), 5);
        d->btnCancel->click();
    });
    w->Nueva();
    EXPECT_TRUE(dialogoVisto);
    EXPECT_EQ(w->dcFicha->GetState(), TDataSetState::Insert);
    EXPECT_EQ(w->dcFicha->FieldByName(QStringLiteral("CodProducto"))->AsString(), QStringLiteral("P1"));
    EXPECT_EQ(w->dcFicha->FieldByName(QStringLiteral("FechaRevision"))->AsDateTime().date(), QDate::currentDate());
    EXPECT_EQ(w->dcFicha->FieldByName(QStringLiteral("FormatoImpresion"))->AsString(), QStringLiteral("Estandard"));
    EXPECT_EQ(w->dcFicha->FieldByName(QStringLiteral("Estado"))->AsInteger(), 0);
    w->dcFicha->Cancel();
}

// PR050's "Ficha" menu: "Abrir" opens the sheet window on the selected
// revision, "Borrar" of a sheet that is not in "Edición" warns and deletes
// nothing; the list is then positioned on the revision shown last.
TEST_F(VentanaFicha, TheRevisionListOpensTheSheet)
{
    Ficha(QStringLiteral("P1"), 1, kFichaVigente);
    Ficha(QStringLiteral("P1"), 2, kFichaElaborada);
    auto* lista = dynamic_cast<TqzPR050*>(CreateModule(QStringLiteral("TqzPR050")));
    ASSERT_NE(lista, nullptr);
    lista->Link().InputValue = Variant(QStringLiteral("P1"));
    lista->ShowModule();
    QApplication::processEvents();
    ASSERT_EQ(lista->dcFicha->FieldByName(QStringLiteral("Revision"))->AsInteger(), 1); // the one in force

    int vista = 0;
    CuandoSeMuestre<TqzPR051>([&](TqzPR051* w) {
        vista = w->dcFicha->FieldByName(QStringLiteral("Revision"))->AsInteger();
        EXPECT_TRUE(w->ProductoCompartido());
        w->Navigate(2); // next: revision 2
        w->close();
    });
    lista->OpenRecord();
    EXPECT_EQ(vista, 1);
    EXPECT_EQ(lista->dcFicha->FieldByName(QStringLiteral("Revision"))->AsInteger(), 2);

    // "Borrar" on the elaborated revision 2: the warning, nothing deleted.
    asked.clear();
    CuandoSeMuestre<TqzPR051>([](TqzPR051* w) { w->close(); });
    lista->AbrirFicha(QStringLiteral("BORRAR"));
    EXPECT_TRUE(asked.contains(kSoloEdicion)) << asked.join(u'\n').toStdString();
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM ProductosFichaTecnica")), QStringLiteral("2"));

    // "Nueva" on revision 2: the dialog proposes 3, copying revision 2; the
    // list then stands on revision 3.
    Exec(QStringLiteral("INSERT INTO ProductosFichaTecnicaNormas (Empresa, CodProducto, Revision, GrupoNormas, Posicion, ClaveNorma) "
                        "VALUES (1, 'P1', 2, 0, 1, 'Norma A')"));
    int propuesta = 0;
    QString origen;
    EnDialogo([&](TqzPR051D* d) {
        propuesta = d->Revision();
        origen = d->OptionSheet->NodeByName(QStringLiteral("OrigenProducto"))->GetValue().ToString() + u'/' +
                 d->OptionSheet->NodeByName(QStringLiteral("OrigenRevision"))->GetValue().ToString();
        d->btnOk->click();
        CuandoSeMuestre<TqzPR051>([](TqzPR051* w) { w->close(); });
    });
    lista->AbrirFicha(QStringLiteral("INSERT"));
    EXPECT_EQ(propuesta, 3);
    EXPECT_EQ(origen, QStringLiteral("P1/2"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Revision, ClaveNorma FROM ProductosFichaTecnicaNormas ORDER BY Revision")),
              (QStringList{"2|Norma A", "3|Norma A"}));
    EXPECT_EQ(lista->dcFicha->FieldByName(QStringLiteral("Revision"))->AsInteger(), 3);
}

// data/designs/PR051.xml is the design the window ships, as the program's
// export writes it (KX_WRITE_DESIGNS=1 writes it there first).
TEST_F(VentanaFicha, TheShippedDesignFileIsTheWindowsDesign)
{
    AsegurarDiseno(conn.get(), QStringLiteral("TqzPR051"), DisenoPR051());
    QTemporaryDir salida;
    const QString escrito = salida.filePath(QStringLiteral("PR051.xml"));
    TkxModulesXML().ExportModule(escrito, 1, conn.get(), QStringLiteral("Ficha Técnica Producto"), QStringLiteral("Form"),
                                 QStringLiteral("TqzPR051"));
    QFile nuevo(escrito);
    ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
    const QByteArray bytes = nuevo.readAll();
    if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
        QFile f(QStringLiteral(KX_SOURCE_FOLDER "/data/designs/PR051.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile enviado(QStringLiteral(KX_SOURCE_FOLDER "/data/designs/PR051.xml"));
    ASSERT_TRUE(enviado.open(QIODevice::ReadOnly));
    EXPECT_EQ(enviado.readAll(), bytes);
    // Every section, the nutrition grid and the pictures are placed.
    for (const char* m : {"DE", "IN", "PP", "CL", "GS", "CO", "CF", "CM", "UC", "EN", "EM", "PA", "AL", "IE", "IC", "ON", "AN", "I",
                          "IL", "IP", "IIN"})
        EXPECT_TRUE(DisenoPR051().contains(QStringLiteral("Module = 'TqzPR051%1'").arg(QString::fromLatin1(m)))) << m;
}

// The window's pages, saved as pictures under the build folder.
TEST_F(VentanaFicha, PagesScreenshots)
{
    Ficha(QStringLiteral("P1"), 1, kFichaEdicion);
    Exec(QStringLiteral("INSERT INTO ProductosFichaTecnicaTextos (Empresa, CodProducto, Revision, Grupo, Posicion, Texto, EstiloTexto) "
                        "VALUES (1, 'P1', 1, 0, 1, 'Pan de molde blanco en rebanadas', 1), "
                        "(1, 'P1', 1, 1, 1, 'Harina de trigo', 0), (1, 'P1', 1, 1, 2, 'Agua', 0), (1, 'P1', 1, 1, 3, 'Sal', 0)"));
    Exec(QStringLiteral("INSERT INTO ProductosFichaTecnicaNormas (Empresa, CodProducto, Revision, GrupoNormas, Posicion, ClaveNorma, "
                        "Detalles) VALUES (1, 'P1', 1, 0, 1, 'Reglamento 1169/2011', 'Etiquetado de alimentos')"));
    // Two pictures in the sheet's folder.
    const QString carpeta = CarpetaFichaTecnica(QStringLiteral("P1"), 1);
    QDir().mkpath(LinkedFolderPath(carpeta));
    QImage imagen(240, 160, QImage::Format_RGB32);
    imagen.fill(QColor(230, 190, 120));
    ASSERT_TRUE(imagen.save(LinkedFilePath(carpeta, QStringLiteral("Imagen.jpg")), "JPG"));
    imagen.fill(QColor(40, 90, 160));
    ASSERT_TRUE(imagen.save(LinkedFilePath(carpeta, QStringLiteral("Logo.jpg")), "JPG"));
    TqzPR051* w = Abrir(QStringLiteral("P1"), 1);
    ASSERT_NE(w, nullptr);
    if (w->SubWindow()) w->SubWindow()->showMaximized();
    auto* paginas = w->findChild<QTabWidget*>();
    ASSERT_NE(paginas, nullptr);
    ASSERT_EQ(paginas->count(), PaginasPR051().size());
    for (int i = 0; i < paginas->count(); ++i) {
        EXPECT_EQ(paginas->tabText(i), PaginasPR051()[i]);
        paginas->setCurrentIndex(i);
        QApplication::processEvents();
        Screenshot(QStringLiteral("PR051_%1").arg(i + 1));
    }
}

} // namespace
