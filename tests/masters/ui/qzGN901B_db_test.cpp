// The company editor on both backends: what it shows of a stored company,
// what it writes back, the checks and questions of its rows, OK with a new
// sub-account length, creation, deletion, and who may open it. The rows of
// an area come from its settings loader: a test area registers its own, in
// a group of its own and in one of masters', and the editor reads and
// writes them as the loader does.
#include "companyEditorFixture.h"
#include "masters/qzOpcionesEmpresa.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/qzGN901B.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/kxTestSecrets.h"
#include "framework/data/kxSecretBox.h"
#include "support/kxTestCertificate.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace masters;

namespace {

// Opens the company editor on stored companies, types into its rows, presses its buttons and
// compares the result with the Empresa table and the settings loaded from it. A test area
// registered once adds rows whose values end in one shared record. Company 1 is stored with the
// settings text below, which mixes decimals, a text too long for its row and a key no row shows;
// company 2 stores a single key, so its other values come from defaults. Replies are set in
// answers before the step that asks, and the messages shown are read from asked.
const QString kStored = QStringLiteral("ContableSubcuentasLong=10\r\n"
                                       "PruebaAviso=True\r\n"
                                       "PruebaPorcentaje=21,5\r\n"
                                       "PruebaIva=10\r\n"
                                       "TPVImporteMaxSinNIF=1000,5\r\n"
                                       "PruebaSeparador=.x\r\n"
                                       "SII_FechaInicio=01-07-2017\r\n"
                                       "CarpetaVinculos=/datos/vinculos\r\n"
                                       "ClaveDeOtroPrograma=7\r\n");

// The options of a test area, with rows in a group of its own and in
// masters' group "Ventas".
struct TOpcionesPrueba {
    // These initial values are also the defaults of the rows: a company that stores no
    // PruebaCopias shows 1, taken from Copias.
    bool Aviso = true;
    Money Porcentaje = Money::FromInt(21);
    Money Iva = Money::FromInt(21);
    QChar Separador = u':';
    int32_t Serie = 0;
    Money Margen;
    int32_t Copias = 1;
    bool Oculta = false;
};
// One record serves the whole test program. The loader gets this function, so what it loads is
// what the tests read, and the values stay until the next load.
TOpcionesPrueba& OpcionesPrueba()
{
    static TOpcionesPrueba record;
    return record;
}

// SetUp calls this before every test but the registration lasts for the whole program, so the flag
// keeps the area from being registered again.
void RegisterTestArea()
{
    static bool done = false;
    if (done) return;
    done = true;
    using R = TOpcionesPrueba;
    using T = TOpcionTipo;
    const QStringList pruebas{QStringLiteral("Pruebas")};
    TOpcionesArea<R> o;
    TOpcionEmpresa aviso = Fila(pruebas, QStringLiteral("Aviso"), T::SiNo, QStringLiteral("PruebaAviso"));
    // The question belongs to this row alone and is put when a Yes is turned into a No, not the
    // other way round.
    aviso.AvisoDesactivar = QStringLiteral("Si desactiva esta opción no habrá avisos ¿Confirma la desactivación?");
    o.Add(&R::Aviso, aviso);
    o.Add(&R::Porcentaje, Fila(pruebas, QStringLiteral("% Habitual"), T::Porcentaje, QStringLiteral("PruebaPorcentaje")));
    // A path of two names puts the row one level deeper, in the group Impuestos within Pruebas.
    o.Add(&R::Iva, Fila({QStringLiteral("Pruebas"), QStringLiteral("Impuestos")}, QStringLiteral("% IVA"), T::Porcentaje,
                        QStringLiteral("PruebaIva")));
    o.Add(&R::Separador, Fila(pruebas, QStringLiteral("Separador"), T::Caracter, QStringLiteral("PruebaSeparador"),
                              {QStringLiteral(":"), QStringLiteral(".")}));
    // The choices are the 27 series values, and the row stores the number behind the text: R, the
    // eighteenth letter, is stored as 18.
    o.Add(&R::Serie, Fila(pruebas, QStringLiteral("Serie"), T::Lista, QStringLiteral("PruebaSerie"), ValoresSeries()));
    o.Add(&R::Margen, Fila(pruebas, QStringLiteral("Margen"), T::Decimal, QStringLiteral("PruebaMargen")));
    // Ventas already exists among masters' groups, so this row must join that group instead of
    // making a second one.
    o.Add(&R::Copias, Fila({QStringLiteral("Ventas")}, QStringLiteral("Copias"), T::Entero, QStringLiteral("PruebaCopias")));
    TOpcionEmpresa oculta = Fila(pruebas, QStringLiteral("Oculta"), T::SiNo, QStringLiteral("PruebaOculta"));
    // A row whose Visible gives false gets no node in the sheet, and saving writes no key for it.
    oculta.Visible = [] { return false; };
    o.Add(&R::Oculta, oculta);
    RegisterCompanySettingsLoader(o.Loader(QStringLiteral("pruebas"), &OpcionesPrueba, {}));
}

// The area is registered before any editor is built, because an editor takes its rows from the
// registered loaders. Company 1 carries the full settings text and company 2 only the key Web.
// Both exist in every test, so a test that creates a company has to use another number.
class CompanyEditor : public CompanyEditorFixture {
protected:
    void SetUp() override
    {
        RegisterTestArea();
        Prepare({});
        Insert(1, QStringLiteral("Primera"), kStored);
        Insert(2, QStringLiteral("Sin serie"), QStringLiteral("Web=w\r\n"));
    }
};

} // namespace

