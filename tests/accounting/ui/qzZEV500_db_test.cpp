// The chart of accounts window on both backends, offscreen, opened by class
// name as the menu opens it: the tree of groups without the codes whose
// parent is missing; the type-ahead search (a number as a code prefix,
// "43.1" as its sub-account, text in either mode over the five columns with
// the user's "%" and "_" taken literally), "Estatus"; Enter and the list's
// keys; the card and the other windows asked for by class name with their
// link; the refusals; the chart exported and imported again through the
// window's menu with a temporary file; the settings kept per user and for
// all users. Pictures of the tree and of the list after a search are saved.
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVCuentas.h"
#include "accounting/ui/accountingUiLibrary.h"
#include "accounting/ui/qzZEV500.h"
#include "accounting/ui/qzZEV511I.h"
#include "accounting/ui/qzZEV531.h"
#include "accounting/pcExtracto.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/ui/kxVentanasContables.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

using accounting::TqzZEV500;

// A window asked for by class name, as the chart window left it.
struct TPedida {
    QString clase;
    QObject* caller = nullptr;
    QString inputKind;
    Variant input;
    QString command;
    bool modal = false;
};

// Stands for the windows the chart opens: it tells what its link holds
// when it shows; a modal show closes at once (after `alCerrar`, which may
// write the link's result).
class TVentanaPrueba : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    std::function<void(TVentanaPrueba*)> alMostrar;
    std::function<void(TVentanaPrueba*)> alCerrar;

protected:
    void showEvent(QShowEvent* event) override
    {
        TkxModuleForm::showEvent(event);
        if (alMostrar) alMostrar(this);
        alMostrar = nullptr;
        if (!InModalLoop()) return;
        QTimer::singleShot(0, this, [this] {
            if (alCerrar) alCerrar(this);
            SetModalResult(1);
        });
    }
};

// Code and title of the chart: groups of 5 levels, 8-digit sub-accounts;
// 4310 has no 431 above it.
const std::pair<const char*, const char*> kCuentas[] = {
    {"4", "ACREEDORES Y DEUDORES"},
    {"43", "CLIENTES"},
    {"430", "CLIENTES"},
    {"4300", "CLIENTES EUROS"},
    {"4310", "EFECTOS EN CARTERA"},
    {"44", "DEUDORES VARIOS"},
    {"5", "CUENTAS FINANCIERAS"},
    {"57", "TESORERIA"},
    {"572", "BANCOS"},
    {"5720", "BANCOS EUROS"},
    {"57200001", "BANCO DEL SUR"},
    {"43000001", "JUAN GARCIA LOPEZ"},
    {"43000002", "LOPEZ GARCIA JUAN"},
    {"43000003", "FERRETERIA 50% SOL"},
    {"43000004", "TALLERES PEREZ"},
    {"43000005", "DISTRIBUCIONES NORTE"},
    {"43000006", "HERMANOS RUIZ"},
    {"43000007", "SUMINISTROS 50 SA"},
    {"43000010", "AB_C SL"},
    {"43000011", "ABXC SL"},
};

