// The supplier card and search as a new user meets them, through the menus,
// keys and clicks only, on a new database whose first company the program
// made: "Compras > Proveedores > Entrar" opens the card (PV002); F6 proposes
// the first code of the suppliers' counter; the name is typed, a wrong NIF
// is answered "no reconocido" and refused, a right one kept, the postcode
// fills town and province; Ctrl+G saves the supplier with its ledger
// account in the chart; its "Transferencias" (PV005) turns an account
// typed as its 20 digits into the IBAN. "Compras > Proveedores > Buscar" (PV010) finds it
// by two pieces of its words and Enter on its row opens its card; the code
// field's F2 finds through the same search. Pictures of the card and
// of the search are checked and saved. The listing ("Listado", PV020)
// shows every supplier; the labels ("Etiquetas", PV021) print the copies
// asked of each label, one when they are outside 1 to 100; the quick label
// ("Etiqueta Rápida", PV022) of a supplier whose trade and fiscal names
// differ only in case has one name line; "Importar Proveedores" (PV070)
// imports twenty suppliers from a file through its structure, and refuses
// a user who may only read; the card's "Efectos Proveedor" (PV002T) lists
// the supplier's pending bills to pay.
#include "app/dmUsuarios.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxModulPageLabels.h"
#include "framework/reports/ui/kxModulPrintFreeLabel.h"
#include "framework/reports/ui/kxPDFOptions.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "purchases/dmProveedores.h"
#include "purchases/ui/qzPV002.h"
#include "purchases/ui/qzPV002T.h"
#include "purchases/ui/qzPV005.h"
#include "purchases/ui/qzPV010.h"
#include "purchases/ui/qzPV020.h"
#include "purchases/ui/qzPV021.h"
#include "purchases/ui/qzPV022.h"
#include "purchases/ui/qzPV070.h"
#include "support/ui/kxTestShots.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace app;
using namespace kxpaseo;

