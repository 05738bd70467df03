// The supplier card (what "Compras > Proveedores > Entrar" opens, code PV002)
// and the supplier search (PV010) on both backends, offscreen: a new
// supplier numbered from the suppliers' counter (moved up behind the
// highest code, its number given back by a cancel only while it is still
// the last), its ledger account from the code and the first supplier group,
// a typed code, a typed account, the tax identifier cleaned and checked
// with the other suppliers of it offered, the postcode filling the place,
// the checks before a post, the information bar, the model copied, a
// read-only user; the search's words, long texts and look-up by code; the
// shipped design (data/designs/PV002.xml, written with KX_WRITE_DESIGNS=1).
// Pictures of the card and the search are saved.
#include "purchases/ui/pcFichaProveedores.h"
#include "purchases/ui/qzPV002.h"
#include "purchases/ui/qzPV002E.h"
#include "purchases/ui/qzPV002H.h"
#include "purchases/ui/qzPV002M.h"
#include "purchases/ui/qzPV010.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "purchasesWindowsFixture.h"
#include "purchases/dmProveedores.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

using namespace purchases;

// The supplier windows' tests run in the program's application object.
std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

class SupplierCard : public PurchasesWindows {
protected:
    SupplierCard() { MainWindowSize = QSize(1280, 760); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Empresa 1')"));
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("FormaPagoContado"), QStringLiteral("CON"));
        Exec(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion) VALUES ('ES', 'España'), ('FR', 'Francia'), ('EC', 'Ecuador')"));
    }
    void TearDown() override
    {
        Session().UserSuppliersRight = 0;
        MastersWindows::TearDown();
    }
    void Proveedor(int codigo, const char* nombre, const char* extra = "")
    {
        QString columnas = QStringLiteral("Empresa, Codigo, Nombre, FormaPago, TipoNIF");
        QString valores = QStringLiteral("1, %1, '%2', 'CON', 0").arg(codigo).arg(QString::fromUtf8(nombre));
        for (const QString& par : QString::fromUtf8(extra).split(u';', Qt::SkipEmptyParts)) {
            columnas += QStringLiteral(", ") + par.section(u'=', 0, 0);
            valores += QStringLiteral(", ") + par.section(u'=', 1);
        }
        Exec(QStringLiteral("INSERT INTO Proveedores (%1) VALUES (%2)").arg(columnas, valores));
    }
    TqzPV002* Ficha(int codigo = 0)
    {
        auto* w = dynamic_cast<TqzPV002*>(CreateModule(QStringLiteral("TqzPV002")));
        if (!w) return nullptr;
        if (codigo) w->Link().InputValue = Variant(codigo);
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    static QString Value(TqzPV002* w, const char* name) { return w->dcProveedores->FieldByName(QString::fromLatin1(name))->AsString(); }
    static void Teclea(TqzPV002* w, const char* name, const QString& text)
    {
        w->dcProveedores->FieldByName(QString::fromLatin1(name))->SetText(text);
    }
    static void Nuevo(TqzPV002* w)
    {
        w->actNuevo->trigger();
        QApplication::processEvents();
    }
};

