// "Albarán Venta" (VE302) and its line sub-windows on both backends,
// offscreen, as a user meets them: the menus in their order with their
// shortcuts; the actions enabled by the note's state; the information bar;
// the paste dialog's reading of a spreadsheet's rows and the columns it
// remembers; the partner line export's bytes; the tariffs of a product
// (VE302I) and the memo that follows the caller's current line (VE302M);
// the shipped design (data/designs/VE302.xml, written with
// KX_WRITE_DESIGNS=1); a picture of a note of ten lines with its totals.
#include "sales/ui/qzVE302.h"
#include "salesWindowsStage.h"
#include "sales/ui/qzVE302Diseno.h"
#include "sales/ui/qzVE302I.h"
#include "sales/ui/qzVE302M.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxRegist.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxModulFind.h"
#include "framework/windows/kxModulNotes.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxPasteFromExcel.h"
#include "masters/pcNuevaEmpresa.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "products/dmProductos.h"
#include "products/productsOptions.h"
#include "products/dmProductosTarifas.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcVistasVentas.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"
#include "stock/stockSchema.h"
#include "support/kxTestQuestions.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace sales;

namespace {

const QString kInstalacion = QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion");

class VentanaAlbaran : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override { KxCrearTablasVentanasVentas(c); }
    QString MoreTablesName() const override { return QStringLiteral("ventanas de ventas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db); // the sub-windows' own connections
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().Decimales = 2;
        FormatosEmpresaNueva();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        TkxApplicationRegistry(kInstalacion).WriteInteger(QStringLiteral("ExportacionLineasSocio"), 0);
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (1, 'G21', 21, 5.2)"));
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'ALM', 'Almacén')"));
        Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'CEN', 'Central', 'ALM', 1)"));
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CON', 'Contado')"));
        Exec(QStringLiteral("INSERT INTO GruposContablesNegocio (Empresa, Codigo, Descripcion) VALUES (1, 'NAC', 'Nacional')"));
        Exec(QStringLiteral("INSERT INTO GruposContablesProductos (Empresa, Codigo, Descripcion) VALUES (1, 'GC', 'General')"));
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 9, 1, %1, '00000')")
                 .arg(Fecha(2000, 1, 1)));
        savedCentre = Session().CurrentCentre;
        Session().CurrentCentre = QStringLiteral("CEN");
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF) VALUES "
                            "(1, 1, 'Ferretería Sol', 1, 'CON', 0)"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (1, 'P21', 'Tornillo', 'G21')"));
    }
    void TearDown() override
    {
        PasteFromExcelHook() = nullptr;
        DesktopOpenHook() = nullptr;
        TkxApplicationRegistry(kInstalacion).WriteInteger(QStringLiteral("ExportacionLineasSocio"), 0);
        MastersWindows::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
        Session().CurrentCentre = savedCentre;
    }
    QString Fecha(int y, int m, int d) { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(y, m, d), QTime(0, 0))); }
    // The display formats of amounts, prices, quantities and discounts a
    // new company is given, as the program's own company has them.
    static void FormatosEmpresaNueva()
    {
        const masters::TListaParametros nueva(masters::DefaultCompanyParameters());
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        for (auto [clave, formato] : {std::pair{"FmtMoneda", &r.FmtMoneda}, {"FmtPrecioVenta", &r.FmtPrecioVenta},
                                      {"FmtPrecioCoste", &r.FmtPrecioCoste}, {"FmtCantidad", &r.FmtCantidad}, {"FmtDtos", &r.FmtDtos}})
            *formato = nueva.Value(QString::fromLatin1(clave));
    }
    // A stored note of customer 1 in the state, with more columns
    // ("Columna=valor SQL;...").
    void Nota(const char* numero, int estado, const char* mas = "")
    {
        QStringList columnas{QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Serie"), QStringLiteral("Fecha"),
                             QStringLiteral("Estado"), QStringLiteral("VenCliente"), QStringLiteral("VenNombre"),
                             QStringLiteral("Almacen"), QStringLiteral("Cotizacion"), QStringLiteral("Centro"),
                             QStringLiteral("FormaPago"), QStringLiteral("FraCliente"), QStringLiteral("GrupoContable"),
                             QStringLiteral("MonedaDecimales")};
        QStringList valores{QStringLiteral("1"), u'\'' + QString::fromLatin1(numero) + u'\'', QStringLiteral("1"), Fecha(2026, 3, 10),
                            QString::number(estado), QStringLiteral("1"), QStringLiteral("'Ferretería Sol'"), QStringLiteral("'ALM'"),
                            QStringLiteral("1"), QStringLiteral("'CEN'"), QStringLiteral("'CON'"), QStringLiteral("1"),
                            QStringLiteral("'NAC'"), QStringLiteral("2")};
        for (const QString& par : QString::fromUtf8(mas).split(u';', Qt::SkipEmptyParts)) {
            columnas << par.section(u'=', 0, 0);
            valores << par.section(u'=', 1);
        }
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (%1) VALUES (%2)").arg(columnas.join(u','), valores.join(u',')));
    }
    // A stored line: units at the price, the amount, more columns.
    void Linea(const char* numero, int linea, const char* producto, const char* descripcion, const char* unidades,
               const char* precio, const char* importe, const char* mas = "")
    {
        QStringList columnas{QStringLiteral("Empresa"),  QStringLiteral("Numero"),   QStringLiteral("Linea"),
                             QStringLiteral("Producto"), QStringLiteral("Descripcion"), QStringLiteral("Almacen"),
                             QStringLiteral("Unidades"), QStringLiteral("Cantidad"), QStringLiteral("PrecioVenta"),
                             QStringLiteral("Importe"),  QStringLiteral("TipoIVA"),  QStringLiteral("IVA"),
                             QStringLiteral("GrupoContable")};
        QStringList valores{QStringLiteral("1"),
                            u'\'' + QString::fromLatin1(numero) + u'\'',
                            QString::number(linea),
                            u'\'' + QString::fromUtf8(producto) + u'\'',
                            u'\'' + QString::fromUtf8(descripcion) + u'\'',
                            QStringLiteral("'ALM'"),
                            QString::fromLatin1(unidades),
                            QString::fromLatin1(unidades),
                            QString::fromLatin1(precio),
                            QString::fromLatin1(importe),
                            QStringLiteral("'G21'"),
                            QStringLiteral("21"),
                            QStringLiteral("'GC'")};
        for (const QString& par : QString::fromUtf8(mas).split(u';', Qt::SkipEmptyParts)) {
            columnas << par.section(u'=', 0, 0);
            valores << par.section(u'=', 1);
        }
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (%1) VALUES (%2)").arg(columnas.join(u','), valores.join(u',')));
    }
    // The window opened on a note, as another window opens it.
    TqzVE302* Albaran(const QString& numero, const QString& campo = QString())
    {
        auto* w = dynamic_cast<TqzVE302*>(CreateModule(QStringLiteral("TqzVE302")));
        if (!w) return nullptr;
        w->Link().InputValue = numero.isEmpty() ? Variant() : Variant(numero);
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->Link().CallerField = campo;
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // The note on the window as the editing component loads it.
    static void Cargar(TqzVE302* w, const QString& numero)
    {
        w->Edicion->AbrirAlbaran(Variant(numero));
        w->DataChanged();
    }
    static QStringList Textos(QMenu* m)
    {
        QStringList out;
        if (!m) return out;
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("-")
                                     : a->text() + (a->shortcut().isEmpty() ? QString() : u' ' + a->shortcut().toString()));
        return out;
    }
    static void Maximizar(QWidget* w)
    {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
    }
    masters::TqzRegistroEmpresaActiva savedRegistro;
    QString savedCentre;
};

