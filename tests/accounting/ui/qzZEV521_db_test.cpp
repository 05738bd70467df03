// The journal-entry window and its dialogs on both backends, offscreen:
// "Asiento" opens on an entry's line, shows its lines and figures on its
// shipped design (data/designs/ZEV521.xml, written with KX_WRITE_DESIGNS=1)
// and enables its actions by the entry's state and the user's right;
// deleting the header takes the entry's empty folder of linked files and
// stops at one with files, deleting a line never touches it; "Duplicar..."
// opens a window on the copy, which offers the journal when it closes; the
// grid's columns and keys and the rules' bills windows reach the rules;
// "Duplicar Asiento" proposes the first line's values and makes the copy;
// "Buscar Asientos" lists headers, lines and accounts joined by company and
// gives back the key of the row chosen. Pictures of the windows are saved.
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVEjercicios.h"
#include "accounting/ui/accountingUiLibrary.h"
#include "accounting/dmZEVAsientos.h"
#include "accounting/qzAsientosEdicion.h"
#include "accounting/ui/qzCA642.h"
#include "accounting/ui/qzZEV520.h"
#include "accounting/ui/qzZEV521.h"
#include "accounting/ui/qzZEV521D.h"
#include "accounting/ui/qzZEV521Diseno.h"
#include "accounting/ui/qzZEV521E.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxDSheet.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioSchema.h"
#include "support/ui/kxVentanasContables.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using namespace accounting;

class EntryWindow : public TkxVentanasContablesTest {
protected:
    void SetUp() override
    {
        TkxVentanasContablesTest::SetUp();
        KxPointSettingsAtTestDatabase(db); // the dialogs' own connections
        masters::RegistroEmpresaActiva().Decimales = 2;
        SetCurrentDateTime(QDateTime(QDate(2024, 11, 8), QTime(10, 0)));
        std::unique_ptr<TdcZEVEjercicios> ejercicios(CreateDataComponent<TdcZEVEjercicios>(nullptr, conn.get()));
        ejercicios->AddEjercicio(2024);
        Exec(QStringLiteral("UPDATE ZEVEjercicios SET ContadorAsientos = 20 WHERE Empresa = 1 AND Ejercicio = 2024"));
        for (const auto& [cuenta, titulo] : {std::pair{"43000001", "Hierros del Norte S.L."}, std::pair{"70000001", "Ventas"},
                                             std::pair{"47700001", "IVA Repercutido"}, std::pair{"57000001", "Caja"}})
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (1, '%1', '%2', 0)")
                     .arg(QString::fromLatin1(cuenta), QString::fromUtf8(titulo)));
        // Entry 2024/15, a sale of 100 (40 + 60); entry 2024/16 without
        // lines; company 2's entry 2024/15 with a line of its own.
        Cabecera(1, 15, 0, "2024-03-04");
        Cabecera(1, 16, 0, "2024-03-05");
        Cabecera(2, 15, 0, "2024-03-04");
        Linea(1, 15, 10000, "43000001", "Venta", "F-1", "D", "100");
        Linea(1, 15, 20000, "70000001", "Venta", "F-1", "H", "40");
        Linea(1, 15, 30000, "47700001", "IVA", "F-1", "H", "60");
        Linea(2, 15, 10000, "57000001", "Otra empresa", "X", "D", "5");
        savedAcceso = Session().UserRestrictedAreaAccess;
    }
    // The entry window opened on a start value, as another window opens it.
    TqzZEV521* Asiento(const Variant& inicio)
    {
        auto* w = dynamic_cast<TqzZEV521*>(CreateModule(QStringLiteral("TqzZEV521")));
        if (!w) return nullptr;
        w->Link().InputValue = inicio;
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    static Variant Clave(std::initializer_list<int> valores)
    {
        VariantList l;
        for (int v : valores) l << Variant(v);
        return VarArrayOf(l);
    }
    static QString Mostrado(TqzZEV521* w)
    {
        TdcZEVAsientosCab* cab = w->Edicion->Cabecera();
        TdcZEVAsientosLin* lin = w->Edicion->Lineas();
        return QStringLiteral("%1/%2 linea %3")
            .arg(cab->FieldByName(QStringLiteral("Ejercicio"))->AsString(), cab->FieldByName(QStringLiteral("Numero"))->AsString(),
                 lin->GetActive() && !lin->IsEmpty() ? lin->FieldByName(QStringLiteral("Linea"))->AsString() : QStringLiteral("-"));
    }
    static TkxMaskDBEdit* EditOf(QWidget* w, const QString& field)
    {
        for (TkxMaskDBEdit* e : w->findChildren<TkxMaskDBEdit*>())
            if (e->Field() && e->Field()->FieldName() == field) return e;
        return nullptr;
    }
    bool savedAcceso = false;
    void TearDown() override
    {
        TkxVentanasContablesTest::TearDown();
        CompanyOptions().CarpetaVinculos.clear();
        Session().UserRestrictedAreaAccess = savedAcceso;
        SetCurrentDateTime(QDateTime());
    }
    QString Fecha(const char* iso)
    {
        return conn->Dialect().DateTimeLiteral(QDateTime(QDate::fromString(QString::fromLatin1(iso), Qt::ISODate), QTime(0, 0)));
    }
    void Cabecera(int empresa, int numero, int estado, const char* fecha)
    {
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Fecha, Mes) VALUES (%1, 2024, %2, %3, 1, %4, 3)")
                 .arg(empresa)
                 .arg(numero)
                 .arg(estado)
                 .arg(Fecha(fecha)));
    }
    void Linea(int empresa, int numero, int linea, const char* cuenta, const char* concepto, const char* documento, const char* signo,
               const char* importe)
    {
        Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Concepto, Documento, Signo, Importe) "
                            "VALUES (%1, 2024, %2, %3, '%4', '%5', '%6', '%7', %8)")
                 .arg(empresa)
                 .arg(numero)
                 .arg(linea)
                 .arg(QString::fromLatin1(cuenta), QString::fromUtf8(concepto), QString::fromLatin1(documento),
                      QString::fromLatin1(signo), QString::fromLatin1(importe)));
    }
    // The rows of a data set, the named columns joined by "|".
    static QStringList Filas(TDataSet* ds, const QStringList& columnas)
    {
        QStringList out;
        if (!ds || !ds->Active()) return out;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList cells;
            for (const QString& c : columnas) {
                TField* f = ds->FieldByName(c);
                cells << (f->IsNull() ? QStringLiteral("<null>") : f->AsString());
            }
            out << cells.join(u'|');
        }
        return out;
    }
    static void Maximizar(QWidget* w)
    {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
    }
};