// F6 proposes the counter's next number, the cash payment method and the
// account from the code and the first group; the save writes the row and
// its ledger account, and the counter keeps the number.
TEST_F(SupplierCard, ANewSupplierTakesTheCounterNumberAndItsAccount)
{
    TqzPV002* w = Ficha();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Proveedor"));
    EXPECT_FALSE(w->actCodigoAutomatico->isEnabled());
    Nuevo(w);
    ASSERT_EQ(w->dcProveedores->GetState(), TDataSetState::Insert);
    EXPECT_TRUE(w->actCodigoAutomatico->isEnabled());
    EXPECT_TRUE(w->actCopiarModelo->isEnabled());
    EXPECT_EQ(Value(w, "Codigo"), QStringLiteral("1"));
    EXPECT_EQ(Value(w, "FormaPago"), QStringLiteral("CON"));
    EXPECT_EQ(Value(w, "CuentaContable"), QStringLiteral("40000001"));
    Teclea(w, "Nombre", QStringLiteral("Suministros Martínez"));
    Teclea(w, "NIF", QStringLiteral("b-12.345.674"));
    w->SaveData();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre, NIF, CuentaContable, FormaPago FROM Proveedores")),
              QStringList{QStringLiteral("1|Suministros Martínez|B12345674|40000001|CON")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Titulo, NIF FROM ZEVCuentas")),
              QStringList{QStringLiteral("40000001|Suministros Martínez|B12345674")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 18")), QStringList{QStringLiteral("1")});
    Nuevo(w);
    EXPECT_EQ(Value(w, "Codigo"), QStringLiteral("2"));
    w->dcProveedores->Cancel();
}

// A counter behind the table is moved up to the highest code: with 1 and
// 250 stored, the new supplier gets 251.
TEST_F(SupplierCard, ACounterBehindTheTableIsMovedUpToTheHighestCode)
{
    Proveedor(1, "Uno");
    Proveedor(250, "Doscientos cincuenta");
    TqzPV002* w = Ficha();
    ASSERT_NE(w, nullptr);
    Nuevo(w);
    EXPECT_EQ(Value(w, "Codigo"), QStringLiteral("251"));
    EXPECT_EQ(Value(w, "CuentaContable"), QStringLiteral("40000251"));
    w->dcProveedores->Cancel();
}

// A cancel gives the number back while it is the counter's last; once
// another program drew a later one, nothing is given back.
TEST_F(SupplierCard, ACancelGivesTheNumberBackOnlyWhileItIsTheLast)
{
    TqzPV002* w = Ficha();
    ASSERT_NE(w, nullptr);
    Nuevo(w);
    EXPECT_EQ(Value(w, "Codigo"), QStringLiteral("1"));
    w->dcProveedores->Cancel();
    EXPECT_EQ(Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 18")), QStringList{QStringLiteral("0")});
    Nuevo(w);
    EXPECT_EQ(Value(w, "Codigo"), QStringLiteral("1"));
    auto* otro = CreateDataComponent<masters::TdcContadores>(nullptr, conn.get());
    EXPECT_EQ(otro->GetNextNumber(kContadorProveedores, 0, QDate::currentDate()), QStringLiteral("2"));
    delete otro;
    w->dcProveedores->Cancel();
    EXPECT_EQ(Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 18")), QStringList{QStringLiteral("2")});
}

// A typed existing code leaves the new supplier for it; typed while
// editing, an unknown code says "Codigo Inexistente: "; a new code gives
// its account.
TEST_F(SupplierCard, ATypedCodeMovesOrIsUnknown)
{
    Proveedor(7, "Siete");
    Proveedor(9, "Nueve");
    TqzPV002* w = Ficha(9);
    ASSERT_NE(w, nullptr);
    Nuevo(w);
    Teclea(w, "Codigo", QStringLiteral("12"));
    QApplication::processEvents();
    EXPECT_EQ(w->dcProveedores->GetState(), TDataSetState::Insert);
    EXPECT_EQ(Value(w, "CuentaContable"), QStringLiteral("40000012"));
    Teclea(w, "Codigo", QStringLiteral("7"));
    QApplication::processEvents();
    EXPECT_EQ(w->dcProveedores->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Value(w, "Nombre"), QStringLiteral("Siete"));
    asked.clear();
    w->dcProveedores->Edit();
    Teclea(w, "Codigo", QStringLiteral("99"));
    QApplication::processEvents();
    EXPECT_EQ(w->dcProveedores->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Value(w, "Codigo"), QStringLiteral("7"));
    EXPECT_TRUE(asked.contains(QStringLiteral("Codigo Inexistente: 99"))) << asked.join(u'|').toStdString();
    w->dcProveedores->Edit();
    Teclea(w, "Codigo", QStringLiteral("9"));
    QApplication::processEvents();
    EXPECT_EQ(Value(w, "Nombre"), QStringLiteral("Nueve"));
}

// The account typed: with a dot it is expanded; not a sub-account,
// "Valor Incorrecto"; only as many trailing digits as the code has are
// compared with it, another ending asks and a refusal keeps the old one.
TEST_F(SupplierCard, ATypedAccountIsExpandedAndComparedWithTheCode)
{
    Proveedor(12, "Doce", "CuentaContable='40000012'");
    Proveedor(5, "Cinco", "CuentaContable='40000005'");
    TqzPV002* w = Ficha(12);
    ASSERT_NE(w, nullptr);
    const struct {
        int codigo;
        const char* typed;
        int answer;
        const char* stored;
        bool asks;
    } cases[] = {
        {12, "40.12", mrOk, "40000012", false},  {12, "41.12", mrOk, "41000012", false},
        {12, "40.13", mrCancel, "40000012", true}, {12, "40.13", mrOk, "40000013", true},
        {5, "40.5", mrOk, "40000005", false},     {5, "40000015", mrOk, "40000015", false},
        {5, "40.6", mrCancel, "40000005", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        w->ShowProveedor(c.codigo);
        w->dcProveedores->Edit();
        asked.clear();
        answers = {c.answer};
        try {
            Teclea(w, "CuentaContable", QString::fromLatin1(c.typed));
        } catch (const EAbort&) {
        }
        EXPECT_EQ(Value(w, "CuentaContable"), QString::fromLatin1(c.stored));
        EXPECT_EQ(asked.contains(QStringLiteral("Cta.Contable: La Cuenta contable no coincide con el Codigo de la Ficha.")), c.asks)
            << asked.join(u'|').toStdString();
        w->dcProveedores->Cancel();
    }
    // Seven digits where a sub-account has eight.
    w->ShowProveedor(5);
    w->dcProveedores->Edit();
    EXPECT_THROW(Teclea(w, "CuentaContable", QStringLiteral("4000005")), EkxBase);
    EXPECT_EQ(Value(w, "CuentaContable"), QStringLiteral("40000005"));
    w->dcProveedores->Cancel();
}

// The tax identifier: stored in capitals without signs; a wrong Spanish one
// asks "no reconocido" (a refusal keeps the old value); a passport takes
// any text; another supplier of it is offered and opens on Yes.
TEST_F(SupplierCard, TheTaxIdentifierIsCleanedCheckedAndItsOthersOffered)
{
    Proveedor(3, "Tres", "NIF='B12345674'");
    Proveedor(4, "Cuatro", "NIF='A58818501'");
    TqzPV002* w = Ficha(4);
    ASSERT_NE(w, nullptr);
    w->dcProveedores->Edit();
    w->dcProveedores->FieldByName(QStringLiteral("TipoNIF"))->SetAsInteger(1);
    asked.clear();
    answers = {mrCancel};
    EXPECT_THROW(Teclea(w, "NIF", QStringLiteral("12345678A")), EAbort);
    EXPECT_EQ(Value(w, "NIF"), QStringLiteral("A58818501"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("NIF: no reconocido")});
    asked.clear();
    Teclea(w, "NIF", QStringLiteral("12.345.678-z"));
    EXPECT_EQ(Value(w, "NIF"), QStringLiteral("12345678Z"));
    EXPECT_EQ(asked, QStringList());
    w->dcProveedores->FieldByName(QStringLiteral("TipoNIF"))->SetAsInteger(3);
    Teclea(w, "NIF", QStringLiteral("X-99 pasaporte"));
    EXPECT_EQ(Value(w, "NIF"), QStringLiteral("X99PASAPORTE"));
    EXPECT_EQ(asked, QStringList());
    w->dcProveedores->FieldByName(QStringLiteral("TipoNIF"))->SetAsInteger(1);
    answers = {mrNo};
    Teclea(w, "NIF", QStringLiteral("b12345674"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Ya Existen otros Registros con este mismo número de NIF ¿Desea verlos?")});
    EXPECT_EQ(Value(w, "NIF"), QStringLiteral("B12345674"));
    EXPECT_EQ(main->findChildren<TqzPV002*>().size(), 1);
    Teclea(w, "NIF", QStringLiteral("12345678Z"));
    answers = {mrYes};
    Teclea(w, "NIF", QStringLiteral("B-12345674"));
    QApplication::processEvents();
    QList<int> abiertos;
    for (TqzPV002* f : main->findChildren<TqzPV002*>())
        if (f != w) abiertos << f->Codigo();
    EXPECT_EQ(abiertos, QList<int>{3});
    w->dcProveedores->Cancel();
    // The supplier itself is no other supplier of its identifier.
    asked.clear();
    w->ShowProveedor(3);
    w->dcProveedores->Edit();
    Teclea(w, "NIF", QStringLiteral("B 12345674"));
    EXPECT_EQ(asked, QStringList());
    w->dcProveedores->Cancel();
}

// One place of a postcode fills town and province and keeps a country
// already there; several open the picker, whose choice fills the place.
TEST_F(SupplierCard, APostcodeFillsThePlaceOrOpensThePicker)
{
    Exec(QStringLiteral("INSERT INTO CodigosPostales (Codigo, Poblacion, Estado, Pais) VALUES "
                        "('08001', 'Barcelona', 'Barcelona', 'ES'), ('46100', 'Burjassot', 'Valencia', 'ES'), "
                        "('46100', 'Figeac', 'Lot', 'FR'), ('46100', 'Cuenca', 'Azuay', 'EC')"));
    Proveedor(1, "Uno", "Pais='FR'");
    Proveedor(2, "Dos");
    TqzPV002* w = Ficha(1);
    ASSERT_NE(w, nullptr);
    int picked = 0;
    w->ficha->ElegirCodigoPostal = [&picked](const QString& cp, QString& elegido, QString& poblacion, QString& provincia,
                                             QString& pais) {
        ++picked;
        elegido = cp;
        poblacion = QStringLiteral("Godella");
        provincia = QStringLiteral("Valencia");
        pais = QStringLiteral("ES");
        return true;
    };
    w->dcProveedores->Edit();
    Teclea(w, "CPostal", QStringLiteral("08001"));
    EXPECT_EQ(Value(w, "Poblacion") + u'|' + Value(w, "Estado") + u'|' + Value(w, "Pais"), QStringLiteral("Barcelona|Barcelona|FR"));
    EXPECT_EQ(picked, 0);
    w->dcProveedores->Cancel();
    w->ShowProveedor(2);
    w->dcProveedores->Edit();
    Teclea(w, "CPostal", QStringLiteral("46100"));
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(Value(w, "CPostal") + u'|' + Value(w, "Poblacion") + u'|' + Value(w, "Estado") + u'|' + Value(w, "Pais"),
              QStringLiteral("46100|Godella|Valencia|ES"));
    w->dcProveedores->Cancel();
}

// The checks before a post: a type of identifier without one stops; equal
// names only warn; a wrong e-mail is refused; a blank payment method asks.
TEST_F(SupplierCard, TheChecksBeforeASave)
{
    TqzPV002* w = Ficha();
    ASSERT_NE(w, nullptr);
    Nuevo(w);
    Teclea(w, "Nombre", QStringLiteral("Hierros Sur"));
    try {
        w->dcProveedores->Post();
        ADD_FAILURE() << "saved without NIF";
    } catch (const EStop& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Debe rellenar el campo NIF.\r\n\r\nNOTA: Para compras al Contado")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("\"Tipo NIF\""))) << e.Message().toStdString();
    }
    EXPECT_EQ(w->dcProveedores->GetState(), TDataSetState::Insert);
    EXPECT_THROW(Teclea(w, "EMail1", QStringLiteral("compras@")), EkxBase);
    Teclea(w, "EMail1", QStringLiteral("compras@hierrossur.es"));
    w->dcProveedores->FieldByName(QStringLiteral("TipoNIF"))->SetAsInteger(0);
    Teclea(w, "NombreFiscal", QStringLiteral("HIERROS SUR"));
    w->dcProveedores->FieldByName(QStringLiteral("FormaPago"))->Clear();
    asked.clear();
    answers = {mrOk, mrCancel};
    EXPECT_THROW(w->dcProveedores->Post(), EAbort);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("El Nombre Comercial y el Nombre Fiscal son Iguales. No es necesario rellenar el "
                                                 "Nombre Fiscal si es igual al Comercial."),
                                  QStringLiteral("Forma Pago: Esta sin rellenar")}));
    Teclea(w, "FormaPago", QStringLiteral("CON"));
    w->dcProveedores->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre, NombreFiscal, EMail1 FROM Proveedores")),
              QStringList{QStringLiteral("1|Hierros Sur|HIERROS SUR|compras@hierrossur.es")});
}