class ChartWindow : public TkxVentanasContablesTest {
protected:
    void SetUp() override
    {
        MainWindowSize = QSize(1000, 600);
        TkxVentanasContablesTest::SetUp();
        KxPointSettingsAtTestDatabase(db);
        for (int ejercicio : {2025, 2026})
            Exec(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) VALUES (1, %1, 0)").arg(ejercicio));
        for (const auto& [cuenta, titulo] : kCuentas)
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (1, '%1', '%2', 0)")
                     .arg(QLatin1String(cuenta), QLatin1String(titulo)));
        Exec(QStringLiteral("UPDATE ZEVCuentas SET Estatus = 1 WHERE Cuenta = '43000003'"));
        Exec(QStringLiteral("UPDATE ZEVCuentas SET NombreComercial = 'Garcia Lopez Motor' WHERE Cuenta = '43000004'"));
        Exec(QStringLiteral("UPDATE ZEVCuentas SET LibreTexto1 = 'antes garcia-lopez' WHERE Cuenta = '43000005'"));
        Exec(QStringLiteral("UPDATE ZEVCuentas SET LibreTexto2 = 'ver GARCIA LOPEZ', NIF = 'B12345674' WHERE Cuenta = '43000006'"));
        // Another company's account is never listed.
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (2, '43000099', 'GARCIA LOPEZ OTRA', 0)"));
    }

    // The chart window as the menu opens it, its other windows recorded.
    TqzZEV500* Abrir()
    {
        auto* w = Open<TqzZEV500>(QStringLiteral("TqzZEV500"));
        if (!w) return nullptr;
        w->CrearModulo = [this](const QString& clase, QObject* caller) -> TkxModuleForm* {
            auto* v = new TVentanaPrueba(caller);
            v->SetClassName(clase);
            v->AfterConstruction();
            v->alMostrar = [this, clase, caller](TVentanaPrueba* shown) {
                TPedida p;
                p.clase = clase;
                p.caller = caller;
                p.inputKind = shown->Link().InputKind();
                p.input = shown->Link().InputValue;
                p.command = shown->Link().Command;
                p.modal = shown->InModalLoop();
                pedidas << p;
            };
            if (clase == QLatin1String("TqzZEV511") && alta) v->alCerrar = alta;
            return v;
        };
        return w;
    }
    // What each window asked for found on its link when it showed.
    const QList<TPedida>& Pedidas() const { return pedidas; }
    static QStringList Columnas(TqzZEV500* w)
    {
        QStringList out;
        for (int i = 0; i < w->gridQuery->Columns().Count(); ++i) out << w->gridQuery->Columns()[i]->FieldName();
        return out;
    }
    static QStringList Listadas(TqzZEV500* w) { return KxCuentasListadas(w); }
    static void Teclear(TqzZEV500* w, const QString& text) { KxTeclearBusqueda(w, text); }
    // The tree, one line per node, indented one blank per level.
    static QStringList Arbol(const QTreeWidget* tree)
    {
        QStringList out;
        std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int level) {
            out << QString(level, u' ') + item->text(0);
            for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), level + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
        return out;
    }
    // An action run as the menu runs it: its refusal goes to the message box.
    static void Disparar(QAction* action)
    {
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        QTest::qWait(50);
    }
    QStringList Cuentas(const QString& where = QString())
    {
        return Rows(QStringLiteral("SELECT Cuenta, Titulo FROM ZEVCuentas WHERE Empresa = 1 %1 ORDER BY Cuenta").arg(where));
    }

    QList<TPedida> pedidas;
    std::function<void(TVentanaPrueba*)> alta;
};

// Lists compared as one text, readable when they differ.
std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

const QStringList kTodas43{"43",       "430",      "4300",     "43000001", "43000002", "43000003", "43000004",
                           "43000005", "43000006", "43000007", "43000010", "43000011", "4310"};

TEST_F(ChartWindow, TheTreeHoldsTheGroupsWhoseParentsExist)
{
    auto* w = Abrir();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Plan Contable"));
    EXPECT_TRUE(IsModuleClassRegistered(QStringLiteral("TqzZEV500pc")));
    EXPECT_EQ(J(Arbol(w->TreeView)), J((QStringList{"4 ACREEDORES Y DEUDORES", " 43 CLIENTES", "  430 CLIENTES", "   4300 CLIENTES EUROS",
                                               " 44 DEUDORES VARIOS", "5 CUENTAS FINANCIERAS", " 57 TESORERIA", "  572 BANCOS",
                                               "   5720 BANCOS EUROS"})));
    EXPECT_FALSE(w->ListaAbierta());

    // A click in the tree lists the group.
    QTreeWidgetItem* n43 = w->TreeView->topLevelItem(0)->child(0);
    w->TreeView->setCurrentItem(n43);
    emit w->TreeView->itemClicked(n43, 0);
    EXPECT_EQ(w->edtTexto->text(), QStringLiteral("43"));
    EXPECT_EQ(J(Listadas(w)), J(kTodas43));
    // (Every show loads the tree again.)
    if (QMdiSubWindow* sub = w->SubWindow()) sub->showMaximized();
    QApplication::processEvents();
    w->TreeView->expandAll();
    w->TreeView->setCurrentItem(w->TreeView->topLevelItem(0)->child(0)->child(0));
    Screenshot(QStringLiteral("zev500_arbol"));

    // A group added later appears when the window is refreshed.
    Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (1, '431', 'EFECTOS', 0)"));
    w->ExecuteCommand(4);
    EXPECT_TRUE(Arbol(w->TreeView).contains(QStringLiteral("   4310 EFECTOS EN CARTERA")));
}