namespace {

class SuppliersMenu : public KxDatedMenuWalk {
protected:
    SuppliersMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    void SetUp() override
    {
        KxDatedMenuWalk::SetUp();
        // The user refuses the unrecognised NIF; the rest as the fixture answers.
        m_previo = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            if (r.message.endsWith(QStringLiteral("no reconocido"))) return int(mrCancel);
            return DefaultAnswer(r.buttons, r.defaultButton);
        });
        previousHooks = QueryPageReportHooks();
        // A PDF made is not opened in the desktop's viewer.
        QueryPageReportHooks().OpenFile = [](const QString&) {};
        // The printer is a PDF file in the build folder, whose text is read
        // back.
        QueryPageReportHooks().PrintPages = [this](const TkxPreparedPages& pages, const QString&) {
            lastPdf = KxTestFilePath(QStringLiteral("VURaru_proveedores_impreso%1.pdf").arg(++printed));
            ExportPagesToPDF(lastPdf, &pages);
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {lastPdf, QStringLiteral("-")});
            p.waitForFinished(60000);
            printedText = QString::fromUtf8(p.readAllStandardOutput());
        };
    }
    void TearDown() override
    {
        QueryPageReportHooks() = previousHooks;
        SetMessagePresenter(m_previo);
        KxDatedMenuWalk::TearDown();
    }
    // "Compras > Proveedores > <caption>" reached with F12 and clicks.
    QWidget* Entry(const char* caption)
    {
        return Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Proveedores"), QString::fromUtf8(caption));
    }
    // Suppliers 1 and 2: the second's fiscal name is its trade name in
    // capitals.
    void Datos()
    {
        const int e = Session().CurrentCompany;
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, DirFiscal1, CPostal, Poblacion, Estado, "
                            "FormaPago) VALUES (%1, 1, 'Papeles del Norte', NULL, 'Calle Mayor 1', '09001', 'Burgos', 'Burgos', NULL), "
                            "(%1, 2, 'Hierros del Sur', 'HIERROS DEL SUR', 'Calle Luna 2', '41001', 'Sevilla', NULL, NULL)")
                 .arg(e));
    }
    // How many times the text holds the name.
    static int Veces(const QString& text, const char* name) { return static_cast<int>(text.count(QString::fromUtf8(name))); }
    // A page of the last PDF printed, as a picture in the build folder.
    void PaginaPDF(const QString& png)
    {
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                                             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                             lastPdf, KxTestFilePath(png)});
        p.waitForFinished(60000);
        EXPECT_TRUE(QFile::exists(KxTestFilePath(png) + QStringLiteral(".png"))) << p.readAllStandardError().toStdString();
    }
    // F2 in the card's code field: the search in LOOKUP mode, the text
    // typed, Enter, the supplier's row clicked, Enter. Whether the search
    // came in LOOKUP mode.
    bool BuscarConF2(purchases::TqzPV002* card, const char* texto, const char* nombre)
    {
        bool buscado = false;
        KxWhenShown<purchases::TqzPV010>(card, [&buscado, texto, nombre](purchases::TqzPV010* b) {
            buscado = b->Link().Mode() == QStringLiteral("LOOKUP");
            Esperar([b] { return DelanteConTeclado(b); });
            Teclear(QString::fromUtf8(texto));
            Tecla(Qt::Key_Return);
            Esperar([b] { return b->gridQuery && b->gridQuery->DataSet() && !b->gridQuery->DataSet()->IsEmpty(); });
            ClicFila(Rejilla(b), QStringLiteral("Nombre Proveedor"), QString::fromUtf8(nombre));
            Tecla(Qt::Key_Return);
        });
        TkxMaskDBEdit* codigo = Campo(card, QStringLiteral("Codigo"));
        if (!codigo) return false;
        Clic(codigo->Editor());
        Tecla(Qt::Key_F2);
        return Esperar([&buscado] { return buscado; });
    }
    // The logged user's right on suppliers.
    void DerechoProveedores(int right)
    {
        Exec(QStringLiteral("UPDATE Usuarios SET PermisoProveedores = %1 WHERE ID = %2").arg(right).arg(CurrentUserNumber()));
        TdcUsuarios2 user(nullptr, form->Connection());
        ASSERT_TRUE(user.SelectByPK(Variant(CurrentUserNumber())));
        LoadCurrentUser(&user);
        ASSERT_EQ(Session().UserSuppliersRight, right);
    }
    TkxMessagePresenter m_previo;
    TkxQueryPageReportHooks previousHooks;
    int printed = 0;
    QString printedText;
    QString lastPdf;
};

