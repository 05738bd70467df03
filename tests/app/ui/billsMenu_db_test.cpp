// The bills to collect as a user works them, through the menus, keys and
// clicks only, on a new database whose first company the program made:
// "Cartera > Cobros > Entrar" opens "Efecto a Cobrar"; F6 starts a bill
// whose account, typed, fills its name and IBAN; Ctrl+G saves it. F9
// ("Cobrar / Cancelar") asks "Fecha Cobro/Pago" and "Banco" in its dialog,
// collects the bill and shows the entry posted; "Impagado" asks the date,
// bank and expenses (5,00 charged to the customer), returns the bill
// unpaid, shows that entry and loads the new bill; "Imprimir" ends in the
// factory's message, the receipt window being a later one; "Cartera >
// Cobros > Buscar" finds the new bill by its amount. A bill to pay is paid
// with F9, and one settled without an entry, found with "Cartera > Pagos >
// Buscar", goes back to pending with F9 and "Si". The pictures of the
// window and of both dialogs are checked and saved. The windows' shipped
// designs are the data files data/designs/CA401.xml and CA601.xml
// (KX_WRITE_DESIGNS=1 writes them there).
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "accounting/ui/qzZEV521.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxModulesXML.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxDSheet.h"
#include "support/ui/kxTestShots.h"
#include "treasury/ui/qzCA401.h"
#include "treasury/ui/qzCA401D.h"
#include "treasury/ui/qrEdicionRecibos.h"

