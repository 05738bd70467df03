// "Importar Albaranes de Ventas a Albaranes de Compra" (PV330) and
// "Documentos Generados" (PV330A) on both backends, offscreen: the options
// and their defaults; "Siguiente >" lists the origin company's notes with
// the sum of their lines, once the user may read that company; "Finalizar"
// copies the ticked notes, lists the purchase notes made and goes back to
// the filters page; with nothing ticked the list opens empty; a refused run
// lists nothing; a row of the list opens the purchase note window by its
// class. Company 2 sells to company 1: notes V0001 (lines of 10.00 and
// 2.50) and V0002 (one line of 7.00) of product P21.
// Pictures: the filters page, the selection and "Documentos Generados".
#include "sales/ui/qzPV330.h"
#include "documentosVentasWindows.h"

#include "framework/data/kxDataRights.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxProcess.h"
#include "framework/windows/kxDSheet.h"
#include "support/kxTestDb.h"
#include "support/kxTestEmpresa.h"
#include "support/ui/kxTestShots.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QStackedWidget>
#include <QTimer>

using namespace sales;

namespace {

void Pulsar(QPushButton* boton)
{
    ASSERT_NE(boton, nullptr);
    ASSERT_TRUE(boton->isEnabled()) << boton->text().toStdString();
    QTest::mouseClick(boton, Qt::LeftButton);
    QApplication::processEvents();
}

class ImportarAlbaranesVenta : public VentanaDocumentoVentas {
protected:
    ImportarAlbaranesVenta() { MainWindowSize = QSize(1100, 600); }
    void SetUp() override
    {
        VentanaDocumentoVentas::SetUp();
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B11111111"));
        KxAltaEmpresa(*conn, 2, QStringLiteral("Empresa Dos"), QStringLiteral("B22222222"));
        for (const char* sql :
             {"INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (2, 'G21', 21, 5.2)",
              "INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (2, 'ALM', 'Almacén')",
              "INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (2, 'P21', 'Tornillo', 'G21')",
              "INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago) VALUES (1, 1, 'Mayorista Dos', 'CON')"})
            Exec(QString::fromUtf8(sql));
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 5, 1, %1, 'AC0000')")
                 .arg(Fecha(2000, 1, 1)));
        Nota("V0001", {{10000, "10"}, {20000, "2.5"}});
        Nota("V0002", {{10000, "7"}});
        IncidencesPresenter() = [this](const TkxIncidenceCollection& list, const QString&) {
            for (int i = 0; i < list.Count(); ++i)
                if (list.GetItem(i).Kind == kxIncidenceError) incidencias << list.GetItem(i).Text;
        };
    }
    void TearDown() override
    {
        IncidencesPresenter() = nullptr;
        SetCompanyRightCheck(nullptr);
        VentanaDocumentoVentas::TearDown();
    }
    // A sales note of company 2 dated 2026-03-10 with lines of one unit of
    // P21 at the amounts given.
    void Nota(const char* numero, std::initializer_list<std::pair<int, const char*>> lineas)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Serie, Fecha, Estado, VenCliente, Almacen, Centro, "
                            "GrupoContable, FormaPago, Cotizacion) VALUES (2, '%1', 1, %2, 0, 1, 'ALM', 'CEN', 'NAC', 'CON', 1)")
                 .arg(QString::fromLatin1(numero), Fecha(2026, 3, 10)));
        for (const auto& [linea, importe] : lineas)
            Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Descripcion, Almacen, Unidades, "
                                "Cantidad, CantAFacturar, PrecioVenta, Importe, TipoIVA, IVA, GrupoContable) VALUES (2, '%1', %2, "
                                "'P21', 'Tornillo', 'ALM', 1, 1, 1, %3, %3, 'G21', 21, 'GC')")
                     .arg(QString::fromLatin1(numero))
                     .arg(linea)
                     .arg(QString::fromLatin1(importe)));
    }
    // The wizard with the options typed into its sheet, on its grid page.
    TqzPV330* Asistente(const QString& empresa, const QString& proveedor = QStringLiteral("1"))
    {
        auto* w = Open<TqzPV330>(QStringLiteral("TqzPV330"));
        if (!w) return nullptr;
        w->Sheet->NodeByName(QStringLiteral("EmpresaOrigen"))->SetText(empresa);
        w->Sheet->NodeByName(QStringLiteral("ProveedorDestino"))->SetText(proveedor);
        Pulsar(w->btnNext);
        return w;
    }
    // Numero|Importe of the selection's rows.
    static QStringList Seleccion(TqzPV330* w)
    {
        QStringList l;
        TDataSet* ds = w->ResultDataSet();
        if (!ds) return l;
        for (ds->First(); !ds->Eof(); ds->Next())
            l << ds->FieldByName(QStringLiteral("Numero"))->AsString() + u'|' +
                     ds->FieldByName(QStringLiteral("Importe"))->AsCurrency().ToSqlText();
        l.sort();
        return l;
    }
    // `hacer` on "Documentos Generados" once it shows over the wizard, then
    // the list closed; looked for until then, since the run's status texts
    // let the events through before the list is made.
    static void AlMostrarse(QTimer& espera, TqzPV330* w, std::function<void(TqzPV330A*)> hacer)
    {
        espera.setInterval(20);
        QObject::connect(&espera, &QTimer::timeout, [&espera, w, hacer] {
            auto* l = dynamic_cast<TqzPV330A*>(w->BlockingWindow());
            if (!l) return;
            espera.stop();
            hacer(l);
            l->SetModalResult(mrOk);
        });
        espera.start();
    }
    // "Finalizar"; the rows of "Documentos Generados" when it shows.
    QStringList Finalizar(TqzPV330* w, bool& vista, const char* foto = nullptr)
    {
        QStringList filas;
        vista = false;
        QTimer espera;
        AlMostrarse(espera, w, [&](TqzPV330A* l) {
            vista = true;
            EXPECT_EQ(l->Title(), QStringLiteral("Documentos Generados"));
            TDataSet* ds = l->ResultList();
            for (ds->First(); !ds->Eof(); ds->Next()) filas << ds->FieldByName(QStringLiteral("Numero"))->AsString();
            if (foto) KxFotoMaximizada(l, foto);
        });
        Pulsar(w->btnFinish);
        return filas;
    }

    QStringList incidencias;
};

