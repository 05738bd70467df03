// The tax agency's check of a tax identifier as a user meets it, through
// the menus, keys and clicks only, against the agency's stand-in: from a
// customer card typed anew ("Ventas > Clientes > Entrar"), a supplier card
// found ("Compras > Proveedores > Buscar"), an account card of the chart
// ("Contable > Cuentas > Plan Contable") and a received book invoice
// ("Impuestos > Facturas Recibidas > Buscar "), the "NIF" button opens
// "Vertificar NIF en en Agencia Triburaria" on the card's identifier and
// name; "Verificar" hears another name from the agency, and the user's two
// Yes put it into the customers, suppliers, chart and open books with that
// identifier: the card shows it. The annulment in the SII of a registered
// invoice from its line in a draft entry ("Contable > Asientos > Entrar",
// Ctrl+Delete on the line) marks the invoice and empties it. The check
// window's picture is saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/supplierWalkSupport.h"
#include "accounting/ui/qzZEV500.h"
#include "accounting/ui/qzZEV520.h"
#include "accounting/ui/qzZEV511.h"
#include "accounting/ui/qzZEV521.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "sales/dmClientes.h"
#include "sales/ui/qzVE002.h"
#include "support/sii/siiEntorno.h"
#include "support/ui/kxTestShots.h"
#include "tax/ui/qzZEV561.h"
#include "tax/ui/qzZEV562.h"
#include "tax/ui/qzZEV590.h"

#include <QDialog>
#include <QPointer>
#include <QRadioButton>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

// A valid Spanish identifier (python-stdnum's es.nif says so).
const QString kNIF = QStringLiteral("B12345674");

// The agency's answer: the identifier identified under `nombre`.
QString PlanVNif(const QString& nombre)
{
    return QStringLiteral("[{\"action\": \"raw\", \"body\": \"<vnifs:VNifV2Sal xmlns:vnifs=\\\"http://www2.agenciatributaria."
                          "gob.es/static_files/common/internet/dep/aplicaciones/es/aeat/burt/jdit/ws/VNifV2Sal.xsd\\\">"
                          "<vnifs:Contribuyente><vnifs:Nif>B12345674</vnifs:Nif><vnifs:Nombre>%1</vnifs:Nombre>"
                          "<vnifs:Resultado>IDENTIFICADO</vnifs:Resultado></vnifs:Contribuyente></vnifs:VNifV2Sal>\"}]")
        .arg(nombre);
}