// The menus "Cliente", "Producto", "&Líneas", "Albarán" and "&Imprimir" in
// that order, each entry with its shortcut; "Buscar... " (Ctrl+B) and "Ir
// a... " on; no two actions share a shortcut.
TEST_F(VentanaAlbaran, TheMenusCarryTheirEntriesAndShortcuts)
{
    Nota("A1", 0);
    TqzVE302* w = Albaran(QStringLiteral("A1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Albarán Venta"));
    const auto menu = [w](const char* nombre) { return w->findChild<QMenu*>(QString::fromLatin1(nombre)); };
    const struct {
        const char* nombre;
        const char* entradas;
    } menus[] = {
        {"maCliente", "Ficha\nExplorar\n-\nExtracto Contable\n-\nEstadísticas\n-\nConsumo\nHistórico\n-\nCRM\n-\nTarjeta Fidelización..."},
        {"maCRM", "Actividades Cliente...\n-\nActividades Proyecto...\nActividades Albarán..."},
        {"maProducto", "Ficha\nExplorar\n-\nExtracto\n-\n-\nStocks\n-\nPrecios\n-\nConsumo\nHistórico\n-\nComponentes Conjunto"},
        {"maAcciones", "Insertar Ctrl+Ins\nSubir Línea Ctrl+1\nBajar Línea Ctrl+9\n-\nImportar de otro Albarán...\n"
                       "Pegar desde Excel... Ctrl+Shift+V\nImportar de Lector...\n-\nComponentes Conjunto"},
        {"maAlbaran", "Nuevo F6\n-\nDuplicar Ctrl+D\n-\nPendiente de Facturar...\n-\nVer Pedido Origen\nVer Presupuesto Origen\n"
                      "Ver Pedido eCommerce Ctrl+Y\nVer Factura Destino\n-\nEmbalajes Alt+F6\n-\nRetroceder... Alt+F9\n-\n"
                      "Cambiar la Serie...\n-"},
        {"maImprimir", "Albarán... F9\n-\nFactura... F7\n-\nEtiquetas... Ctrl+E"},
    };
    for (const auto& m : menus) EXPECT_EQ(Textos(menu(m.nombre)).join(u'\n').toStdString(), m.entradas) << m.nombre;
    // The window's menus in the order of the table.
    QStringList orden;
    for (QMenu* m : w->ModuleMenu())
        if (m->objectName().startsWith(QLatin1String("ma"))) orden << m->objectName();
    EXPECT_EQ(orden, (QStringList{"maCliente", "maProducto", "maAcciones", "maAlbaran", "maImprimir"}));
    EXPECT_EQ(w->actFind->text(), QStringLiteral("Buscar... "));
    EXPECT_EQ(w->actFind->shortcut().toString(), QStringLiteral("Ctrl+B"));
    EXPECT_TRUE(w->actFind->isEnabled());
    EXPECT_EQ(w->actGoTo->text(), QStringLiteral("Ir a... "));
    EXPECT_TRUE(w->actGoTo->isEnabled());
    // Without the installation option there is no partner export.
    EXPECT_EQ(w->actExportarLineasSocio, nullptr);
    QMap<QString, QString> atajos;
    for (QAction* a : w->findChildren<QAction*>()) {
        if (a->shortcut().isEmpty() || !a->isVisible()) continue;
        const QString atajo = a->shortcut().toString();
        EXPECT_FALSE(atajos.contains(atajo)) << atajo.toStdString() << ": " << atajos.value(atajo).toStdString() << " / "
                                             << a->text().toStdString();
        atajos.insert(atajo, a->text());
    }
}