#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class BillsMenu : public KxDatedMenuWalk {
protected:
    BillsMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}

    // The year 2026, the customer's and the bank's accounts (the customer's
    // with its bank account) and bank 1 on 57200001.
    void Datos()
    {
        EjercicioNatural(2026);
        CuentasQueFalten({{"4", "ACREEDORES Y DEUDORES"}, {"43", "CLIENTES"}, {"430", "CLIENTES"}, {"4300", "CLIENTES EUROS"},
                          {"5", "CUENTAS FINANCIERAS"}, {"57", "TESORERIA"}, {"572", "BANCOS"}, {"5720", "BANCOS EUROS"},
                          {"57200001", "BANCO UNO"}});
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus, NIF, TipoNIF, Pais, RegimenIVA, CuentaBanco) "
                            "VALUES (%1, '43000001', 'CLIENTE UNO', 0, 'B95000001', 1, 'ES', 0, 'ES6812345678061234567890')")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO Bancos (Empresa, Codigo, Nombre, CuentaContable) VALUES (%1, '1', 'BANCO UNO', '57200001')")
                 .arg(e));
    }
    // A row of the dialog's sheet typed.
    static void Fila(QWidget* d, const char* caption, const QString& texto)
    {
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* fila = FilaTitulada(d, QString::fromUtf8(caption), &hoja);
        ASSERT_NE(fila, nullptr) << caption;
        EscribirFila(hoja, fila, texto);
    }
    // The dialog accepted; one the click left open is closed, so that the
    // walk does not wait for ever.
    static void Aceptar(QWidget* d)
    {
        Clic(Boton(d, QStringLiteral("Aceptar")));
        if (d->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            QTest::keyClick(d, Qt::Key_Escape);
        }
    }
    // The journal-entry window in front, showing the entry of the year and
    // number; closed with Esc.
    void AsientoMostrado(const QString& numero)
    {
        QWidget* a = nullptr;
        Esperar([&] { return (a = Activa(form.get())) && dynamic_cast<accounting::TqzZEV521*>(a); });
        ASSERT_NE(dynamic_cast<accounting::TqzZEV521*>(a), nullptr) << J(messages);
        EXPECT_EQ(Muestra(a, QStringLiteral("Numero")), numero);
        CerrarVentana(form.get(), a);
    }
    // A bill typed in the window after F6: its account, document and
    // amount; Ctrl+G. Its number as shown.
    QString Teclear(QWidget* w, const QString& cuenta, const QString& documento, const QString& importe)
    {
        Tecla(Qt::Key_F6);
        Escribir(w, QStringLiteral("Cuenta"), cuenta);
        Escribir(w, QStringLiteral("Documento"), documento);
        Escribir(w, QStringLiteral("ImportePdte"), importe);
        Tecla(Qt::Key_G, Qt::ControlModifier);
        return Muestra(w, QStringLiteral("Numero"));
    }
    // F9 on the window, "Fecha Cobro/Pago" and "Banco" typed in its dialog
    // (its picture checked and saved when named), "Aceptar": the dialog's
    // title.
    QString Liquidar(QWidget* w, const QString& fecha, const char* foto = nullptr)
    {
        QString titulo;
        KxWhenShown<treasury::TqzCA401D>(form.get(), [&titulo, fecha, foto](treasury::TqzCA401D* d) {
            Esperar([d] { return DelanteConTeclado(d); });
            titulo = d->Title();
            Fila(d, "Fecha Cobro/Pago", fecha);
            Fila(d, "Banco", QStringLiteral("1"));
            if (foto)
                KxSaveCheckedShot(d, KxTestFilePath(QString::fromLatin1(foto)),
                                  {QStringLiteral("Fecha Cobro/Pago"), QStringLiteral("Banco"), fecha});
            Aceptar(d);
        });
        ActivarVentana(form.get(), w);
        Tecla(Qt::Key_F9);
        return titulo;
    }
    // The bill's state, bank and entry, then whether it was paid on
    // `pago` and settled at `cancel`.
    QStringList Liquidado(const QString& numero, const QDate& pago, const QDateTime& cancel)
    {
        const TkxDialect& dialect = form->Connection()->Dialect();
        return Rows(QStringLiteral("SELECT Cancelado, Estado, Banco, CancelacionAsientoNumero FROM Efectos WHERE Empresa = %1 "
                                   "AND Numero = %2")
                        .arg(e)
                        .arg(numero)) +
               Rows(QStringLiteral("SELECT COUNT(*) FROM Efectos WHERE Empresa = %1 AND Numero = %2 AND FechaCobroPago = %3 "
                                   "AND FechaCancel = %4")
                        .arg(e)
                        .arg(numero)
                        .arg(Fecha(pago), dialect.DateTimeLiteral(cancel)));
    }
    // "Cartera > <entrada> > Buscar", the text typed in its search box;
    // waits for the grid to show the rows expected (document, name,
    // amount), saves its picture when named, and Enter opens the bill: the
    // bill window in front.
    QWidget* Buscar(const char* entrada, const QString& texto, const QStringList& esperadas, const char* foto = nullptr)
    {
        QWidget* b = Menu(form.get(), QStringLiteral("Cartera"), QString::fromLatin1(entrada), QStringLiteral("Buscar"));
        if (!b) {
            ADD_FAILURE() << "no finder " << entrada << J(messages);
            return nullptr;
        }
        Esperar([b] { return DelanteConTeclado(b); });
        kxpaseo::Teclear(texto);
        TkxBaseDBGrid* g = nullptr;
        const QStringList titulos{QStringLiteral("Documento"), QStringLiteral("Nombre"), QStringLiteral("ImportePdte")};
        Esperar([&] { return (g = Rejilla(b)) && KxFilasRejilla(g, titulos) == esperadas; });
        EXPECT_EQ(g ? KxFilasRejilla(g, titulos) : QStringList(), esperadas) << J(messages);
        if (foto && g) KxSaveCheckedShot(b, KxTestFilePath(QString::fromLatin1(foto)), esperadas.first().split(u'|'));
        Tecla(Qt::Key_Return);
        QWidget* efecto = nullptr;
        Esperar([&] { return (efecto = Activa(form.get())) && efecto != b && dynamic_cast<treasury::TqzCA401*>(efecto); });
        CerrarVentana(form.get(), b);
        return dynamic_cast<treasury::TqzCA401*>(efecto) ? efecto : nullptr;
    }
    QStringList Lineas(const QString& numero)
    {
        return Rows(QStringLiteral("SELECT Cuenta, Signo, Importe FROM ZEVAsientosLin WHERE Empresa = %1 AND Ejercicio = 2026 "
                                   "AND Numero = %2 ORDER BY Signo, Cuenta, Importe")
                        .arg(e)
                        .arg(numero));
    }
};