TEST_F(CompanyEditor, ShowsTheStoredValuesAndTheEditorDefaults)
{
    auto w = Editor(1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("1 - Primera"));
    // The window has not been shown, so isVisible would be false whatever the button's state.
    // isVisibleTo tells whether it would appear along with the window.
    EXPECT_TRUE(w->DeleteButton()->isVisibleTo(w.get()));
    EXPECT_TRUE(w->Row(QStringLiteral("ID"))->ReadOnly());
    // Each case pairs a key with the value its row must hold after loading. The stored text uses a
    // decimal comma and day-month-year dates: "1000,5" becomes 1000.5 and "01-07-2017" the first
    // of July. Types count as well, so a yes/no row holds a bool and a date row a QDateTime at
    // midnight.
    struct Case {
        const char* key;
        Variant value;
    } cases[] = {
        {"Nombre", Variant(QStringLiteral("Primera"))},
        {"ContableSubcuentasLong", Variant(10)},
        {"ContableNivelesPC", Variant(5)},                        // missing: 5
        {"PruebaPorcentaje", Variant(Money::FromInt(21))}, // decimals: read as a whole number, the default
        {"PruebaIva", Variant(Money::FromInt(10))},
        {"TPVImporteMaxSinNIF", Variant(*Money::FromSqlText(QStringLiteral("1000.5")))},
        {"PruebaSeparador", Variant(QStringLiteral("."))},        // the first character
        {"SEPA_Sufijo", Variant(QStringLiteral("000"))},          // blank: "000"
        {"DiasCirculante", Variant(58)},
        {"AvisaStockNegativo", Variant(true)},
        {"PruebaCopias", Variant(1)},                             // the area's default
        {"PruebaMargen", Variant(0.0)},
        {"SII_FechaInicio", Variant(QDateTime(QDate(2017, 7, 1), QTime(0, 0)))},
        {"OTSerie", Variant(11)},
    };
    for (const Case& c : cases) EXPECT_EQ(w->Row(QString::fromLatin1(c.key))->GetValue(), c.value) << c.key;
    EXPECT_EQ(w->Sheet()->CaptionWidth(), 300);
    // The area's rows sit in its groups: its own, one within it, and
    // masters' "Ventas"; a row it hides is not there.
    EXPECT_EQ(w->Row(QStringLiteral("PruebaAviso"))->Parent()->Caption(), QStringLiteral("Pruebas"));
    // Two steps up from PruebaIva, past Impuestos, is the very group node that holds PruebaAviso.
    EXPECT_EQ(w->Row(QStringLiteral("PruebaIva"))->Parent()->Parent(), w->Row(QStringLiteral("PruebaAviso"))->Parent());
    EXPECT_EQ(w->Row(QStringLiteral("PruebaCopias"))->Parent(), w->Row(QStringLiteral("TPVClienteContado"))->Parent());
    EXPECT_EQ(w->Row(QStringLiteral("PruebaSerie"))->Items().size(), 27);
    EXPECT_EQ(w->Sheet()->FindNode(QStringLiteral("PruebaOculta")), nullptr);
}