// The actions by the note's state and links: Retroceder below 3, the line
// commands only in edition, the series up to 1 and never on a note being
// inserted, the origin and destination documents when they are named.
TEST_F(VentanaAlbaran, TheActionsFollowTheNotesState)
{
    Nota("A0", 0, "NumPedido='P-1'");
    Nota("A1", 1, "NumPresupuesto='Q-1'");
    Nota("A2", 2, "NumFactura='F-1';eCommerceId=7");
    Nota("A3", 3);
    TqzVE302* w = Albaran(QStringLiteral("A0"));
    ASSERT_NE(w, nullptr);
    const auto habilitadas = [w] {
        QString s;
        for (QAction* a : {w->actRetroceder, w->actImportarDeOtroAlbaran, w->actInsertar, w->actPegarDesdeExcel, w->actSubirLinea,
                           w->actBajarLinea, w->actImportarDeLector, w->actCambiarSerie, w->actVerPedidoOrigen,
                           w->actVerPresupuestoOrigen, w->actVerFacturaDestino, w->actComponentesConjunto, w->actVerPedidoECommerce})
            s += a->isEnabled() ? u'1' : u'0';
        return s;
    };
    // Retroceder, the six line commands, series, order, quote, invoice,
    // kit components, shop order.
    const struct {
        const char* numero;
        const char* esperado;
    } casos[] = {
        {"A0", "1111111110010"},
        {"A1", "1000000101010"},
        {"A2", "1000000000111"},
        {"A3", "0000000000010"},
    };
    for (const auto& c : casos) {
        Cargar(w, QString::fromLatin1(c.numero));
        EXPECT_EQ(habilitadas(), QString::fromLatin1(c.esperado)) << c.numero;
    }
    // A new note being inserted cannot change its series.
    Cargar(w, QStringLiteral("A0"));
    w->actNuevo->trigger();
    QApplication::processEvents();
    ASSERT_EQ(w->Edicion->Cab()->GetState(), TDataSetState::Insert);
    w->DataChanged();
    EXPECT_FALSE(w->actCambiarSerie->isEnabled());
    EXPECT_TRUE(w->actInsertar->isEnabled());
    w->Edicion->Cab()->Cancel();
}

// An invoiced note refuses an edit and says why in the window's
// information bar; a note in history likewise.
TEST_F(VentanaAlbaran, AnInvoicedNoteSaysWhyInTheInformationBar)
{
    Nota("A2", 2, "NumFactura='F-1'");
    Nota("A3", 3);
    TqzVE302* w = Albaran(QStringLiteral("A2"));
    ASSERT_NE(w, nullptr);
    Cargar(w, QStringLiteral("A2"));
    EXPECT_THROW(w->Edicion->Cab()->Edit(), EAbort);
    EXPECT_EQ(w->Edicion->Cab()->GetState(), TDataSetState::Browse);
    EXPECT_TRUE(w->InfoBar()->isVisible());
    EXPECT_EQ(w->GetInfoBarText().trimmed(), QStringLiteral("FACTURADO: No es posible modificar un Albarán Facturado. Si desea "
                                                            "modificarlo debera retrocerder primero la Factura."));
    Cargar(w, QStringLiteral("A3"));
    EXPECT_THROW(w->Edicion->Cab()->Edit(), EAbort);
    EXPECT_EQ(w->GetInfoBarText().trimmed(), QStringLiteral("HISTÓRICO: No es posible modificar un Albarán en Histórico"));
    Maximizar(w);
    Screenshot(QStringLiteral("ve302_facturado"));
    w->Edicion->MostrarInfo(QString());
    EXPECT_FALSE(w->InfoBar()->isVisible());
}