TEST_F(ChartWindow, TheSearchListsCodesByPrefixAndTextInEitherMode)
{
    auto* w = Abrir();
    ASSERT_NE(w, nullptr);
    // Nothing is searched while typing; 250 ms after the key is released it is.
    w->edtTexto->setFocus();
    QTest::keyClicks(w->edtTexto, QStringLiteral("43"));
    EXPECT_FALSE(w->ListaAbierta());
    QTest::qWait(400);
    EXPECT_EQ(J(Listadas(w)), J(kTodas43));

    struct TCaso {
        const char* texto;
        accounting::TModoBusquedaCuentas modo;
        TqzZEV500::TEstatus estatus;
        QStringList cuentas;
    };
    const auto E = accounting::TModoBusquedaCuentas::EmpiezaPor;
    const auto C = accounting::TModoBusquedaCuentas::CualquierPosicion;
    const TCaso casos[] = {
        {"43.1", E, TqzZEV500::Todas, {"43000001"}},
        {"572", C, TqzZEV500::Todas, {"572", "5720", "57200001"}},
        // Title, trade name, free texts: both words in that order.
        {"garcia lopez", C, TqzZEV500::Todas, {"43000001", "43000004", "43000005", "43000006"}},
        {"garcia lopez", E, TqzZEV500::Todas, {"43000004"}},
        {"lopez", E, TqzZEV500::Todas, {"43000002"}},
        {"b1234", E, TqzZEV500::Todas, {"43000006"}},
        {"juan*lopez", E, TqzZEV500::Todas, {"43000001"}},
        // The user's "%" and "_" are plain characters.
        {"50%", C, TqzZEV500::Todas, {"43000003"}},
        {"ab_c", E, TqzZEV500::Todas, {"43000010"}},
        {"43", E, TqzZEV500::SoloBajas, {"43000003"}},
        {"43", E, TqzZEV500::SoloActivas,
         {"43", "430", "4300", "43000001", "43000002", "43000004", "43000005", "43000006", "43000007", "43000010", "43000011", "4310"}},
        {"   ", E, TqzZEV500::Todas, {}},
    };
    for (const TCaso& c : casos) {
        w->SetModoBusqueda(c.modo);
        w->SetEstatus(c.estatus);
        Teclear(w, QString::fromUtf8(c.texto));
        EXPECT_EQ(J(Listadas(w)), J(c.cuentas)) << c.texto;
    }
    EXPECT_FALSE(w->ListaAbierta()); // a blank text closes the list

    // Folding the options searches the box's text again.
    Teclear(w, QStringLiteral("5720"));
    w->AlternarOpciones();
    EXPECT_TRUE(w->OpcionesAbiertas());
    w->edtTexto->setText(QStringLiteral("44"));
    w->AlternarOpciones();
    EXPECT_FALSE(w->OpcionesAbiertas());
    EXPECT_EQ(J(Listadas(w)), "44");
    // A change of an option searches the current text again.
    w->SetEstatus(TqzZEV500::Todas);
    Teclear(w, QStringLiteral("43"));
    w->SetEstatus(TqzZEV500::SoloBajas);
    EXPECT_EQ(J(Listadas(w)), J(QStringList{"43000003"}));
    w->SetEstatus(TqzZEV500::Todas);

    Teclear(w, QStringLiteral("garcia"));
    w->SetModoBusqueda(C);
    EXPECT_EQ(J(Listadas(w)), J((QStringList{"43000001", "43000002", "43000004", "43000005", "43000006"})));
    if (QMdiSubWindow* sub = w->SubWindow()) sub->showMaximized();
    Screenshot(QStringLiteral("zev500_lista"));
}

