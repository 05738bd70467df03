// The account card and its bills on both backends, offscreen: the card
// opens on its shipped design (the file data/designs/ZEV511.xml is that
// design as the export writes it; KX_WRITE_DESIGNS=1 writes it there),
// with "BAJA BLOQUEADA " in its information bar; a repeated tax identifier
// opens one more card per other account; the tax-identifier check is asked
// for by class name and the account read again when it replaced the name; another window's new account comes back with its
// code; "Cartera" lists the account's bills by filter, follows the card's
// account and comes back to the bill opened (the bill windows by class
// name); the chart is exported and imported through its two dialogs.
// Pictures of the card and of the bills are saved.
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVCuentas.h"
#include "accounting/ui/accountingUiLibrary.h"
#include "accounting/ui/qzZEV511.h"
#include "accounting/ui/qzZEV511Diseno.h"
#include "accounting/ui/qzZEV511E.h"
#include "accounting/ui/qzZEV511I.h"
#include "accounting/ui/qzZEV511R.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxModulesXML.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDSheet.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioSchema.h"
#include "support/ui/kxVentanasContables.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

using namespace accounting;

// Stands for a bill window: records what it was asked to show, and, while
// shown modally, runs the test's change and closes.
class TqzEfectoPrueba : public TkxModuleForm {
public:
    TqzEfectoPrueba(QObject* caller, bool embedded) : TkxModuleForm(caller, embedded) {}
    void AfterShowModule() override
    {
        TkxModuleForm::AfterShowModule();
        opened << ClassName() + u':' + Link().InputValue.ToString() + u':' + Link().InputKind();
        QTimer::singleShot(0, this, [this] {
            if (whileShown) whileShown();
            close();
        });
    }
    static inline QStringList opened;
    static inline std::function<void()> whileShown;
};
class TqzCA601Prueba : public TqzEfectoPrueba {
public:
    using TqzEfectoPrueba::TqzEfectoPrueba;
};
class TqzCA401Prueba : public TqzEfectoPrueba {
public:
    using TqzEfectoPrueba::TqzEfectoPrueba;
};
// Stands for the tax agency's check, which the tax windows bring: closes
// with the result the test gives (mrOk when it replaced the name).
class TqzVerificarNIFPrueba : public TqzEfectoPrueba {
public:
    TqzVerificarNIFPrueba(QObject* caller, bool embedded) : TqzEfectoPrueba(caller, embedded) {}
    void AfterShowModule() override
    {
        opened << ClassName() + u':' + VarToStrJoined(Link().InputValue, QStringLiteral(";"));
        QTimer::singleShot(0, this, [this] {
            if (whileShown) whileShown();
            SetModalResult(result);
        });
    }
    static inline int result = mrCancel;
};