class NifCheckMenu : public KxDatedMenuWalk {
protected:
    NifCheckMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 5, 20), QTime(10, 0))) {}

    void Arrancar()
    {
        StartForKeys(*form);
        ASSERT_TRUE(form->CompanyOpen()) << J(messages);
        e = Session().CurrentCompany;
        ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
        entorno.EmpresaSII(*form->Connection(), e);
        // The questions with options are the program's dialog; the user
        // answers Yes to every message box.
        m_opciones = SetOptionsPresenter(nullptr);
        InstallWidgetMessagePresenter();
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            if (r.buttons.testFlag(TMsgDlgBtn::mbYes)) return int(mrYes);
            return DefaultAnswer(r.buttons, r.defaultButton);
        });
        messages.clear();
    }

    // The year 2026 and the identifier's rows: the supplier 7 "Papeles del
    // Norte" with its account 40000007, and its received invoices of 2026:
    // number 5 to register, number 6 registered (state 3).
    void Datos()
    {
        EjercicioNatural(2026);
        CuentasQueFalten({{"4", "ACREEDORES Y DEUDORES"}, {"40", "PROVEEDORES"}, {"400", "PROVEEDORES"},
                          {"4000", "PROVEEDORES EUROS"}, {"43", "CLIENTES"}, {"430", "CLIENTES"}, {"4300", "CLIENTES EUROS"}});
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus, NIF, TipoNIF, Pais, RegimenIVA) VALUES "
                            "(%1, '40000007', 'PAPELES NORTE', 0, '%2', 1, 'ES', 0)")
                 .arg(e)
                 .arg(kNIF));
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, NIF, TipoNIF, CuentaContable) "
                            "VALUES (%1, 7, 'Papeles del Norte', 'PAPELES NORTE', '%2', 1, '40000007')")
                 .arg(e)
                 .arg(kNIF));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Cuenta, "
                            "Nombre, NIF, TipoNIF, Pais, Documento, ImporteFactura, SII_Estado, SII_CSV) VALUES "
                            "(%1, 2026, 0, 5, %2, %2, 0, '40000007', 'PAPELES NORTE', '%3', 1, 'ES', 'N-77', 121, 0, NULL), "
                            "(%1, 2026, 0, 6, %2, %2, 0, '40000007', 'PAPELES NORTE', '%3', 1, 'ES', 'N-78', 242, 3, "
                            "'CSV6')")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 5, 12)))
                 .arg(kNIF));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, "
                            "PorcDeducible, CuotaDeducible) VALUES (%1, 2026, 0, 5, 10000, 100, 21, 21, 100, 21), "
                            "(%1, 2026, 0, 6, 10000, 200, 21, 42, 100, 42)")
                 .arg(e));
    }

    // The names the program keeps for the identifier, table by table.
    QStringList Nombres()
    {
        QStringList out;
        for (const char* sql : {"SELECT 'Clientes', NombreFiscal FROM Clientes WHERE Empresa = %1 AND NIF = '%2'",
                                "SELECT 'Proveedores', NombreFiscal FROM Proveedores WHERE Empresa = %1 AND NIF = '%2'",
                                "SELECT Cuenta, Titulo FROM ZEVCuentas WHERE Empresa = %1 AND NIF = '%2' ORDER BY Cuenta",
                                "SELECT Numero, Nombre FROM ZEVFacturasCab WHERE Empresa = %1 AND NIF = '%2' ORDER BY Numero"})
            out << Rows(QString::fromLatin1(sql).arg(e).arg(kNIF));
        return out;
    }

    // The "NIF" button of the window clicked with the agency answering
    // `agencia`: the check window's rows and title as it opens, then
    // "Verificar" pressed in it (the two questions answered Yes, the
    // window closes).
    QString Verificar(QWidget* ventana, const QString& agencia, const char* foto = nullptr)
    {
        entorno.StandIn().Reset(PlanVNif(agencia));
        auto visto = std::make_shared<QString>();
        Cuando<tax::TqzZEV590>(form.get(), [](tax::TqzZEV590*) { return true; }, [visto, foto](tax::TqzZEV590* v) {
            for (const char* fila : {"Tipo ID", "NIF", "Nombre Fiscal"})
                *visto += FilaTitulada(v, QString::fromUtf8(fila))->GetDisplayText() + u'|';
            QAbstractButton* actualizar = Boton(v, QStringLiteral("Actualizar Nombre en VURaru"));
            *visto += v->DisplayTitle() + u'|' + (actualizar && !actualizar->isEnabled() ? "gris" : "?");
            if (foto) KxSaveCheckedShot(v, KxTestFilePath(QString::fromLatin1(foto)), {kNIF});
            Pulsar(v, QStringLiteral("Verificar"));
        });
        // The button drawn at the edit's right end.
        TkxMaskDBEdit* nif = Campo(ventana, QStringLiteral("NIF"));
        if (!nif) {
            ADD_FAILURE() << "no NIF edit";
            return QString();
        }
        Clic(nif, QPoint(nif->width() - 6, nif->height() / 2));
        Esperar([] {
            for (QWidget* w : QApplication::allWidgets())
                if (dynamic_cast<tax::TqzZEV590*>(w) && w->isVisible()) return false;
            return true;
        });
        QTest::qWait(50);
        return *visto;
    }

    // What the check said after the user's two Yes.
    QStringList Dichos(const QString& agencia)
    {
        return {QStringLiteral("Nombre aceptado pero no coincide con el nombre que hay en el sistema de Hacienda: ") +
                    agencia + QStringLiteral("\r\n¿Desea sustituirlo?"),
                QStringLiteral("¿Confirma que desea cambiar el actual nombre fiscal por \"") + agencia +
                    QStringLiteral("\" en las tablas de Clientes, Proveedores, Plan Contable y Libros de Facturas?")};
    }

    void TearDown() override
    {
        SetOptionsPresenter(m_opciones);
        KxDatedMenuWalk::TearDown();
    }

    TkxEntornoSII entorno;
    TkxOptionsPresenter m_opciones;
};