TEST_F(BillsMenu, ABillTypedIsCollectedAndReturnedUnpaidThroughTheMenus)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();

    // 1. F12 and clicks to "Cartera > Cobros > Entrar"; F6; the account
    // fills the name and IBAN; the document and amount typed; Ctrl+G.
    auto* w = dynamic_cast<treasury::TqzCA601*>(Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Cobros"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Efecto a Cobrar"));
    const QString numero = Teclear(w, QStringLiteral("43000001"), QStringLiteral("F-1"), QStringLiteral("121,00"));
    EXPECT_EQ(Muestra(w, QStringLiteral("Nombre")), QStringLiteral("CLIENTE UNO"));
    EXPECT_EQ(Muestra(w, QStringLiteral("CCC")).remove(u' '), QStringLiteral("ES6812345678061234567890"));
    ASSERT_EQ(Rows(QStringLiteral("SELECT Cuenta, Nombre, Documento, ImportePdte, Cancelado FROM Efectos WHERE Empresa = %1 AND Numero = %2")
                       .arg(e)
                       .arg(numero)),
              QStringList{QStringLiteral("43000001|CLIENTE UNO|F-1|121|0")})
        << J(messages);
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("ca601_walk_efecto.png")),
                      {QStringLiteral("CLIENTE UNO"), QStringLiteral("F-1"), QStringLiteral("ES68 1234 5678 0612 3456 7890")});

    // A pending bill: F9 collects it; it cannot be returned unpaid.
    EXPECT_EQ(w->actLiquidar->text(), QStringLiteral("Cobrar / Cancelar"));
    EXPECT_FALSE(w->actImpagado->isEnabled());

    // 2. F9: "Fecha Cobro/Pago" and "Banco" typed in the dialog,
    // "Aceptar"; the bill is collected and the entry shown.
    EXPECT_EQ(Liquidar(w, QStringLiteral("15-03-2026"), "ca401d_walk_cobro.png"), QStringLiteral("Cobrar / Pagar Efecto: F-1"));
    // Collected on the date typed in the dialog, its settlement too.
    const QStringList cobrado = Liquidado(numero, QDate(2026, 3, 15), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    ASSERT_EQ(cobrado.size(), 2) << J(messages);
    EXPECT_TRUE(cobrado[0].startsWith(QStringLiteral("1|3|1|"))) << J(cobrado) << J(messages);
    EXPECT_EQ(cobrado[1], QStringLiteral("1"));
    const QString asientoCobro = cobrado[0].section(u'|', 3);
    EXPECT_EQ(J(Lineas(asientoCobro)), "57200001|D|121|43000001|H|121") << J(messages);
    AsientoMostrado(asientoCobro);
    EXPECT_EQ(w->actLiquidar->text(), QStringLiteral("Descancelar"));
    EXPECT_TRUE(w->actImpagado->isEnabled());

    // 3. "Impagado" of the window's menu: the date, bank and expenses
    // charged to the customer typed; the return's entry shown and the new
    // bill of 126,00 loaded.
    ActivarVentana(form.get(), w);
    QString tituloImpago;
    KxWhenShown<treasury::TqzCA401I>(form.get(), [&](treasury::TqzCA401I* d) {
        Esperar([d] { return DelanteConTeclado(d); });
        tituloImpago = d->Title();
        Fila(d, "Fecha Impago", QStringLiteral("20-03-2026"));
        Fila(d, "Banco", QStringLiteral("1"));
        Fila(d, "Gastos", QStringLiteral("5,00"));
        Fila(d, "Cargar Gastos al Cliente", QStringLiteral("Si"));
        KxSaveCheckedShot(d, KxTestFilePath(QStringLiteral("ca401i_walk_impago.png")),
                          {QStringLiteral("Fecha Impago"), QStringLiteral("Cargar Gastos al Cliente"), QStringLiteral("5,00"), QStringLiteral("62600001")});
        Aceptar(d);
    });
    MenuVentana(w, QStringLiteral("Impagado"));
    Esperar([&] { return !tituloImpago.isEmpty() && dynamic_cast<accounting::TqzZEV521*>(Activa(form.get())); });
    EXPECT_EQ(tituloImpago, QStringLiteral("Impago del Efecto: F-1"));
    const QStringList devuelto = Rows(QStringLiteral("SELECT Situacion, ImpagoAsientoNumero, ImpagoNuevoEfecto FROM Efectos "
                                                     "WHERE Empresa = %1 AND Numero = %2")
                                          .arg(e)
                                          .arg(numero));
    ASSERT_EQ(devuelto.size(), 1) << J(messages);
    ASSERT_EQ(devuelto[0].section(u'|', 0, 0), QStringLiteral("1")) << J(messages);
    const QString asientoImpago = devuelto[0].section(u'|', 1, 1);
    const QString nuevo = devuelto[0].section(u'|', 2, 2);
    // The bank pays back the amount and the expenses; the customer owes both.
    EXPECT_EQ(J(Lineas(asientoImpago)), "43000001|D|5|43000001|D|121|57200001|H|5|57200001|H|121") << J(messages);
    AsientoMostrado(asientoImpago);
    EXPECT_EQ(Rows(QStringLiteral("SELECT ImportePdte, Situacion, Cancelado, ImpagoAnteriorEfecto, Documento FROM Efectos "
                                  "WHERE Empresa = %1 AND Numero = %2")
                       .arg(e)
                       .arg(nuevo)),
              QStringList{QStringLiteral("126|1|0|%1|F-1").arg(numero)});
    ActivarVentana(form.get(), w);
    EXPECT_EQ(Muestra(w, QStringLiteral("Numero")), nuevo);
    EXPECT_EQ(Muestra(w, QStringLiteral("ImportePdte")), QStringLiteral("126,00"));
    EXPECT_EQ(w->actLiquidar->text(), QStringLiteral("Cobrar / Cancelar"));
    EXPECT_FALSE(w->actImpagado->isEnabled());

    // 4. "Imprimir" opens the receipts' window on the bill; Esc closes it.
    messages.clear();
    QString recibos;
    KxWhenShown<treasury::TqzCA621>(form.get(), [&](treasury::TqzCA621* r) {
        recibos = r->windowTitle();
        Tecla(Qt::Key_Escape);
    });
    MenuVentana(w, QStringLiteral("Imprimir"));
    Esperar([&] { return !recibos.isEmpty(); });
    EXPECT_EQ(recibos, QStringLiteral("Impimir Recibos")) << J(messages);
    EXPECT_TRUE(messages.isEmpty()) << J(messages);

    // 5. The new bill found: "Cartera > Cobros > Buscar", its amount
    // "126" typed (the bill returned, of 121,00, is not listed); Enter
    // opens it.
    CerrarVentana(form.get(), w);
    QWidget* encontrado = Buscar("Cobros", QStringLiteral("126"), {QStringLiteral("F-1|CLIENTE UNO|126,00")}, "ca602_walk_nuevo.png");
    ASSERT_NE(encontrado, nullptr) << J(messages);
    EXPECT_EQ(Muestra(encontrado, QStringLiteral("Numero")), nuevo);
    EXPECT_EQ(Muestra(encontrado, QStringLiteral("ImportePdte")), QStringLiteral("126,00"));
}

