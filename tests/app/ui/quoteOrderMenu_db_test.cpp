// A quote typed, converted and served as a new user does it, through the
// menus only, on a new database whose first company the program itself
// made: the user makes a customer and the products and sets the counters
// of quotes, orders and delivery notes; "Ventas > Presupuestos > Entrar"
// opens "Presupuesto Venta", "Nuevo" starts a quote, the customer and ten
// lines are typed and the totals panel shows the totals worked out by
// hand. "Convertir a Pedido..." asks its question in the program's own
// options dialog and opens "Pedido Venta" on the new order; some of its
// quantities to send are lowered and "Crear Albarán..." asks the date of
// the note in "Crear Albarán" and opens "Albarán Venta" on the new note.
// Every link between the three documents is followed with the windows'
// "Ver ..." commands.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxMoney.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "masters/qzParametrosEmpresa.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "sales/ui/qzVE102.h"
#include "sales/ui/qzVE202.h"
#include "sales/ui/qzVE202c.h"
#include "sales/ui/qzVE302.h"

#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }
QString M(const char* text) { return Money::FromSqlText(QString::fromLatin1(text))->ToSqlText(); }

class QuoteOrderMenu : public KxDatedMenuWalk {
protected:
    QuoteOrderMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    void SetUp() override
    {
        KxDatedMenuWalk::SetUp();
        // The questions of the program show in its own options dialog, as
        // when it runs; the message boxes are kept in messages.
        savedOptions = SetOptionsPresenter(nullptr);
        const TkxMessagePresenter keep = SetMessagePresenter(nullptr);
        InstallWidgetMessagePresenter();
        SetMessagePresenter(keep);
        // The incidences of a process are kept in messages too.
        savedIncidences = std::exchange(IncidencesPresenter(), [this](const TkxIncidenceCollection& list, const QString&) {
            for (int i = 0; i < list.Count(); ++i) messages << list.GetItem(i).Text;
        });
    }
    void TearDown() override
    {
        SetOptionsPresenter(savedOptions);
        IncidencesPresenter() = savedIncidences;
        KxDatedMenuWalk::TearDown();
    }