class AccountCardWindow : public TkxVentanasContablesTest {
protected:
    void SetUp() override
    {
        TkxVentanasContablesTest::SetUp();
        for (const char* c : {"4", "43", "430", "4300"}) Add(c, "Clientes");
        Add("43000001", "Hierros del Norte S.L.");
        Add("43000002", "Hierros del Norte (Almacén)");
        Add("43000003", "Ferretería Central");
        Exec(QStringLiteral("UPDATE ZEVCuentas SET Estatus = 1, FechaBloqueo = %1, NIF = 'B12345674', TipoNIF = 1, "
                            "DirFiscal1 = 'Calle Mayor 1', CPostal = '25001', Poblacion = 'Lleida', Estado = 'Lleida', Pais = 'ES', "
                            "Telefono1 = '973000000', CuentaBanco = 'ES9121000418450200051332' WHERE Cuenta = '43000001'")
                 .arg(Fecha(QDate(2026, 1, 31))));
        Exec(QStringLiteral("UPDATE ZEVCuentas SET NIF = 'B12345674' WHERE Cuenta = '43000002'"));
        TqzEfectoPrueba::opened.clear();
        TqzEfectoPrueba::whileShown = nullptr;
    }
    void RegisterWindows() override
    {
        RegisterModuleClass<TqzCA601Prueba>(QStringLiteral("TqzCA601"));
        RegisterModuleClass<TqzCA401Prueba>(QStringLiteral("TqzCA401"));
        RegisterModuleClass<TqzVerificarNIFPrueba>(QStringLiteral("TqzVerificarNIF"));
    }
    void Add(const char* cuenta, const char* titulo)
    {
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (1, '%1', '%2', 0)")
                 .arg(QString::fromLatin1(cuenta), QString::fromUtf8(titulo)));
    }
    QString Fecha(const QDate& d) { return conn->Dialect().DateTimeLiteral(QDateTime(d, QTime(0, 0))); }
    void Bill(int numero, const char* cuenta, int cartera, int cancelado, const QDate& vto, const char* importe)
    {
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Cancelado, Documento, FechaFra, FechaVto, "
                            "ImportePdte) VALUES (1, %1, %2, '%3', %4, 'F-%1', %5, %6, %7)")
                 .arg(numero)
                 .arg(cartera)
                 .arg(QString::fromLatin1(cuenta))
                 .arg(cancelado)
                 .arg(Fecha(QDate(2026, 1, 15)), Fecha(vto), QString::fromLatin1(importe)));
    }
    TqzZEV511* Card(const QString& cuenta)
    {
        auto* w = dynamic_cast<TqzZEV511*>(CreateModule(QStringLiteral("TqzZEV511")));
        if (!w) return nullptr;
        w->Link().InputValue = Variant(cuenta);
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    static QStringList Listed(TqzZEV511R* w)
    {
        QStringList out;
        TDataSet* ds = w->dcEfectos->Query();
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QStringLiteral("Documento"))->AsString();
        return out;
    }
    static TkxMaskDBEdit* EditOf(QWidget* w, const QString& field)
    {
        for (TkxMaskDBEdit* e : w->findChildren<TkxMaskDBEdit*>())
            if (e->Field() && e->Field()->FieldName() == field) return e;
        return nullptr;
    }
};

TEST_F(AccountCardWindow, TheCardOpensOnItsDesignWithTheInformationBar)
{
    TqzZEV511* w = Card(QStringLiteral("43000001"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Cuenta"))) << w->windowTitle().toStdString();
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("43000001")));
    EXPECT_EQ(w->DesignText(), DisenoZEV511(w->dcCuentas->Query()));
    // The shipped design shows the account's fields.
    for (const char* f : {"Cuenta", "Titulo", "NIF", "CPostal", "Poblacion", "Estatus", "FechaBloqueo", "CuentaBanco"})
        EXPECT_NE(EditOf(w, QString::fromLatin1(f)), nullptr) << f;
    // The bar shows the text between two blanks on each side.
    EXPECT_FALSE(w->InfoBar()->isHidden());
    EXPECT_EQ(w->GetInfoBarText(), QStringLiteral("  BAJA BLOQUEADA   "));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
    Screenshot(QStringLiteral("zev511_cuenta"));

    // The next account is active and not blocked: no bar.
    w->Navigate(2);
    QApplication::processEvents();
    EXPECT_EQ(w->Cuenta(), QStringLiteral("43000002"));
    EXPECT_TRUE(w->InfoBar()->isHidden());
    // "Extracto" and "Cartera" only for a sub-account.
    w->dcCuentas->SelectByPK(Variant(QStringLiteral("4300")));
    asked.clear();
    EXPECT_THROW(w->Cartera(), EAbort);
    EXPECT_EQ(asked, QStringList{"Esta opción solo és valida para las subcuentas"});
    // The tax-identifier check, the tax windows' own, is opened by class
    // name on the kind, identifier and title with the name replaceable;
    // the card reads the account again only when the check says it
    // replaced the name.
    struct Case {
        int result;
        const char* titulo;
    } const checks[] = {{mrCancel, "Hierros del Norte S.L."}, {mrOk, "HIERROS DEL NORTE SL"}};
    for (const Case& c : checks) {
        SCOPED_TRACE(c.result);
        w->dcCuentas->SelectByPK(Variant(QStringLiteral("43000001")));
        TqzEfectoPrueba::opened.clear();
        TqzVerificarNIFPrueba::result = c.result;
        TqzEfectoPrueba::whileShown = [this] {
            Exec(QStringLiteral("UPDATE ZEVCuentas SET Titulo = 'HIERROS DEL NORTE SL' WHERE Cuenta = '43000001'"));
        };
        w->VerificarNIF();
        EXPECT_EQ(TqzEfectoPrueba::opened, QStringList{"TqzVerificarNIF:1;B12345674;Hierros del Norte S.L.;True"});
        EXPECT_EQ(w->dcCuentas->FieldByName(QStringLiteral("Titulo"))->AsString(), QString::fromUtf8(c.titulo));
        Exec(QStringLiteral("UPDATE ZEVCuentas SET Titulo = 'Hierros del Norte S.L.' WHERE Cuenta = '43000001'"));
    }
    TqzEfectoPrueba::whileShown = nullptr;
}

