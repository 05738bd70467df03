// The account search and the account, sub-account and centre finders on
// both backends, offscreen, over a small chart of 5 levels and 8-digit
// sub-accounts: what each typed text lists (code prefixes, dotted codes,
// names from the start or anywhere, "%" and "_" typed literally), the
// status and level options, what goes back to the caller, the level
// selector's ticks, the sub-accounts' multiple selection, and a field's
// finder opened from its button. Pictures of "Buscar Cuentas" with the
// "Selector de Niveles" and of "Buscar Subcuenta" are saved.
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVAnalitica.h"
#include "accounting/dmZEVAsientos.h"
#include "accounting/dmZEVCuentas.h"
#include "accounting/ui/accountingUiLibrary.h"
#include "accounting/ui/qzZEV511.h"
#include "accounting/ui/qzZEV512.h"
#include "accounting/ui/qzZEV512C.h"
#include "accounting/ui/qzZEV512D.h"
#include "accounting/ui/qzZEV512M.h"
#include "accounting/ui/qzZEV531.h"
#include "accounting/pcExtracto.h"
#include "accounting/ui/qzZEV582.h"
#include "accounting/ui/qzZEVNiveles.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "masters/dmProyectos.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioSchema.h"
#include "support/ui/kxVentanasContables.h"

#include <QApplication>
#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

// The test application (TkxApplication) is made by KxCreateTestApplication
// in qzZEV522_db_test.cpp, one per test program.

namespace {

using namespace accounting;

class BuscarCuentasWindows : public TkxVentanasContablesTest {
protected:
    void SetUp() override
    {
        TkxVentanasContablesTest::SetUp();
        // Cuenta, Titulo, NombreComercial, NIF, LibreTexto1, Estatus.
        const char* const cuentas[][6] = {
            {"4", "Acreedores y deudores", "", "", "", "0"},
            {"43", "Clientes", "", "", "", "0"},
            {"430", "Clientes euros", "", "", "", "0"},
            {"4300", "Clientes nacionales", "", "", "", "0"},
            {"43000001", "Garcia Lopez Juan", "", "12345678Z", "", "0"},
            {"43000002", "Descuento 50% Ana", "", "", "", "0"},
            {"43000003", "Descuento 500 Pedro", "", "", "", "0"},
            {"43000025", "Perez_Lopez SL", "", "", "", "0"},
            {"43000031", "PerezXLopez SA", "", "", "", "0"},
            {"43100001", "Garcia Antiguo", "", "", "", "1"},
            {"5", "Cuentas financieras", "", "", "", "0"},
            {"572", "Bancos", "", "", "", "0"},
            {"57000001", "Caja", "", "", "zona sur", "0"},
            {"57200003", "Banco Norte", "Lopez Banca", "", "", "0"},
            {"57200004", "Banco Sur", "", "", "", "0"},
            {"57200009", "Banco Cerrado", "", "", "", "1"},
        };
        for (const auto& c : cuentas)
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, NombreComercial, NIF, LibreTexto1, Estatus, "
                                "LibreEntero1, RegimenIVA, LibreNumerico1) VALUES (1, '%1', '%2', %3, %4, %5, %6, 0, 0, 0)")
                     .arg(QLatin1String(c[0]), QLatin1String(c[1]), Nulo(c[2]), Nulo(c[3]), Nulo(c[4]), QLatin1String(c[5])));
        // Another company's account never shows.
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus, LibreEntero1, RegimenIVA, LibreNumerico1) "
                            "VALUES (2, '43000009', 'Garcia Lopez Otra', 0, 0, 0, 0)"));
    }
    static QString Nulo(const char* text)
    {
        return *text ? u'\'' + QString::fromLatin1(text) + u'\'' : QStringLiteral("NULL");
    }
    static QStringList Column(TDataSet* ds, const QString& field)
    {
        QStringList out;
        if (!ds || !ds->Active()) return out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(field)->AsString();
        return out;
    }
    static QStringList Codes(const char* text) { return QString::fromLatin1(text).split(u';', Qt::SkipEmptyParts); }
    // A finder created in LOOKUP mode with a value passed in, then shown.
    template <typename W>
    W* Lookup(const QString& className, const QString& value)
    {
        auto* w = dynamic_cast<W*>(CreateModule(className));
        w->Link().SetMode(QStringLiteral("LOOKUP"));
        if (!value.isEmpty()) w->Link().InputValue = Variant(value);
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    static void SetOption(TkxLocateForm* w, const char* name, const Variant& value)
    {
        w->OptionsSheet->NodeByName(QString::fromLatin1(name))->SetValue(value);
    }
};