// Opened without a note, the window shows the one this user saw last;
// opened for a duplicate ("RecalcularTarifas") it asks once about prices.
TEST_F(VentanaAlbaran, ItReopensTheLastNoteAndAsksOnceAboutNewPrices)
{
    Nota("A0", 0);
    Nota("A1", 0);
    TqzVE302* w = Albaran(QStringLiteral("A1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Numero(), QStringLiteral("A1"));
    w->close();
    FlushDeletes();
    TqzVE302* otra = Albaran(QString());
    ASSERT_NE(otra, nullptr);
    EXPECT_EQ(otra->Numero(), QStringLiteral("A1"));
    otra->close();
    FlushDeletes();

    const QString pregunta = QStringLiteral("¿Desea actualizar los precios en las líneas?");
    asked.clear();
    answers = {mrNo};
    TqzVE302* copia = Albaran(QStringLiteral("A0"), QStringLiteral("RecalcularTarifas"));
    ASSERT_NE(copia, nullptr);
    copia->FirstActivate();
    copia->FirstActivate();
    EXPECT_EQ(asked.count(pregunta), 1);
    // Without the command nothing is asked.
    asked.clear();
    TqzVE302* normal = Albaran(QStringLiteral("A0"));
    ASSERT_NE(normal, nullptr);
    normal->FirstActivate();
    EXPECT_EQ(asked.count(pregunta), 0);
}

// "Pendiente de Facturar..." lists the notes in edition and printed only,
// and opens the one chosen; the find opens any.
TEST_F(VentanaAlbaran, PendingToInvoiceOffersNoInvoicedOrHistoryNotes)
{
    Nota("A0", 0);
    Nota("A1", 1);
    Nota("A2", 2);
    Nota("A3", 3);
    TqzVE302* w = Albaran(QStringLiteral("A3"));
    ASSERT_NE(w, nullptr);
    QStringList listadas;
    QString elegir = QStringLiteral("A1");
    // Retried until the find window is shown: events may be processed
    // before it is.
    QTimer answer;
    answer.setInterval(10);
    const auto responder = [&] {
        TkxModuleFind* f = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (TkxModuleFind* c : top->findChildren<TkxModuleFind*>())
                if (c->isVisible() && c->ClassName() == QLatin1String("TqzVE301")) f = c;
        if (!f) return;
        answer.stop();
        // Shown with its preset filter the window has searched already;
        // without one, every note.
        TDataSet* filas = f->gridQuery->DataSet();
        if (!filas || !filas->Active()) {
            f->SetSearchMode(true);
            f->edtTexto->setText(QStringLiteral("  "));
            f->Search();
            QApplication::processEvents();
            filas = f->gridQuery->DataSet();
        }
        listadas.clear();
        if (!filas) return;
        for (filas->First(); !filas->Eof(); filas->Next()) listadas << filas->FieldByName(QStringLiteral("Numero"))->AsString();
        for (filas->First(); !filas->Eof() && filas->FieldByName(QStringLiteral("Numero"))->AsString() != elegir;) filas->Next();
        f->SelectRecord();
    };
    QObject::connect(&answer, &QTimer::timeout, responder);
    answer.start();
    w->actPendienteDeFacturar->trigger();
    listadas.sort();
    EXPECT_EQ(listadas, (QStringList{"A0", "A1"}));
    EXPECT_EQ(w->Numero(), QStringLiteral("A1"));
    elegir = QStringLiteral("A2");
    answer.start();
    w->Find();
    listadas.sort();
    EXPECT_EQ(listadas, (QStringList{"A0", "A1", "A2", "A3"}));
    EXPECT_EQ(w->Numero(), QStringLiteral("A2"));
}

// Ctrl+Shift+V: the clipboard's rows become lines of the note through the
// rules, the columns chosen remembered.
TEST_F(VentanaAlbaran, PastedRowsBecomeLinesOfTheNote)
{
    Nota("A0", 0);
    TqzVE302* w = Albaran(QStringLiteral("A0"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->actPegarDesdeExcel->shortcut().toString(), QStringLiteral("Ctrl+Shift+V"));
    QGuiApplication::clipboard()->setText(QStringLiteral("P21\tTornillo grande\t4\r\nP21\tTornillo chico\t2\r\n"));
    PasteFromExcelHook() = [](TkxFormPasteFromExcel& d) {
        d.SetColumn(0, QStringLiteral("Producto"));
        d.SetColumn(1, QStringLiteral("Descripcion"));
        d.SetColumn(2, QStringLiteral("Cantidad"));
        return true;
    };
    const TkxOptionsPresenter antes = SetOptionsPresenter([](const TkxOptionsRequest&) { return 2; }); // go on with the sale
    answer = mrYes;
    w->actPegarDesdeExcel->trigger();
    SetOptionsPresenter(antes);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Descripcion, CAST(Cantidad AS INTEGER) FROM AlbaranesVentasLin WHERE Numero = 'A0' "
                                  "ORDER BY Linea")),
              (QStringList{"P21|Tornillo grande|4", "P21|Tornillo chico|2"}));
    EXPECT_EQ(w->ReadUserString(QStringLiteral("ExcelColumns"), QString()), QStringLiteral("Producto;Descripcion;Cantidad"));
}

// "Albarán Venta" with ten lines and its totals: ten lines of 2.00 a unit
// with 1 to 10 units (cost 1.00 a unit) at 21 %: 110.00, VAT 23.10, total
// 133.10, cost 55.00, profit 55.00, margin on the sale 50 %.
TEST_F(VentanaAlbaran, ANoteOfTenLinesShowsItsTotals)
{
    Nota("A10", 0);
    for (int i = 1; i <= 10; ++i) {
        const QByteArray u = QByteArray::number(i), importe = QByteArray::number(2 * i);
        Linea("A10", i * 10000, "P21", QStringLiteral("Tornillo %1 mm").arg(i * 5).toUtf8().constData(), u.constData(), "2",
              importe.constData(), QStringLiteral("ImporteCoste=%1;PrecioCosteDL=1").arg(i).toUtf8().constData());
    }
    // The margin on the sale: (110 - 55) / 110 = 50 %.
    const products::TProductsOptions antes = products::ProductsOptions();
    products::ProductsOptions().TipoCalculoMArgen = 2;
    struct TRestaurar {
        products::TProductsOptions o;
        ~TRestaurar() { products::ProductsOptions() = o; }
    } restaurar{antes};
    TqzVE302* w = Albaran(QStringLiteral("A10"));
    ASSERT_NE(w, nullptr);
    Maximizar(w);
    QApplication::processEvents();
    const auto v = [w](const char* nombre) { return w->Edicion->Variable(QString::fromLatin1(nombre)).ToSqlText(); };
    const auto m = [](const char* texto) { return Money::FromSqlText(QString::fromLatin1(texto))->ToSqlText(); };
    EXPECT_EQ(v("SumaImportes"), m("110"));
    EXPECT_EQ(v("ImporteIVA"), m("23.10"));
    EXPECT_EQ(v("TotalAlbaranConIVA"), m("133.10"));
    EXPECT_EQ(v("CosteTotal"), m("55"));
    EXPECT_EQ(v("BeneficioTotal"), m("55"));
    EXPECT_EQ(v("MargenTotal"), m("50"));
    ASSERT_NE(w->Rejilla(), nullptr);
    EXPECT_EQ(w->Rejilla()->DataSet()->RecordCount(), 10);
    Screenshot(QStringLiteral("ve302_albaran_diez_lineas"));
    // The lines show their price and amount in the company's formats, as
    // the totals show theirs: the first line 2,00 and 2,00, the last 2,00
    // and 20,00.
    TkxDBGrid* rejilla = w->Rejilla();
    const auto celda = [rejilla](int fila, const char* campo) {
        for (int c = 0; c < rejilla->Columns().Count(); ++c)
            if (rejilla->Columns().Item(c)->FieldName() == QLatin1String(campo)) return rejilla->CellText(fila, c).trimmed();
        return QStringLiteral("<sin columna>");
    };
    EXPECT_EQ(celda(0, "PrecioVenta") + u'|' + celda(0, "Importe"), QStringLiteral("2,00|2,00"));
    EXPECT_EQ(celda(9, "PrecioVenta") + u'|' + celda(9, "Importe"), QStringLiteral("2,00|20,00"));
    EXPECT_EQ(w->findChild<TkxDBEdit*>(QStringLiteral("VarSumaImportes"))->Text().trimmed(), QStringLiteral("110,00"));
    const QImage foto = w->grab().toImage();
    QList<const QWidget*> totales;
    for (const char* nombre : {"VarSumaImportes", "VarImporteIVA", "VarTotalAlbaranConIVA", "VarBeneficioTotal"})
        if (const QWidget* c = w->findChild<QWidget*>(QString::fromLatin1(nombre))) totales << c;
    ASSERT_EQ(totales.size(), 4);
    for (const QWidget* c : totales) EXPECT_EQ(KxControlsShownProblems(foto, w, {c}), QString()) << c->objectName().toStdString();
}