// The information bar: "BAJA BLOQUEADO " and the warning text, hidden
// without them.
TEST_F(SupplierCard, TheInformationBarShowsBajaBlockedAndTheWarning)
{
    Proveedor(1, "Uno", "Estatus=1;Bloqueado=1;MensajeAviso='Pagar por adelantado'");
    Proveedor(2, "Dos", "Estatus=0;Bloqueado=0");
    Proveedor(3, "Tres", "Bloqueado=1");
    TqzPV002* w = Ficha(1);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    const auto barra = [w]() -> QString {
        const QWidget* bar = w->findChild<QWidget*>(QStringLiteral("InfoBar"));
        return bar && !bar->isHidden() ? w->GetInfoBarText() : QStringLiteral("<oculta>");
    };
    EXPECT_EQ(barra(), QStringLiteral("  BAJA BLOQUEADO Pagar por adelantado  "));
    Screenshot(QStringLiteral("PV002_ficha"), {QStringLiteral("BAJA BLOQUEADO Pagar por adelantado"), QStringLiteral("Uno")});
    w->ShowProveedor(2);
    QApplication::processEvents();
    EXPECT_EQ(barra(), QStringLiteral("<oculta>"));
    w->ShowProveedor(3);
    QApplication::processEvents();
    EXPECT_EQ(barra(), QStringLiteral("  BLOQUEADO   "));
}