// The dialog proposes today and the first line's concept, document and
// amount; "Aceptar" copies the entry with the values typed (40 x 250 / 100
// = 100, 60 x 250 / 100 = 150) and closes with OK.
TEST_F(EntryWindow, TheDuplicateDialogProposesTheFirstLineAndCopies)
{
    auto* d = dynamic_cast<TqzZEV521D*>(CreateModule(QStringLiteral("TqzZEV521D")));
    ASSERT_NE(d, nullptr);
    d->Cargar(VarArrayOf({Variant(2024), Variant(15)}));
    EXPECT_TRUE(d->TieneLineas());
    QStringList filas;
    QTimer::singleShot(0, d, [&] {
        for (int i = 0; i < d->OptionSheet->Root()->ChildCount(); ++i) {
            TkxDataSheetNode* n = d->OptionSheet->Root()->Child(i);
            filas << n->Caption() + u'=' + n->GetDisplayText();
        }
        KxSaveCheckedShot(d,
            KxScreenshotPath(QStringLiteral("zev521d_duplicar_asiento_") + Backend() + QStringLiteral(".png")));
        d->SetNuevaFecha(QDate(2024, 6, 30));
        d->OptionSheet->NodeByName(QStringLiteral("NuevoConcepto"))->SetText(QStringLiteral("Abono"));
        d->OptionSheet->NodeByName(QStringLiteral("NuevoImporte"))->SetText(QStringLiteral("250"));
        d->btnOk->click();
    });
    EXPECT_EQ(d->ShowModuleModal(), mrOk);
    EXPECT_EQ(d->Title(), QStringLiteral("Duplicar Asiento"));
    EXPECT_EQ(filas.join(u'\n').toStdString(),
              QStringLiteral("Nueva Fecha=08-11-2024\nNuevo Concepto=Venta\nNuevo Documento=F-1\nNuevo Importe=100,00").toStdString());
    EXPECT_EQ(asked, QStringList{});
    const VariantList clave = d->NewKey().Elements();
    ASSERT_EQ(clave.size(), 2);
    EXPECT_EQ(clave[0].ToInt(), 2024);
    EXPECT_EQ(clave[1].ToInt(), 21);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, Fecha, Mes FROM ZEVAsientosCab WHERE Empresa = 1 AND Numero = 21")),
              QStringList{"0|30-06-2024|6"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Cuenta, Concepto, Documento, Signo, CAST(Importe * 100 AS INTEGER) FROM ZEVAsientosLin "
                                  "WHERE Empresa = 1 AND Numero = 21 ORDER BY Linea"))
                  .join(u'\n')
                  .toStdString(),
              QStringLiteral("10000|43000001|Abono|F-1|D|25000\n20000|70000001|Abono|F-1|H|10000\n30000|47700001|IVA|F-1|H|15000")
                  .toStdString());
    FreeModule(d);
}