TEST_F(CompanyEditor, OpeningAndSavingACompanyChangesNoneOfItsSettings)
{
    // Company 2 stores no work-order series: the settings use their own
    // default, and the editor must show and save that same series.
    const TqzRegistroEmpresaActiva before = Settings(2);
    auto w = Editor(2);
    w->PressOk();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // This is a reference, while the earlier settings were copied. Loading again could otherwise
    // change both sides of the comparisons below.
    const TqzRegistroEmpresaActiva& after = Settings(2);
    EXPECT_EQ(after.OTSerie, before.OTSerie);
    EXPECT_EQ(after.OTSerie, 11);
    // Saving turns a default into a stored value: the key was missing before and now holds 11.
    EXPECT_EQ(Stored(2, "OTSerie"), QStringLiteral("11"));
    EXPECT_EQ(after.ContableSubcuentasLong, before.ContableSubcuentasLong);
    EXPECT_EQ(after.DiasCirculante, before.DiasCirculante);
    EXPECT_EQ(OpcionesPrueba().Copias, 1);
    EXPECT_EQ(Stored(2, "PruebaCopias"), QStringLiteral("1"));
    // The one key the company did store comes through the save unchanged.
    EXPECT_EQ(Stored(2, "Web"), QStringLiteral("w"));
    EXPECT_TRUE(asked.last().startsWith(QStringLiteral("ATENCIÓN: Para que los cambios sean aplicados")));
}

// Text is typed as the user sees it and compared with what the settings store. Caption and stored
// form often differ: "Jurídica" is kept as 2, "Si" as True and the series R as 18. Rows nobody
// touched are written too, which is why defaults and the shortened percentage appear among the
// cases.
TEST_F(CompanyEditor, SavesEveryRowAsItsKeysText)
{
    auto w = Editor(1);
    Type(*w, "Nombre", QStringLiteral("Primera SL"));
    Type(*w, "TipoFiscal", QStringLiteral("Jurídica"));
    Type(*w, "IntrastatVentas", QStringLiteral("Si"));
    Type(*w, "PruebaSerie", QStringLiteral("R"));
    Type(*w, "LiquidacionIVAHastaFecha", QStringLiteral("31-03-2024"));
    Type(*w, "PruebaMargen", QStringLiteral("12,5"));
    Type(*w, "CarpetaVinculos", QString());
    Type(*w, "PruebaCopias", QStringLiteral("2"));
    w->PressOk();
    ASSERT_EQ(w->result(), QDialog::Accepted);
    // An empty expected text means the key is not stored. PruebaPorcentaje was stored as "21,5"
    // but loaded as 21, so 21 is what the save writes back.
    struct Case {
        const char* key;
        const char* stored;
    } cases[] = {
        {"TipoFiscal", "2"},
        {"IntrastatVentas", "True"},
        {"PruebaAviso", "True"},
        {"AvisaStockNegativo", "True"}, // missing: the default
        {"PruebaSerie", "18"},
        {"LiquidacionIVAHastaFecha", "31-03-2024"},
        {"SII_FechaInicio", "01-07-2017"},
        {"PruebaMargen", "12,5"},
        {"CarpetaVinculos", ""}, // an empty row removes its key
        {"PruebaCopias", "2"},
        {"PruebaPorcentaje", "21"},
        {"PruebaOculta", ""}, // a hidden row writes nothing
        {"ClaveDeOtroPrograma", "7"}, // keys no row shows stay
    };
    for (const Case& c : cases) EXPECT_EQ(Stored(1, c.key), QString::fromUtf8(c.stored)) << c.key;
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Nombre FROM Empresa WHERE ID = 1")), QStringList{QStringLiteral("Primera SL")});
    // The settings read the texts written: masters' and the area's.
    const TqzRegistroEmpresaActiva& r = Settings(1);
    EXPECT_TRUE(r.IntrastatVentas);
    // The call to Settings above also refills the test area's record, so it has to come before
    // these comparisons.
    EXPECT_EQ(OpcionesPrueba().Margen, *Money::FromSqlText(QStringLiteral("12.5")));
    EXPECT_EQ(OpcionesPrueba().Serie, 18);
    EXPECT_EQ(OpcionesPrueba().Copias, 2);
}