// Account mode: the text typed, the options set, the codes listed.
TEST_F(BuscarCuentasWindows, AccountFinderListsWhatEachTextFinds)
{
    auto* w = Open<TqzZEV512D>(QStringLiteral("TqzZEV512D"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Cuenta"));
    const struct {
        const char* text;
        int estatus;
        const char* niveles;
        int modo; // 0 "que empieze por", 1 "en cualquier posición del campo"
        const char* codes;
    } cases[] = {
        // Numbers: the code as a prefix (groups and sub-accounts).
        {"43", 0, "", 0, "43;430;4300;43000001;43000002;43000003;43000025;43000031"},
        {"4300002", 0, "", 0, "43000025"},
        // A dotted code expanded to the sub-account.
        {"43.1", 0, "", 0, "43000001"},
        {"43.2", 0, "", 0, "43000002"},
        {"57.1", 0, "", 0, "57000001"},
        // The status and the levels.
        {"43", 1, "", 0, "43100001"},
        {"4", 0, "1;3", 0, "4;430"},
        {"43", 0, "5", 0, "43000001;43000002;43000003;43000025;43000031"},
        // Names from the start: title, NIF, trade name, free text.
        {"Garcia", 0, "", 0, "43000001"},
        {"lopez", 0, "", 0, "57200003"},
        {"12345678Z", 0, "", 0, "43000001"},
        {"zona", 0, "", 0, "57000001"},
        {"Gar*Juan", 0, "", 0, "43000001"},
        {"Juan", 0, "", 0, ""},
        // "%" and "_" typed stand for themselves.
        {"Descuento 50%", 0, "", 0, "43000002"},
        {"Perez_", 0, "", 0, "43000025"},
        // Anywhere: blanks are any text, in that order.
        {"lopez", 0, "", 1, "43000001;43000025;43000031;57200003"},
        {"garcia juan", 0, "", 1, "43000001"},
        {"juan garcia", 0, "", 1, ""},
        {"50%", 0, "", 1, "43000002"},
        {"z_L", 0, "", 1, "43000025"},
        {"x' OR '1'='1", 0, "", 1, ""},
        // A blank text lists nothing.
        {"  ", 0, "", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetOption(w, "Estatus", c.estatus);
        SetOption(w, "Niveles", Variant(QString::fromLatin1(c.niveles)));
        SetOption(w, "Buscar", c.modo);
        w->Search(QString::fromUtf8(c.text));
        EXPECT_EQ(Column(w->GetDataSet(), QStringLiteral("Cuenta")), Codes(c.codes));
    }
}

// A change of an option searches again with the text of the box.
TEST_F(BuscarCuentasWindows, AChangedOptionSearchesAgain)
{
    auto* w = Open<TqzZEV512D>(QStringLiteral("TqzZEV512D"));
    w->SetSearchText(QStringLiteral("43"));
    EXPECT_EQ(Column(w->GetDataSet(), QStringLiteral("Cuenta")).size(), 8);
    SetOption(w, "Estatus", 1);
    EXPECT_EQ(Column(w->GetDataSet(), QStringLiteral("Cuenta")), Codes("43100001"));
}

// Accepting hands the account back; the sub-account finder keeps to the
// last level and stays open on a group account.
TEST_F(BuscarCuentasWindows, SubaccountFinderClosesOnlyOnASubaccount)
{
    auto* d = Lookup<TqzZEV512D>(QStringLiteral("TqzZEV512D"), QStringLiteral("4300"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Column(d->GetDataSet(), QStringLiteral("Cuenta")).first(), QStringLiteral("4300"));
    d->GetDataSet()->First();
    d->AcceptRecord();
    EXPECT_EQ(d->ModalResult(), mrOk);
    EXPECT_EQ(d->Link().ResultValue.ToString(), QStringLiteral("4300"));
    EXPECT_EQ(d->Link().ResultKind(), QStringLiteral("PK"));

    auto* c = Lookup<TqzZEV512C>(QStringLiteral("TqzZEV512C"), QStringLiteral("43"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Title(), QStringLiteral("Buscar Subcuenta"));
    EXPECT_EQ(c->OptionsSheet->NodeByName(QStringLiteral("Niveles"))->GetValue().ToString(), QStringLiteral("5"));
    EXPECT_EQ(Column(c->GetDataSet(), QStringLiteral("Cuenta")), Codes("43000001;43000002;43000003;43000025;43000031"));
    // With the levels widened by hand, a group account keeps it open.
    SetOption(c, "Niveles", Variant(QString()));
    c->GetDataSet()->First();
    ASSERT_EQ(c->CuentaActual(), QStringLiteral("43"));
    QPointer<TqzZEV512C> alive(c);
    c->AcceptRecord();
    FlushDeletes();
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(c->ModalResult(), 0);
    EXPECT_TRUE(c->Link().ResultValue.IsEmpty());
    ASSERT_TRUE(c->isVisible());
    // Its picture, on a name search anywhere, the options open.
    SetOption(c, "Niveles", Variant(QStringLiteral("5")));
    SetOption(c, "Buscar", 1);
    c->SetSearchText(QStringLiteral("lopez"));
    if (!c->OptionsOpen()) c->ToggleOptions();
    EXPECT_EQ(Column(c->GetDataSet(), QStringLiteral("Cuenta")), Codes("43000001;43000025;43000031;57200003"));
    Screenshot(QStringLiteral("zev512c_buscar_subcuenta"));
    c->GetDataSet()->First();
    c->GetDataSet()->Next();
    c->findChild<QAction*>(QStringLiteral("actOK"))->trigger();
    EXPECT_EQ(c->ModalResult(), mrOk);
    EXPECT_EQ(c->Link().ResultValue.ToString(), QStringLiteral("43000025"));
}

// "Modo de Búsqueda" is kept per user in both; "Niveles" only in the
// account finder.
TEST_F(BuscarCuentasWindows, TheLevelsAreKeptInAccountModeOnly)
{
    for (const char* name : {"TqzZEV512D", "TqzZEV512C"}) {
        TkxModuleForm* w = CreateModule(QString::fromLatin1(name));
        auto* f = dynamic_cast<TqzZEV512D*>(w);
        SetOption(f, "Niveles", Variant(QStringLiteral("1;3")));
        SetOption(f, "Buscar", 1);
        FreeModule(w);
    }
    const struct {
        const char* name;
        const char* niveles;
    } cases[] = {{"TqzZEV512D", "1;3"}, {"TqzZEV512C", "5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* f = dynamic_cast<TqzZEV512D*>(CreateModule(QString::fromLatin1(c.name)));
        EXPECT_EQ(f->OptionsSheet->NodeByName(QStringLiteral("Niveles"))->GetValue().ToString(), QString::fromLatin1(c.niveles));
        EXPECT_EQ(f->OptionsSheet->NodeByName(QStringLiteral("Buscar"))->GetValue().ToInt(), 1);
        FreeModule(f);
    }
}

// "Extracto" only for a sub-account; "Ficha" and "Insertar Nueva" open the
// card.
TEST_F(BuscarCuentasWindows, StatementOnlyForASubaccount)
{
    auto* w = Open<TqzZEV512D>(QStringLiteral("TqzZEV512D"));
    w->SetSearchText(QStringLiteral("43"));
    w->GetDataSet()->First();
    w->Extracto();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Solo es posible ver el extracto de una subcuenta")});
    w->GetDataSet()->Last();
    const auto message = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QString();
    };
    // On a sub-account the statement opens on it.
    EXPECT_EQ(message([w] { w->Extracto(); }), QString());
    QApplication::processEvents();
    TqzZEV531* extracto = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* e = qobject_cast<TqzZEV531*>(widget)) extracto = e;
    ASSERT_NE(extracto, nullptr);
    EXPECT_EQ(extracto->Extracto->Cuenta(), QStringLiteral("43000031"));
    extracto->close();
    QApplication::processEvents();
    EXPECT_EQ(asked.size(), 1);

    // "Ficha" opens the card of the account; "Insertar Nueva" the card of
    // the next free sub-account under its parent, whose code comes back.
    ASSERT_EQ(w->GetDataSet()->FieldByName(QStringLiteral("Cuenta"))->AsString(), QStringLiteral("43000031"));
    QString shown;
    const auto cardShown = [&shown](bool save) {
        QTimer::singleShot(0, [&shown, save] {
            TqzZEV511* card = nullptr;
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* c = qobject_cast<TqzZEV511*>(widget)) card = c;
            if (!card) return;
            shown = card->Cuenta();
            if (save) {
                card->dcCuentas->FieldByName(QStringLiteral("Titulo"))->SetAsString(QStringLiteral("Nuevo"));
                card->dcCuentas->Post();
            }
            card->close();
        });
    };
    cardShown(false);
    w->Ficha();
    EXPECT_EQ(shown, QStringLiteral("43000031"));
    cardShown(true);
    w->NewRecord();
    EXPECT_EQ(shown, QStringLiteral("43000032"));
    EXPECT_EQ(w->GetDataSet()->FieldByName(QStringLiteral("Cuenta"))->AsString(), QStringLiteral("43000032"));
}

// The centre finder lists every centre of the status at first, standing
// on the code passed in; then codes and descriptions from the start.
TEST_F(BuscarCuentasWindows, CentreFinderListsAllAndStandsOnTheCodePassedIn)
{
    Exec(QStringLiteral("INSERT INTO ZEVCentros (Empresa, Codigo, Descripcion, Tipo, Estatus) VALUES "
                        "(1, '001', 'Norte', 0, 0), (1, '020', 'Sur', 0, 0), (1, '021', 'Norte Alto', 1, 0), "
                        "(1, '030', 'Oeste', 0, 1), (1, 'X1', 'Nor_te', 0, 0), (2, '022', 'Ajeno', 0, 0)"));
    auto* w = Lookup<TqzZEV582>(QStringLiteral("TqzZEV582"), QStringLiteral("020"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Centro"));
    TDataSet* ds = w->GetDataSet();
    ASSERT_TRUE(ds->Active());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("020"));
    EXPECT_EQ(Column(ds, QStringLiteral("Codigo")), Codes("001;020;021;X1"));
    const struct {
        const char* text;
        int estatus;
        const char* codes;
    } cases[] = {{"02", 0, "020;021"}, {"Nor", 0, "001;021;X1"}, {"Nor_", 0, "X1"}, {"0", 1, "030"}, {"", 0, "001;020;021;X1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetOption(w, "Estatus", c.estatus);
        w->Search(QString::fromLatin1(c.text));
        EXPECT_EQ(Column(w->GetDataSet(), QStringLiteral("Codigo")), Codes(c.codes));
    }
    w->Search(QStringLiteral("021"));
    w->findChild<QAction*>(QStringLiteral("actOK"))->trigger();
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("021"));
    EXPECT_EQ(w->ModalResult(), mrOk);
}

// Opened without a value the centre finder lists every centre at once.
TEST_F(BuscarCuentasWindows, CentreFinderWithoutAValueListsEveryCentre)
{
    Exec(QStringLiteral("INSERT INTO ZEVCentros (Empresa, Codigo, Descripcion, Tipo, Estatus) VALUES "
                        "(1, '001', 'Norte', 0, 0), (1, '020', 'Sur', 0, 0)"));
    auto* w = Lookup<TqzZEV582>(QStringLiteral("TqzZEV582"), QString());
    EXPECT_EQ(Column(w->GetDataSet(), QStringLiteral("Codigo")), Codes("001;020"));
}

// The level selector: the ticks give the list, all ticked the empty text.
TEST_F(BuscarCuentasWindows, LevelSelectorTicksAndList)
{
    auto* w = dynamic_cast<TqzZEVNiveles*>(CreateModule(QStringLiteral("TqzZEVNiveles")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Selector de Niveles"));
    EXPECT_EQ(w->OptionSheet->NodeByName(QStringLiteral("Nivel5"))->Caption(), QStringLiteral("Nivel 5 (Subcuentas)"));
    EXPECT_EQ(w->OptionSheet->NodeByName(QStringLiteral("Nivel4"))->Caption(), QStringLiteral("Nivel 4"));
    const auto ticks = [w] {
        QString out;
        for (int n = 1; n <= 5; ++n) out += w->OptionSheet->NodeByName(QStringLiteral("Nivel%1").arg(n))->GetValue().ToBool() ? u'X' : u'.';
        return out;
    };
    const struct {
        const char* given;
        const char* ticks;
        const char* back;
    } cases[] = {{"1;3;5", "X.X.X", "1;3;5"}, {"", "XXXXX", ""}, {"1;2;3;4;5", "XXXXX", ""},
                 {"0;2;9;x", ".X...", "2"}, {"5", "....X", "5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        SetNivelesSeleccionados(*w, QString::fromLatin1(c.given));
        EXPECT_EQ(ticks(), QString::fromLatin1(c.ticks));
        EXPECT_EQ(GetNivelesSeleccionados(*w), QString::fromLatin1(c.back));
    }
    // Ticking by hand.
    SetNivelesSeleccionados(*w, QString());
    w->OptionSheet->NodeByName(QStringLiteral("Nivel2"))->SetValue(Variant(false));
    w->OptionSheet->NodeByName(QStringLiteral("Nivel4"))->SetValue(Variant(false));
    EXPECT_EQ(GetNivelesSeleccionados(*w), QStringLiteral("1;3;5"));
    FreeModule(w);
}

// "Buscar Cuentas": the user's filters with the status and levels added;
// the button of "Niveles" opens the selector, whose ticks come back.
TEST_F(BuscarCuentasWindows, AccountSearchAddsStatusAndLevelsToTheUsersFilters)
{
    auto* w = dynamic_cast<TqzZEV512*>(CreateModule(QStringLiteral("TqzZEV512")));
    ASSERT_NE(w, nullptr);
    w->GetFieldFilters().Add(QStringLiteral("ZEVCuentas"), QStringLiteral("Titulo"), QStringLiteral("Garcia*"));
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Cuentas"));
    const auto listed = [w] { return Column(w->QueryMaker()->GetQuery(), QStringLiteral("Cuenta")); };
    w->ExecuteQuery();
    EXPECT_EQ(listed(), Codes("43000001"));
    w->Options().FindByName(QStringLiteral("Estatus"))->SetValue(1);
    w->ExecuteQuery();
    EXPECT_EQ(listed(), Codes("43100001"));
    w->Options().FindByName(QStringLiteral("Estatus"))->SetValue(0);

    // The selector shown over the window: levels 1 and 3 ticked, the
    // picture taken, "Aceptar".
    w->ShowFilterPage();
    w->Options().FindByName(QStringLiteral("Niveles"))->SetValue(Variant(QStringLiteral("5")));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::allWidgets())
            if (auto* n = dynamic_cast<TqzZEVNiveles*>(top); n && n->isVisible()) {
                shown = n->OptionSheet->NodeByName(QStringLiteral("Nivel5"))->GetValue().ToBool() &&
                        !n->OptionSheet->NodeByName(QStringLiteral("Nivel1"))->GetValue().ToBool();
                for (int lvl = 1; lvl <= 5; ++lvl)
                    n->OptionSheet->NodeByName(QStringLiteral("Nivel%1").arg(lvl))->SetValue(Variant(lvl == 1 || lvl == 3));
                Screenshot(QStringLiteral("zev512_buscar_cuentas"));
                n->btnOk->click();
            }
    });
    w->ElegirNivelesOpcion();
    EXPECT_TRUE(shown);
    EXPECT_EQ(w->Options().FindByName(QStringLiteral("Niveles"))->GetAsString(), QStringLiteral("1;3"));
    w->GetFieldFilters().Add(QStringLiteral("ZEVCuentas"), QStringLiteral("Titulo"), QString());
    w->RebuildSheet();
    w->ExecuteQuery();
    EXPECT_EQ(listed(), Codes("4;430;5;572"));

    // In LOOKUP mode the chosen account goes back; else its card opens.
    w->QueryMaker()->GetQuery()->Last();
    w->OpenRecord();
    QStringList cards;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* card = qobject_cast<TqzZEV511*>(widget)) cards << card->Cuenta();
    EXPECT_EQ(cards, QStringList{QStringLiteral("572")});
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->OpenRecord();
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("572"));
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
    EXPECT_EQ(w->ModalResult(), mrOk);
}

// "Seleccionar Subcuentas": the value passed in, then typed texts, over the
// active sub-accounts; "Conforme" joins the selected codes with "|".
TEST_F(BuscarCuentasWindows, MultipleSelectionOfActiveSubaccounts)
{
    auto* w = dynamic_cast<TqzZEV512M*>(CreateModule(QStringLiteral("TqzZEV512M")));
    ASSERT_NE(w, nullptr);
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().InputValue = Variant(QStringLiteral("572*"));
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Seleccionar Subcuentas"));
    const auto listed = [w] { return Column(w->ResultSource()->DataSet(), QStringLiteral("Cuenta")); };
    EXPECT_EQ(listed(), Codes("57200003;57200004"));
    const struct {
        const char* text;
        const char* codes;
    } cases[] = {
        {"43", "43000001;43000002;43000003;43000025;43000031"},
        {"43.1", "43000001"},
        {"lopez", "43000001;43000025;43000031;57200003"},
        {"*lopez", "43000001;43000025;43000031;57200003"},
        {"garcia juan", "43000001"},
        {"50%", "43000002"},
        {"z_L", "43000025"},
        {"Banco", "57200003;57200004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        w->edtTexto->setText(QString::fromUtf8(c.text));
        w->Search();
        EXPECT_EQ(listed(), Codes(c.codes));
    }
    // Nothing selected: "Conforme" does nothing.
    w->edtTexto->setText(QStringLiteral("43"));
    w->Search();
    ASSERT_NE(w->actConforme, nullptr);
    EXPECT_EQ(w->actConforme->text(), QStringLiteral("Conforme"));
    w->actConforme->trigger();
    EXPECT_EQ(w->ModalResult(), 0);
    // Three rows selected.
    TDataSet* ds = w->ResultSource()->DataSet();
    for (const char* code : {"43000001", "43000003", "43000031"}) {
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(QStringLiteral("Cuenta"))->AsString() == QLatin1String(code)) break;
        w->gridQuery->SelectedRows().SetCurrentRowSelected(true);
    }
    // Enter and a double click do nothing here.
    w->SelectRecord();
    EXPECT_EQ(w->ModalResult(), 0);
    w->actConforme->trigger();
    EXPECT_EQ(w->ModalResult(), mrOk);
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("43000001|43000003|43000031"));
}

// The account and centre fields name the finders, which the library
// registers; a field's button opens its finder and takes the account
// accepted there.
TEST_F(BuscarCuentasWindows, FieldsOpenTheirFinders)
{
    std::unique_ptr<TdcZEVCentros> centros(CreateDataComponent<TdcZEVCentros>(nullptr, conn.get()));
    std::unique_ptr<TdcZEVAsientosLin> lineas(CreateDataComponent<TdcZEVAsientosLin>(nullptr, conn.get()));
    std::unique_ptr<TdcZEVCuentas> cuentas(CreateDataComponent<TdcZEVCuentas>(nullptr, conn.get()));
    std::unique_ptr<TdcZEVCentrosIndirectosReparto> reparto(
        CreateDataComponent<TdcZEVCentrosIndirectosReparto>(nullptr, conn.get()));
    std::unique_ptr<TdcZEVCuentasPresupuesto> presupuesto(CreateDataComponent<TdcZEVCuentasPresupuesto>(nullptr, conn.get()));
    std::unique_ptr<portfolio::TdcBancos> bancos(CreateDataComponent<portfolio::TdcBancos>(nullptr, conn.get()));
    std::unique_ptr<portfolio::TdcEfectos> efectos(CreateDataComponent<portfolio::TdcEfectos>(nullptr, conn.get()));
    std::unique_ptr<masters::TdcProyectos> proyectos(CreateDataComponent<masters::TdcProyectos>(nullptr, conn.get()));
    const struct {
        TkxDataComponent* dc;
        const char* field;
        const char* finder;
        const char* title;
    } cases[] = {
        {cuentas.get(), "Cuenta", "TqzZEV512D", "Buscar Cuenta"},
        {lineas.get(), "Cuenta", "TqzZEV512C", "Buscar Subcuenta"},
        {lineas.get(), "Centro", "TqzZEV582", "Buscar Centro"},
        {centros.get(), "Codigo", "TqzZEV582", "Buscar Centro"},
        {centros.get(), "Formula", "TqzZEV512D", "Buscar Cuenta"},
        {reparto.get(), "CentroIndirecto", "TqzZEV582", "Buscar Centro"},
        {reparto.get(), "CentroDirecto", "TqzZEV582", "Buscar Centro"},
        {presupuesto.get(), "Cuenta", "TqzZEV512C", "Buscar Subcuenta"},
        {presupuesto.get(), "Centro", "TqzZEV582", "Buscar Centro"},
        {bancos.get(), "CuentaContable", "TqzZEV512C", "Buscar Subcuenta"},
        {bancos.get(), "CuentaEfecDescontados", "TqzZEV512C", "Buscar Subcuenta"},
        {bancos.get(), "CuentaDeudasPorEfectos", "TqzZEV512C", "Buscar Subcuenta"},
        {efectos.get(), "Cuenta", "TqzZEV512C", "Buscar Subcuenta"},
        {proyectos.get(), "PartidaContable", "TqzZEV582", "Buscar Centro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const QString finder = GetFieldAnnex(c.dc->FieldByName(QString::fromLatin1(c.field)))->LookupModule;
        EXPECT_EQ(finder, QString::fromLatin1(c.finder));
        TkxModuleForm* w = CreateModule(finder);
        EXPECT_EQ(w->Title(), QString::fromUtf8(c.title));
        FreeModule(w);
    }

    centros->AppendRecord();
    TDataSource source;
    source.SetDataSet(centros->DataSet());
    TkxDBEdit edit(main.get());
    edit.SetDataSource(&source);
    edit.SetDataField(QStringLiteral("Formula"));
    edit.SetText(QStringLiteral("4300"));
    QString seen;
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::allWidgets())
            if (auto* f = dynamic_cast<TqzZEV512D*>(top); f && f->isVisible()) {
                seen = Column(f->GetDataSet(), QStringLiteral("Cuenta")).join(u';');
                f->GetDataSet()->Last();
                f->AcceptRecord();
            }
    });
    edit.ButtonClick();
    EXPECT_EQ(seen, QStringLiteral("4300;43000001;43000002;43000003;43000025;43000031"));
    EXPECT_EQ(centros->FieldByName(QStringLiteral("Formula"))->AsString(), QStringLiteral("43000031"));
    centros->Cancel();
}

} // namespace