// The headers with their lines and accounts, the company on both joins:
// entry 16 without lines gives one row, company 2's line none; the row
// chosen gives back its key.
TEST_F(EntryWindow, TheFindWindowListsLinesAndGivesBackTheKey)
{
    auto* w = dynamic_cast<TqzZEV520*>(CreateModule(QStringLiteral("TqzZEV520")));
    ASSERT_NE(w, nullptr);
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Asientos"));
    w->ExecuteQuery();
    QApplication::processEvents();
    TDataSet* rows = w->QueryMaker()->GetQuery();
    EXPECT_EQ(Filas(rows, {QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Cuenta"), QStringLiteral("Titulo")})
                  .join(u'\n')
                  .toStdString(),
              QStringLiteral("15|10000|43000001|Hierros del Norte S.L.\n15|20000|70000001|Ventas\n15|30000|47700001|IVA Repercutido\n"
                             "16|<null>|<null>|<null>")
                  .toStdString());
    Maximizar(w);
    Screenshot(QStringLiteral("zev520_buscar_asientos"));

    // A filter on the line's account.
    w->ShowFilterPage();
    w->GetFieldFilters().Add(QStringLiteral("ZEVAsientosLin"), QStringLiteral("Cuenta"), QStringLiteral("70000001"));
    w->RebuildSheet();
    w->ExecuteQuery();
    rows = w->QueryMaker()->GetQuery();
    EXPECT_EQ(Filas(rows, {QStringLiteral("Numero"), QStringLiteral("Linea")}), QStringList{"15|20000"});
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->OpenRecord();
    EXPECT_EQ(w->ModalResult(), mrOk);
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
    QStringList clave;
    for (const Variant& v : w->Link().ResultValue.Elements()) clave << v.ToString();
    EXPECT_EQ(clave, (QStringList{"2024", "15", "20000"}));
    FreeModule(w);
}

// Opened on [2024, 15, 30000]: entry 15 with its three lines, line 30000
// current; the caption, the design's header, lines and figures.
TEST_F(EntryWindow, OpensOnTheLineOfItsStartValue)
{
    TqzZEV521* w = Asiento(Clave({2024, 15, 30000}));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Mostrado(w), QStringLiteral("2024/15 linea 30000"));
    EXPECT_EQ(Filas(w->Edicion->Lineas()->Query(), {QStringLiteral("Linea"), QStringLiteral("Cuenta")}),
              (QStringList{"10000|43000001", "20000|70000001", "30000|47700001"}));
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Asiento"))) << w->windowTitle().toStdString();
    for (const char* parte : {"2024", "15", "Borrador"}) EXPECT_TRUE(w->windowTitle().contains(QLatin1String(parte))) << parte;
    EXPECT_EQ(w->DesignText(), DisenoZEV521(w->Edicion->Cabecera()->Query(), w->Edicion->Lineas()->Query(), w->Edicion->Variables()));
    for (const char* f : {"Ejercicio", "Numero", "Fecha", "Tipo", "Estado", "TotalDebe", "TotalHaber", "Diferencia", "CuentaSaldo"})
        EXPECT_NE(EditOf(w, QString::fromLatin1(f)), nullptr) << f;
    ASSERT_NE(w->Rejilla(), nullptr);
    EXPECT_EQ(w->Rejilla()->DataSet(), w->Edicion->Lineas()->Query());
    Maximizar(w);
    Screenshot(QStringLiteral("zev521_asiento"));

    // The navigation moves over the company's entries with their lines.
    w->Navigate(3);
    EXPECT_EQ(Mostrado(w), QStringLiteral("2024/16 linea -"));
    w->Navigate(1);
    EXPECT_EQ(Mostrado(w), QStringLiteral("2024/15 linea 10000"));
    EXPECT_EQ(w->Edicion->Lineas()->Query()->RecordCount(), 3);

    // Opened without a start value: the entry this user saw last.
    w->Edicion->AbrirAsiento(2024, 16);
    w->close();
    FlushDeletes();
    TqzZEV521* otra = Asiento(Variant());
    ASSERT_NE(otra, nullptr);
    EXPECT_EQ(Mostrado(otra), QStringLiteral("2024/16 linea -"));
}

// data/designs/ZEV521.xml is the design the window ships, as the program's
// export writes it (KX_WRITE_DESIGNS=1 writes it there first).
TEST_F(EntryWindow, TheShippedDesignFileIsTheWindowsDesign)
{
    TqzZEV521* w = Asiento(Clave({2024, 15}));
    ASSERT_NE(w, nullptr);
    QTemporaryDir salida;
    const QString escrito = salida.filePath(QStringLiteral("ZEV521.xml"));
    TkxModulesXML().ExportModule(escrito, 1, conn.get(), QStringLiteral("Asiento"), QStringLiteral("Form"), QStringLiteral("TqzZEV521"));
    QFile nuevo(escrito);
    ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
    const QByteArray bytes = nuevo.readAll();
    EXPECT_TRUE(bytes.contains("DataField = 'TotalDebe'"));
    if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
        QFile f(QStringLiteral(KX_SOURCE_FOLDER "/data/designs/ZEV521.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile enviado(QStringLiteral(KX_SOURCE_FOLDER "/data/designs/ZEV521.xml"));
    ASSERT_TRUE(enviado.open(QIODevice::ReadOnly));
    EXPECT_EQ(enviado.readAll(), bytes);
}

// The menus in their order, the shortcuts, and the actions enabled by the
// entry's state: a draft, an entry in the journal with and without the
// restricted-area right, an entry with a document of origin.
TEST_F(EntryWindow, TheActionsFollowTheEntrysStateAndTheUsersRight)
{
    Cabecera(1, 17, 1, "2024-03-06");
    Linea(1, 17, 10000, "57000001", "Caja", "C-1", "D", "5");
    Linea(1, 17, 20000, "70000001", "Caja", "C-1", "H", "5");
    Exec(QStringLiteral("UPDATE ZEVAsientosCab SET Origen = 3, OrigenDocumento = '44' WHERE Empresa = 1 AND Numero = 17"));
    TqzZEV521* w = Asiento(Clave({2024, 15}));
    ASSERT_NE(w, nullptr);

    const auto textos = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->shortcut().isEmpty() ? QString() : u' ' + a->shortcut().toString()));
        return out;
    };
    const auto menu = [w](const char* nombre) { return w->findChild<QMenu*>(QString::fromLatin1(nombre)); };
    ASSERT_NE(menu("mnuAsiento"), nullptr);
    EXPECT_EQ(textos(menu("mnuAsiento")).join(u'\n').toStdString(),
              QStringLiteral("Nuevo Asiento F6\nBuscar... Ctrl+B\n-\nPasar al Diario y Nuevo Asiento F4\nPasar al Diario Alt+F4\n"
                             "Pasar al Borrador Alt+F9\n-\nDuplicar... Ctrl+D\n-\nArchivos Vinculados Alt+F6\n-\nAbrir Documento Origen")
                  .toStdString());
    EXPECT_EQ(textos(menu("mnuCartera")), (QStringList{"Cancelar Cobros Pendientes...", "Cancelar Pagos Pendientes..."}));
    EXPECT_EQ(textos(menu("mnuCuenta")), (QStringList{"Ficha", "Extracto F3", "Cartera F7"}));
    const QStringList lineas = textos(menu("mnuLineas"));
    EXPECT_EQ(lineas.mid(0, 4), (QStringList{"Insertar Linea... Ctrl+Ins", "Ver Registro Factura", "Cancelar Efecto ...", "-"}));
    EXPECT_GT(lineas.size(), 4);
    EXPECT_TRUE(w->actSaveAndClose->shortcut().isEmpty());
    EXPECT_TRUE(w->actFind->isEnabled());
    EXPECT_EQ(w->actFind->text(), QStringLiteral("Buscar... "));
    EXPECT_FALSE(w->actGoTo->isEnabled());
    EXPECT_EQ(w->actGoTo->text(), QStringLiteral("Ir a... "));
    // "Archivos Vinculados" offers to create the entry's missing folder.
    QTemporaryDir root;
    CompanyOptions().CarpetaVinculos = root.path();
    asked.clear();
    answers = {mrNo};
    w->actArchivosVinculados->trigger();
    EXPECT_EQ(asked, QStringList{LinkedFolderMissingQuestion(QStringLiteral("ZEVAsientos\\2024\\0000015"))});

    const struct {
        int numero;
        bool derecho;
        const char* habilitadas; // Insertar, Ver Registro, Diario, Diario y Nuevo, Borrador, Documento Origen
    } casos[] = {
        {15, true, "111100"},
        {17, false, "000001"},
        {17, true, "000011"},
        {15, false, "111100"},
    };
    for (const auto& c : casos) {
        Session().UserRestrictedAreaAccess = c.derecho;
        w->Edicion->AbrirAsiento(2024, c.numero);
        w->DataChanged();
        QString habilitadas;
        for (QAction* a : {w->actInsertarLinea, w->actVerRegistroFactura, w->actPasarAlDiario, w->actPasarAlDiarioYNuevo,
                           w->actPasarAlBorrador, w->actAbrirDocumentoOrigen})
            habilitadas += a->isEnabled() ? u'1' : u'0';
        EXPECT_EQ(habilitadas, QString::fromLatin1(c.habilitadas)) << c.numero << ' ' << c.derecho;
    }
    // "Cancelar Efecto ..." only while a line of a draft is being inserted.
    w->Edicion->AbrirAsiento(2024, 15);
    w->DataChanged();
    EXPECT_FALSE(w->actCancelarEfecto->isEnabled());
    w->Edicion->Lineas()->Append();
    w->DataChanged();
    EXPECT_TRUE(w->actCancelarEfecto->isEnabled());
    w->Edicion->Lineas()->Cancel();
}