// "Albarán Venta" at its own size, in a main window of a common screen's
// size, shows every label and field whole: "% Dto. Cliente" and its field
// inside the window, no label wider than its place.
TEST_F(VentanaAlbaran, TheNoteShowsItsLabelsAndFieldsWhole)
{
    Nota("A7", 0, "DtoCliente=5");
    Linea("A7", 10000, "P21", "Tornillo 5 mm", "3", "2", "6");
    main->resize(1280, 960);
    QApplication::processEvents();
    TqzVE302* w = Albaran(QStringLiteral("A7"));
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    const QWidget* dto = w->findChild<QWidget*>(QStringLiteral("DtoCliente"));
    ASSERT_NE(dto, nullptr);
    EXPECT_TRUE(dto->isVisible());
    EXPECT_EQ(KxCutControlsProblems(w).toStdString(), "");
    Screenshot(QStringLiteral("ve302_albaran_entero"));
}

// A spreadsheet's copy read by hand: cells by tabs, rows by CR LF or LF,
// quoted cells with tabs, line ends and doubled quotes, blank rows left out.
TEST(PasteFromExcel, ReadsTheRowsOfASpreadsheetsCopy)
{
    const struct {
        const char* texto;
        QList<QStringList> filas;
    } casos[] = {
        {"P21\t3\r\nP10\t2,5\r\n", {{"P21", "3"}, {"P10", "2,5"}}},
        {"P21\t3\nP10\t2", {{"P21", "3"}, {"P10", "2"}}},
        {"\"a\tb\"\t\"dijo \"\"hola\"\"\"\n", {{"a\tb", "dijo \"hola\""}}},
        {"\"l1\r\nl2\"\t7\r\n", {{"l1\r\nl2", "7"}}},
        {"x\r\n\r\n\t\r\ny\r\n", {{"x"}, {"y"}}},
        {"\ty\t\r\n", {{"", "y", ""}}},
        {"", {}},
    };
    for (const auto& c : casos) EXPECT_EQ(ParseSpreadsheetRows(QString::fromUtf8(c.texto)), c.filas) << c.texto;
    const QStringList disponibles{QStringLiteral("Producto"), QStringLiteral("Unidades"), QStringLiteral("PrecioVenta")};
    EXPECT_EQ(ColumnsToText({QStringLiteral("Producto"), QString(), QStringLiteral("Unidades")}), QStringLiteral("Producto;;Unidades"));
    EXPECT_EQ(ColumnsFromText(QStringLiteral("producto;;Unidades;Borrado"), disponibles),
              (QStringList{QStringLiteral("Producto"), QString(), QStringLiteral("Unidades"), QString()}));
}