// A refused value raises EStop with the message and leaves the row as it was. For the levels, 5
// and 6 are taken while 4 and 7 are refused. A length of 13 is refused as out of range, and 9
// because it is below the 10 the company already has.
TEST_F(CompanyEditor, RowChecksRefuseAndKeepTheValue)
{
    auto w = Editor(1);
    struct Case {
        const char* key;
        const char* typed;
        const char* message;
        Variant kept;
    } cases[] = {
        {"ContableNivelesPC", "7", "Valor no permito", Variant(5)},
        {"ContableNivelesPC", "4", "Valor no permito", Variant(5)},
        {"ContableSubcuentasLong", "13", "Valor no permito", Variant(10)},
        {"ContableSubcuentasLong", "9", "No es posible disminuir la longitud de las subcuentas", Variant(10)},
    };
    for (const Case& c : cases) {
        try {
            Type(*w, c.key, QString::fromLatin1(c.typed));
            // Reached only when the row took the value without raising anything.
            ADD_FAILURE() << c.key << " " << c.typed;
        } catch (const EStop& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(w->Row(QString::fromLatin1(c.key))->GetValue(), c.kept) << c.key;
    }
    // An allowed value is still accepted after the refusals, so they do not block the row.
    Type(*w, "ContableNivelesPC", QStringLiteral("6"));
    EXPECT_EQ(w->Row(QStringLiteral("ContableNivelesPC"))->GetValue(), Variant(6));
}

TEST_F(CompanyEditor, SwitchingOffAWarningAsksFirst)
{
    auto w = Editor(1);
    const char* key = "PruebaAviso";
    // Starts from an empty list, so the comparison below sees only what this row asks.
    asked.clear();
    answers = {mrNo};
    Type(*w, key, QStringLiteral("No"));
    // With No as the reply the row goes back to Yes, and nothing is raised.
    EXPECT_EQ(w->Row(QString::fromLatin1(key))->GetValue(), Variant(true));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Si desactiva esta opción no habrá avisos ¿Confirma la desactivación?")});
    answers = {mrYes};
    Type(*w, key, QStringLiteral("No"));
    EXPECT_EQ(w->Row(QString::fromLatin1(key))->GetValue(), Variant(false));
    asked.clear();
    Type(*w, key, QStringLiteral("Si")); // switching on asks nothing
    EXPECT_TRUE(asked.isEmpty());
    // A row without a question takes a No at once.
    Type(*w, "IntrastatVentas", QStringLiteral("Si"));
    // This row was defined without a question, so the list stays empty even though a Yes is
    // switched off.
    Type(*w, "IntrastatVentas", QStringLiteral("No"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(w->Row(QStringLiteral("IntrastatVentas"))->GetValue(), Variant(false));
}

TEST_F(CompanyEditor, TaxIdentifierIsCheckedAndStoredInCapitalsAndDigits)
{
    auto w = Editor(1);
    // The cases share one editor and run in order, so the refused third one must still show the
    // second one's result. The letter of a Spanish personal number follows from the remainder by
    // 23: 12345678 leaves 14, which stands for Z, so 12345678A raises the question. Dots, hyphens
    // and case are tidied away before the value is shown, and blanks alone empty the row without a
    // question.
    struct Case {
        const char* typed;
        QList<int> answers;
        bool asked;
        const char* shown;
    } cases[] = {
        {"12.345.678-z", {}, false, "12345678Z"},
        {"b-12345674", {}, false, "B12345674"},
        {"12345678A", {mrNo}, true, "B12345674"}, // refused: the row keeps its value
        {"12345678A", {mrYes}, true, "12345678A"},
        {"  ", {}, false, ""},
    };
    for (const Case& c : cases) {
        asked.clear();
        answers = c.answers;
        Type(*w, "NIF", QString::fromLatin1(c.typed));
        EXPECT_EQ(!asked.isEmpty(), c.asked) << c.typed;
        if (c.asked) {
            EXPECT_EQ(asked[0], QStringLiteral("Este NIF podria ser incorrecto ¿Confirma el NIF?"));
        }
        EXPECT_EQ(Shown(*w, "NIF"), QString::fromLatin1(c.shown)) << c.typed;
    }
}

// The row takes the new length at once, and the confirmation comes with OK. Declining must leave
// both the accounts and the stored length alone. Accepting runs the lengthening step, stores 12,
// and then lists the accounts shared by the companies.
TEST_F(CompanyEditor, ANewSubaccountLengthIsConfirmedAndSavedWithTheAccounts)
{
    QStringList runs;
    // Notes each call as company, old length and new length, so going from 10 to 12 in company 1
    // gives "1:10>12". Returning true reports success.
    ChartOfAccountsSteps().LengthenSubaccounts = [&](TkxConnection&, int company, int from, int to) {
        runs << QStringLiteral("%1:%2>%3").arg(company).arg(from).arg(to);
        return true;
    };
    // What every company shares is named after the save, not changed.
    QList<int> lengths;
    // The callback is handed the length before the change, 10 here, and returns the lines that the
    // closing message lists.
    RegisterSharedAccounts(QStringLiteral("test"), [&](TkxConnection&, int length) {
        lengths << length;
        return QStringList{QStringLiteral("Modelo 1: 4300000001"), QStringLiteral("Modelo 2: 5720000001")};
    });
    // The callback refers to a local list, so it must be unregistered however the test ends. The
    // destructor does that even when an ASSERT returns early or something throws.
    struct Unregister {
        ~Unregister() { RegisterSharedAccounts(QStringLiteral("test"), nullptr); }
    } unregister;
    auto w = Editor(1);
    Type(*w, "ContableSubcuentasLong", QStringLiteral("12"));
    answers = {mrNo};
    w->PressOk(); // declined: the window stays, nothing changes
    // Zero is the result of a dialog that has not been accepted, and the same editor is used again
    // for the second attempt.
    EXPECT_EQ(w->result(), 0);
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(Stored(1, "ContableSubcuentasLong"), QStringLiteral("10"));
    EXPECT_EQ(asked.value(0), QStringLiteral("¿Confirma el cambio de la longitud de las subcuentas?"));

    answers = {mrYes};
    w->PressOk();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(runs, QStringList{QStringLiteral("1:10>12")});
    EXPECT_EQ(Stored(1, "ContableSubcuentasLong"), QStringLiteral("12"));
    EXPECT_EQ(lengths, QList<int>{10});
    EXPECT_TRUE(asked.contains(QStringLiteral("Estas cuentas son comunes a todas las empresas y conservan la longitud "
                                              "anterior; revíselas a mano:\nModelo 1: 4300000001\nModelo 2: 5720000001")))
        << asked.join(u'|').toStdString();
    // A new length alone does not count as a changed chart; the next test shows what does.
    EXPECT_FALSE(w->ChartChanged());
}

// Switching analytics on and changing the number of levels are two separate confirmations at OK.
// Declining the first stops the save before the activation step runs or anything is stored.
TEST_F(CompanyEditor, ChartLevelsAndAnalyticsMarkTheChartChanged)
{
    QStringList activated;
    // Notes the company and the account groups passed in, so "1:6;7" means company 1 with the
    // groups text "6;7".
    ChartOfAccountsSteps().ActivateAnalytics = [&](TkxConnection&, int company, const QString& groups) {
        activated << QString::number(company) + QStringLiteral(":") + groups;
    };
    auto w = Editor(1);
    Type(*w, "ContableAnaliticaActivada", QStringLiteral("Si"));
    answers = {mrNo};
    w->PressOk();
    EXPECT_EQ(asked.value(0), QStringLiteral("¿Confirma la Activación de la Contabilidad Analítica?"));
    EXPECT_TRUE(activated.isEmpty());
    EXPECT_EQ(Stored(1, "ContableAnaliticaActivada"), QString());

    asked.clear();
    Type(*w, "ContableNivelesPC", QStringLiteral("6"));
    // The analytics row still says Yes from the declined attempt, so OK now asks twice: first
    // about analytics, then about the levels. Two replies are needed.
    answers = {mrYes, mrYes};
    w->PressOk();
    EXPECT_EQ(asked.value(1), QStringLiteral("¿Confirma el cambio de Niveles del Plan Contable?"));
    EXPECT_TRUE(w->ChartChanged());
    EXPECT_EQ(activated, QStringList{QStringLiteral("1:6;7")});
    EXPECT_EQ(Stored(1, "ContableNivelesPC"), QStringLiteral("6"));
}

TEST_F(CompanyEditor, TheFirstCompanyCannotBeCancelled)
{
    TGN901B w(nullptr, conn.get());
    // The argument says that this is the first company, which is what makes Cancel refuse. It does
    // so whatever the table holds, since the fixture has already stored two companies.
    w.PrepareCreate(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Crear Empresa"));
    EXPECT_EQ(w.Row(QStringLiteral("ID"))->GetValue(), Variant(1));
    EXPECT_EQ(w.Row(QStringLiteral("Nombre"))->GetValue(), Variant(QStringLiteral("EMPRESA 1")));
    // The number can be typed while creating, whereas an existing company shows it read-only.
    EXPECT_FALSE(w.Row(QStringLiteral("ID"))->ReadOnly());
    try {
        w.PressCancel();
        ADD_FAILURE() << "the first company was cancelled";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Debe crear al menos una Empresa"));
    }
    // The proposed number 1 belongs to a stored company, so another one is typed. The refused
    // Cancel has left the window usable.
    Type(w, "ID", QStringLiteral("3"));
    Type(w, "Nombre", QStringLiteral("Tercera"));
    answers = {mrNo}; // no model chart
    w.PressOk();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Nombre FROM Empresa WHERE ID = 3")), QStringList{QStringLiteral("Tercera")});
}

TEST_F(CompanyEditor, OnlyAdministratorsOpenIt)
{
    // The group is changed before the editor is prepared, because the right is checked there.
    // Creating is refused in the same way as editing.
    Session().CurrentUserGroup = QStringLiteral("COMPRAS");
    TGN901B w(nullptr, conn.get());
    w.Empresa = 1;
    try {
        w.PrepareEdit();
        ADD_FAILURE() << "opened by a user who is no administrator";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), kxNoPermissionMessage);
    }
    EXPECT_THROW(w.PrepareCreate(false), EkxException);
}

TEST_F(CompanyEditor, DeletingNeedsTheRestrictedCheckAndTwoYeses)
{
    // The rounds go from the earliest stop to the full deletion: the restricted check fails, the
    // second question is declined, and at last everything is agreed. The deleting round must be
    // last, since each round opens company 2 again.
    struct Case {
        bool unlocked;
        QList<int> answers;
        bool deleted;
    } cases[] = {{false, {}, false}, {true, {mrYes, mrNo}, false}, {true, {mrYes, mrYes}, true}};
    for (const Case& c : cases) {
        // Takes the place of the check that asks for a password. It expects the current user's
        // login, and throwing EAbort makes the check fail.
        TGN901B::RestrictedCheckHook() = [&](const QString& login) {
            EXPECT_EQ(login, QStringLiteral("jefa"));
            if (!c.unlocked) throw EAbort(QString());
        };
        auto w = Editor(2);
        answers = c.answers;
        // A stopped deletion may leave PressDelete as an EAbort. It is swallowed here so that the
        // window's flag and the table can be checked in every round.
        try {
            w->PressDelete();
        } catch (const EAbort&) {
        }
        EXPECT_EQ(w->Deleted(), c.deleted);
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM Empresa WHERE ID = 2")),
                  QStringList{c.deleted ? QStringLiteral("0") : QStringLiteral("1")});
    }
}

// Enter in a row moves to the next row that takes a value, as in a record
// window: typing the code and the name of a new company, each with Enter,
// leaves the editor open on "NIF" with both kept; Enter in the last row goes to "Aceptar", and
// Enter there creates the company.
TEST_F(CompanyEditor, EnterMovesToTheNextFieldAndAcceptsOnlyOnTheButton)
{
    TGN901B w(nullptr, conn.get());
    w.PrepareCreate(false);
    w.show();
    // Key presses go to the widget with the focus, and Qt reports one only when a window of the
    // application is active.
    QApplication::setActiveWindow(&w);
    TkxDataSheet* sheet = w.Sheet();
    sheet->setFocus();
    sheet->Select(w.Row(QStringLiteral("ID")));
    QApplication::processEvents();
    // Looked up again for every key, because the focus can move to another widget as rows change.
    // The sheet is used when nothing has the focus.
    auto focused = [&] { return QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(sheet); };
    QTest::keyClicks(focused(), QStringLiteral("3"));
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_NE(sheet->CurrentNode(), nullptr);
    EXPECT_EQ(sheet->CurrentNode()->Name(), QStringLiteral("Nombre"));
    QTest::keyClicks(focused(), QStringLiteral("Talleres Norte"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(w.result(), int(QDialog::Accepted));
    ASSERT_NE(sheet->CurrentNode(), nullptr);
    EXPECT_EQ(sheet->CurrentNode()->Name(), QStringLiteral("NIF")); // past the group row "Datos Empresa"
    EXPECT_EQ(w.Row(QStringLiteral("Nombre"))->GetValue(), Variant(QStringLiteral("Talleres Norte")));
    // Still the two companies of SetUp: Enter in a row has saved nothing.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM Empresa")), QStringList{QStringLiteral("2")});

    // From the last row Enter reaches the button, which then takes it.
    sheet->Select(sheet->VisibleNode(sheet->RowCount() - 1));
    QApplication::processEvents();
    QTest::keyClick(focused(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(w.isVisible());
    auto* ok = w.findChild<QPushButton*>(QStringLiteral("btnAceptar"));
    EXPECT_EQ(QApplication::focusWidget(), ok);
    // Set before the key press, because the question comes up while Enter on the button is being
    // handled.
    answers = {mrNo}; // no model chart
    QTest::keyClick(focused(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w.result(), int(QDialog::Accepted)) << asked.join(u'|').toStdString();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Nombre FROM Empresa WHERE ID = 3")),
              QStringList{QStringLiteral("Talleres Norte")});
}

// Saves a picture of the editor on company 1 at a fixed size with a row selected. Pending events
// are handled first so that the window has been laid out and painted, and the test fails if the
// picture is not saved.
TEST_F(CompanyEditor, Screenshot)
{
    auto w = Editor(1);
    w->resize(714, 480);
    w->show();
    w->Sheet()->SetSelectedIndex(2);
    QApplication::processEvents();
    const QString file = KxTestFilePath(QStringLiteral("qzGN901B.png"));
    ASSERT_TRUE(KxSaveCheckedShot(w.get(), file)) << file.toStdString();
    w->hide();
}

TEST_F(CompanyEditor, TheCertificatePasswordIsKeptOnlyWhenTheCertificateOpensWithIt)
{
    // Declared ahead of the editor, so it is still there when the password is sealed, when it is
    // opened again and when the editor is destroyed.
    TkxTestSecretStore store;
    const TkxTestCertificate certificate(QStringLiteral("Clave-99"));
    ASSERT_TRUE(certificate.Ready());
    QString typed;
    // The hook answers instead of the password dialog. It reads typed by reference, so changing
    // that variable changes the next answer; returning true stands for OK.
    TGN901B::PasswordDialogHook() = [&](const QString& caption, QString& password) {
        EXPECT_EQ(caption, QStringLiteral("Introducir contraseña certificado digital"));
        password = typed;
        return true;
    };
    auto w = Editor(1);
    // The certificate has to be in its row first, because each password is tried on it at once.
    Type(*w, "CertificadoDigital", certificate.P12());

    typed = QStringLiteral("Clave-99");
    w->AskCertificatePassword();
    // The mask has twelve asterisks while the password has eight characters, so it does not give
    // the length away.
    EXPECT_EQ(Shown(*w, "CertificadoContrasenya"), QStringLiteral("************"));
    EXPECT_EQ(asked.last(), QStringLiteral("Test de lectura del \"Certificado Digital\" pasado correctamente"));

    typed = QStringLiteral("otra");
    EXPECT_THROW(w->AskCertificatePassword(), EkxBase);
    EXPECT_EQ(Shown(*w, "CertificadoContrasenya"), QString()); // the failed test keeps no password
    // The failed attempt emptied the row, so the right password is entered again before saving.
    typed = QStringLiteral("Clave-99");
    w->AskCertificatePassword();
    w->PressOk();
    // The hook refers to a local variable and is shared by all editors, so it is removed before
    // the test ends.
    TGN901B::PasswordDialogHook() = nullptr;
    ASSERT_EQ(w->result(), QDialog::Accepted);
    const QString stored = Stored(1, "CertificadoContrasenya");
    // The stored text must not contain the password as typed, yet opening the sealed text has to
    // give back exactly that password.
    EXPECT_FALSE(stored.contains(QLatin1String("Clave-99")));
    EXPECT_EQ(OpenSealedSecret(stored), QStringLiteral("Clave-99"));
    EXPECT_EQ(Stored(1, "CertificadoDigital"), certificate.P12());
}