// The folder ZEVAsientos/2024/0000015 below the company's root: a line
// deleted leaves it; the header is not deleted while it holds a file, and
// takes it with it once it is empty.
TEST_F(EntryWindow, DeletingTheHeaderTakesItsEmptyFolderOfLinkedFiles)
{
    EXPECT_EQ(TqzZEV521::CarpetaVinculos(2024, 15), QStringLiteral("ZEVAsientos\\2024\\0000015"));
    QTemporaryDir root;
    CompanyOptions().CarpetaVinculos = root.path();
    const QString carpeta = root.filePath(QStringLiteral("ZEVAsientos/2024/0000015"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    QFile fichero(carpeta + QStringLiteral("/factura.pdf"));
    ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
    fichero.close();
    TqzZEV521* w = Asiento(Clave({2024, 15, 30000}));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LinkedFilesFolder(), QStringLiteral("ZEVAsientos\\2024\\0000015"));

    // A line: the question of a line, the folder stays with its file.
    w->Rejilla()->setFocus();
    QApplication::processEvents();
    asked.clear();
    answers = {mrYes};
    w->DeleteRecord();
    EXPECT_EQ(asked, QStringList{"¿Borrar Línea?"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea FROM ZEVAsientosLin WHERE Empresa = 1 AND Numero = 15 ORDER BY Linea")),
              (QStringList{"10000", "20000"}));
    EXPECT_TRUE(QFile::exists(fichero.fileName()));
    QFile::remove(fichero.fileName());
    w->Rejilla()->setFocus();
    QApplication::processEvents();
    answers = {mrYes};
    w->DeleteRecord();
    EXPECT_TRUE(QDir(carpeta).exists());

    // The header: refused while a file is there, nothing asked or deleted.
    ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
    fichero.close();
    EditOf(w, QStringLiteral("Fecha"))->setFocus();
    QApplication::processEvents();
    asked.clear();
    try {
        w->DeleteRecord();
        ADD_FAILURE() << "deleted";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), LinkedFilesNotEmptyMessage());
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Debe borrar manualmente todos los archivos vinculados")));
    }
    EXPECT_EQ(asked, QStringList{});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab WHERE Empresa = 1 AND Numero = 15")), QStringList{"1"});
    // Empty: the folder goes, then the header's question and the header.
    QFile::remove(fichero.fileName());
    answers = {mrYes};
    w->DeleteRecord();
    EXPECT_EQ(asked, QStringList{"¿Borrar Cabecera y Línea?\r\n\r\nATENCIÓN: Si confirma la orden borrará la cabecera con su línea."});
    EXPECT_FALSE(QDir(carpeta).exists());
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab WHERE Empresa = 1 AND Numero = 15")), QStringList{"0"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin WHERE Empresa = 1 AND Numero = 15")), QStringList{"0"});
}