// data/designs/ZEV511.xml is the design the card ships, as the program's
// export writes it (KX_WRITE_DESIGNS=1 writes it there first).
TEST_F(AccountCardWindow, TheShippedDesignFileIsTheCardsDesign)
{
    TqzZEV511* w = Card(QStringLiteral("43000001"));
    ASSERT_NE(w, nullptr);
    QTemporaryDir salida;
    const QString escrito = salida.filePath(QStringLiteral("ZEV511.xml"));
    TkxModulesXML().ExportModule(escrito, 1, conn.get(), QStringLiteral("Cuenta"), QStringLiteral("Form"), QStringLiteral("TqzZEV511"));
    QFile nuevo(escrito);
    ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
    const QByteArray bytes = nuevo.readAll();
    EXPECT_TRUE(bytes.contains("DataField = 'CuentaBanco'"));
    if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
        QFile f(QStringLiteral(KX_SOURCE_FOLDER "/data/designs/ZEV511.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile enviado(QStringLiteral(KX_SOURCE_FOLDER "/data/designs/ZEV511.xml"));
    ASSERT_TRUE(enviado.open(QIODevice::ReadOnly));
    EXPECT_EQ(enviado.readAll(), bytes);
}

TEST_F(AccountCardWindow, ARepeatedTaxIdentifierOpensOneMoreCardPerAccount)
{
    TqzZEV511* w = Card(QStringLiteral("43000003"));
    ASSERT_NE(w, nullptr);
    w->dcCuentas->Edit();
    answers = {mrYes};
    w->dcCuentas->FieldByName(QStringLiteral("NIF"))->SetText(QStringLiteral("b12345674"));
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringList{"Ya Existen otras cuentas con este mismo número de NIF ¿Desea verlas?"});
    QStringList shown;
    for (TqzZEV511* c : main->findChildren<TqzZEV511*>())
        if (c != w) shown << c->Cuenta();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"43000001", "43000002"}));
    w->dcCuentas->Cancel();
}

TEST_F(AccountCardWindow, AnotherWindowsNewAccountComesBackWithItsCode)
{
    auto* w = dynamic_cast<TqzZEV511*>(CreateModule(QStringLiteral("TqzZEV511")));
    ASSERT_NE(w, nullptr);
    QString proposed;
    QTimer::singleShot(0, w, [w, &proposed] {
        proposed = w->Cuenta();
        w->dcCuentas->FieldByName(QStringLiteral("Titulo"))->SetAsString(QStringLiteral("Nuevo Cliente"));
        w->dcCuentas->Post();
        w->close();
    });
    EXPECT_EQ(TqzZEV511::NuevaCuentaSiguiente(w, QStringLiteral("43000001")), QStringLiteral("43000004"));
    EXPECT_EQ(proposed, QStringLiteral("43000004"));
    FreeModule(w);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Titulo FROM ZEVCuentas WHERE Cuenta = '43000004'")), QStringList{"Nuevo Cliente"});
}