// The window answers the rules' paste with the clipboard's rows and the
// columns chosen, which this user finds chosen again next time, also in
// a window opened later.
TEST_F(VentanaAlbaran, ThePasteDialogRemembersTheColumnsChosen)
{
    Nota("A0", 0);
    TqzVE302* w = Albaran(QStringLiteral("A0"));
    ASSERT_NE(w, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("P21\tTornillo\t4\r\nP10\tTuerca\t2,5\r\n"));
    QStringList preseleccion;
    bool elegir = true;
    PasteFromExcelHook() = [&](TkxFormPasteFromExcel& d) {
        preseleccion = d.Columns();
        if (elegir) {
            d.SetColumn(0, QStringLiteral("Producto"));
            d.SetColumn(2, QStringLiteral("Cantidad"));
        }
        return true;
    };
    QList<QStringList> filas;
    QStringList campos;
    ASSERT_TRUE(w->Edicion->PegarFilas);
    ASSERT_TRUE(w->Edicion->PegarFilas(filas, campos));
    EXPECT_EQ(preseleccion, (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(filas, (QList<QStringList>{{"P21", "Tornillo", "4"}, {"P10", "Tuerca", "2,5"}}));
    EXPECT_EQ(campos, (QStringList{QStringLiteral("Producto"), QString(), QStringLiteral("Cantidad")}));
    EXPECT_EQ(w->ReadUserString(QStringLiteral("ExcelColumns"), QString()), QStringLiteral("Producto;;Cantidad"));
    w->close();
    FlushDeletes();

    TqzVE302* otra = Albaran(QStringLiteral("A0"));
    ASSERT_NE(otra, nullptr);
    elegir = false;
    filas.clear();
    ASSERT_TRUE(otra->Edicion->PegarFilas(filas, campos));
    EXPECT_EQ(preseleccion, (QStringList{QStringLiteral("Producto"), QString(), QStringLiteral("Cantidad")}));
    // Cancelled: nothing pasted, nothing remembered anew; an empty
    // clipboard says so and shows no dialog.
    PasteFromExcelHook() = [](TkxFormPasteFromExcel&) { return false; };
    EXPECT_FALSE(otra->Edicion->PegarFilas(filas, campos));
    QGuiApplication::clipboard()->setText(QString());
    asked.clear();
    EXPECT_FALSE(otra->Edicion->PegarFilas(filas, campos));
    EXPECT_EQ(asked, QStringList{QStringLiteral("No hay datos en el portapapeles")});
}

// With the installation option the note's lines with a partner reference
// go to a ";"-separated file, CR LF, in Windows-1252 (Ñ 0xD1, ñ 0xF1, º
// 0xBA); a line missing a value stops before anything is written.
TEST_F(VentanaAlbaran, ThePartnerExportWritesItsBytes)
{
    TkxApplicationRegistry(kInstalacion).WriteInteger(QStringLiteral("ExportacionLineasSocio"), 1);
    Nota("A7", 0, "LibreEntero1=77");
    Linea("A7", 10000, "P21", "Tornillo ñº", "2", "1", "2", "LibreTexto1='REF-Ñ1';LibreNumerico1=3.5;LibreEntero1=4");
    Linea("A7", 20000, "P21", "Sin referencia", "1", "1", "1");
    Linea("A7", 30000, "P21", "Arandela", "12", "1", "12", "LibreTexto1='R2';LibreNumerico1=1;LibreEntero1=9");
    TqzVE302* w = Albaran(QStringLiteral("A7"));
    ASSERT_NE(w, nullptr);
    Cargar(w, QStringLiteral("A7"));
    ASSERT_NE(w->actExportarLineasSocio, nullptr);
    EXPECT_EQ(w->actExportarLineasSocio->text(), QStringLiteral("Exportar Líneas Socio..."));
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("socio.txt"));
    QString propuesto;
    w->PedirFicheroExportacion = [&](QString& f) {
        propuesto = f;
        f = fichero;
        return true;
    };
    asked.clear();
    answers = {mrYes};
    try {
        w->ExportarLineasSocio();
    } catch (const EkxBase& e) {
        ADD_FAILURE() << e.ClassName() << ' ' << e.Message().toStdString() << ' ' << asked.join(u'|').toStdString();
    }
    EXPECT_EQ(asked, QStringList{QStringLiteral("¿Confirma la exportación de 2 líneas?")});
    EXPECT_EQ(propuesto, QStringLiteral("LineasSocio.txt"));
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray esperado = QByteArrayLiteral("REF-\xD1" "1;2;A7;;Tornillo \xF1\xBA;3.5;4;77;\r\n"
                                                  "R2;12;A7;;Arandela;1;9;77;\r\n");
    EXPECT_EQ(f.readAll().toHex(' ').toStdString(), esperado.toHex(' ').toStdString());
    f.close();
    EXPECT_EQ(w->ReadUserString(QStringLiteral("FicheroExportacionSocio"), QString()), fichero);

    // A line with a reference and no quantity of the partner: stopped,
    // nothing written.
    QFile::remove(fichero);
    Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET LibreNumerico1 = 0 WHERE Linea = 30000"));
    Cargar(w, QStringLiteral("A7"));
    asked.clear();
    try {
        w->ExportarLineasSocio();
        ADD_FAILURE() << "exported";
    } catch (const EStop& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Línea: P21 (Arandela) - Falta Valor en el campo "))) << e.Message().toStdString();
    }
    EXPECT_EQ(asked, QStringList{});
    EXPECT_FALSE(QFile::exists(fichero));
    // Without the partner's customer code in the header: stopped.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET LibreEntero1 = 0 WHERE Numero = 'A7'"));
    Cargar(w, QStringLiteral("A7"));
    EXPECT_THROW(w->ExportarLineasSocio(), EStop);
    EXPECT_FALSE(QFile::exists(fichero));
}

// "Ver Pedido eCommerce": the shop's order page with its token goes to the
// link opener as one address; a note without a shop order stops.
TEST_F(VentanaAlbaran, TheShopOrderOpensThroughTheLinkOpener)
{
    masters::RegistroEmpresaActiva().PrestaShopParams.ShopUrl = QStringLiteral("https://tienda.example/admin123/index.php");
    masters::RegistroEmpresaActiva().PrestaShopParams.TokenPedidos = QStringLiteral("t0k&n");
    Nota("A2", 2, "eCommerceId=7");
    Nota("A3", 0);
    TqzVE302* w = Albaran(QStringLiteral("A2"));
    ASSERT_NE(w, nullptr);
    Cargar(w, QStringLiteral("A2"));
    QStringList abiertas;
    DesktopOpenHook() = [&](const QUrl& url) {
        abiertas << url.toString(QUrl::FullyEncoded);
        return true;
    };
    w->actVerPedidoECommerce->trigger();
    EXPECT_EQ(abiertas,
              QStringList{QStringLiteral("https://tienda.example/admin123/index.php?controller=AdminOrders&id_order=7&vieworder&token=t0k%26n")});
    Cargar(w, QStringLiteral("A3"));
    try {
        w->VerPedidoECommerce();
        ADD_FAILURE() << "opened";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Pedido no vinculado con PrestaShop"));
    }
    EXPECT_EQ(abiertas.size(), 1);
}

// "Tarifas Producto": every tariff row of the product by tariff; the row
// picked gives its price; no rows, no price.
TEST_F(VentanaAlbaran, TheTariffsWindowGivesThePriceOfTheRowPicked)
{
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, PrecioVenta) VALUES (1, 'P21', 'B', 7.25)"));
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, PrecioVenta) VALUES (1, 'P21', 'A', 5.5)"));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (1, 'OTRO', 'Otro', 'G21')"));
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, PrecioVenta) VALUES (1, 'OTRO', 'A', 1)"));
    const auto abrir = [](const char* producto) {
        auto* t = dynamic_cast<TqzVE302I*>(CreateModule(QStringLiteral("TqzVE302I")));
        t->Link().InputValue = Variant(QString::fromLatin1(producto));
        return t;
    };
    TqzVE302I* t = abrir("P21");
    ASSERT_NE(t, nullptr);
    QStringList filas;
    QTimer::singleShot(0, t, [&] {
        TDataSet* ds = t->dcTarifas->Query();
        for (ds->First(); !ds->Eof(); ds->Next())
            filas << ds->FieldByName(QStringLiteral("Tarifa"))->AsString() + u'|' +
                         ds->FieldByName(QStringLiteral("PrecioVenta"))->AsCurrency().ToSqlText();
        t->grab().save(KxScreenshotPath(QStringLiteral("ve302i_tarifas_") + Backend() + QStringLiteral(".png")), "PNG");
        ds->Last();
        t->OpenRecord();
    });
    EXPECT_EQ(t->ShowModuleModal(), mrOk);
    EXPECT_EQ(t->Title(), QStringLiteral("Tarifas Producto"));
    EXPECT_EQ(filas, (QStringList{QStringLiteral("A|") + Money::FromSqlText(QStringLiteral("5.5"))->ToSqlText(),
                                  QStringLiteral("B|") + Money::FromSqlText(QStringLiteral("7.25"))->ToSqlText()}));
    EXPECT_EQ(t->PrecioElegido, *Money::FromSqlText(QStringLiteral("7.25")));
    FreeModule(t);

    TqzVE302I* vacia = abrir("NADA");
    QTimer::singleShot(0, vacia, [&] { vacia->OpenRecord(); });
    EXPECT_NE(vacia->ShowModuleModal(), mrOk);
    EXPECT_TRUE(vacia->PrecioElegido.IsZero());
    FreeModule(vacia);
}