// "Duplicar...": the dialog on the entry shown; on "Aceptar" a window on
// the copy; closing it on the copy still in the draft offers the journal:
// "No" warns that it stays in the draft, "Yes" passes it (or, refused,
// shows why and stays open).
TEST_F(EntryWindow, DuplicatingOpensAWindowOnTheCopy)
{
    TqzZEV521* w = Asiento(Clave({2024, 15}));
    ASSERT_NE(w, nullptr);
    QString propuesto;
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* d : top->findChildren<TqzZEV521D*>()) {
                propuesto = d->NuevoConcepto();
                d->SetNuevaFecha(QDate(2024, 4, 1));
                d->SetNuevoImporte(*Money::FromSqlText(QStringLiteral("50")));
                d->btnOk->click();
                return;
            }
        if (auto* d = qobject_cast<TqzZEV521D*>(QApplication::activeModalWidget())) d->btnOk->click();
    });
    w->actDuplicar->trigger();
    QApplication::processEvents();
    EXPECT_EQ(propuesto, QStringLiteral("Venta"));
    TqzZEV521* copia = nullptr;
    for (TqzZEV521* c : main->findChildren<TqzZEV521*>())
        if (c != w) copia = c;
    ASSERT_NE(copia, nullptr);
    EXPECT_TRUE(copia->Duplicado);
    EXPECT_EQ(Mostrado(copia).section(u' ', 0, 0), QStringLiteral("2024/21"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, CAST(Importe * 100 AS INTEGER) FROM ZEVAsientosLin WHERE Empresa = 1 AND Numero = 21 "
                                  "ORDER BY Linea")),
              (QStringList{"10000|5000", "20000|2000", "30000|3000"}));
    asked.clear();
    answers = {mrNo};
    copia->close();
    FlushDeletes();
    EXPECT_EQ(asked, (QStringList{"¿Desea pasar el asiento al Diario?", "El asiento se ha guardado en el borrador!"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM ZEVAsientosCab WHERE Empresa = 1 AND Numero = 21")), QStringList{"0"});

    // Opened again for a copy: "Yes" passes it to the journal as it closes.
    const auto abrirCopia = [this](int numero) {
        auto* c = dynamic_cast<TqzZEV521*>(CreateModule(QStringLiteral("TqzZEV521")));
        c->Duplicado = true;
        c->Link().InputValue = Clave({2024, numero});
        c->ShowModule();
        QApplication::processEvents();
        return c;
    };
    // Refused by the journal (the chart lacks the groups), the error is
    // shown and the window stays on the copy.
    copia = abrirCopia(21);
    QPointer<TqzZEV521> abierta(copia);
    asked.clear();
    answers = {mrYes};
    copia->close();
    FlushDeletes();
    EXPECT_EQ(asked, (QStringList{"¿Desea pasar el asiento al Diario?", "Cuenta Nivel superior no existe:  4300"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM ZEVAsientosCab WHERE Empresa = 1 AND Numero = 21")), QStringList{"0"});
    ASSERT_TRUE(abierta && abierta->isVisible());
    for (const char* grupo : {"4", "43", "430", "4300", "47", "477", "4770", "7", "70", "700", "7000"})
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (1, '%1', 'Grupo', 0)").arg(QLatin1String(grupo)));
    asked.clear();
    answers = {mrYes};
    copia->close();
    FlushDeletes();
    EXPECT_EQ(asked, QStringList{"¿Desea pasar el asiento al Diario?"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM ZEVAsientosCab WHERE Empresa = 1 AND Numero = 21")), QStringList{"1"});
    // "Pasar al Diario y Nuevo Asiento" on a copy closes its window with
    // nothing more to ask.
    copia = abrirCopia(15);
    QPointer<TqzZEV521> viva(copia);
    asked.clear();
    copia->actPasarAlDiarioYNuevo->trigger();
    FlushDeletes();
    EXPECT_EQ(asked, QStringList{});
    EXPECT_TRUE(viva.isNull() || !viva->isVisible());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM ZEVAsientosCab WHERE Empresa = 1 AND Numero = 15")), QStringList{"1"});
}

// The find of the window: the search modally, the row chosen opened with
// its line; the search on its own opens the entry window on the row.
TEST_F(EntryWindow, TheFindOpensTheEntryAndLineChosen)
{
    TqzZEV521* w = Asiento(Clave({2024, 16}));
    ASSERT_NE(w, nullptr);
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TqzZEV520*>(QApplication::activeModalWidget());
        if (!f)
            for (QWidget* top : QApplication::topLevelWidgets())
                if ((f = top->findChild<TqzZEV520*>())) break;
        if (!f) return;
        f->ExecuteQuery();
        TDataSet* rows = f->QueryMaker()->GetQuery();
        for (rows->First(); !rows->Eof() && rows->FieldByName(QStringLiteral("Linea"))->AsInteger() != 20000;) rows->Next();
        f->OpenRecord();
    });
    w->Find();
    EXPECT_EQ(Mostrado(w), QStringLiteral("2024/15 linea 20000"));

    auto* f = dynamic_cast<TqzZEV520*>(CreateModule(QStringLiteral("TqzZEV520")));
    ASSERT_NE(f, nullptr);
    f->ShowModule();
    QApplication::processEvents();
    f->ExecuteQuery();
    f->QueryMaker()->GetQuery()->Last(); // entry 16, no line
    f->OpenRecord();
    QApplication::processEvents();
    QStringList abiertas;
    for (TqzZEV521* c : main->findChildren<TqzZEV521*>())
        if (c != w) abiertas << Mostrado(c);
    EXPECT_EQ(abiertas, QStringList{"2024/16 linea -"});
}

// The grid's columns and keys reach the rules: going forward the sign
// column is passed by; come back to it, "d" makes the credit line a debit
// and moves on.
TEST_F(EntryWindow, TheGridsColumnsAndKeysReachTheRules)
{
    TqzZEV521* w = Asiento(Clave({2024, 15, 20000}));
    ASSERT_NE(w, nullptr);
    TkxDBGrid* g = w->Rejilla();
    ASSERT_NE(g, nullptr);
    TdcZEVAsientosLin* lin = w->Edicion->Lineas();
    const auto columna = [g] { return g->GetSelectedField() ? g->GetSelectedField()->FieldName() : QString(); };
    g->setFocus();
    g->SetSelectedField(lin->FieldByName(QStringLiteral("Signo")));
    QApplication::processEvents();
    EXPECT_NE(columna(), QStringLiteral("Signo"));
    g->SetSelectedField(lin->FieldByName(QStringLiteral("Modelo")));
    QApplication::processEvents();
    g->SetSelectedField(lin->FieldByName(QStringLiteral("Signo")));
    QApplication::processEvents();
    ASSERT_EQ(columna(), QStringLiteral("Signo"));
    QTest::keyClick(g, Qt::Key_D);
    QApplication::processEvents();
    EXPECT_EQ(lin->FieldByName(QStringLiteral("Linea"))->AsInteger(), 20000);
    EXPECT_EQ(lin->FieldByName(QStringLiteral("Signo"))->AsString(), QStringLiteral("D"));
    EXPECT_NE(columna(), QStringLiteral("Signo"));
    lin->Cancel();
}

// The rules' windows: the bills of a line's account with the defaults of a
// new bill, and the selection of the bills an entry settles, told the
// entry, the line's model and the account.
TEST_F(EntryWindow, TheRulesOpenTheBillsWindows)
{
    Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Cancelado, Documento, FechaFra, FechaVto, ImportePdte) "
                        "VALUES (1, 1, 0, '43000001', 0, 'F-1', %1, %2, 100)")
             .arg(Fecha("2024-03-04"), Fecha("2024-04-04")));
    TqzZEV521* w = Asiento(Clave({2024, 15}));
    ASSERT_NE(w, nullptr);
    const auto modal = [](auto* tipo) -> decltype(tipo) {
        using T = std::remove_pointer_t<decltype(tipo)>;
        if (auto* m = dynamic_cast<T*>(QApplication::activeModalWidget())) return m;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (T* c : top->findChildren<T*>())
                if (c->isVisible()) return c;
        return nullptr;
    };
    QString cartera;
    QTimer::singleShot(0, [&] {
        TqzZEV521E* e = modal(static_cast<TqzZEV521E*>(nullptr));
        if (!e) return;
        e->Nuevo();
        TDataSet* b = e->dcEfectos->Query();
        cartera = QStringLiteral("%1|%2|%3|%4|%5")
                      .arg(e->Link().InputValue.ToString(), b->FieldByName(QStringLiteral("Cuenta"))->AsString(),
                           b->FieldByName(QStringLiteral("Documento"))->AsString(),
                           b->FieldByName(QStringLiteral("FechaFra"))->AsDateTime().date().toString(Qt::ISODate),
                           b->FieldByName(QStringLiteral("ImportePdte"))->AsCurrency().ToSqlText());
        b->Cancel();
        e->close();
    });
    w->Edicion->AbrirCartera(TCarteraCuenta{QStringLiteral("43000001"), QStringLiteral("F-7"), *Money::FromSqlText(QStringLiteral("12.5")),
                                            QDate(2024, 3, 4)});
    EXPECT_EQ(cartera, QStringLiteral("43000001|43000001|F-7|2024-03-04|") + Money::FromSqlText(QStringLiteral("12.5"))->ToSqlText());

    QString seleccion;
    QTimer::singleShot(0, [&] {
        TqzCA642* s = modal(static_cast<TqzCA642*>(nullptr));
        if (!s) return;
        seleccion = QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(s->ClassName())
                        .arg(s->AsientoEjercicio)
                        .arg(s->AsientoNumero)
                        .arg(s->Modelo)
                        .arg(s->Link().InputValue.ToString())
                        .arg(s->gridQuery->DataSet() ? s->gridQuery->DataSet()->RecordCount() : -1);
        s->close();
    });
    EXPECT_FALSE(w->Edicion->SeleccionarEfectos(TSeleccionEfectos{QStringLiteral("TqzCA642C"), 2024, 15, 3, QStringLiteral("43000001")}));
    EXPECT_EQ(seleccion, QStringLiteral("TqzCA642C|2024|15|3|43000001|1"));
}

} // namespace
