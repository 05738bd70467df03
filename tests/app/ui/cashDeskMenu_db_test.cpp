// The cash desk as a cashier works it, through the menus, keys and clicks
// only, on a new database whose first company the program made (desk
// "CENTRAL" with its payment methods seeded): "Caja > Tablas > Cajas"
// lists the desk, whose users' grid below takes the administrator; "Caja > Movimientos > Cobrar" on a desk without a count
// asks for the initial count, and "Arquear" makes it (200,00 counted, the
// difference a registered movement); "Cobrar" ("Cobro por Caja") settles a
// receivable of 100,00 typed in "Liquidar" with 120,00 in cash typed in
// "Entregado" (the change 20,00 not taken) and another of 50,00 by card,
// picked with F2 in "Seleccionar efectos a Cobrar";
// Alt+F12 opens the desk's drawer (its kick written to the desk's device),
// not for a user the desk does not list; "Pagar" pays a supplier's bill of
// 30,00 in cash; each movement is
// registered from the window's menu "Caja", the first printed as a PDF
// from its "Imprimir Movimiento" before; "Buscar" and "Listado
// Movimientos" list the four movements. The pictures are saved
// and checked.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxPDFOptions.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "support/kxTestCertificate.h"
#include "support/ui/kxTestShots.h"
#include "treasury/ui/qzCA644.h"
#include "treasury/ui/qzCX002.h"
#include "treasury/ui/qzCX010.h"
#include "treasury/ui/qzCX030.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class CashDeskMenu : public KxDatedMenuWalk {
protected:
    CashDeskMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    void SetUp() override
    {
        KxDatedMenuWalk::SetUp();
        hooks = QueryPageReportHooks();
        // The PDF the user names is this file; nothing opens it afterwards.
        QueryPageReportHooks().AskPDFFileName = [this](QString& file) {
            file = pdf;
            return true;
        };
        QueryPageReportHooks().OpenFile = [](const QString&) {};
    }
    void TearDown() override
    {
        QueryPageReportHooks() = hooks;
        KxDatedMenuWalk::TearDown();
    }
    TkxQueryPageReportHooks hooks;
    const QString pdf = KxTestFilePath(QStringLiteral("cx010i_walk_movimiento.pdf"));

    void Datos()
    {
        EjercicioNatural(2026);
        CuentasQueFalten({{"4", "ACREEDORES Y DEUDORES"}, {"40", "PROVEEDORES"}, {"400", "PROVEEDORES"}, {"4000", "PROVEEDORES"},
                          {"43", "CLIENTES"}, {"430", "CLIENTES"}, {"4300", "CLIENTES"}, {"5", "CUENTAS FINANCIERAS"},
                          {"57", "TESORERIA"}, {"570", "CAJA"}, {"5700", "CAJA"}, {"572", "BANCOS"}, {"5720", "BANCOS"},
                          {"43000001", "BAR PEPE"}, {"43000002", "GARCIA LOPEZ"}, {"40000001", "PAPELERIA SOL"},
                          {"57000001", "CAJA"}, {"57201001", "TARJETAS"}});
        const auto efecto = [this](int numero, int cartera, const char* cuenta, const char* nombre, const char* documento,
                                   const char* importe) {
            Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Nombre, Documento, NumeroVto, ImporteInicial, "
                                "ImportePdte, FechaFra, FechaVto, Estado, Cancelado) VALUES (%1, %2, %3, '%4', '%5', '%6', 1, %7, %7, "
                                "%8, %9, 0, 0)")
                     .arg(e)
                     .arg(numero)
                     .arg(cartera)
                     .arg(QString::fromLatin1(cuenta), QString::fromLatin1(nombre), QString::fromLatin1(documento),
                          QString::fromLatin1(importe), Fecha(QDate(2026, 3, 1)), Fecha(QDate(2026, 3, 31))));
        };
        efecto(1, 0, "43000001", "BAR PEPE", "F-1", "100");
        efecto(2, 0, "43000002", "GARCIA LOPEZ", "F-2", "50");
        efecto(3, 1, "40000001", "PAPELERIA SOL", "P-3", "30");
    }
    // A movement's window closed with Esc: the first drops the new
    // movement started after a registration, the next closes.
    void Cerrar(QWidget* w)
    {
        QPointer<QWidget> v = w;
        ActivarVentana(form.get(), w);
        for (int i = 0; i < 3 && v && v->isVisible(); ++i) {
            Tecla(Qt::Key_Escape);
            QTest::qWait(30);
        }
        EXPECT_TRUE(!v || !v->isVisible()) << "Esc left the window open";
    }
    // A movement's lines typed: the bill in "Liquidar", the money in "Entregado".
    void Liquidar(QWidget* w, const char* efecto, const char* forma, const char* importe)
    {
        TkxBaseDBGrid* docs = Rejilla(w, QStringLiteral("Efecto"));
        ASSERT_NE(docs, nullptr);
        TeclearLineas(docs, {QStringLiteral("Efecto")}, {{QString::fromLatin1(efecto)}});
        TkxBaseDBGrid* dinero = Rejilla(w, QStringLiteral("Forma Pago"));
        ASSERT_NE(dinero, nullptr);
        TeclearLineas(dinero, {QStringLiteral("Forma Pago"), QStringLiteral("Importe")},
                      {{QString::fromLatin1(forma), QString::fromLatin1(importe)}});
    }
};