// A bill to pay typed in "Cartera > Pagos > Entrar" and paid with F9
// ("Pagar / Cancelar"): settled at the moment of the payment, paid on the
// date typed, the payment's entry shown.
TEST_F(BillsMenu, ABillToPayIsPaidThroughTheMenus)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    CuentasQueFalten({{"40", "PROVEEDORES"}, {"400", "PROVEEDORES"}, {"4000", "PROVEEDORES EUROS"}, {"40000001", "PROVEEDOR UNO"}});
    messages.clear();
    auto* w = dynamic_cast<treasury::TqzCA401*>(Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Pagos"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Efecto a Pagar"));
    const QString numero = Teclear(w, QStringLiteral("40000001"), QStringLiteral("C-1"), QStringLiteral("50,00"));
    EXPECT_EQ(Muestra(w, QStringLiteral("Nombre")), QStringLiteral("PROVEEDOR UNO"));
    EXPECT_EQ(w->actLiquidar->text(), QStringLiteral("Pagar / Cancelar"));
    // Bills to pay are never returned unpaid.
    EXPECT_FALSE(w->actImpagado->isEnabled());
    EXPECT_EQ(Liquidar(w, QStringLiteral("16-03-2026")), QStringLiteral("Cobrar / Pagar Efecto: C-1"));
    // Paid on the date typed, settled at the moment of the payment (the
    // walk's clock).
    const QStringList pagado = Liquidado(numero, QDate(2026, 3, 16), QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    ASSERT_EQ(pagado.size(), 2) << J(messages);
    EXPECT_TRUE(pagado[0].startsWith(QStringLiteral("1|3|1|"))) << J(pagado) << J(messages);
    EXPECT_EQ(pagado[1], QStringLiteral("1"));
    const QString asiento = pagado[0].section(u'|', 3);
    EXPECT_EQ(J(Lineas(asiento)), "40000001|D|50|57200001|H|50") << J(messages);
    AsientoMostrado(asiento);
    EXPECT_EQ(w->actLiquidar->text(), QStringLiteral("Descancelar"));
    EXPECT_FALSE(w->actImpagado->isEnabled());
    // F9 again: a bill paid with an entry goes back to pending only when
    // its entry goes; the question offers the entry, shown on "Sí".
    messages.clear();
    ActivarVentana(form.get(), w);
    Tecla(Qt::Key_F9);
    AsientoMostrado(asiento);
    EXPECT_EQ(J(messages), "Efecto Cobrado/Pagado. Si desea Anular el Cobro o el Pago del efecto debera borrar el asiento "
                           "vinculado. ¿Desea ver el Asiento?");
    EXPECT_EQ(J(Liquidado(numero, QDate(2026, 3, 16), QDateTime(QDate(2026, 3, 10), QTime(10, 0)))), J(pagado));
    CerrarVentana(form.get(), w);

    // A bill to pay settled without an entry, found with "Cartera > Pagos >
    // Buscar" ("C-2", Enter), back to pending: F9 ("Descancelar") asks,
    // "Si" clicked and "Aceptar".
    Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Nombre, Documento, NumeroVto, ImporteInicial, ImportePdte, "
                        "FechaFra, FechaVto, FechaCancel, Cancelado, Estado, Situacion) VALUES (%1, 900, 1, '40000001', 'PROVEEDOR UNO', "
                        "'C-2', 1, 30, 30, %2, %2, %2, 1, 1, 0)")
             .arg(e)
             .arg(Fecha(QDate(2026, 3, 2))));
    auto* p = dynamic_cast<treasury::TqzCA401*>(Buscar("Pagos", QStringLiteral("C-2"), {QStringLiteral("C-2|PROVEEDOR UNO|30,00")}));
    ASSERT_NE(p, nullptr) << J(messages);
    EXPECT_EQ(Muestra(p, QStringLiteral("Numero")), QStringLiteral("900"));
    EXPECT_EQ(Muestra(p, QStringLiteral("Documento")), QStringLiteral("C-2"));
    EXPECT_EQ(p->actLiquidar->text(), QStringLiteral("Descancelar"));
    // The program's options dialog on screen, as the program shows it (the
    // walk's message boxes stay answered as Enter would).
    const TkxMessagePresenter mensajes = SetMessagePresenter(nullptr);
    InstallWidgetMessagePresenter();
    SetMessagePresenter(mensajes);
    QString pregunta;
    Cuando<QDialog>(
        form.get(), [](QDialog* d) { return d->findChild<QRadioButton*>(QStringLiteral("rbt1")) != nullptr; },
        [&](QDialog* d) {
            if (auto* m = d->findChild<QLabel*>(QStringLiteral("Message"))) pregunta = m->text();
            Esperar([d] { return DelanteConTeclado(d); });
            QRadioButton* si = d->findChild<QRadioButton*>(QStringLiteral("rbt1"));
            EXPECT_EQ(si->text().trimmed(), QStringLiteral("Si"));
            Clic(si, QPoint(8, si->height() / 2));
            EXPECT_TRUE(si->isChecked());
            Clic(Boton(d, QStringLiteral("Aceptar")));
            EXPECT_FALSE(d->isVisible());
        });
    ActivarVentana(form.get(), p);
    Tecla(Qt::Key_F9);
    Esperar([&] { return !pregunta.isEmpty(); });
    QTest::qWait(50);
    EXPECT_EQ(pregunta, QStringLiteral("Efecto Cancelado ¿Desea volverlo ha dejar como Pendiente?"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado, Estado, CASE WHEN FechaCancel IS NULL THEN 0 ELSE 1 END FROM Efectos "
                                  "WHERE Empresa = %1 AND Documento = 'C-2'")
                       .arg(e)),
              QStringList{QStringLiteral("0|1|0")})
        << J(messages);
    EXPECT_EQ(p->actLiquidar->text(), QStringLiteral("Pagar / Cancelar"));
    SetOptionsPresenter(nullptr);
}

