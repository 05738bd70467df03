// The company editor on both backends: what it shows of a stored company,
// what it writes back, the checks and questions of its rows, OK with a new
// sub-account length, creation, deletion, and who may open it.
#include "masters/dmEmpresa.h"
#include "masters/mastersLibrary.h"
#include "masters/mastersSchema.h"
#include "masters/pcEditorEmpresa.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/qzGN901B.h"

#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/kxTestSecrets.h"
#include "framework/data/kxSecretBox.h"
#include "support/kxTestCertificate.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace masters;

namespace {

const QString kStored = QStringLiteral("ContableSubcuentasLong=10\r\n"
                                       "AvisaLimiteCredito=True\r\n"
                                       "ContableRepercutidoPorcIVA=21,5\r\n"
                                       "ContableSoportadoPorcIVA=10\r\n"
                                       "TPVImporteMaxSinNIF=1000,5\r\n"
                                       "SepSubCategorias=.x\r\n"
                                       "SII_FechaInicio=01-07-2017\r\n"
                                       "CarpetaVinculos=/datos/vinculos\r\n"
                                       "ClaveDeOtroPrograma=7\r\n");

class CompanyEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        saved = Session();
        savedRegistro = RegistroEmpresaActiva();
        savedSteps = ChartOfAccountsSteps();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        Session().CurrentUserLogin = QStringLiteral("jefa");
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        Session().UserLoggedIn = true;
        Session().UserCanDelete = true;
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, FrameworkTables());
        CreateTables(*conn, MastersTables());
        // A new company is seeded into the tables of the libraries below.
        CreateTables(*conn, products::ProductsTables());
        CreateTables(*conn, portfolio::PortfolioTables());
        SetMainConnection(conn.get());
        RegisterLibraries({&FrameworkWindowsLibrary(), &masters::Library()});
        // Deleting a company walks the tables of every library the test
        // program registered.
        CreateTables(*conn, DeclaredTables());
        Insert(1, QStringLiteral("Primera"), kStored);
        Insert(2, QStringLiteral("Sin serie"), QStringLiteral("Web=w\r\n"));
        presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            if (answers.isEmpty()) return mrOk;
            return answers.takeFirst();
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(presenter);
        TGN901B::RestrictedCheckHook() = nullptr;
        ChartOfAccountsSteps() = savedSteps;
        SetMainConnection(nullptr);
        conn.reset();
        RegistroEmpresaActiva() = savedRegistro;
        Session() = saved;
    }
    void Insert(int id, const QString& nombre, const QString& parametros)
    {
        std::unique_ptr<TdcEmpresa> dc(CreateDataComponent<TdcEmpresa>(nullptr, conn.get()));
        dc->AppendRecord();
        dc->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(nombre);
        dc->FieldByName(QStringLiteral("Decimales"))->SetAsInteger(2);
        dc->FieldByName(QStringLiteral("Parametros"))->SetAsString(parametros);
        dc->Post();
    }
    std::unique_ptr<TGN901B> Editor(int company)
    {
        auto w = std::make_unique<TGN901B>(nullptr, conn.get());
        w->Empresa = company;
        w->PrepareEdit();
        return w;
    }
    QString Stored(int company, const char* key)
    {
        return GetParametroEmpresa(conn.get(), company, QString::fromLatin1(key));
    }
    const TqzRegistroEmpresaActiva& Settings(int company)
    {
        std::unique_ptr<TdcEmpresa> dc(CreateDataComponent<TdcEmpresa>(nullptr, conn.get()));
        dc->SelectByPKOrRaise(company);
        LoadCompanySettings(*dc);
        return RegistroEmpresaActiva();
    }
    // Types a text into a row as the cell editor hands it over.
    static void Type(TGN901B& w, const char* key, const QString& text) { w.Row(QString::fromLatin1(key))->SetText(text); }
    static QString Shown(TGN901B& w, const char* key) { return w.Row(QString::fromLatin1(key))->GetText(); }

    QTemporaryDir dir;
    TkxSession saved;
    TqzRegistroEmpresaActiva savedRegistro;
    TChartOfAccountsSteps savedSteps;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TkxMessagePresenter presenter;
    QStringList asked;
    QList<int> answers;
};

} // namespace