TEST_F(ChartWindow, EnterAndTheListsKeysOpenTheCardOrGoToTheSearchBox)
{
    auto* w = Abrir();
    ASSERT_NE(w, nullptr);
    // Enter on a changed text searches it at once.
    w->edtTexto->setFocus();
    QTest::keyClicks(w->edtTexto, QStringLiteral("4300"));
    QTest::keyClick(w->edtTexto, Qt::Key_Return);
    EXPECT_EQ(J(Listadas(w)), J((QStringList{"4300", "43000001", "43000002", "43000003", "43000004", "43000005", "43000006",
                                        "43000007", "43000010", "43000011"})));
    EXPECT_TRUE(pedidas.isEmpty());
    // Keys of the box move the list.
    QTest::keyClick(w->edtTexto, Qt::Key_Down);
    QTest::keyClick(w->edtTexto, Qt::Key_Down);
    EXPECT_EQ(w->CuentaSeleccionada(), QStringLiteral("43000002"));
    QTest::keyClick(w->edtTexto, Qt::Key_End);
    EXPECT_EQ(w->CuentaSeleccionada(), QStringLiteral("43000011"));
    QTest::keyClick(w->edtTexto, Qt::Key_Up);
    EXPECT_EQ(w->CuentaSeleccionada(), QStringLiteral("43000010"));
    QTest::keyClick(w->edtTexto, Qt::Key_Home);
    EXPECT_EQ(w->CuentaSeleccionada(), QStringLiteral("4300"));
    // The navigation commands move the list too.
    w->ExecuteCommand(10);
    EXPECT_EQ(w->CuentaSeleccionada(), QStringLiteral("43000011"));
    w->ExecuteCommand(8);
    EXPECT_EQ(w->CuentaSeleccionada(), QStringLiteral("43000010"));
    w->ExecuteCommand(7);
    EXPECT_EQ(w->CuentaSeleccionada(), QStringLiteral("4300"));
    w->ExecuteCommand(9);
    EXPECT_EQ(w->CuentaSeleccionada(), QStringLiteral("43000001"));
    // Enter on the unchanged text opens the selected account's card.
    QTest::keyClick(w->edtTexto, Qt::Key_Return);
    ASSERT_EQ(Pedidas().size(), 1);
    EXPECT_EQ(Pedidas()[0].clase, QStringLiteral("TqzZEV511"));
    EXPECT_EQ(Pedidas()[0].input.ToString(), QStringLiteral("43000001"));
    EXPECT_EQ(Pedidas()[0].inputKind, QStringLiteral("PK"));
    // The list stands on the account again after the card closed.
    EXPECT_EQ(w->CuentaSeleccionada(), QStringLiteral("43000001"));

    // Enter and a double click in the list open the card too.
    w->IrACuenta(QStringLiteral("43000005"));
    QTest::keyClick(w->gridQuery, Qt::Key_Return);
    w->gridQuery->OnDblClick(w->gridQuery);
    ASSERT_EQ(Pedidas().size(), 3);
    EXPECT_EQ(Pedidas()[1].input.ToString(), QStringLiteral("43000005"));
    EXPECT_EQ(Pedidas()[2].input.ToString(), QStringLiteral("43000005"));

    // A character typed in the list goes to the box in place of its text
    // and is searched after the pause; Backspace empties the box.
    w->gridQuery->setFocus();
    QTest::keyClick(w->gridQuery, Qt::Key_5);
    EXPECT_EQ(w->edtTexto->text(), QStringLiteral("5"));
    EXPECT_TRUE(w->edtTexto->hasFocus() || QApplication::focusWidget() == nullptr);
    QTest::qWait(400);
    EXPECT_EQ(J(Listadas(w)), J((QStringList{"5", "57", "572", "5720", "57200001"})));
    QTest::keyClick(w->gridQuery, Qt::Key_Backspace);
    EXPECT_EQ(w->edtTexto->text(), QString());
}