TEST_F(AccountCardWindow, TheBillsOfTheCardsAccountByFilter)
{
    Bill(1, "43000001", 0, 0, QDate(2026, 3, 10), "100.50");
    Bill(2, "43000001", 0, 1, QDate(2026, 1, 10), "0");
    Bill(3, "43000001", 0, 0, QDate(2026, 2, 10), "250");
    Bill(4, "43000002", 0, 0, QDate(2026, 4, 10), "75");
    Bill(5, "43000001", 1, 0, QDate(2026, 5, 10), "30");
    TqzZEV511* card = Card(QStringLiteral("43000001"));
    ASSERT_NE(card, nullptr);
    card->Cartera();
    QApplication::processEvents();
    TqzZEV511R* w = main->findChild<TqzZEV511R*>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->dcCuentas, card->dcCuentas);
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Efectos Pendientes de"))) << w->windowTitle().toStdString();
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("43000001")));
    EXPECT_EQ(Listed(w), (QStringList{"F-3", "F-1", "F-5"}));
    EXPECT_TRUE(w->actFiltro[0]->isChecked());
    w->actFiltro[1]->trigger();
    EXPECT_EQ(Listed(w), QStringList{"F-2"});
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Efectos Cancelados de")));
    EXPECT_FALSE(w->actFiltro[0]->isChecked());
    w->actFiltro[2]->trigger();
    EXPECT_EQ(Listed(w), (QStringList{"F-2", "F-3", "F-1", "F-5"}));
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Todos los Efectos de")));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
    Screenshot(QStringLiteral("zev511r_efectos"));

    // The card moves on: the bills follow.
    card->Navigate(2);
    QApplication::processEvents();
    EXPECT_EQ(Listed(w), QStringList{"F-4"});
    card->Navigate(1);
    QApplication::processEvents();
    EXPECT_EQ(Listed(w), (QStringList{"F-2", "F-3", "F-1", "F-5"}));

    // Opening bill 3, which its window moves to the end of the due dates:
    // the list comes back to it.
    TDataSet* q = w->dcEfectos->Query();
    q->First();
    q->Next();
    ASSERT_EQ(q->FieldByName(QStringLiteral("Numero"))->AsInteger(), 3);
    TqzEfectoPrueba::whileShown = [this] { Exec(QStringLiteral("UPDATE Efectos SET FechaVto = %1 WHERE Numero = 3").arg(Fecha(QDate(2026, 12, 1)))); };
    w->actVer->trigger();
    QApplication::processEvents();
    EXPECT_EQ(TqzEfectoPrueba::opened, QStringList{"TqzCA601:3:PK"});
    EXPECT_EQ(Listed(w), (QStringList{"F-2", "F-1", "F-5", "F-3"}));
    EXPECT_EQ(q->FieldByName(QStringLiteral("Numero"))->AsInteger(), 3);
    // A payable bill opens the payables' window.
    q->First();
    q->Next();
    q->Next();
    ASSERT_EQ(q->FieldByName(QStringLiteral("Numero"))->AsInteger(), 5);
    TqzEfectoPrueba::whileShown = nullptr;
    w->GridDblClick();
    QApplication::processEvents();
    EXPECT_EQ(TqzEfectoPrueba::opened.last(), QStringLiteral("TqzCA401:5:PK"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("Numero"))->AsInteger(), 5);
}

TEST_F(AccountCardWindow, TheChartIsExportedAndImportedThroughItsDialogs)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cuentas.txt"));
    auto* e = dynamic_cast<TqzZEV511E*>(CreateModule(QStringLiteral("TqzZEV511E")));
    ASSERT_NE(e, nullptr);
    e->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(e->Title(), QStringLiteral("Exportar Cuentas"));
    EXPECT_EQ(e->FileRow()->Caption(), QStringLiteral("Fichero Destino"));
    e->FileRow()->SetValue(Variant(file));
    e->Execute();
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringList{"Exportación Fianlizada"});
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readLine().startsWith("[ZEV CUENTAS]\t1.0"));
    written.close();

    Exec(QStringLiteral("UPDATE ZEVCuentas SET Titulo = 'Cambiado' WHERE Cuenta = '43000003'"));
    for (int answer : {mrNo, mrYes}) {
        asked.clear();
        auto* i = dynamic_cast<TqzZEV511I*>(CreateModule(QStringLiteral("TqzZEV511I")));
        ASSERT_NE(i, nullptr);
        i->ShowModule();
        QApplication::processEvents();
        // The file of the user's last choice.
        EXPECT_EQ(i->Title(), QStringLiteral("Importar Cuentas"));
        EXPECT_EQ(i->FileRow()->Caption(), QStringLiteral("Fichero Origen"));
        i->FileRow()->SetValue(Variant(file));
        answers = {answer};
        i->Execute();
        QApplication::processEvents();
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("¿Confirma que desea importar las cuentas?\r\n\r\nNOTA:")));
        EXPECT_EQ(Rows(QStringLiteral("SELECT Titulo FROM ZEVCuentas WHERE Cuenta = '43000003'")),
                  QStringList{answer == mrYes ? "Ferretería Central" : "Cambiado"});
        if (answer == mrYes) EXPECT_EQ(asked.last(), QStringLiteral("Importación Finalizada"));
        else i->close();
        FlushDeletes();
    }
}

} // namespace