// "Copiar Modelo" while inserting copies the model but its code, stamps,
// operator and account; not inserting, nothing.
TEST_F(SupplierCard, TheModelIsCopiedOnlyIntoANewSupplier)
{
    Proveedor(50, "Modelo", "NombreFiscal='Modelo SL';Pais='FR';CuentaContable='40000050';Operador=3;Dto=5");
    TqzPV002* w = Ficha(50);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->ficha->CopiarModelo(50));
    Nuevo(w);
    EXPECT_TRUE(w->ficha->CopiarModelo(50));
    EXPECT_FALSE(w->ficha->CopiarModelo(51));
    EXPECT_EQ(Value(w, "Codigo") + u'|' + Value(w, "Nombre") + u'|' + Value(w, "NombreFiscal") + u'|' + Value(w, "Pais") + u'|' +
                  Value(w, "CuentaContable") + u'|' + Value(w, "Operador"),
              QStringLiteral("1|Modelo|Modelo SL|FR|40000001|"));
    w->dcProveedores->Cancel();
}

// "Copiar Modelo" (Ctrl+F7) asks the model in "Copiar Proveedor Modelo",
// which remembers this user's last choice, and copies it into the new
// supplier.
TEST_F(SupplierCard, TheModelIsAskedRememberedAndCopied)
{
    Proveedor(50, "Modelo", "NombreFiscal='Modelo SL';Pais='FR'");
    for (int round = 0; round < 2; ++round) {
        auto* m = dynamic_cast<TqzPV002M*>(CreateModule(QStringLiteral("TqzPV002M")));
        ASSERT_NE(m, nullptr);
        m->ShowModule();
        QApplication::processEvents();
        EXPECT_EQ(m->Title(), QStringLiteral("Copiar Proveedor Modelo"));
        EXPECT_EQ(m->GetModelCode(), round == 0 ? 0 : 50);
        m->OptionSheet->NodeByName(QStringLiteral("ProveedorModelo"))->SetValue(Variant(50));
        m->Execute();
        EXPECT_EQ(m->ModalResult(), mrOk);
        m->close();
        FlushDeletes();
    }
    TqzPV002* w = Ficha(50);
    ASSERT_NE(w, nullptr);
    Nuevo(w);
    // The dialog, when it shows, accepted with the model it proposes.
    QTimer aceptar;
    bool visto = false;
    QObject::connect(&aceptar, &QTimer::timeout, [&visto] {
        for (QWidget* top : QApplication::allWidgets())
            if (auto* m = dynamic_cast<TqzPV002M*>(top); m && m->isVisible() && !visto) {
                visto = m->GetModelCode() == 50;
                m->Execute();
            }
    });
    aceptar.start(20);
    w->actCopiarModelo->trigger();
    aceptar.stop();
    EXPECT_TRUE(visto);
    EXPECT_EQ(Value(w, "Codigo") + u'|' + Value(w, "Nombre") + u'|' + Value(w, "NombreFiscal") + u'|' + Value(w, "Pais") + u'|' +
                  Value(w, "CuentaContable"),
              QStringLiteral("1|Modelo|Modelo SL|FR|40000001"));
    w->dcProveedores->Cancel();
}