TEST_F(ChartWindow, TheMenuOpensItsWindowsByClassNameAndOnlyForSubaccountsWhereAsked)
{
    auto* w = Abrir();
    ASSERT_NE(w, nullptr);
    Teclear(w, QStringLiteral("4300"));
    // "Extracto" and "Cartera" on a group: the information box, nothing opened.
    for (QAction* a : {w->actExtracto, w->actCartera}) Disparar(a);
    EXPECT_EQ(J(asked), J((QStringList{"Esta opción solo és valida para las subcuentas", "Esta opción solo és valida para las subcuentas"})));
    EXPECT_TRUE(pedidas.isEmpty());
    // "Saldos" takes any level: the last year created against the one before.
    Disparar(w->actSaldos);
    ASSERT_EQ(Pedidas().size(), 1);
    EXPECT_EQ(Pedidas()[0].clase, QStringLiteral("TqzZEV511S"));
    const VariantList saldos = Pedidas()[0].input.ToArray();
    ASSERT_EQ(saldos.size(), 4);
    EXPECT_EQ(saldos[0].ToString(), QStringLiteral("4300"));
    EXPECT_EQ(saldos[1].ToInt(), 2026);
    EXPECT_EQ(saldos[2].ToInt(), 2025);
    EXPECT_EQ(saldos[3].ToString(), QStringLiteral("S"));

    asked.clear();
    w->IrACuenta(QStringLiteral("43000002"));
    Disparar(w->actExtracto);
    Disparar(w->actCartera);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    ASSERT_EQ(Pedidas().size(), 3);
    EXPECT_EQ(Pedidas()[1].clase, QStringLiteral("TqzZEV531"));
    EXPECT_EQ(Pedidas()[1].input.ToString(), QStringLiteral("43000002"));
    EXPECT_EQ(Pedidas()[1].inputKind, QStringLiteral("PK"));
    EXPECT_EQ(Pedidas()[2].clase, QStringLiteral("TqzZEV511R"));
    EXPECT_EQ(Pedidas()[2].input.ToString(), QStringLiteral("43000002"));
    EXPECT_EQ(Pedidas()[2].caller, static_cast<QObject*>(w->dcCuentas));

    // Without the test's stand-ins the factory opens the statement on the
    // sub-account.
    asked.clear();
    w->CrearModulo = [](const QString& clase, QObject* caller) { return CreateModule(clase, caller); };
    Disparar(w->actExtracto);
    QApplication::processEvents();
    EXPECT_TRUE(asked.isEmpty()) << J(asked);
    accounting::TqzZEV531* extracto = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* e = qobject_cast<accounting::TqzZEV531*>(widget)) extracto = e;
    ASSERT_NE(extracto, nullptr);
    EXPECT_EQ(extracto->Extracto->Cuenta(), QStringLiteral("43000002"));
}