TEST_F(SuppliersMenu, ASupplierIsCreatedWithItsCodeAndFoundByItsWords)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    if (Rows(QStringLiteral("SELECT Codigo FROM CodigosPostales WHERE Pais = 'ES' AND Codigo = '28999'")).isEmpty())
        Exec(QStringLiteral("INSERT INTO CodigosPostales (Pais, Codigo, Poblacion, Estado) VALUES ('ES', '28999', 'Villaprueba', 'Madrid')"));
    messages.clear();

    // F12, "Compras > Proveedores > Entrar"; F6: the counter's first code.
    auto* card = dynamic_cast<purchases::TqzPV002*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Proveedores"), QStringLiteral("Entrar")));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Title(), QStringLiteral("Proveedor"));
    ASSERT_TRUE(Esperar([card] { return DelanteConTeclado(card); }));
    Tecla(Qt::Key_F6);
    TDataSet* ds = card->dcProveedores->DataSet();
    ASSERT_TRUE(Esperar([ds] { return ds->State() == TDataSetState::Insert; }));
    EXPECT_EQ(Muestra(card, QStringLiteral("Codigo")), QStringLiteral("1"));
    const QString cuenta = Muestra(card, QStringLiteral("CuentaContable"));
    EXPECT_EQ(cuenta.size(), masters::RegistroEmpresaActiva().ContableSubcuentasLong) << cuenta.toStdString();
    EXPECT_TRUE(cuenta.startsWith(QStringLiteral("40")) && cuenta.endsWith(u'1')) << cuenta.toStdString();

    Escribir(card, QStringLiteral("Nombre"), QStringLiteral("Mariano Martinez Ruiz"));
    // A wrong NIF asks, the user refuses, the field keeps what it had.
    Escribir(card, QStringLiteral("NIF"), QStringLiteral("12345678A"));
    EXPECT_TRUE(messages.contains(QStringLiteral("NIF: no reconocido"))) << messages.join(u'|').toStdString();
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("NIF"))->AsString().isEmpty());
    Escribir(card, QStringLiteral("NIF"), QStringLiteral("12.345.678-z"));
    EXPECT_EQ(Muestra(card, QStringLiteral("NIF")), QStringLiteral("12345678Z"));
    Escribir(card, QStringLiteral("CPostal"), QStringLiteral("28999"));
    EXPECT_EQ(Muestra(card, QStringLiteral("Poblacion")), QStringLiteral("Villaprueba"));
    EXPECT_EQ(Muestra(card, QStringLiteral("Estado")), QStringLiteral("Madrid"));
    Tecla(Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(Esperar([ds] { return ds->State() == TDataSetState::Browse; })) << messages.join(u'|').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre, NIF, CPostal, Poblacion, CuentaContable FROM Proveedores")),
              QStringList{QStringLiteral("1|Mariano Martinez Ruiz|12345678Z|28999|Villaprueba|") + cuenta});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Titulo, NIF FROM ZEVCuentas WHERE Cuenta = '%1'").arg(cuenta)),
              QStringList{QStringLiteral("Mariano Martinez Ruiz|12345678Z")});
    EXPECT_TRUE(KxSaveCheckedShot(card, KxTestFilePath(QStringLiteral("VURaru_proveedor_PV002.png")),
                                  {QStringLiteral("Mariano Martinez Ruiz"), QStringLiteral("Villaprueba")}));

    // "Proveedor > Transferencias": an account typed as its 20 digits is
    // stored as its IBAN (worked out by hand: ES, 91, the account).
    MenuVentana(card, QStringLiteral("Transferencias"));
    purchases::TqzPV005* cuentas = nullptr;
    ASSERT_TRUE(Esperar([&] {
        cuentas = dynamic_cast<purchases::TqzPV005*>(Activa(form.get()));
        return cuentas && DelanteConTeclado(cuentas);
    }));
    EXPECT_EQ(cuentas->Title(), QStringLiteral("Transferencias"));
    TeclearLineas(Rejilla(cuentas), {QStringLiteral("Codigo"), QStringLiteral("IBAN")},
                  {{QStringLiteral("C1"), QStringLiteral("21000418450200051332")}});
    EXPECT_TRUE(Esperar([this] { return !Rows(QStringLiteral("SELECT Codigo FROM ProveedoresCtaPago")).isEmpty(); }));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Proveedor, Codigo, NumeroCuenta FROM ProveedoresCtaPago")),
              QStringList{QStringLiteral("1|C1|ES9121000418450200051332")})
        << messages.join(u'|').toStdString();
    EXPECT_TRUE(KxSaveCheckedShot(cuentas, KxTestFilePath(QStringLiteral("VURaru_transferencias_PV005.png")),
                                  {QStringLiteral("ES9121000418450200051332")}));
    CerrarVentana(form.get(), cuentas);
    ASSERT_TRUE(Esperar([card] { return DelanteConTeclado(card); }));

    // F2 in the code field: the search, "mar tinez", Enter on the row.
    EXPECT_TRUE(BuscarConF2(card, "mar tinez", "Mariano Martinez Ruiz"));
    EXPECT_TRUE(Esperar([card] { return DelanteConTeclado(card); }));
    EXPECT_EQ(Muestra(card, QStringLiteral("Nombre")), QStringLiteral("Mariano Martinez Ruiz"));
    CerrarVentana(form.get(), card);

    // "Compras > Proveedores > Buscar": two pieces of its words, Enter.
    auto* buscar = dynamic_cast<purchases::TqzPV010*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Proveedores"), QStringLiteral("Buscar")));
    ASSERT_NE(buscar, nullptr);
    EXPECT_EQ(buscar->Title(), QStringLiteral("Buscar Proveedores"));
    ASSERT_TRUE(Esperar([buscar] { return DelanteConTeclado(buscar); }));
    Teclear(QStringLiteral("mari ruiz"));
    Tecla(Qt::Key_Return);
    TkxBaseDBGrid* grid = nullptr;
    ASSERT_TRUE(Esperar([&] { return (grid = Rejilla(buscar)) && grid->model() && grid->model()->rowCount() > 0; }));
    EXPECT_EQ(KxFilasRejilla(grid, {QString::fromUtf8("Código Proveedor"), QStringLiteral("Nombre Proveedor")}),
              QStringList{QStringLiteral("1|Mariano Martinez Ruiz")});
    EXPECT_TRUE(KxSaveCheckedShot(buscar, KxTestFilePath(QStringLiteral("VURaru_buscar_proveedores_PV010.png")),
                                  {QStringLiteral("Mariano Martinez Ruiz")}));
    ClicFila(grid, QStringLiteral("Nombre Proveedor"), QStringLiteral("Mariano Martinez Ruiz"));
    Tecla(Qt::Key_Return);
    purchases::TqzPV002* abierta = nullptr;
    ASSERT_TRUE(Esperar([&] {
        abierta = dynamic_cast<purchases::TqzPV002*>(Activa(form.get()));
        return abierta && abierta->Codigo() == 1;
    }));
    EXPECT_EQ(Muestra(abierta, QStringLiteral("Nombre")), QStringLiteral("Mariano Martinez Ruiz"));
}