TEST_F(CompanyEditor, ShowsTheStoredValuesAndTheEditorDefaults)
{
    auto w = Editor(1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("1 - Primera"));
    EXPECT_TRUE(w->DeleteButton()->isVisibleTo(w.get()));
    EXPECT_TRUE(w->Row(QStringLiteral("ID"))->ReadOnly());
    struct Case {
        const char* key;
        Variant value;
    } cases[] = {
        {"Nombre", Variant(QStringLiteral("Primera"))},
        {"ContableSubcuentasLong", Variant(10)},
        {"ContableNivelesPC", Variant(5)},                        // missing: 5
        {"ContableRepercutidoPorcIVA", Variant(Money::FromInt(21))}, // decimals: read as a whole number, the default
        {"ContableSoportadoPorcIVA", Variant(Money::FromInt(10))},
        {"TPVImporteMaxSinNIF", Variant(*Money::FromSqlText(QStringLiteral("1000.5")))},
        {"SepSubCategorias", Variant(QStringLiteral("."))},        // the first character
        {"SEPA_Sufijo", Variant(QStringLiteral("000"))},           // blank: "000"
        {"DiasCirculante", Variant(58)},
        {"AvisaStockNegativo", Variant(true)},
        {"ControlarProductosFitosanitarios", Variant(false)},
        {"ContableGruposProveedores", Variant(QStringLiteral("40;41;173;523"))},
        {"SII_FechaInicio", Variant(QDateTime(QDate(2017, 7, 1), QTime(0, 0)))},
        {"OTSerie", Variant(11)},
    };
    for (const Case& c : cases) EXPECT_EQ(w->Row(QString::fromLatin1(c.key))->GetValue(), c.value) << c.key;
    EXPECT_EQ(w->Sheet()->CaptionWidth(), 300);
}

TEST_F(CompanyEditor, OpeningAndSavingACompanyChangesNoneOfItsSettings)
{
    // Company 2 stores no work-order series: the settings use their own
    // default, and the editor must show and save that same series.
    const TqzRegistroEmpresaActiva before = Settings(2);
    auto w = Editor(2);
    w->PressOk();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    const TqzRegistroEmpresaActiva& after = Settings(2);
    EXPECT_EQ(after.OTSerie, before.OTSerie);
    EXPECT_EQ(after.OTSerie, 11);
    EXPECT_EQ(Stored(2, "OTSerie"), QStringLiteral("11"));
    EXPECT_EQ(after.ContableSubcuentasLong, before.ContableSubcuentasLong);
    EXPECT_EQ(after.AvisaLimiteCredito, before.AvisaLimiteCredito);
    EXPECT_EQ(after.DiasCirculante, before.DiasCirculante);
    EXPECT_EQ(Stored(2, "Web"), QStringLiteral("w"));
    EXPECT_TRUE(asked.last().startsWith(QStringLiteral("ATENCIÓN: Para que los cambios sean aplicados")));
}

TEST_F(CompanyEditor, SavesEveryRowAsItsKeysText)
{
    auto w = Editor(1);
    Type(*w, "Nombre", QStringLiteral("Primera SL"));
    Type(*w, "TipoFiscal", QStringLiteral("Jurídica"));
    Type(*w, "ControlarProductosFitosanitarios", QStringLiteral("Si"));
    Type(*w, "SerieAbonos", QStringLiteral("R"));
    Type(*w, "LiquidacionIVAHastaFecha", QStringLiteral("31-03-2024"));
    Type(*w, "MargenMinimo", QStringLiteral("12,5"));
    Type(*w, "CarpetaVinculos", QString());
    Type(*w, "CopiasFacturasVentas", QStringLiteral("2"));
    w->PressOk();
    ASSERT_EQ(w->result(), QDialog::Accepted);
    struct Case {
        const char* key;
        const char* stored;
    } cases[] = {
        {"TipoFiscal", "2"},
        {"ControlarProductosFitosanitarios", "True"},
        {"AvisaLimiteCredito", "True"},
        {"PermiteMargenMinimo", "True"},
        {"SerieAbonos", "18"},
        {"LiquidacionIVAHastaFecha", "31-03-2024"},
        {"SII_FechaInicio", "01-07-2017"},
        {"MargenMinimo", "12,5"},
        {"CarpetaVinculos", ""}, // an empty row removes its key
        {"CopiasFacturasVentas", "2"},
        {"CopiasPedidosVentas", ""},
        {"ContableRepercutidoPorcIVA", "21"},
        {"ClaveDeOtroPrograma", "7"}, // keys no row shows stay
    };
    for (const Case& c : cases) EXPECT_EQ(Stored(1, c.key), QString::fromUtf8(c.stored)) << c.key;
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Nombre FROM Empresa WHERE ID = 1")), QStringList{QStringLiteral("Primera SL")});
    // The settings read the texts written.
    const TqzRegistroEmpresaActiva& r = Settings(1);
    EXPECT_EQ(r.MargenMinimo, *Money::FromSqlText(QStringLiteral("12.5")));
    EXPECT_EQ(r.SerieAbonos, 18);
}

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
            ADD_FAILURE() << c.key << " " << c.typed;
        } catch (const EStop& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(w->Row(QString::fromLatin1(c.key))->GetValue(), c.kept) << c.key;
    }
    Type(*w, "ContableNivelesPC", QStringLiteral("6"));
    EXPECT_EQ(w->Row(QStringLiteral("ContableNivelesPC"))->GetValue(), Variant(6));
}