TEST_F(ChartWindow, ANewAccountIsProposedAsTheNextFreeSubaccountOfTheGroup)
{
    auto* w = Abrir();
    ASSERT_NE(w, nullptr);
    alta = [this](TVentanaPrueba* card) {
        const QString cuenta = card->Link().InputValue.ToString();
        try {
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (1, '%1', 'NUEVA', 0)").arg(cuenta));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the card could not save " << cuenta.toStdString() << ": " << e.what();
            return;
        }
        card->Link().ResultValue = Variant(cuenta);
    };
    Teclear(w, QStringLiteral("garcia"));
    w->IrACuenta(QStringLiteral("43000002"));
    Disparar(w->actInsertar);
    ASSERT_EQ(Pedidas().size(), 1);
    EXPECT_EQ(Pedidas()[0].clase, QStringLiteral("TqzZEV511"));
    EXPECT_EQ(Pedidas()[0].command, QStringLiteral("NuevaCuenta"));
    // 43000011 is the highest of 4300.
    EXPECT_EQ(Pedidas()[0].input.ToString(), QStringLiteral("43000012"));
    EXPECT_EQ(w->edtTexto->text(), QStringLiteral("43000012"));
    EXPECT_EQ(J(Listadas(w)), J(QStringList{"43000012"}));

    // From the bank: 57200002; the command "new" does the same.
    Teclear(w, QStringLiteral("5720"));
    w->IrACuenta(QStringLiteral("57200001"));
    w->ExecuteCommand(0);
    ASSERT_EQ(Pedidas().size(), 2);
    EXPECT_EQ(Pedidas()[1].input.ToString(), QStringLiteral("57200002"));
    EXPECT_EQ(J(Listadas(w)), J(QStringList{"57200002"}));

    // A card closed without saving leaves the search as it was.
    alta = nullptr;
    w->ExecuteCommand(0);
    ASSERT_EQ(Pedidas().size(), 3);
    EXPECT_EQ(w->edtTexto->text(), QStringLiteral("57200002"));
}

TEST_F(ChartWindow, AnAccountWithAccountsBelowIsNotDeleted)
{
    auto* w = Abrir();
    ASSERT_NE(w, nullptr);
    Teclear(w, QStringLiteral("43"));
    const QStringList antes = Cuentas();
    w->IrACuenta(QStringLiteral("430"));
    Disparar(w->actBorrar);
    EXPECT_EQ(J(asked), J((QStringList{"Borrar la Cuenta: 430 CLIENTES", "No es posible borrar esta cuenta porque tiene subcuentas"})));
    EXPECT_EQ(J(Cuentas()), J(antes));

    // Declined: nothing happens.
    asked.clear();
    w->IrACuenta(QStringLiteral("43000002"));
    answers = {mrNo};
    Disparar(w->actBorrar);
    EXPECT_EQ(J(asked), J(QStringList{"Borrar la Cuenta: 43000002 LOPEZ GARCIA JUAN"}));
    EXPECT_EQ(J(Cuentas()), J(antes));

    // A sub-account goes; the list stands on the account before it.
    asked.clear();
    w->ExecuteCommand(2);
    EXPECT_EQ(J(asked), J(QStringList{"Borrar la Cuenta: 43000002 LOPEZ GARCIA JUAN"}));
    EXPECT_EQ(Cuentas(QStringLiteral("AND Cuenta LIKE '4300000%'")),
              (QStringList{"43000001|JUAN GARCIA LOPEZ", "43000003|FERRETERIA 50% SOL", "43000004|TALLERES PEREZ",
                           "43000005|DISTRIBUCIONES NORTE", "43000006|HERMANOS RUIZ", "43000007|SUMINISTROS 50 SA"}));
    EXPECT_FALSE(Listadas(w).contains(QStringLiteral("43000002")));
    EXPECT_EQ(w->CuentaSeleccionada(), QStringLiteral("43000001"));
}