TEST_F(SuppliersMenu, TheListingLabelsAndQuickLabelShowTheSuppliers)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    Datos();

    // "Listado": a line per supplier on the screen.
    auto* listado = dynamic_cast<purchases::TqzPV020*>(Entry("Listado"));
    ASSERT_NE(listado, nullptr);
    EXPECT_EQ(listado->Title(), QStringLiteral("Listado de Proveedores"));
    Clic(Boton(listado, QStringLiteral("Visualizar")));
    auto* preview = dynamic_cast<TkxModuleLReportPreview*>(Activa(form.get()));
    ASSERT_TRUE(preview && preview->Viewer()) << messages.join(u'|').toStdString();
    QStringList lines;
    QAbstractItemModel* m = preview->Viewer()->Model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString().trimmed();
        if (cells.join(u'|').contains(QStringLiteral("del "))) lines << cells.join(u'|');
    }
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1|Papeles del Norte"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2|Hierros del Sur"))) << lines[1].toStdString();
    EXPECT_TRUE(KxSaveCheckedShot(preview, KxTestFilePath(QStringLiteral("VURaru_listado_proveedores_PV020.png")),
                                  {QStringLiteral("Papeles del Norte"), QStringLiteral("Hierros del Sur")}));
    CerrarVentana(form.get(), preview);
    CerrarVentana(form.get(), listado);

    // "Etiquetas": "Copias" 0 and 250 print one label of each supplier, 2
    // two.
    for (const auto& [copias, veces] : {std::pair{"0", 1}, std::pair{"250", 1}, std::pair{"2", 2}}) {
        SCOPED_TRACE(copias);
        auto* etiquetas = dynamic_cast<purchases::TqzPV021*>(Entry("Etiquetas"));
        ASSERT_NE(etiquetas, nullptr);
        EXPECT_EQ(etiquetas->Title(), QStringLiteral("Etiquetas de Proveedores"));
        TkxDataSheet* sheet = nullptr;
        TkxDataSheetNode* fila = FilaTitulada(etiquetas, QStringLiteral("Copias"), &sheet);
        ASSERT_NE(fila, nullptr);
        EscribirFila(sheet, fila, QString::fromLatin1(copias));
        // "Imprimir > PDF": the file's name typed in its save dialog, the
        // offer to send it by e-mail closed with Esc.
        lastPdf = KxTestFilePath(QStringLiteral("VURaru_etiquetas_proveedores_%1.pdf").arg(QString::fromLatin1(copias)));
        QFile::remove(lastPdf);
        KxWhenShown<QFileDialog>(etiquetas, [this](QFileDialog* f) {
            Esperar([f] { return DelanteConTeclado(f); });
            auto* nombre = f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nombre, nullptr);
            Clic(nombre);
            Tecla(Qt::Key_A, Qt::ControlModifier);
            Teclear(lastPdf);
            Tecla(Qt::Key_Return);
        });
        KxWhenShown<TkxPDFOptionsEmailReport>(etiquetas, [](TkxPDFOptionsEmailReport* d) {
            Esperar([d] { return DelanteConTeclado(d); });
            Tecla(Qt::Key_Escape);
        });
        Pulsar(etiquetas, QStringLiteral("Imprimir"), QStringLiteral("PDF"));
        Esperar([this] { return QFileInfo::exists(lastPdf); }, 20000);
        ASSERT_TRUE(QFileInfo::exists(lastPdf)) << messages.join(u'|').toStdString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {lastPdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        printedText = QString::fromUtf8(p.readAllStandardOutput());
        QTest::qWait(50);
        EXPECT_EQ(Veces(printedText, "Papeles del Norte"), veces) << printedText.toStdString();
        EXPECT_EQ(Veces(printedText, "Hierros del Sur"), veces) << printedText.toStdString();
        for (const char* line : {"Calle Mayor 1", "09001 Burgos (Burgos)", "Calle Luna 2", "41001 Sevilla"})
            EXPECT_TRUE(printedText.contains(QString::fromLatin1(line))) << line << "\n" << printedText.toStdString();
    }
    PaginaPDF(QStringLiteral("VURaru_etiquetas_proveedores_PV021"));

    // "Etiqueta Rápida" of supplier 2: one name line.
    auto* rapida = dynamic_cast<purchases::TqzPV022*>(Entry("Etiqueta Rápida"));
    ASSERT_NE(rapida, nullptr);
    EXPECT_EQ(rapida->Title(), QString::fromUtf8("Etiqueta Rápida Proveedor"));
    TkxDataSheet* sheet = nullptr;
    TkxDataSheetNode* codigo = FilaTitulada(rapida, QString::fromUtf8("Código"), &sheet);
    ASSERT_NE(codigo, nullptr);
    EscribirFila(sheet, codigo, QStringLiteral("2"));
    EXPECT_EQ(rapida->MemoLabel->toPlainText(), QStringLiteral("Hierros del Sur\nCalle Luna 2\n41001 Sevilla"));
    EXPECT_TRUE(KxSaveCheckedShot(rapida, KxTestFilePath(QStringLiteral("VURaru_etiqueta_rapida_PV022.png")),
                                  {QStringLiteral("Hierros del Sur")}));
    printedText.clear();
    Clic(Boton(rapida, QStringLiteral("Imprimir")));
    QTest::qWait(50);
    EXPECT_EQ(Veces(printedText, "Hierros del Sur"), 1) << printedText.toStdString();
    EXPECT_EQ(Veces(printedText, "HIERROS"), 0) << printedText.toStdString();
}