// The windows' designs as the program ships them: the file of each is the
// design the window stores in a database without one, as the export
// writes it.
TEST_F(BillsMenu, TheShippedDesignFilesAreTheWindowsDesigns)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    for (const auto& [entrada, clase, fichero, titulo] :
         {std::tuple{"Cobros", "TqzCA601", "CA601.xml", "Efecto a Cobrar"}, std::tuple{"Pagos", "TqzCA401", "CA401.xml", "Efecto a Pagar"}}) {
        QWidget* w = Menu(form.get(), QStringLiteral("Cartera"), QString::fromLatin1(entrada), QStringLiteral("Entrar"));
        ASSERT_NE(w, nullptr) << entrada;
        QTemporaryDir salida;
        const QString escrito = salida.filePath(QString::fromLatin1(fichero));
        TkxModulesXML().ExportModule(escrito, 1, form->Connection(), QString::fromLatin1(titulo), QStringLiteral("Form"),
                                     QString::fromLatin1(clase));
        QFile nuevo(escrito);
        ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
        const QByteArray bytes = nuevo.readAll();
        EXPECT_TRUE(bytes.contains("DataField = 'ImportePdte'")) << clase;
        const QString enviado = QStringLiteral(KX_DATA_FOLDER "/designs/") + QString::fromLatin1(fichero);
        if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
            QFile f(enviado);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        QFile f(enviado);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << fichero;
        EXPECT_EQ(f.readAll(), bytes) << fichero;
        CerrarVentana(form.get(), w);
    }
}

} // namespace