// A user whose right on suppliers is "Lectura" changes nothing: "Nuevo"
// is off and an edit is ignored.
TEST_F(SupplierCard, AReadOnlyUserChangesNothing)
{
    Proveedor(1, "Uno");
    Session().UserSuppliersRight = 1;
    TqzPV002* w = Ficha(1);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->actNuevo->isEnabled());
    EXPECT_ANY_THROW(w->dcProveedores->Edit());
    EXPECT_EQ(w->dcProveedores->GetState(), TDataSetState::Browse);
    EXPECT_EQ(w->ReadOnlyMode(), 1);
}

// The card opens on the supplier this user saw last.
TEST_F(SupplierCard, TheCardOpensOnTheSupplierSeenLast)
{
    Proveedor(1, "Uno");
    Proveedor(2, "Dos");
    TqzPV002* w = Ficha(2);
    ASSERT_NE(w, nullptr);
    w->close();
    FlushDeletes();
    TqzPV002* again = Ficha();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Codigo(), 2);
}

// The menus in their order with their shortcuts; the windows of other
// parts open by class name, and until they exist the factory says so.
TEST_F(SupplierCard, TheMenusAndTheWindowsTheyOpenByClassName)
{
    Proveedor(1, "Uno", "CtaPago='C1'");
    TqzPV002* w = Ficha(1);
    ASSERT_NE(w, nullptr);
    const auto entradas = [w](const char* nombre) {
        QStringList l;
        const QMenu* menu = w->findChild<QMenu*>(QString::fromLatin1(nombre));
        if (!menu) return QStringLiteral("<sin menú>");
        for (const QAction* a : menu->actions())
            l << (a->isSeparator() ? QStringLiteral("-")
                                   : (a->text() + (a->shortcut().isEmpty() ? QString() : u' ' + a->shortcut().toString())));
        return l.join(u'|');
    };
    EXPECT_EQ(entradas("mnuHistorico"), QStringLiteral("Compras|-|Estadísticas"));
    EXPECT_EQ(entradas("mnuProveedor"), QStringLiteral("Contactos|Notas|-|Archivos Vinculados Alt+F6|Vínculos|-|Tarifas...|-|"
                                                       "Transferencias|Direccion Postal|-|Extracto Contable Alt+F3|-|Efectos Proveedor"));
    EXPECT_EQ(entradas("mnuAcciones"), QStringLiteral("Nuevo F6|Asignar Codigo Automático|-|Copiar Modelo Ctrl+F7|-|Pedido Nuevo|"
                                                      "Albaran Nuevo|-|Enviar EMail...|Imprimir Etiqueta..."));
    // The fields' pop-ups.
    const auto emergente = [](const QMenu* menu) {
        QStringList l;
        for (const QAction* a : menu->actions()) l << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return l.join(u'|') + QStringLiteral(" (") + (menu->defaultAction() ? menu->defaultAction()->text() : QString()) + u')';
    };
    EXPECT_EQ(emergente(w->pmCodigo), QStringLiteral("Asignar Automático|-|Contadores... (Asignar Automático)"));
    EXPECT_EQ(emergente(w->pmEMail), QStringLiteral("Enviar EMail... (Enviar EMail...)"));
    EXPECT_EQ(emergente(w->pmPaginaWeb), QStringLiteral("Explorar Página WEB... (Explorar Página WEB...)"));
    // The history opens on the supplier's code; the statistics share the
    // card's supplier.
    auto* historico = dynamic_cast<TqzPV002H*>(w->OpenForProveedor(QStringLiteral("TqzPV002H"), false));
    ASSERT_NE(historico, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(historico->Proveedor, QStringLiteral("1"));
    EXPECT_EQ(historico->Title(), QString::fromUtf8("Histórico Proveedor"));
    auto* estadisticas = dynamic_cast<TqzPV002E*>(w->OpenForProveedor(QStringLiteral("TqzPV002E"), false));
    ASSERT_NE(estadisticas, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(estadisticas->dcProveedores, w->dcProveedores);
}

// A delete is refused while the supplier's linked-files folder holds
// files; emptied, the supplier and its folder go.
TEST_F(SupplierCard, ADeleteIsRefusedWhileTheLinkedFilesFolderHoldsFiles)
{
    QTemporaryDir root;
    const QString saved = CompanyOptions().CarpetaVinculos;
    CompanyOptions().CarpetaVinculos = root.path();
    Proveedor(8, "Ocho");
    const QString folder = LinkedFolderPath(QStringLiteral("Proveedores\\8"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/contrato.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TqzPV002* w = Ficha(8);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LinkedFilesFolder(), QStringLiteral("Proveedores\\8"));
    answer = mrYes; // "¿Borrar?"
    EXPECT_THROW(w->DeleteRecord(), EStop);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Proveedores")), QStringList{QStringLiteral("8")});
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/contrato.pdf")));
    w->DeleteRecord();
    QApplication::processEvents();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Proveedores")), QStringList());
    EXPECT_FALSE(QDir(folder).exists());
    CompanyOptions().CarpetaVinculos = saved;
}

// data/designs/PV002.xml is the design the card ships, as the program's
// export writes it (KX_WRITE_DESIGNS=1 writes it there first); its pages
// hold every field the rules speak of.
TEST_F(SupplierCard, TheShippedDesignFileIsTheCardsDesign)
{
    TqzPV002* w = Ficha();
    ASSERT_NE(w, nullptr);
    QTemporaryDir salida;
    const QString escrito = salida.filePath(QStringLiteral("PV002.xml"));
    TkxModulesXML().ExportModule(escrito, 1, conn.get(), QStringLiteral("Proveedor"), QStringLiteral("Form"), QStringLiteral("TqzPV002"));
    QFile nuevo(escrito);
    ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
    const QByteArray bytes = nuevo.readAll();
    if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
        QFile f(QStringLiteral(KX_SOURCE_FOLDER "/data/designs/PV002.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile enviado(QStringLiteral(KX_SOURCE_FOLDER "/data/designs/PV002.xml"));
    ASSERT_TRUE(enviado.open(QIODevice::ReadOnly));
    EXPECT_EQ(enviado.readAll(), bytes);
    for (const char* f : {"Codigo", "Nombre", "NombreFiscal", "TipoNIF", "NIF", "CPostal", "Poblacion", "Estado", "Pais", "Email1",
                          "Email2", "CuentaContable", "FormaPago", "Estatus", "Bloqueado", "MensajeAviso", "CtaPago", "Responsable"})
        EXPECT_TRUE(QString::fromLatin1(bytes).contains(QStringLiteral("DataField = '%1'").arg(QString::fromLatin1(f)))) << f;
}

// data/designs/PV002E.xml is the design the statistics ship, as the
// program's export writes it (KX_WRITE_DESIGNS=1 writes it there first):
// the supplier and both years' months and total.
TEST_F(SupplierCard, TheStatisticsShippedDesignFileIsItsDesign)
{
    Proveedor(1, "Uno");
    auto* w = dynamic_cast<TqzPV002E*>(CreateModule(QStringLiteral("TqzPV002E")));
    ASSERT_NE(w, nullptr);
    w->Link().InputValue = Variant(1);
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->DesignText(), DisenoEstadisticasProveedor(w->dcProveedores->Query(), w->ComprasActuales, w->ComprasAnteriores));
    QTemporaryDir salida;
    const QString escrito = salida.filePath(QStringLiteral("PV002E.xml"));
    TkxModulesXML().ExportModule(escrito, 1, conn.get(), QString::fromUtf8("Estadísticas Proveedor"), QStringLiteral("Form"),
                                 QStringLiteral("TqzPV002E"));
    QFile nuevo(escrito);
    ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
    const QByteArray bytes = nuevo.readAll();
    if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
        QFile f(QStringLiteral(KX_SOURCE_FOLDER "/data/designs/PV002E.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile enviado(QStringLiteral(KX_SOURCE_FOLDER "/data/designs/PV002E.xml"));
    ASSERT_TRUE(enviado.open(QIODevice::ReadOnly));
    EXPECT_EQ(enviado.readAll(), bytes);
    for (const char* f : {"Codigo", "Nombre", "Periodo", "Mes1", "Mes12", "Total"})
        EXPECT_TRUE(bytes.contains(QByteArray("DataField = '") + f + '\'')) << f;
    for (const char* s : {"DataSource = DSComprasActuales", "DataSource = DSComprasAnteriores"}) EXPECT_TRUE(bytes.contains(s)) << s;
}

// ------------------------------------------------------------ the search

class SupplierFind : public SupplierCard {
protected:
    void SetUp() override
    {
        SupplierCard::SetUp();
        Proveedor(1, "Mariano Martinez", "Poblacion='Madrid';Telefono1='912345678';NIF='B12345674'");
        Proveedor(2, "Hierros Sur", "NombreFiscal='Marta Sastre Tinez SL';Poblacion='Sevilla'");
        Proveedor(3, "Marmoles Tinez", "Estatus=1;Alias='mar'");
        Proveedor(4, "Descuentos 100% Oeste", "Responsable='Ana_Luz'");
        Proveedor(5, "Otra", "Telefono3='600123456'");
        Proveedor(6, "Mar y Tinez", "Estatus=0");
    }
    QStringList Busca(TqzPV010* w, const QString& text, int estatus = 1)
    {
        w->Options().FindByName(QStringLiteral("Estatus"))->SetValue(estatus);
        w->SetSearchMode(true);
        w->edtTexto->setText(text);
        w->Search();
        QApplication::processEvents();
        QStringList rows;
        TDataSet* ds = w->gridQuery->DataSet();
        if (!ds) return rows;
        for (ds->First(); !ds->Eof(); ds->Next()) rows << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
        // By code: the order of names is the collation's.
        std::sort(rows.begin(), rows.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        return rows;
    }
};

TEST_F(SupplierFind, ThePatternAndTheColumnsOfTheQuickSearch)
{
    EXPECT_EQ(ProveedoresSearchPattern(QStringLiteral(" mar tinez ")), QStringLiteral("%mar%tinez%"));
    EXPECT_EQ(ProveedoresSearchPattern(QStringLiteral("100%*a_b")), QStringLiteral("%100\\%%a\\_b%"));
    const QStringList seis{"Codigo", "Nombre", "NombreFiscal", "Poblacion", "Responsable", "Alias"};
    EXPECT_EQ(ProveedoresSearchColumns(QStringLiteral("123456")), seis);
    const QStringList diez = seis + QStringList{"NIF", "Telefono1", "Telefono2", "Telefono3"};
    EXPECT_EQ(ProveedoresSearchColumns(QStringLiteral("1234567")), diez);
}

// Words in any of the six columns, by name; seven characters or more also
// the identifier and the phones; "%" and "_" typed are themselves;
// "Solo Activos" leaves out the "Baja"; a quote is only text.
TEST_F(SupplierFind, WordsLongTextsAndTheStatus)
{
    auto* w = Open<TqzPV010>(QStringLiteral("TqzPV010"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Proveedores"));
    const struct {
        const char* text;
        int estatus;
        const char* codes;
    } cases[] = {
        {"mar tinez", 1, "1,2,3,6"}, {"MAR TINEZ", 0, "1,2,6"},  {"madrid", 1, "1"},       {"912345", 1, ""},
        {"9123456", 1, "1"},         {"600123456", 1, "5"},      {"b12345674", 1, "1"},    {"100%", 1, "4"},
        {"0%", 1, "4"},              {"a_l", 1, "4"},            {"a l", 1, "2,3,4"},        {"o'brien", 1, ""},
        {"*sur", 1, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Busca(w, QString::fromUtf8(c.text), c.estatus).join(u','), QString::fromLatin1(c.codes));
    }
    Busca(w, QStringLiteral("mar tinez"));
    Screenshot(QStringLiteral("PV010_buscar"), {QStringLiteral("Mariano Martinez")});
}

// Opened as a look-up with a code, that code is searched at once, even a
// "Baja" under "Solo Activos"; choosing the row gives it back as "PK".
TEST_F(SupplierFind, ALookupWithACodeSearchesItAtOnce)
{
    auto* w = dynamic_cast<TqzPV010*>(CreateModule(QStringLiteral("TqzPV010")));
    ASSERT_NE(w, nullptr);
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().InputValue = Variant(3);
    w->ShowModule();
    QApplication::processEvents();
    TDataSet* ds = w->gridQuery->DataSet();
    ASSERT_NE(ds, nullptr);
    QStringList codes;
    for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    EXPECT_EQ(codes, QStringList{QStringLiteral("3")});
    ds->First();
    w->SelectRecord();
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("3"));
}

} // namespace