TEST_F(SuppliersMenu, TwentySuppliersAreImportedAndAReadOnlyUserIsRefused)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    const QString contado = Rows(QStringLiteral("SELECT MIN(Codigo) FROM FormasPago WHERE Empresa = %1").arg(Session().CurrentCompany)).value(0);
    ASSERT_FALSE(contado.isEmpty() || contado == QStringLiteral("<null>"));
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("proveedores.txt"));
    const QString estructura = dir.filePath(QStringLiteral("proveedores.edd"));
    {
        QFile f(fichero);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 20; ++i) f.write(QStringLiteral("%1;Proveedor %1;9%2;%3\r\n").arg(100 + i).arg(i, 8, 10, QLatin1Char('0')).arg(contado).toLatin1());
        QFile e(estructura);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
        e.write("[Structure]\r\nOrigin=0\r\nDelimiterType=0\r\nFieldDelimiter=59\r\n[Fields]\r\n0=Codigo,0\r\n1=Nombre,0\r\n"
                "2=Telefono1,0\r\n3=FormaPago,0\r\n");
    }
    const auto importar = [&] {
        auto* w = dynamic_cast<purchases::TqzPV070*>(Entry("Importar Proveedores"));
        if (!w) return;
        EXPECT_EQ(w->Title(), QStringLiteral("Importar Proveedores"));
        TkxDataSheet* sheet = nullptr;
        TkxDataSheetNode* filaFichero = FilaTitulada(w, QStringLiteral("Fichero a Importar"), &sheet);
        TkxDataSheetNode* filaEstructura = FilaTitulada(w, QStringLiteral("Estructura"));
        ASSERT_TRUE(filaFichero && filaEstructura);
        EscribirFila(sheet, filaFichero, fichero);
        EscribirFila(sheet, filaEstructura, estructura);
        EXPECT_TRUE(KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("VURaru_importar_proveedores_PV070.png")),
                                      {QStringLiteral("Fichero a Importar"), QStringLiteral("proveedores.edd")}));
        messages.clear();
        Clic(Boton(w, QStringLiteral("Iniciar")));
        QTest::qWait(50);
    };
    importar();
    EXPECT_TRUE(messages.contains(QStringLiteral("20 Registros Importados."))) << messages.join(u'|').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), MIN(Codigo), MAX(Codigo) FROM Proveedores")), QStringList{"20|101|120"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre, Telefono1 FROM Proveedores WHERE Codigo = 107")), QStringList{"Proveedor 107|900000007"});

    // A user who may only read suppliers: refused, nothing changes.
    Exec(QStringLiteral("UPDATE Proveedores SET Nombre = 'Cambiado' WHERE Codigo = 107"));
    DerechoProveedores(1);
    importar();
    EXPECT_TRUE(messages.join(u'|').contains(QString::fromUtf8("No tiene permiso para realizar esta acción")))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM Proveedores WHERE Codigo = 107")), QStringList{"Cambiado"});
}