    // What the new user sets up after the program made the company: the
    // customer, the products and, where the new company has none, the
    // counters of quotes (7), orders (8) and delivery notes (9) of series 1.
    void Datos()
    {
        // No stock yet: the serving is not to warn of it.
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("AvisaStockNegativo"), QStringLiteral("0"));
        masters::LoadActiveCompanySettings(form->Connection());
        ClienteContado("Reformas Ebro", 0);
        Productos({{"TOR", "Tornillo 6 mm", "Normal", "0.15"},
                   {"TAC", "Taco nylon", "Normal", "0.08"},
                   {"BRO", "Broca 8 mm", "Normal", "4.25"},
                   {"MAR", "Martillo", "Normal", "12.5"},
                   {"GUA", "Guantes", "Normal", "3.2"},
                   {"ACE", "Aceite 1 l", "Reducido", "6.95"},
                   {"AGU", "Agua 1,5 l", "Reducido", "0.49"}});
        const char* contadores[][2] = {{"7", "P0000"}, {"8", "D0000"}, {"9", "A0000"}};
        for (const auto& c : contadores)
            if (Rows(QStringLiteral("SELECT COUNT(*) FROM Contadores WHERE Empresa = %1 AND Codigo = %2 AND Serie = 1").arg(e).arg(QLatin1String(c[0])))
                == QStringList{QStringLiteral("0")})
                Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, %2, 1, %3, '%4')")
                         .arg(e)
                         .arg(QLatin1String(c[0]), Fecha(QDate(2000, 1, 1)), QLatin1String(c[1])));
    }

    static QString Cab(TkxDataComponent* cab, const char* campo) { return cab->FieldByName(QString::fromLatin1(campo))->AsString(); }
    // The text of a control of the totals panel ("Var" + the amount's name).
    static QString Panel(QWidget* w, const char* nombre)
    {
        const QWidget* c = w->findChild<QWidget*>(QStringLiteral("Var") + QString::fromLatin1(nombre));
        if (!c) return QStringLiteral("<none>");
        if (const auto* e = dynamic_cast<const TkxDBEdit*>(c)) return e->Text();
        return QStringLiteral("<%1>").arg(QString::fromLatin1(c->metaObject()->className()));
    }
    // "Suma Importes", "Importe IVA" and "Total Con IVA": each amount and
    // the text the panel shows of it.
    QStringList Totales(sales::TqzVE200Docs* w)
    {
        QStringList t;
        for (const char* v : {"SumaImportes", "ImporteIVA", "TotalConIVA"})
            t << w->Edicion->Variable(QString::fromLatin1(v)).ToSqlText() << Panel(w, v);
        return t;
    }
    // The lines of a window's grid, in the grid's order: the fields named,
    // separated by a space.
    static QStringList Lineas(TkxDataComponent* lin, std::initializer_list<const char*> campos)
    {
        QStringList filas;
        TDataSet* ds = lin->Query();
        ds->First();
        while (!ds->Eof()) {
            QStringList f;
            for (const char* c : campos) f << ds->FieldByName(QString::fromLatin1(c))->AsString();
            filas << f.join(u' ');
            ds->Next();
        }
        ds->First();
        return filas;
    }
    // The window the last command opened: a sub-window of the main form
    // that was not there before, of type T.
    template <class T>
    T* Nueva(const QList<QMdiSubWindow*>& antes)
    {
        T* nueva = nullptr;
        for (QMdiSubWindow* sub : form->MdiArea()->subWindowList())
            if (!antes.contains(sub))
                if (auto* w = dynamic_cast<T*>(sub->widget())) nueva = w;
        // Maximized as the first one (a window opened while another is
        // maximized is marked so without taking the whole area).
        if (nueva)
            if (auto* sub = qobject_cast<QMdiSubWindow*>(nueva->parentWidget())) {
                sub->showNormal();
                sub->showMaximized();
            }
        QTest::qWait(50);
        return nueva;
    }
    // The user's step (a key, a menu's item) run; the window of type T it
    // opened.
    template <class T>
    T* Abre(const std::function<void()>& paso)
    {
        const QList<QMdiSubWindow*> antes = form->MdiArea()->subWindowList();
        paso();
        QTest::qWait(300);
        return Nueva<T>(antes);
    }
    // An item of the window's menu clicked; the window of type T it opened.
    template <class T>
    T* Ver(QWidget* ventana, const char* item)
    {
        ActivarVentana(form.get(), ventana);
        return Abre<T>([ventana, item] { MenuVentana(ventana, QString::fromUtf8(item)); });
    }
    // A key pressed in the window; the window of type T it opened.
    template <class T>
    T* Tecleando(QWidget* ventana, Qt::Key key, Qt::KeyboardModifiers mods)
    {
        ActivarVentana(form.get(), ventana);
        return Abre<T>([key, mods] { Tecla(key, mods); });
    }

    TkxOptionsPresenter savedOptions;
    TkxIncidencesPresenter savedIncidences;
};