TEST_F(CompanyEditor, SwitchingOffAWarningAsksFirst)
{
    auto w = Editor(1);
    for (const char* key : {"AvisaLimiteCredito", "OrdenCronologicoFacturasVentas"}) {
        asked.clear();
        answers = {mrNo};
        Type(*w, key, QStringLiteral("No"));
        EXPECT_EQ(w->Row(QString::fromLatin1(key))->GetValue(), Variant(true)) << key;
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Si desactiva esta opción"))) << key;
        answers = {mrYes};
        Type(*w, key, QStringLiteral("No"));
        EXPECT_EQ(w->Row(QString::fromLatin1(key))->GetValue(), Variant(false)) << key;
        asked.clear();
        Type(*w, key, QStringLiteral("Si")); // switching on asks nothing
        EXPECT_TRUE(asked.isEmpty());
    }
}

TEST_F(CompanyEditor, TaxIdentifierIsCheckedAndStoredInCapitalsAndDigits)
{
    auto w = Editor(1);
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

TEST_F(CompanyEditor, ANewSubaccountLengthIsConfirmedAndSavedWithTheAccounts)
{
    QStringList runs;
    ChartOfAccountsSteps().LengthenSubaccounts = [&](TkxConnection&, int company, int from, int to) {
        runs << QStringLiteral("%1:%2>%3").arg(company).arg(from).arg(to);
        return true;
    };
    auto w = Editor(1);
    Type(*w, "ContableSubcuentasLong", QStringLiteral("12"));
    answers = {mrNo};
    w->PressOk(); // declined: the window stays, nothing changes
    EXPECT_EQ(w->result(), 0);
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(Stored(1, "ContableSubcuentasLong"), QStringLiteral("10"));
    EXPECT_EQ(asked.value(0), QStringLiteral("¿Confirma el cambio de la longitud de las subcuentas?"));

    answers = {mrYes};
    w->PressOk();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(runs, QStringList{QStringLiteral("1:10>12")});
    EXPECT_EQ(Stored(1, "ContableSubcuentasLong"), QStringLiteral("12"));
    EXPECT_FALSE(w->ChartChanged());
}

TEST_F(CompanyEditor, ChartLevelsAndAnalyticsMarkTheChartChanged)
{
    QStringList activated;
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
    w.PrepareCreate(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Crear Empresa"));
    EXPECT_EQ(w.Row(QStringLiteral("ID"))->GetValue(), Variant(1));
    EXPECT_EQ(w.Row(QStringLiteral("Nombre"))->GetValue(), Variant(QStringLiteral("EMPRESA 1")));
    EXPECT_FALSE(w.Row(QStringLiteral("ID"))->ReadOnly());
    try {
        w.PressCancel();
        ADD_FAILURE() << "the first company was cancelled";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Debe crear al menos una Empresa"));
    }
    Type(w, "ID", QStringLiteral("3"));
    Type(w, "Nombre", QStringLiteral("Tercera"));
    answers = {mrNo}; // no model chart
    w.PressOk();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Nombre FROM Empresa WHERE ID = 3")), QStringList{QStringLiteral("Tercera")});
}

TEST_F(CompanyEditor, OnlyAdministratorsOpenIt)
{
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
    struct Case {
        bool unlocked;
        QList<int> answers;
        bool deleted;
    } cases[] = {{false, {}, false}, {true, {mrYes, mrNo}, false}, {true, {mrYes, mrYes}, true}};
    for (const Case& c : cases) {
        TGN901B::RestrictedCheckHook() = [&](const QString& login) {
            EXPECT_EQ(login, QStringLiteral("jefa"));
            if (!c.unlocked) throw EAbort(QString());
        };
        auto w = Editor(2);
        answers = c.answers;
        try {
            w->PressDelete();
        } catch (const EAbort&) {
        }
        EXPECT_EQ(w->Deleted(), c.deleted);
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM Empresa WHERE ID = 2")),
                  QStringList{c.deleted ? QStringLiteral("0") : QStringLiteral("1")});
    }
}

TEST_F(CompanyEditor, Screenshot)
{
    auto w = Editor(1);
    w->resize(714, 480);
    w->show();
    w->Sheet()->SetSelectedIndex(2);
    QApplication::processEvents();
    const QString file = KxTestFilePath(QStringLiteral("qzGN901B.png"));
    ASSERT_TRUE(w->grab().save(file, "PNG")) << file.toStdString();
    w->hide();
}

TEST_F(CompanyEditor, TheCertificatePasswordIsKeptOnlyWhenTheCertificateOpensWithIt)
{
    TkxTestSecretStore store;
    const TkxTestCertificate certificate(QStringLiteral("Clave-99"));
    ASSERT_TRUE(certificate.Ready());
    QString typed;
    TGN901B::PasswordDialogHook() = [&](const QString& caption, QString& password) {
        EXPECT_EQ(caption, QStringLiteral("Introducir contraseña certificado digital"));
        password = typed;
        return true;
    };
    auto w = Editor(1);
    Type(*w, "CertificadoDigital", certificate.P12());

    typed = QStringLiteral("Clave-99");
    w->AskCertificatePassword();
    EXPECT_EQ(Shown(*w, "CertificadoContrasenya"), QStringLiteral("************"));
    EXPECT_EQ(asked.last(), QStringLiteral("Test de lectura del \"Certificado Digital\" pasado correctamente"));

    typed = QStringLiteral("otra");
    EXPECT_THROW(w->AskCertificatePassword(), EkxBase);
    EXPECT_EQ(Shown(*w, "CertificadoContrasenya"), QString()); // the failed test keeps no password
    typed = QStringLiteral("Clave-99");
    w->AskCertificatePassword();
    w->PressOk();
    TGN901B::PasswordDialogHook() = nullptr;
    ASSERT_EQ(w->result(), QDialog::Accepted);
    const QString stored = Stored(1, "CertificadoContrasenya");
    EXPECT_FALSE(stored.contains(QLatin1String("Clave-99")));
    EXPECT_EQ(OpenSealedSecret(stored), QStringLiteral("Clave-99"));
    EXPECT_EQ(Stored(1, "CertificadoDigital"), certificate.P12());
}

TEST_F(CompanyEditor, TheInstallationChoosesWhichVatIncludedRowIsShown)
{
    struct Case {
        int setting;
        const char* shown;
        const char* hidden;
    } cases[] = {{0, "VentasConIVAIncluido", "PrecioVentaIVAIncluido"}, {1, "PrecioVentaIVAIncluido", "VentasConIVAIncluido"}};
    for (const Case& c : cases) {
        TkxApplicationRegistry(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"))
            .WriteInteger(QStringLiteral("PrecioVentaIVAIncluido"), c.setting);
        auto w = Editor(1);
        EXPECT_NE(w->Sheet()->FindNode(QString::fromLatin1(c.shown)), nullptr) << c.setting;
        EXPECT_EQ(w->Sheet()->FindNode(QString::fromLatin1(c.hidden)), nullptr) << c.setting;
        Type(*w, c.shown, QStringLiteral("Si"));
        w->PressOk();
        EXPECT_EQ(Stored(1, c.shown), QStringLiteral("True"));
        EXPECT_EQ(Stored(1, c.hidden), QString());
        SetParametroEmpresa(conn.get(), 1, QString::fromLatin1(c.shown), QString());
    }
}