// "Memo" on the note's lines follows the caller's current line; its own
// navigation moves the caller's lines; what is typed goes with the
// caller's line.
TEST_F(VentanaAlbaran, TheMemoFollowsTheCallersCurrentLine)
{
    Nota("A0", 0);
    Linea("A0", 10000, "P21", "Uno", "1", "1", "1", "Memo='primera'");
    Linea("A0", 20000, "P21", "Dos", "1", "1", "1", "Memo='segunda'");
    TqzVE302* w = Albaran(QStringLiteral("A0"));
    ASSERT_NE(w, nullptr);
    Cargar(w, QStringLiteral("A0"));
    TDataSet* lin = w->Edicion->Lin()->Query();
    lin->First();
    auto* m = dynamic_cast<TqzVE302M*>(CreateModule(QStringLiteral("TqzVE302M"), w->Edicion));
    ASSERT_NE(m, nullptr);
    m->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(m->Title(), QStringLiteral("Memo"));
    EXPECT_EQ(m->dcLineas, w->Edicion->Lin());
    ASSERT_NE(m->DBMemo(), nullptr);
    const auto memo = [m] { return m->DBMemo()->Text(); };
    EXPECT_EQ(memo(), QStringLiteral("primera"));
    lin->Next();
    QApplication::processEvents();
    EXPECT_EQ(memo(), QStringLiteral("segunda"));
    m->Navigate(1);
    QApplication::processEvents();
    EXPECT_EQ(lin->FieldByName(QStringLiteral("Linea"))->AsInteger(), 10000);
    EXPECT_EQ(memo(), QStringLiteral("primera"));
    m->Navigate(1); // already the first: stays
    EXPECT_EQ(lin->FieldByName(QStringLiteral("Linea"))->AsInteger(), 10000);
    // What is typed in the memo is the caller's line's, in its edit, for
    // the caller to save or cancel.
    QWidget* editor = m->DBMemo()->Editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral(" y mas"));
    QApplication::processEvents();
    EXPECT_EQ(lin->State(), TDataSetState::Edit);
    m->DBMemo()->DataLink()->UpdateRecord();
    EXPECT_EQ(lin->FieldByName(QStringLiteral("Linea"))->AsInteger(), 10000);
    EXPECT_EQ(lin->FieldByName(QStringLiteral("Memo"))->AsString(), QStringLiteral("primera y mas"));
    lin->Cancel();
    QApplication::processEvents();
    EXPECT_EQ(memo(), QStringLiteral("primera"));
    // Any other link component: an empty window.
    TkxModuleForm* vacia = CreateModule(QStringLiteral("TqzVE302M"));
    EXPECT_EQ(dynamic_cast<TqzVE302M*>(vacia)->dcLineas, nullptr);
    FreeModule(vacia);
}