TEST_F(NifCheckMenu, EachCardChecksItsIdentifierAndTakesTheAgencysName)
{
    Arrancar();
    Datos();
    QApplication::setApplicationDisplayName(QStringLiteral("VURaru"));
    const QString todas = QStringLiteral("· Actualizado en Clientes\r\n· Actualizado en Proveedores\r\n"
                                         "· Actualizado en Plan Contable\r\n· Actualizado en Libro de Facturas\r\n");

    // 1. A new customer typed in its card (F6, name, NIF, Ctrl+G), then its
    // NIF's button: the card's name (no fiscal name yet) is checked.
    auto* cliente = dynamic_cast<sales::TqzVE002*>(
        Menu(form.get(), QStringLiteral("Ventas"), QStringLiteral("Clientes"), QStringLiteral("Entrar")));
    ASSERT_NE(cliente, nullptr) << J(messages);
    Tecla(Qt::Key_F6);
    Escribir(cliente, QStringLiteral("Nombre"), QStringLiteral("Cliente Norte"));
    Escribir(cliente, QStringLiteral("NIF"), kNIF);
    Tecla(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(cliente->dcClientes->DataSet()->State(), TDataSetState::Browse) << J(messages);
    messages.clear();
    EXPECT_EQ(Verificar(cliente, QStringLiteral("PAPELERA DEL NORTE SL"), "zev590_walk_verificar_nif.png"),
              "NIF|" + kNIF + "|Cliente Norte|Vertificar NIF en en Agencia Triburaria|gris");
    EXPECT_EQ(messages, Dichos(QStringLiteral("PAPELERA DEL NORTE SL")) << todas) << J(messages);
    EXPECT_EQ(Muestra(cliente, QStringLiteral("NombreFiscal")), QStringLiteral("PAPELERA DEL NORTE SL"));
    const QString cuentaCliente = Muestra(cliente, QStringLiteral("CuentaContable"));
    // Every table with the identifier; the invoice registered keeps its name.
    EXPECT_EQ(J(Nombres()), "Clientes|PAPELERA DEL NORTE SL|Proveedores|PAPELERA DEL NORTE SL|40000007|PAPELERA DEL NORTE SL|" +
                                cuentaCliente.toStdString() + "|PAPELERA DEL NORTE SL|5|PAPELERA DEL NORTE SL|6|PAPELES NORTE");
    EXPECT_EQ(entorno.StandIn().Requests().size(), 1);
    CerrarVentana(form.get(), cliente);

    // 2. The supplier found by name ("papeles", Enter on its row): its
    // fiscal name is checked.
    messages.clear();
    purchases::TqzPV010* buscar = nullptr;
    purchases::TqzPV002* proveedor =
        KxAbrirProveedor(form.get(), QStringLiteral("papeles"), QStringLiteral("Papeles del Norte"), 7, &buscar);
    ASSERT_NE(proveedor, nullptr) << J(messages);
    EXPECT_EQ(Verificar(proveedor, QStringLiteral("PAPELES DEL NORTE SA")),
              "NIF|" + kNIF + "|PAPELERA DEL NORTE SL|Vertificar NIF en en Agencia Triburaria|gris");
    EXPECT_EQ(messages, Dichos(QStringLiteral("PAPELES DEL NORTE SA")) << todas) << J(messages);
    EXPECT_EQ(Muestra(proveedor, QStringLiteral("NombreFiscal")), QStringLiteral("PAPELES DEL NORTE SA"));
    CerrarVentana(form.get(), proveedor);
    CerrarVentana(form.get(), buscar);

    // 3. The account 40000007 of the chart ("400", Enter on its row opens
    // its card): its title is checked.
    messages.clear();
    auto* plan = dynamic_cast<accounting::TqzZEV500*>(
        Menu(form.get(), QStringLiteral("Contable"), QStringLiteral("Cuentas"), QStringLiteral("Plan Contable")));
    ASSERT_NE(plan, nullptr) << J(messages);
    Clic(plan->edtTexto);
    Tecla(Qt::Key_A, Qt::ControlModifier);
    Teclear(QStringLiteral("400"));
    QTest::qWait(400);
    ASSERT_GE(ClicFila(plan->gridQuery, QStringLiteral("Cuenta"), QStringLiteral("40000007")), 0);
    QString visto, titulo;
    KxWhenShown<accounting::TqzZEV511>(form.get(), [&](accounting::TqzZEV511* card) {
        visto = Verificar(card, QStringLiteral("PAPELES NORTE SOCIEDAD ANONIMA"));
        titulo = Muestra(card, QStringLiteral("Titulo"));
        Tecla(Qt::Key_Escape);
    });
    Tecla(Qt::Key_Return);
    QTest::qWait(100);
    EXPECT_EQ(visto, "NIF|" + kNIF + "|PAPELES DEL NORTE SA|Vertificar NIF en en Agencia Triburaria|gris");
    EXPECT_EQ(titulo, QStringLiteral("PAPELES NORTE SOCIEDAD ANONIMA"));
    EXPECT_EQ(messages, Dichos(QStringLiteral("PAPELES NORTE SOCIEDAD ANONIMA")) << todas) << J(messages);
    CerrarVentana(form.get(), plan);

    // 4. The received invoice N-77 found in its book: its name is checked.
    messages.clear();
    auto* libro = dynamic_cast<tax::TqzZEV562*>(
        Menu(form.get(), QStringLiteral("Impuestos"), QStringLiteral("Facturas Recibidas"), QStringLiteral("Buscar ")));
    ASSERT_NE(libro, nullptr) << J(messages);
    ASSERT_TRUE(Esperar([libro] { return DelanteConTeclado(libro); }));
    Pulsar(libro, QStringLiteral("Buscar >"));
    TkxBaseDBGrid* grid = nullptr;
    ASSERT_TRUE(Esperar([&] { return (grid = Rejilla(libro)) && grid->model() && grid->model()->rowCount() > 0; }));
    ClicFila(grid, QStringLiteral("Documento"), QStringLiteral("N-77"));
    Tecla(Qt::Key_Return);
    tax::TqzZEV561* factura = nullptr;
    ASSERT_TRUE(Esperar([&] { return (factura = dynamic_cast<tax::TqzZEV561*>(Activa(form.get()))) != nullptr; }));
    ActivarVentana(form.get(), factura);
    EXPECT_EQ(Verificar(factura, QStringLiteral("PAPELES DEL NORTE")),
              "NIF|" + kNIF + "|PAPELES NORTE SOCIEDAD ANONIMA|Vertificar NIF en en Agencia Triburaria|gris");
    EXPECT_EQ(messages, Dichos(QStringLiteral("PAPELES DEL NORTE")) << todas) << J(messages);
    EXPECT_EQ(Muestra(factura, QStringLiteral("Nombre")), QStringLiteral("PAPELES DEL NORTE"));
    EXPECT_EQ(J(Nombres()), "Clientes|PAPELES DEL NORTE|Proveedores|PAPELES DEL NORTE|40000007|PAPELES DEL NORTE|" +
                                cuentaCliente.toStdString() + "|PAPELES DEL NORTE|5|PAPELES DEL NORTE|6|PAPELES NORTE");
    EXPECT_EQ(entorno.StandIn().Invalid(), QString());
}

// The registered invoice N-78 on the supplier's line of the draft entry
// 15: the entry found with "Buscar..." (Ctrl+B), the line clicked and
// Ctrl+Delete; "FACTURA REGISTRADA EN EL SISTEMA SII" is answered with
// "Marcar como ANULADA en el Sistema SII" and OK: the line goes, the
// invoice waits to be annulled in the SII, emptied.
TEST_F(NifCheckMenu, AnEntryLineDeletedAnnulsItsRegisteredInvoice)
{
    Arrancar();
    Datos();
    CuentasQueFalten({{"6", "COMPRAS"}, {"60", "COMPRAS"}, {"600", "COMPRAS"}, {"6000", "COMPRAS"},
                      {"60000000", "COMPRAS DE MERCADERIAS"}, {"47", "ADMINISTRACIONES"}, {"472", "IVA SOPORTADO"},
                      {"4720", "IVA SOPORTADO"}, {"47200000", "IVA SOPORTADO"}});
    Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Fecha) VALUES (%1, 2026, 15, 0, %2)")
             .arg(e)
             .arg(Fecha(QDate(2026, 5, 12))));
    Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Concepto, Signo, Importe, "
                        "FacturaLibro, FacturaNumero) VALUES "
                        "(%1, 2026, 15, 10000, '40000007', 'Factura N-78', 'H', 242, 1, 6), "
                        "(%1, 2026, 15, 20000, '60000000', 'Factura N-78', 'D', 200, 0, NULL), "
                        "(%1, 2026, 15, 30000, '47200000', 'Factura N-78', 'D', 42, 0, NULL)")
             .arg(e));
    Exec(QStringLiteral("UPDATE ZEVFacturasCab SET Asiento = 15, Comentario = 'Papel' WHERE Empresa = %1 AND Numero = 6").arg(e));

    auto* asiento = dynamic_cast<accounting::TqzZEV521*>(
        Menu(form.get(), QStringLiteral("Contable"), QStringLiteral("Asientos"), QStringLiteral("Entrar")));
    ASSERT_NE(asiento, nullptr) << J(messages);
    KxWhenShown<accounting::TqzZEV520>(form.get(), [&](accounting::TqzZEV520* f) {
        Clic(f->btnExecute);
        TkxBaseDBGrid* g = Rejilla(f, QStringLiteral("Numero"));
        const int fila = FilaRejilla(g, {QStringLiteral("Numero"), QStringLiteral("Linea")}, QStringLiteral("15|10000"));
        if (fila >= 0) {
            ClicCelda(g, fila, QStringLiteral("Numero"));
            Tecla(Qt::Key_Return);
        }
        if (f->isVisible()) {
            ADD_FAILURE() << "the search stays open: " << J(KxFilasRejilla(g, {QStringLiteral("Numero"), QStringLiteral("Linea")}));
            f->close();
        }
    });
    Tecla(Qt::Key_B, Qt::ControlModifier);
    QTest::qWait(100);
    TkxBaseDBGrid* lineas = Rejilla(asiento, QStringLiteral("Cuenta"));
    ASSERT_NE(lineas, nullptr);
    ASSERT_GE(ClicFila(lineas, QStringLiteral("Cuenta"), QStringLiteral("40000007")), 0) << J(messages);

    QString pregunta;
    QStringList opciones;
    KxWhenShown<QDialog>(form.get(), [&](QDialog* d) {
        pregunta = d->windowTitle();
        for (QRadioButton* r : d->findChildren<QRadioButton*>()) opciones << r->text().trimmed();
        KxSaveShot(d, "zev521_walk_anular_sii.png");
        Clic(d->findChild<QRadioButton*>(QStringLiteral("rbt0")));
        Clic(d->findChild<QAbstractButton*>(QStringLiteral("OK")));
    });
    messages.clear();
    Tecla(Qt::Key_Delete, Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_EQ(pregunta, QStringLiteral("FACTURA REGISTRADA EN EL SISTEMA SII")) << J(messages);
    EXPECT_EQ(opciones, (QStringList{"Marcar como ANULADA en el Sistema SII", "Cancelar"}));
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Numero, SII_Estado, SII_Anulado, Asiento, ImporteFactura, Comentario FROM "
                                    "ZEVFacturasCab WHERE Empresa = %1 AND Libro = 0 ORDER BY Numero")
                         .arg(e))),
              "5|0|<null>|<null>|121|<null>|6|2|1|<null>|0|ANULADA EN EL SISTEMA SIIPapel")
        << J(messages);
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Numero, Lin FROM ZEVFacturasIVA WHERE Empresa = %1 ORDER BY Numero").arg(e))),
              "5|10000");
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Linea FROM ZEVAsientosLin WHERE Empresa = %1 AND Numero = 15 ORDER BY Linea").arg(e))),
              "20000|30000");
}

} // namespace