TEST_F(CashDeskMenu, ACountThenCollectionsInCashAndByCardAndAPayment)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();

    // 1. The desk the company starts with.
    auto* cajas = dynamic_cast<treasury::TqzCX002*>(Menu(form.get(), QStringLiteral("Caja"), QStringLiteral("Tablas"), QStringLiteral("Cajas")));
    ASSERT_NE(cajas, nullptr) << J(messages);
    TkxBaseDBGrid* g = nullptr;
    Esperar([&] { return (g = Rejilla(cajas)) != nullptr; });
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(KxFilasRejilla(g, {QStringLiteral("Código"), QStringLiteral("Descripción"), QStringLiteral("Cuenta Caja")}),
              QStringList{QStringLiteral("CENTRAL|CAJA CENTRAL|57000001")});
    // The desk's users below it: the administrator typed by his number.
    const QString admin = Rows(QStringLiteral("SELECT ID FROM Usuarios WHERE Login = 'Admin'")).value(0);
    TkxBaseDBGrid* usuarios = nullptr;
    Esperar([&] { return (usuarios = Rejilla(cajas, QStringLiteral("Usuario"))) != nullptr; });
    ASSERT_NE(usuarios, nullptr);
    TeclearLineas(usuarios, {QStringLiteral("Usuario")}, {{admin}});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Caja, Usuario FROM CajasUsuarios WHERE Empresa = %1").arg(e)),
              QStringList{QStringLiteral("CENTRAL|") + admin})
        << J(messages);
    KxSaveShot(cajas, "cx002_walk_cajas.png");
    CerrarVentana(form.get(), cajas);

    // 2. "Cobrar" without a count: the question, answered No.
    QWidget* cobro = Menu(form.get(), QStringLiteral("Caja"), QStringLiteral("Movimientos"), QStringLiteral("Cobrar"));
    // The question is answered as Enter would: its default, No.
    EXPECT_TRUE(messages.contains(QStringLiteral("Antes de poder realizar movimientos en la caja de \"CENTRAL\" primero debe "
                                                 "efectuar el Arqueo Inicial. ¿Desea realizar el Arqueo Inicial ahora?")))
        << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM CajasMovimientosCierre WHERE Empresa = %1").arg(e)), QStringList{QStringLiteral("0")});
    if (cobro) Cerrar(cobro);

    // 3. "Arquear": 200,00 counted, F4.
    auto* arqueo = dynamic_cast<treasury::TqzCX030*>(Menu(form.get(), QStringLiteral("Caja"), QStringLiteral("Movimientos"), QStringLiteral("Arquear")));
    ASSERT_NE(arqueo, nullptr) << J(messages);
    EXPECT_EQ(Muestra(arqueo, QStringLiteral("Caja")), QStringLiteral("CENTRAL"));
    Escribir(arqueo, QStringLiteral("ImporteContado"), QStringLiteral("200"));
    Tecla(Qt::Key_F4);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Caja, Estado, ImporteContado, SaldoCaja, Diferencia FROM CajasMovimientosCierre WHERE Empresa = %1").arg(e)),
              QStringList{QStringLiteral("CENTRAL|1|200|0|200")})
        << J(messages);
    KxSaveShot(arqueo, "cx030_walk_arqueo.png");
    CerrarVentana(form.get(), arqueo);

    // 4. "Cobrar": bill 1 with 120,00 in cash, F4.
    auto* w = dynamic_cast<treasury::TqzCX011*>(Menu(form.get(), QStringLiteral("Caja"), QStringLiteral("Movimientos"), QStringLiteral("Cobrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Cobro por Caja"));
    EXPECT_EQ(Muestra(w, QStringLiteral("Caja")), QStringLiteral("CENTRAL"));
    Liquidar(w, "1", "EFECTIVO", "120");
    EXPECT_EQ(Muestra(w, QStringLiteral("Cambio")), QStringLiteral("20,00")) << J(messages);
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("cx011_walk_cobro.png")),
                      {QStringLiteral("F-1"), QStringLiteral("BAR PEPE"), QStringLiteral("EFECTIVO"), QStringLiteral("120,00")});
    // "Caja > Imprimir Movimiento": "Imprimir Movimiento Caja", printed as
    // a PDF ("Imprimir", "PDF"; the offer to send it closed with Esc).
    QFile::remove(pdf);
    MenuVentana(w, QStringLiteral("Imprimir Movimiento"));
    TkxModulePageReport* impresion = nullptr;
    Esperar([&] { return (impresion = dynamic_cast<TkxModulePageReport*>(Activa(form.get()))) != nullptr; });
    ASSERT_NE(impresion, nullptr) << J(messages);
    EXPECT_EQ(impresion->Title(), QStringLiteral("Imprimir Movimiento Caja"));
    KxWhenShown<TkxPDFOptionsEmailReport>(form.get(), [](TkxPDFOptionsEmailReport* d) {
        Esperar([d] { return DelanteConTeclado(d); });
        Tecla(Qt::Key_Escape);
    });
    Pulsar(impresion, QStringLiteral("Imprimir"), QStringLiteral("PDF"));
    Esperar([this] { return QFileInfo::exists(pdf); }, 20000);
    QTest::qWait(50);
    const QString impreso = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
    for (const char* texto : {"MOVIMIENTO DE CAJA", "000000002", "CENTRAL", "F-1", "43000001", "BAR PEPE", "EFECTIVO", "120,00"})
        EXPECT_TRUE(impreso.contains(QString::fromLatin1(texto))) << texto << "\n" << impreso.toStdString() << J(messages);
    CerrarVentana(form.get(), impresion);
    ActivarVentana(form.get(), w);
    MenuVentana(w, QStringLiteral("Registrar"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado, Estado, MedioCobroPago FROM Efectos WHERE Empresa = %1 AND Numero = 1").arg(e)),
              QStringList{QStringLiteral("1|3|2")})
        << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT f.FormaPago, f.Importe FROM CajasMovimientosFormasPago f JOIN CajasMovimientosDocumentos d ON "
                                  "d.Empresa = f.Empresa AND d.Numero = f.Numero WHERE f.Empresa = %1 AND d.Efecto = 1").arg(e)),
              QStringList{QStringLiteral("EFECTIVO|100")});

    // Alt+F12 kicks the desk's drawer, a device file here.
    QTemporaryDir cajon;
    const QString dispositivo = cajon.filePath(QStringLiteral("lp0"));
    Exec(QStringLiteral("UPDATE Cajas SET CajonActivo = 1, DispositivoCajon = '%1' WHERE Empresa = %2").arg(dispositivo).arg(e));
    Clic(Campo(w, QStringLiteral("Comentario"))->Editor());
    Tecla(Qt::Key_F12, Qt::AltModifier);
    QFile kick(dispositivo);
    ASSERT_TRUE(kick.open(QIODevice::ReadOnly)) << J(messages);
    EXPECT_EQ(kick.readAll().toHex(' ').toStdString(), "1b 70 00 64 fa");
    // A desk that lists its users opens for them only.
    Exec(QStringLiteral("UPDATE CajasUsuarios SET Usuario = 999 WHERE Empresa = %1").arg(e));
    messages.clear();
    Tecla(Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(QFileInfo(dispositivo).size(), 5);
    EXPECT_EQ(messages.size(), 1) << J(messages);
    EXPECT_TRUE(messages.value(0).contains(QStringLiteral("no tiene permiso para operar con la caja: CENTRAL"))) << J(messages);
    Exec(QStringLiteral("DELETE FROM CajasUsuarios"));
    Exec(QStringLiteral("UPDATE Cajas SET CajonActivo = 0"));

    // 5. The next movement: bill 2 by card, picked with F2 on "Efecto" in
    // "Seleccionar efectos a Cobrar" (the bills still to collect).
    messages.clear();
    TkxBaseDBGrid* docs = Rejilla(w, QStringLiteral("Efecto"));
    ASSERT_NE(docs, nullptr);
    Clic(docs->viewport(), QPoint(30, 10));
    TabHasta(docs, QStringLiteral("Efecto"));
    QString titulo;
    QStringList ofrecidos;
    KxWhenShown<treasury::TqzCA644C>(form.get(), [&](treasury::TqzCA644C* s) {
        Esperar([s] { return DelanteConTeclado(s); });
        titulo = s->windowTitle();
        TkxBaseDBGrid* efectos = Rejilla(s, QStringLiteral("Documento"));
        ofrecidos = KxFilasRejilla(efectos, {QStringLiteral("Documento")});
        ClicFila(efectos, QStringLiteral("Documento"), QStringLiteral("F-2"));
        Tecla(Qt::Key_F4);
        if (s->isVisible()) {
            ADD_FAILURE() << "the selection stays open " << J(messages);
            s->close();
        }
    });
    // F2 opens the cell's editor, F2 again its search.
    Tecla(Qt::Key_F2);
    Tecla(Qt::Key_F2);
    QTest::qWait(50);
    EXPECT_TRUE(titulo.startsWith(QStringLiteral("Seleccionar efectos a Cobrar"))) << titulo.toStdString() << J(messages);
    EXPECT_EQ(ofrecidos, QStringList{QStringLiteral("F-2")});
    EXPECT_EQ(KxFilasRejilla(docs, {QStringLiteral("Documento"), QStringLiteral("Cuenta"), QStringLiteral("Importe a Liquidar")}),
              QStringList{QStringLiteral("F-2|43000002|50,00")})
        << J(messages);
    TeclearLineas(Rejilla(w, QStringLiteral("Forma Pago")), {QStringLiteral("Forma Pago"), QStringLiteral("Importe")},
                  {{QStringLiteral("TARJETA"), QStringLiteral("50")}});
    MenuVentana(w, QStringLiteral("Registrar"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado FROM Efectos WHERE Empresa = %1 AND Numero = 2").arg(e)), QStringList{QStringLiteral("1")})
        << J(messages);
    Cerrar(w);

    // 6. "Pagar": the supplier's bill in cash.
    auto* p = dynamic_cast<treasury::TqzCX012*>(Menu(form.get(), QStringLiteral("Caja"), QStringLiteral("Movimientos"), QStringLiteral("Pagar")));
    ASSERT_NE(p, nullptr) << J(messages);
    Liquidar(p, "3", "EFECTIVO", "30");
    KxSaveShot(p, "cx012_walk_pago.png");
    MenuVentana(p, QStringLiteral("Registrar"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado FROM Efectos WHERE Empresa = %1 AND Numero = 3").arg(e)), QStringList{QStringLiteral("1")})
        << J(messages);
    // The desk's balance: 200 counted, 100 and 0 in cash in (the card to its
    // own account), 30 out.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM CajasMovimientos WHERE Empresa = %1 AND Estado = 1").arg(e)),
              QStringList{QStringLiteral("4")});
    Cerrar(p);

    // 7. "Buscar" lists the movements by number with their kind.
    QWidget* buscar = Menu(form.get(), QStringLiteral("Caja"), QStringLiteral("Movimientos"), QStringLiteral("Buscar"));
    ASSERT_NE(buscar, nullptr) << J(messages);
    const QStringList titulos{QStringLiteral("Número"), QStringLiteral("Tipo Proceso"), QStringLiteral("Estado")};
    const QStringList esperadas{QStringLiteral("000000001|Diferencias Arqueo|Registrado"), QStringLiteral("000000002|Cobro|Registrado"),
                                QStringLiteral("000000003|Cobro|Registrado"), QStringLiteral("000000004|Pago|Registrado")};
    TkxBaseDBGrid* lista = nullptr;
    Esperar([&] { return (lista = Rejilla(buscar)) && KxFilasRejilla(lista, titulos) == esperadas; });
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(KxFilasRejilla(lista, titulos), esperadas) << J(messages);
    KxSaveShot(buscar, "cx015_walk_buscar.png");

    // 8. "Caja > Informes > Listado Movimientos", shown with "Visualizar".
    auto* listado = dynamic_cast<TkxModuleLinesReport*>(
        Menu(form.get(), QStringLiteral("Caja"), QStringLiteral("Informes"), QStringLiteral("Listado Movimientos")));
    ASSERT_NE(listado, nullptr) << J(messages);
    EXPECT_EQ(listado->Title(), QStringLiteral("Listado Movimientos"));
    Esperar([listado] { return DelanteConTeclado(listado); });
    Clic(Boton(listado, QStringLiteral("Visualizar")));
    TkxModuleLReportPreview* vista = nullptr;
    Esperar([&] { return (vista = dynamic_cast<TkxModuleLReportPreview*>(Activa(form.get()))) || !messages.isEmpty(); });
    ASSERT_TRUE(vista && vista->Viewer()) << J(messages);
    QStringList lineas;
    QAbstractItemModel* modelo = vista->Viewer()->Model();
    for (int r = 0; r < modelo->rowCount(); ++r) {
        QStringList celdas;
        for (int c = 0; c < modelo->columnCount(); ++c) celdas << modelo->index(r, c).data().toString().trimmed();
        if (celdas.value(0).startsWith(QStringLiteral("00000000"))) lineas << celdas.mid(0, 5).join(u'|');
    }
    EXPECT_EQ(lineas, (QStringList{QStringLiteral("000000001|10-03-2026|CENTRAL|Diferencias Arqueo|Registrado"),
                                   QStringLiteral("000000002|10-03-2026|CENTRAL|Cobro|Registrado"),
                                   QStringLiteral("000000003|10-03-2026|CENTRAL|Cobro|Registrado"),
                                   QStringLiteral("000000004|10-03-2026|CENTRAL|Pago|Registrado")}))
        << J(messages);
    KxSaveCheckedShot(vista, KxTestFilePath(QStringLiteral("cx020_walk_listado.png")), {QStringLiteral("Diferencias Arqueo")});
    CerrarVentana(form.get(), vista);
    CerrarVentana(form.get(), listado);
}

} // namespace