// The price of a line typed into the lines grid: a user without the right
// to change prices is told so at the first key; one with it types the
// amount in the Spanish form, with either point, or the keypad's decimal key.
TEST_F(VentanaAlbaran, ThePriceCellSaysWhyWithoutTheRightAndTakesTypedAmountsWithIt)
{
    Nota("A0", 0);
    Linea("A0", 10000, "P21", "Uno", "1", "1", "1");
    const TkxSession saved = Session();
    TkxScriptedQuestions questions;
    QStringList messages;
    const TkxMessagePresenter before = SetMessagePresenter([&messages](const TkxMessageRequest& r) {
        messages << r.message;
        return mrOk;
    });
    // Types over the price cell of the note's line; the line's price after Tab.
    const auto typed = [&](TqzVE302* w, const QString& keys) {
        TDataSet* lin = w->Edicion->Lin()->Query();
        TkxBaseDBGrid* grid = nullptr;
        for (TkxBaseDBGrid* g : w->findChildren<TkxBaseDBGrid*>())
            if (g->DataSource() && g->DataSource()->DataSet() == lin) grid = g;
        if (!grid) return QStringLiteral("<sin rejilla>");
        int column = -1;
        for (int i = 0; i < grid->Columns().Count(); ++i)
            if (grid->Columns().Item(i)->FieldName() == QLatin1String("PrecioVenta")) column = i;
        if (column < 0) return QStringLiteral("<sin columna>");
        grid->SetSelectedIndex(column); // the note's one line is the current one
        grid->setFocus();
        QApplication::processEvents();
        for (int i = 0; i < keys.size(); ++i) {
            QWidget* target = QApplication::focusWidget();
            if (keys[i] == u'|') QTest::keyClick(target, Qt::Key_Period, Qt::KeypadModifier); // the keypad's key
            else QTest::keyClick(target, keys[i].toLatin1());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        return lin->FieldByName(QStringLiteral("PrecioVenta"))->AsCurrency().ToSqlText();
    };
    Session().UserLoggedIn = true;
    Session().UserCanChangePrices = false;
    {
        TqzVE302* w = Albaran(QStringLiteral("A0"));
        ASSERT_NE(w, nullptr);
        Cargar(w, QStringLiteral("A0"));
        EXPECT_EQ(typed(w, QStringLiteral("7")), QStringLiteral("1"));
        EXPECT_EQ(messages, QStringList{QStringLiteral("No tiene permiso para cambiar precios")});
        w->Edicion->Lin()->Query()->Cancel();
        w->close();
        FlushDeletes();
    }
    messages.clear();
    Session().UserCanChangePrices = true;
    TqzVE302* w = Albaran(QStringLiteral("A0"));
    ASSERT_NE(w, nullptr);
    Cargar(w, QStringLiteral("A0"));
    for (const auto& [keys, price] : {std::pair{"7,25", "7.25"}, {"12.50", "12.5"}, {"1.234,56", "1234.56"}, {"3|5", "3.5"}})
        EXPECT_EQ(typed(w, QString::fromLatin1(keys)), QString::fromLatin1(price)) << keys;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    w->Edicion->Lin()->Query()->Cancel();
    SetMessagePresenter(before);
    Session() = saved;
}

// data/designs/VE302.xml is the design the window ships, as the program's
// export writes it (KX_WRITE_DESIGNS=1 writes it there first): header,
// lines grid and the totals panel.
TEST_F(VentanaAlbaran, TheShippedDesignFileIsTheWindowsDesign)
{
    Nota("A0", 0);
    TqzVE302* w = Albaran(QStringLiteral("A0"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DesignText(), DisenoVE302(w->Edicion->Cab()->Query(), w->Edicion->Lin()->Query(), w->Edicion->Variables()));
    ASSERT_NE(w->Rejilla(), nullptr);
    EXPECT_EQ(w->Rejilla()->DataSet(), w->Edicion->Lin()->Query());
    QTemporaryDir salida;
    const QString escrito = salida.filePath(QStringLiteral("VE302.xml"));
    TkxModulesXML().ExportModule(escrito, 1, conn.get(), QStringLiteral("Albarán Venta"), QStringLiteral("Form"), QStringLiteral("TqzVE302"));
    QFile nuevo(escrito);
    ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
    const QByteArray bytes = nuevo.readAll();
    for (const char* campo : {"DataField = 'VenCliente'", "DataField = 'TotalAlbaranConIVA'", "DataField = 'BeneficioTotal'",
                              "object GridPanel: TkxGridPanel"})
        EXPECT_TRUE(bytes.contains(campo)) << campo;
    if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
        QFile f(QStringLiteral(KX_SOURCE_FOLDER "/data/designs/VE302.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile enviado(QStringLiteral(KX_SOURCE_FOLDER "/data/designs/VE302.xml"));
    ASSERT_TRUE(enviado.open(QIODevice::ReadOnly));
    EXPECT_EQ(enviado.readAll(), bytes);
}

// Navigating past the last note keeps it.
TEST_F(VentanaAlbaran, NavigatingPastTheLastNoteKeepsIt)
{
    Nota("A0", 0);
    Nota("A1", 0);
    TqzVE302* w = Albaran(QStringLiteral("A1"));
    ASSERT_NE(w, nullptr);
    Cargar(w, QStringLiteral("A1"));
    w->Navigate(2);
    EXPECT_EQ(w->Numero(), QStringLiteral("A1"));
    w->Navigate(1);
    EXPECT_EQ(w->Numero(), QStringLiteral("A0"));
}

} // namespace