TEST_F(SuppliersMenu, TheCardsBillsAreTheSuppliersPendingPayables)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    Datos();
    const int e = Session().CurrentCompany;
    // Supplier 1: a pending payable, a cancelled one, a receivable of the
    // same code; supplier 2: a pending payable.
    KxExecWithDates(*form->Connection(),
                    QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, ClienteProveedor, ImportePdte, FechaVto, "
                                   "Cancelado) VALUES (%1, 1, 1, 'F-1', 1, 100.5, '2026-04-30 00:00:00', 0), "
                                   "(%1, 2, 1, 'F-2', 1, 20, '2026-04-01 00:00:00', 1), (%1, 3, 0, 'V-3', 1, 30, '2026-04-01 00:00:00', 0), "
                                   "(%1, 4, 1, 'F-4', 2, 40, '2026-04-01 00:00:00', 0), (%1, 5, 1, 'F-5', 1, 7.25, '2026-04-15 00:00:00', 0)")
                        .arg(e));
    auto* card = dynamic_cast<purchases::TqzPV002*>(Entry("Entrar"));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(Esperar([card] { return DelanteConTeclado(card); }));
    // F2 in the code field: the search, "papeles", Enter on its row.
    EXPECT_TRUE(BuscarConF2(card, "papeles", "Papeles del Norte"));
    ASSERT_TRUE(Esperar([card] { return card->Codigo() == 1; })) << messages.join(u'|').toStdString();
    MenuVentana(card, QStringLiteral("Efectos Proveedor"));
    purchases::TqzPV002T* efectos = nullptr;
    ASSERT_TRUE(Esperar([&] {
        efectos = dynamic_cast<purchases::TqzPV002T*>(Activa(form.get()));
        return efectos && DelanteConTeclado(efectos);
    }));
    EXPECT_EQ(efectos->Title(), QStringLiteral("Efectos Proveedor"));
    TkxBaseDBGrid* grid = Rejilla(efectos);
    ASSERT_TRUE(Esperar([&] { return grid && grid->model() && grid->model()->rowCount() > 0; }));
    EXPECT_EQ(KxFilasRejilla(grid, {QStringLiteral("Documento")}), (QStringList{"F-5", "F-1"}));
    EXPECT_TRUE(KxSaveCheckedShot(efectos, KxTestFilePath(QStringLiteral("VURaru_efectos_proveedor_PV002T.png")), {QStringLiteral("F-5")}));
}

} // namespace