TEST_F(ImportarAlbaranesVenta, OffersTheOptionsAndListsTheOriginCompanysNotes)
{
    auto* w = Open<TqzPV330>(QStringLiteral("TqzPV330"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Importar Albaranes de Ventas a Albaranes de Compra"));
    QStringList opciones;
    for (const char* nombre : {"EmpresaOrigen", "SerieDestino", "ProveedorDestino", "SincronizarProductos"}) {
        TkxDataSheetNode* n = w->Sheet->NodeByName(QString::fromLatin1(nombre));
        opciones << (n ? n->GetCaption() : QStringLiteral("?"));
    }
    EXPECT_EQ(opciones, (QStringList{"Empresa Origen", "Serie Destino", "Proveedor Destino", "Sincronizar Productos"}));
    EXPECT_EQ(w->EmpresaOrigen(), 1);
    EXPECT_EQ(w->SerieDestino(), 1);
    EXPECT_EQ(w->Options().FindByName(QStringLiteral("SerieDestino"))->GetItems().mid(0, 3), (QStringList{"", "A", "B"}));
    EXPECT_EQ(w->ProveedorDestino(), 0);
    EXPECT_EQ(w->Options().FindByName(QStringLiteral("ProveedorDestino"))->LookupModule, QStringLiteral("TqzPV010"));
    EXPECT_FALSE(w->SincronizarProductos());
    w->Sheet->NodeByName(QStringLiteral("EmpresaOrigen"))->SetText(QStringLiteral("2"));
    w->Sheet->NodeByName(QStringLiteral("ProveedorDestino"))->SetText(QStringLiteral("1"));
    KxFotoMaximizada(w, "qzPV330_filtros.png");

    Pulsar(w->btnNext);
    EXPECT_EQ(w->Notebook->currentIndex(), 1);
    // One row per note of company 2, with the sum of its lines.
    EXPECT_EQ(Seleccion(w), (QStringList{"V0001|12.5", "V0002|7"}));
    KxFotoMaximizada(w, "qzPV330_seleccion.png");
}

// A company the user's group may not work in is not read: the message, and
// the wizard stays on its filters page.
TEST_F(ImportarAlbaranesVenta, RefusesToReadACompanyTheUserMayNotWorkIn)
{
    SetCompanyRightCheck([](int empresa) { return empresa != 2; });
    asked.clear();
    TqzPV330* w = Asistente(QStringLiteral("2"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(asked, QStringList{QStringLiteral("No Tiene permisos para acceder a esta empresa")});
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    EXPECT_EQ(w->ResultDataSet(), nullptr);
}

// The ticked notes become purchase notes, listed; the wizard goes back to
// its filters page; a copy of nothing lists nothing.
TEST_F(ImportarAlbaranesVenta, FinishingCopiesTheTickedNotesAndListsThem)
{
    TqzPV330* w = Asistente(QStringLiteral("2"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->ResultDataSet()->Locate(QStringLiteral("Numero"), Variant(QStringLiteral("V0002"))));
    w->ToggleCurrentRow();
    bool vista = false;
    EXPECT_EQ(Finalizar(w, vista, "qzPV330A_documentos.png"), QStringList{"AC0001"});
    EXPECT_TRUE(vista) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, ProvAlbaran, ComProveedor FROM AlbaranesComprasCab WHERE Empresa = 1")),
              QStringList{"AC0001|V0002|1"});

    // Nothing ticked: "Finalizar" says so (the selection wizards' rule);
    // the copy itself, run so, makes nothing and opens the list empty.
    Pulsar(w->btnNext);
    ASSERT_EQ(w->Notebook->currentIndex(), 1);
    asked.clear();
    EXPECT_EQ(Finalizar(w, vista), QStringList());
    EXPECT_FALSE(vista);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Ningun Registro Seleccionado")});
    QTimer espera;
    AlMostrarse(espera, w, [&](TqzPV330A* l) { vista = l->ResultList() && l->ResultList()->IsEmpty(); });
    w->ExecuteSelection();
    EXPECT_TRUE(vista);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesComprasCab")), QStringList{"1"});
}

// A run refused (the supplier is missing) writes nothing and lists nothing.
TEST_F(ImportarAlbaranesVenta, ARefusedRunListsNothing)
{
    TqzPV330* w = Asistente(QStringLiteral("2"), QStringLiteral("99"));
    ASSERT_NE(w, nullptr);
    w->SelectAll();
    bool vista = true;
    Finalizar(w, vista);
    EXPECT_FALSE(vista);
    EXPECT_EQ(incidencias.value(incidencias.size() - 1), QStringLiteral("Proceso Abortado!")) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesComprasCab")), QStringList{"0"});
}

// A row of the list asks the module factory for the purchase note window
// on its number.
TEST_F(ImportarAlbaranesVenta, TheListOpensTheNoteWindowOfARow)
{
    auto* asistente = dynamic_cast<TqzPV330*>(CreateModule(QStringLiteral("TqzPV330")));
    ASSERT_NE(asistente, nullptr);
    TDataSet* lista = asistente->ListaResultado();
    lista->Append();
    lista->FieldByName(QStringLiteral("Numero"))->SetAsString(QStringLiteral("AC0007"));
    lista->Post();
    auto* ventana = new TqzPV330A(asistente);
    ventana->SetClassName(QStringLiteral("TqzPV330A"));
    ventana->AfterConstruction();
    ventana->SetResultList(lista);
    ventana->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(ventana->Grid()->DataSet(), lista);
    try {
        ventana->OpenRecord();
        ADD_FAILURE() << "no purchase note window is registered here";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se encontró la Clase TqzPV302"));
    }
    ventana->close();
    FlushDeletes();
    FreeModule(asistente);
}

} // namespace