TEST_F(QuoteOrderMenu, AQuoteIsConvertedServedAndEveryLinkOpensItsDocument)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();

    // ---- "Presupuesto Venta": a new quote of ten lines.
    // F12 and clicks to "Ventas > Presupuestos > Entrar"; F6, the customer
    // typed, the lines typed in the grid.
    auto* presupuesto =
        dynamic_cast<sales::TqzVE102*>(Menu(form.get(), QStringLiteral("Ventas"), QStringLiteral("Presupuestos"), QStringLiteral("Entrar")));
    ASSERT_NE(presupuesto, nullptr) << J(messages);
    EXPECT_EQ(presupuesto->Title(), QStringLiteral("Presupuesto Venta"));
    Tecla(Qt::Key_F6);
    TkxDataComponent* cabP = presupuesto->Edicion->Cab();
    ASSERT_EQ(cabP->GetState(), TDataSetState::Insert) << J(messages);
    Escribir(presupuesto, QStringLiteral("VenCliente"), QStringLiteral("1"));
    EXPECT_EQ(Muestra(presupuesto, QStringLiteral("VenNombre")), QStringLiteral("Reformas Ebro")) << J(messages);
    TeclearLineas(presupuesto->Rejilla(), {QStringLiteral("Producto"), QStringLiteral("Cantidad")},
                  {{"TOR", "100"}, {"TAC", "100"}, {"BRO", "3"}, {"MAR", "2"}, {"GUA", "5"},
                   {"ACE", "4"}, {"AGU", "12"}, {"TOR", "50"}, {"BRO", "2"}, {"ACE", "2"}});
    EXPECT_EQ(J(messages), "");
    const QString numPresupuesto = presupuesto->Numero();
    ASSERT_FALSE(numPresupuesto.isEmpty());
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Numero, Estado, VenCliente FROM DocumentosVentasCab WHERE Empresa = %1 AND TipoDoc = 1").arg(e))),
              J({numPresupuesto + QStringLiteral("|0|1")}));
    // By hand, two decimals:
    //   21 %: TOR 100 x 0.15 = 15.00; TAC 100 x 0.08 = 8.00; BRO 3 x 4.25
    //         = 12.75; MAR 2 x 12.50 = 25.00; GUA 5 x 3.20 = 16.00; TOR 50
    //         x 0.15 = 7.50; BRO 2 x 4.25 = 8.50;
    //         base 15 + 8 + 12.75 + 25 + 16 + 7.50 + 8.50 = 92.75
    //   10 %: ACE 4 x 6.95 = 27.80; AGU 12 x 0.49 = 5.88; ACE 2 x 6.95 =
    //         13.90; base 27.80 + 5.88 + 13.90 = 47.58
    //   Suma Importes 92.75 + 47.58 = 140.33
    //   IVA 21 % of 92.75 = 19.4775 -> 19.48; 10 % of 47.58 = 4.758 -> 4.76;
    //   Importe IVA 19.48 + 4.76 = 24.24
    //   Total Con IVA 140.33 + 24.24 = 164.57
    const QStringList totales{M("140.33"), QStringLiteral("140,33"), M("24.24"), QStringLiteral("24,24"), M("164.57"), QStringLiteral("164,57")};
    EXPECT_EQ(Totales(presupuesto), totales);
    EXPECT_EQ(presupuesto->Rejilla()->DataSet()->RecordCount(), 10);
    EXPECT_TRUE(presupuesto->actConvertirAPedido->isEnabled());
    EXPECT_FALSE(presupuesto->actVerPedidoDestino->isEnabled());
    KxSaveShot(presupuesto, "quote_walk_presupuesto.png");

    // ---- "Convertir a Pedido..." (Ctrl+F): the question in the options
    // dialog, "&Si" chosen; "Pedido Venta" opens on the new order.
    QString pregunta;
    KxWhenShown<QDialog>(form.get(), [&](QDialog* d) {
        pregunta = d->windowTitle();
        if (const auto* m = d->findChild<QLabel*>(QStringLiteral("Message"))) pregunta += u'|' + m->text();
        for (const QRadioButton* r : d->findChildren<QRadioButton*>()) pregunta += u'|' + r->text().trimmed() + (r->isChecked() ? QStringLiteral("*") : QString());
        Clic(d->findChild<QRadioButton*>(QStringLiteral("rbt0")));
        Clic(d->findChild<QPushButton*>(QStringLiteral("OK")));
    });
    auto* pedido = Tecleando<sales::TqzVE202>(presupuesto, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(pregunta, QString::fromUtf8("Convertir a Pedido|¿Confirma el Pedidos de este Presupuesto?|&Si*|&No"));
    ASSERT_NE(pedido, nullptr) << J(messages);
    EXPECT_EQ(J(messages), "");
    const QStringList pedidos = Rows(QStringLiteral("SELECT Numero FROM DocumentosVentasCab WHERE Empresa = %1 AND TipoDoc = 2").arg(e));
    ASSERT_EQ(pedidos.size(), 1);
    const QString numPedido = pedidos.first();
    EXPECT_EQ(pedido->Title(), QStringLiteral("Pedido Venta"));
    EXPECT_EQ(pedido->Numero(), numPedido);
    EXPECT_EQ(Cab(pedido->Edicion->Cab(), "PresupuestoOrigen"), numPresupuesto);
    EXPECT_EQ(pedido->Rejilla()->DataSet()->RecordCount(), 10);
    EXPECT_EQ(Lineas(pedido->Edicion->Lin(), {"Producto", "Cantidad"}),
              (QStringList{"TOR 100", "TAC 100", "BRO 3", "MAR 2", "GUA 5", "ACE 4", "AGU 12", "TOR 50", "BRO 2", "ACE 2"}));
    EXPECT_EQ(Totales(pedido), totales);
    KxSaveShot(pedido, "quote_walk_pedido.png");
    // The quote is in history, naming its order.
    EXPECT_EQ(presupuesto->Numero(), numPresupuesto);
    EXPECT_EQ(Cab(cabP, "Estado"), QStringLiteral("1"));
    EXPECT_EQ(cabP->FieldByName(QStringLiteral("Estado"))->DisplayText(), QString::fromUtf8("Histórico"));
    EXPECT_EQ(Cab(cabP, "PresupuestoOrigen"), numPedido);
    EXPECT_FALSE(presupuesto->actConvertirAPedido->isEnabled());
    EXPECT_TRUE(presupuesto->actVerPedidoDestino->isEnabled());

    // ---- The order sends less than ordered of three lines: TOR 60 of
    // 100, MAR nothing of 2, ACE 1 of 4; a click on the line's cell, the
    // quantity typed over, Down stores it.
    const struct {
        int fila;
        const char* enviar;
    } envios[] = {{0, "60"}, {3, "0"}, {5, "1"}};
    for (const auto& en : envios) {
        ClicCelda(pedido->Rejilla(), en.fila, QStringLiteral("CantAEnviar"));
        if (!pedido->Rejilla()->EditorMode()) Tecla(Qt::Key_F2);
        Tecla(Qt::Key_A, Qt::ControlModifier);
        Teclear(QString::fromLatin1(en.enviar));
        Tecla(Qt::Key_Down);
    }
    EXPECT_EQ(J(messages), "");

    // ---- "Crear Albarán..." (Ctrl+F): "Crear Albarán" proposes today's
    // date; the 11th is typed and accepted; "Albarán Venta" opens on the
    // new note.
    QString fecha;
    KxWhenShown<sales::TqzVE202c>(form.get(), [&](sales::TqzVE202c* d) {
        fecha = d->Title() + u'|' + d->GetFechaAlbaran().toString(Qt::ISODate);
        KxSaveShot(d, "quote_walk_crear_albaran.png");
        EscribirFila(d->OptionSheet, d->OptionSheet->NodeByName(QStringLiteral("FechaAlb")), QStringLiteral("11/03/2026"));
        Clic(d->btnOk);
    });
    auto* albaran = Tecleando<sales::TqzVE302>(pedido, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(fecha, QString::fromUtf8("Crear Albarán|2026-03-10"));
    ASSERT_NE(albaran, nullptr) << J(messages);
    EXPECT_EQ(J(messages), "");
    const QStringList notas = Rows(QStringLiteral("SELECT Numero FROM AlbaranesVentasCab WHERE Empresa = %1").arg(e));
    ASSERT_EQ(notas.size(), 1);
    const QString numAlbaran = notas.first();
    EXPECT_EQ(albaran->Title(), QString::fromUtf8("Albarán Venta"));
    EXPECT_EQ(albaran->Numero(), numAlbaran);
    TkxDataComponent* cabA = albaran->Edicion->Cab();
    EXPECT_EQ(cabA->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date(), QDate(2026, 3, 11));
    EXPECT_EQ(Cab(cabA, "NumPedido"), numPedido);
    EXPECT_EQ(Cab(cabA, "NumPresupuesto"), numPresupuesto);
    // The note has what was sent: every line but MAR, whose quantity to send
    // was 0.
    EXPECT_EQ(Lineas(albaran->Edicion->Lin(), {"Producto", "Cantidad"}),
              (QStringList{"TOR 60", "TAC 100", "BRO 3", "GUA 5", "ACE 1", "AGU 12", "TOR 50", "BRO 2", "ACE 2"}));
    // Its totals by hand: 21 % base 60 x 0.15 + 8.00 + 12.75 + 16.00 + 7.50
    // + 8.50 = 61.75, VAT 12.9675 -> 12.97; 10 % base 1 x 6.95 + 5.88 +
    // 13.90 = 26.73, VAT 2.673 -> 2.67; Suma Importes 88.48, Importe IVA
    // 15.64, Total 104.12.
    QStringList totalesNota;
    for (const char* v : {"SumaImportes", "ImporteIVA", "TotalAlbaranConIVA"})
        totalesNota << albaran->Edicion->Variable(QString::fromLatin1(v)).ToSqlText();
    EXPECT_EQ(totalesNota, (QStringList{M("88.48"), M("15.64"), M("104.12")}));
    // The new company keeps the served orders as history: every line
    // stays, pending = ordered - sent and the next quantity to send =
    // pending: TOR 100 - 60 = 40, MAR 2 - 0 = 2, ACE 4 - 1 = 3, the others
    // 0; the amount is that of what is pending: 40 x 0.15 = 6.00, 2 x 12.50
    // = 25.00, 3 x 6.95 = 20.85, the others 0. Something is still pending,
    // so the order stays in edition, naming its note.
    EXPECT_EQ(pedido->Numero(), numPedido);
    EXPECT_EQ(Lineas(pedido->Edicion->Lin(), {"Producto", "Cantidad", "CantEnviada", "CantAEnviar", "Importe"}),
              (QStringList{"TOR 40 60 40 6", "TAC 0 100 0 0", "BRO 0 3 0 0", "MAR 2 0 2 25", "GUA 0 5 0 0", "ACE 3 1 3 20.85",
                           "AGU 0 12 0 0", "TOR 0 50 0 0", "BRO 0 2 0 0", "ACE 0 2 0 0"}));
    EXPECT_EQ(Cab(pedido->Edicion->Cab(), "Estado"), QStringLiteral("0"));
    EXPECT_EQ(Cab(pedido->Edicion->Cab(), "NumAlbaran"), numAlbaran);

    // ---- Every link through the windows' "Ver ..." commands.
    auto* destino = Ver<sales::TqzVE202>(presupuesto, "Ver Pedido Destino");
    ASSERT_NE(destino, nullptr) << J(messages);
    EXPECT_EQ(destino->Numero(), numPedido);
    auto* origen = Ver<sales::TqzVE102>(pedido, "Ver Presupuesto Origen");
    ASSERT_NE(origen, nullptr) << J(messages);
    EXPECT_EQ(origen->Numero(), numPresupuesto);
    auto* pedidoDeNota = Ver<sales::TqzVE202>(albaran, "Ver Pedido Origen");
    ASSERT_NE(pedidoDeNota, nullptr) << J(messages);
    EXPECT_EQ(pedidoDeNota->Numero(), numPedido);
    auto* presupuestoDeNota = Ver<sales::TqzVE102>(albaran, "Ver Presupuesto Origen");
    ASSERT_NE(presupuestoDeNota, nullptr) << J(messages);
    EXPECT_EQ(presupuestoDeNota->Numero(), numPresupuesto);
    EXPECT_EQ(J(messages), "");
}

} // namespace