TEST_F(ChartWindow, TheChartGoesToAFileAndComesBackThroughTheMenu)
{
    auto* w = Abrir();
    ASSERT_NE(w, nullptr);
    // The dialogs are the program's own.
    w->CrearModulo = [](const QString& clase, QObject* caller) { return CreateModule(clase, caller); };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fichero = dir.filePath(QStringLiteral("plan.txt"));
    // Fills the dialog's file row and presses its start button once it shows.
    QString titulo;
    const auto rellenar = [&] {
        auto* timer = new QTimer(w);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            for (QWidget* top : QApplication::allWidgets())
                if (auto* d = dynamic_cast<accounting::TqzZEV511E*>(top); d && d->isVisible() && d->InModalLoop()) {
                    timer->deleteLater();
                    timer->stop();
                    titulo = d->Title();
                    d->FileRow()->SetValue(Variant(fichero));
                    d->RunButton(d->btnStart);
                    // A declined import leaves the dialog open.
                    if (d->isVisible()) d->close();
                    return;
                }
        });
        timer->start();
    };
    const QStringList antes = Cuentas();
    rellenar();
    Disparar(w->actExportar);
    EXPECT_EQ(titulo, QStringLiteral("Exportar Cuentas"));
    EXPECT_EQ(J(asked), J(QStringList{QStringLiteral("Exportación Fianlizada")}));
    ASSERT_TRUE(QFile::exists(fichero));
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readLine().startsWith("[ZEV CUENTAS]\t1.0"));
    f.close();

    // Changed and lost accounts come back from the file; the tree follows.
    Exec(QStringLiteral("DELETE FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta IN ('44', '43000007')"));
    Exec(QStringLiteral("UPDATE ZEVCuentas SET Titulo = 'OTRO' WHERE Empresa = 1 AND Cuenta = '43000001'"));
    w->ExecuteCommand(4);
    EXPECT_FALSE(Arbol(w->TreeView).contains(QStringLiteral(" 44 DEUDORES VARIOS")));
    asked.clear();
    titulo.clear();
    rellenar();
    Disparar(w->actImportar);
    EXPECT_EQ(titulo, QStringLiteral("Importar Cuentas"));
    EXPECT_EQ(J(asked), J((QStringList{QStringLiteral("¿Confirma que desea importar las cuentas?\r\n\r\nNOTA: Las cuentas actuales "
                                                 "seran substituidas por las cuentas que contenga el fichero"),
                                  QStringLiteral("Importación Finalizada")})));
    EXPECT_EQ(J(Cuentas()), J(antes));
    EXPECT_TRUE(Arbol(w->TreeView).contains(QStringLiteral(" 44 DEUDORES VARIOS")));

    // Declined: nothing is read.
    Exec(QStringLiteral("UPDATE ZEVCuentas SET Titulo = 'OTRO' WHERE Empresa = 1 AND Cuenta = '43000001'"));
    asked.clear();
    answers = {mrNo};
    rellenar();
    Disparar(w->actImportar);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(Cuentas().contains(QStringLiteral("43000001|OTRO")));
}

TEST_F(ChartWindow, TheSearchAndTheTreeWidthAreKeptPerUserAndTheModeForAll)
{
    auto* w = Abrir();
    ASSERT_NE(w, nullptr);
    w->SetModoBusqueda(accounting::TModoBusquedaCuentas::CualquierPosicion);
    Teclear(w, QStringLiteral("43.1"));
    w->Splitter->setSizes({260, 600});
    const int ancho = w->AnchoArbol();
    EXPECT_EQ(ancho, 260);
    // The list's columns: "Cuenta;Titulo" at first; the user's are kept.
    EXPECT_EQ(J(Columnas(w)), "Cuenta|Titulo");
    SetGridColumns(QStringLiteral("Cuenta;Titulo;Estatus"), w->gridQuery);
    w->gridQuery->OnLayoutChanged(w->gridQuery);
    w->close();
    FlushDeletes();

    w = Abrir();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->edtTexto->text(), QStringLiteral("43.1"));
    EXPECT_EQ(J(Listadas(w)), J(QStringList{"43000001"}));
    EXPECT_EQ(w->AnchoArbol(), ancho);
    EXPECT_EQ(J(Columnas(w)), "Cuenta|Titulo|Estatus");
    EXPECT_EQ(w->ModoBusqueda(), accounting::TModoBusquedaCuentas::CualquierPosicion);
    w->close();
    FlushDeletes();

    // Another user: the mode is shared, the text and the width are not.
    Session().CurrentUserNumber = 6;
    w = Abrir();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ModoBusqueda(), accounting::TModoBusquedaCuentas::CualquierPosicion);
    EXPECT_EQ(w->edtTexto->text(), QString());
    EXPECT_FALSE(w->ListaAbierta());
    EXPECT_EQ(w->AnchoArbol(), 190);
}

} // namespace
