/*
 * Checks a company's parameter text, kept in the Parametros field as key=value lines, from the
 * stored row to what the program reads from it. Companies are inserted through TdcEmpresa, and
 * LoadCompanySettings then fills process-wide state: the active company record, report constants,
 * framework options and mail settings. The registered area loaders read first and publish
 * afterwards, so a failing one leaves that state as it was. TqzParametrosEmpresa is the editing
 * path: it reads one company's text, changes it in memory and writes it back on Save.
 */
#include "masters/dmEmpresa.h"
#include "masters/mastersLibrary.h"
#include "masters/mastersSchema.h"
#include "masters/qzOpcionesEmpresa.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxPasswordStore.h"
#include "framework/reports/kxReportEnvironment.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSecretBox.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestSecrets.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace masters;

namespace {

// Two areas' loaders registered once for the whole test program: the first
// keeps the address of a shop, the second notes its runs and fails when
// told to.
QStringList g_loaderRuns;
// Read by the second loader at each run. SetUp and TearDown both clear it, so a test that sets it
// cannot make later loads fail.
bool g_loaderFails = false;

struct TTiendaPrueba {
    QString Direccion;
};
// The record the first loader publishes into. It lives as long as the program and is not reset
// between tests, so a test has to load a company before it checks the address.
TTiendaPrueba& TiendaPrueba()
{
    static TTiendaPrueba record;
    return record;
}

// Registrations outlast a single test while SetUp calls this for each one; the flag keeps the two
// loaders from being registered again. The order here, tienda and then segundo, is the order in
// which the tests expect them to run.
void RegisterTestLoaders()
{
    static bool done = false;
    if (done) return;
    done = true;
    TOpcionesArea<TTiendaPrueba> tienda;
    tienda.Add(&TTiendaPrueba::Direccion, Opcion(QStringLiteral("TiendaDireccion"), TOpcionTipo::Texto));
    TCompanySettingsLoader first = tienda.Loader(QStringLiteral("tienda"), &TiendaPrueba, {});
    // Wraps the reading function to note the address it was given. The capture copies the original
    // function before the assignment replaces it, so the wrapper calls the original and not
    // itself. The note is made at reading time, so it appears even if the values are never
    // published.
    first.Cargar = [read = first.Cargar](const TListaParametros& p) {
        g_loaderRuns << QStringLiteral("tienda:") + p.Value(QStringLiteral("TiendaDireccion"));
        return read(p);
    };
    RegisterCompanySettingsLoader(first);
    TCompanySettingsLoader second;
    second.Area = QStringLiteral("segundo");
    second.Cargar = [](const TListaParametros&) {
        g_loaderRuns << QStringLiteral("segundo");
        // Thrown after the run is noted, so the list of runs shows that the loader was reached.
        if (g_loaderFails) throw EStop(QStringLiteral("fallo del cargador"));
        // An empty function: this area has nothing to publish, and a load must accept that.
        return std::function<void()>();
    };
    RegisterCompanySettingsLoader(second);
}

Money M(const char* text)
{
    return *Money::FromSqlText(QString::fromLatin1(text));
}

// Gives each test its own database and connection and puts the session back afterwards. The active
// company record, the report constants and the loaders' records are process-wide and are not
// restored.
class ParametrosEmpresa : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before anything below changes the session, since TearDown puts back exactly this
        // copy.
        saved = Session();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
        // Company 3 is the session's company for the tests; readers created without a number and
        // LoadActiveCompanySettings use it. No row exists for it until a test inserts one.
        Session().CurrentCompany = 3;
        Session().AuditDataChanges = false;
        RegisterTestLoaders();
        g_loaderRuns.clear();
        g_loaderFails = false;
    }
    void TearDown() override
    {
        g_loaderFails = false;
        // The connection is closed here, before the session is restored and while the database
        // object still exists.
        conn.reset();
        Session() = saved;
    }

    // Returns a new component without an owner, so the unique_ptr alone deletes it. The component
    // uses the fixture's connection and must be gone before TearDown.
    std::unique_ptr<TdcEmpresa> Empresa()
    {
        return std::unique_ptr<TdcEmpresa>(CreateDataComponent<TdcEmpresa>(nullptr, conn.get()));
    }
    // Adds a company with two decimals and a protected period up to 31-12-2023, values that the
    // loading tests check later. The text is stored as given, without normalising its line breaks.
    void Insert(int id, const QString& nombre, const QString& parametros, const QString& nif = QStringLiteral("B12345678"))
    {
        auto dc = Empresa();
        dc->AppendRecord();
        dc->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(nombre);
        dc->FieldByName(QStringLiteral("NIF"))->SetAsString(nif);
        dc->FieldByName(QStringLiteral("Decimales"))->SetAsInteger(2);
        // A null string leaves the field unset, which is how the tests make a company that never
        // had parameters; an empty but non-null string is assigned.
        if (!parametros.isNull()) dc->FieldByName(QStringLiteral("Parametros"))->SetAsString(parametros);
        dc->FieldByName(QStringLiteral("PeriodoProtegido"))->SetAsDateTime(QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
        dc->Post();
    }
    // The stored text of Parametros; null when the company does not exist.
    QString StoredText(int id)
    {
        auto dc = Empresa();
        // The null result can be told from a stored text with isNull(), but it compares equal to
        // an empty string. A test for a missing company therefore has to use isNull().
        if (!dc->SelectByPK(id)) return QString();
        return dc->FieldByName(QStringLiteral("Parametros"))->AsString();
    }
    // Loads the company through a component positioned on it.
    const TqzRegistroEmpresaActiva& Load(int id)
    {
        // The component lasts just for this call. What is returned is a reference to the
        // process-wide record, so the next successful load changes what an earlier caller's
        // reference shows.
        auto dc = Empresa();
        // Raises when the company does not exist, so a mistyped number fails here instead of
        // loading defaults.
        dc->SelectByPKOrRaise(id);
        LoadCompanySettings(*dc);
        return RegistroEmpresaActiva();
    }

    TkxSession saved;
    // Held for the whole test, because passwords are sealed in one step and opened again in later
    // ones.
    TkxTestSecretStore store;
    TkxTestDatabase db;
    // Declared after the database, so that it is destroyed first even if TearDown has not reset
    // it.
    std::unique_ptr<TkxConnection> conn;
};

} // namespace

// ------------------------------------------------------------ single parameters

TEST_F(ParametrosEmpresa, GetAndSetKeepTheRestOfTheText)
{
    // Keys are found whatever their case, and a write keeps the spelling already stored: setting
    // EMAIL changes the value of the EMail line. The text goes in with plain line feeds and comes
    // back with CR LF after each line, as the next checks show.
    Insert(1, QStringLiteral("Uno"), QStringLiteral("Desconocida=1\nEMail=a@b.es\nWeb=w"));
    EXPECT_EQ(GetParametroEmpresa(conn.get(), 1, QStringLiteral("email")), QStringLiteral("a@b.es"));
    EXPECT_EQ(GetParametroEmpresa(conn.get(), 1, QStringLiteral("Falta")), QString());

    SetParametroEmpresa(conn.get(), 1, QStringLiteral("EMAIL"), QStringLiteral("c@d.es"));
    // A key that is not there yet is added at the end; unknown keys such as Desconocida are kept.
    SetParametroEmpresa(conn.get(), 1, QStringLiteral("Telefono"), QStringLiteral("912 000 000"));
    EXPECT_EQ(StoredText(1), QStringLiteral("Desconocida=1\r\nEMail=c@d.es\r\nWeb=w\r\nTelefono=912 000 000\r\n"));

    // Setting an empty value removes the line, so afterwards the key reads the same as one that
    // was never set.
    SetParametroEmpresa(conn.get(), 1, QStringLiteral("Web"), QString());
    EXPECT_EQ(StoredText(1), QStringLiteral("Desconocida=1\r\nEMail=c@d.es\r\nTelefono=912 000 000\r\n"));
    EXPECT_EQ(GetParametroEmpresa(conn.get(), 1, QStringLiteral("Web")), QString());
}

TEST_F(ParametrosEmpresa, MissingCompanyReadsEmptyAndWritesNothing)
{
    Insert(1, QStringLiteral("Uno"), QStringLiteral("EMail=a@b.es"));
    EXPECT_EQ(GetParametroEmpresa(conn.get(), 9, QStringLiteral("EMail")), QString());
    // Writing to a company that does not exist neither raises nor creates a row; the record count
    // below confirms it.
    SetParametroEmpresa(conn.get(), 9, QStringLiteral("EMail"), QStringLiteral("x@y.es"));
    EXPECT_TRUE(StoredText(9).isNull());
    auto dc = Empresa();
    ASSERT_TRUE(dc->SelectAll());
    EXPECT_EQ(dc->DataSet()->RecordCount(), 1);
    EXPECT_TRUE(GetLiquidacionIVAHastaFecha(conn.get(), 9).isNull());
}

TEST_F(ParametrosEmpresa, LiquidacionIVAHastaFecha)
{
    Insert(1, QStringLiteral("Uno"), QStringLiteral("LiquidacionIVAHastaFecha=31-03-2024"));
    // An unreadable date gives a null date, just as a missing key does for company 4, so the
    // caller cannot tell the two apart.
    Insert(2, QStringLiteral("Dos"), QStringLiteral("LiquidacionIVAHastaFecha=no sé"));
    Insert(4, QStringLiteral("Cuatro"), QString());
    EXPECT_EQ(GetLiquidacionIVAHastaFecha(conn.get(), 1), QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
    EXPECT_TRUE(GetLiquidacionIVAHastaFecha(conn.get(), 2).isNull());
    EXPECT_TRUE(GetLiquidacionIVAHastaFecha(conn.get(), 4).isNull());
}

// ------------------------------------------------------------ LoadCompanySettings

TEST_F(ParametrosEmpresa, EmptyParametersLoadEveryDefault)
{
    Insert(3, QStringLiteral("Tres"), QString());
    const TqzRegistroEmpresaActiva& r = Load(3);
    EXPECT_EQ(r.Nombre, QStringLiteral("Tres"));
    EXPECT_EQ(r.NIF, QStringLiteral("B12345678"));
    EXPECT_EQ(r.Decimales, 2);
    EXPECT_EQ(r.PeriodoProtegido, QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    EXPECT_EQ(r.ContableNivelesPC, 5);
    EXPECT_EQ(r.ContableSubcuentasLong, 8);
    EXPECT_EQ(r.ContableAnaliticaGrupos, QStringLiteral("6;7"));
    // The default folder ends in the company number, so companies without a setting of their own
    // do not share one.
    EXPECT_EQ(r.CarpetaVinculos, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Vinculos/3"));
    EXPECT_EQ(r.SEPA_Sufijo, QStringLiteral("000"));
    EXPECT_EQ(r.OTTipo, 0);
    // Not a fixed default: it follows OTTipo. Type 0 gives 1 and type 1 gives 2, and the object's
    // title changes with it.
    EXPECT_EQ(r.OTClave, 1);
    EXPECT_EQ(r.OTSerie, 11);
    EXPECT_EQ(OTTituloObjeto(), QStringLiteral("Máquina"));
    EXPECT_TRUE(r.AvisaStockNegativo);
    EXPECT_FALSE(r.RegimenCriterioIVACaja);
    EXPECT_EQ(r.DiasCirculante, 58);
    EXPECT_EQ(r.SII_DiasPlazoEnvioFacturas, 4);
    EXPECT_FALSE(r.SII_FechaInicio.isValid());
    EXPECT_EQ(r.TPVImporteMaxSinNIF, Money());
    EXPECT_EQ(r.RecargoEnergetico, 0);
}

// One company per case: its parameter text and what the loaded record shows.
TEST_F(ParametrosEmpresa, ParametersConvertOrFallBack)
{
    using R = TqzRegistroEmpresaActiva;
    // Each row is stored as a company of its own and checked after loading. A zero OTClave counts
    // as unset, so "OTTipo=0, OTClave=0" gives 1. GrupoContableNegoAlquiler takes the value of
    // GrupoContableNego when it has none itself. An amount too large for Money gives zero, as an
    // unreadable one does.
    const struct {
        const char* parametros;
        std::function<void(const R&)> check;
    } cases[] = {
        {"OTTipo=1", [](const R& r) { EXPECT_EQ(r.OTClave, 2); EXPECT_EQ(OTTituloObjeto(), QStringLiteral("Vehículo")); }},
        {"OTTipo=1\nOTClave=3\nOTSerie=5", [](const R& r) { EXPECT_EQ(r.OTClave, 3); EXPECT_EQ(r.OTSerie, 5); }},
        {"OTTipo=0\nOTClave=0", [](const R& r) { EXPECT_EQ(r.OTClave, 1); EXPECT_EQ(OTTituloObjeto(), QStringLiteral("Máquina")); }},
        {"AvisaStockNegativo=False", [](const R& r) { EXPECT_FALSE(r.AvisaStockNegativo); }},
        {"AvisaStockNegativo=0", [](const R& r) { EXPECT_FALSE(r.AvisaStockNegativo); }},
        {"AvisaStockNegativo=-1", [](const R& r) { EXPECT_TRUE(r.AvisaStockNegativo); }},
        {"AvisaStockNegativo=", [](const R& r) { EXPECT_TRUE(r.AvisaStockNegativo); }},
        {"AvisaStockNegativo=x", [](const R& r) { EXPECT_TRUE(r.AvisaStockNegativo); }},
        {"GrupoContableNego=General", [](const R& r) { EXPECT_EQ(r.GrupoContableNegoAlquiler, QStringLiteral("General")); }},
        {"GrupoContableNego=General\nGrupoContableNegoAlquiler=Alquiler",
         [](const R& r) { EXPECT_EQ(r.GrupoContableNegoAlquiler, QStringLiteral("Alquiler")); }},
        {"TPVImporteMaxSinNIF=abc", [](const R& r) { EXPECT_EQ(r.TPVImporteMaxSinNIF, M("0")); }},
        {"TPVImporteMaxSinNIF=10,5", [](const R& r) { EXPECT_EQ(r.TPVImporteMaxSinNIF, M("10.5")); }},
        {"TPVImporteMaxSinNIF=99999999999999999999", [](const R& r) { EXPECT_EQ(r.TPVImporteMaxSinNIF, M("0")); }},
        {"RecargoEnergetico=1,25", [](const R& r) { EXPECT_DOUBLE_EQ(r.RecargoEnergetico, 1.25); }},
        {"SerieFmtDocA=Fac1\nSerieFmtDocZ=Tick", [](const R& r) {
             // The key's last letter is the index: A is 0 and Z is 25. A letter without a key
             // stays empty.
             EXPECT_EQ(r.SerieFmtDoc[0], QStringLiteral("Fac1"));
             EXPECT_EQ(r.SerieFmtDoc[25], QStringLiteral("Tick"));
             EXPECT_EQ(r.SerieFmtDoc[1], QString());
         }},
        {"SEPA_Sufijo=  ", [](const R& r) { EXPECT_EQ(r.SEPA_Sufijo, QStringLiteral("000")); }},
        {"SEPA_Sufijo=001", [](const R& r) { EXPECT_EQ(r.SEPA_Sufijo, QStringLiteral("001")); }},
        {"ContableAnaliticaGrupos= 6 ", [](const R& r) { EXPECT_EQ(r.ContableAnaliticaGrupos, QStringLiteral(" 6 ")); }},
        {"ContableAnaliticaGrupos= ", [](const R& r) { EXPECT_EQ(r.ContableAnaliticaGrupos, QStringLiteral("6;7")); }},
        {"CarpetaVinculos=/srv/vinculos", [](const R& r) { EXPECT_EQ(r.CarpetaVinculos, QStringLiteral("/srv/vinculos")); }},
        {"SII_Activo=True\nSII_FechaInicio=01-07-2017\nSII_DiasPlazoEnvioFacturas=70000", [](const R& r) {
             EXPECT_TRUE(r.SII_Activo);
             EXPECT_EQ(r.SII_FechaInicio, QDate(2017, 7, 1));
             // 70000 is out of range and gives the default 4 instead of a cut-off number; the
             // other keys of the same text are still read.
             EXPECT_EQ(r.SII_DiasPlazoEnvioFacturas, 4);
         }},
        // The online shop's links, trimmed.
        {"PrestaShopURL= https://tienda.example/admin \nPrestaShopTokenProductos=tp\nPrestaShopTokenClientes=tc\n"
         "PrestaShopTokenPedidos=to\nConnectDatabase= vumo_db \nURLBackoffice=http://vumo.example/backoffice/index.html?",
         [](const R& r) {
             EXPECT_EQ(r.PrestaShopParams.ShopUrl, QStringLiteral("https://tienda.example/admin"));
             EXPECT_EQ(r.PrestaShopParams.TokenProductos, QStringLiteral("tp"));
             EXPECT_EQ(r.PrestaShopParams.TokenClientes, QStringLiteral("tc"));
             EXPECT_EQ(r.PrestaShopParams.TokenPedidos, QStringLiteral("to"));
             EXPECT_EQ(r.VumoParams.ConnectDatabase, QStringLiteral("vumo_db"));
             EXPECT_EQ(r.VumoParams.URLBackoffice, QStringLiteral("http://vumo.example/backoffice/index.html?"));
         }},
        // The series of the shop's orders: "I" unless set.
        {"ConnectDatabase=vumo_db", [](const R& r) { EXPECT_EQ(r.VumoParams.PedidosSerieVavaz, 9); }},
        {"PedidosSerieVavaz=3", [](const R& r) { EXPECT_EQ(r.VumoParams.PedidosSerieVavaz, 3); }},
        {"DiasCirculante=30\nContableNivelesPC=300\nContableSubcuentasLong=10", [](const R& r) {
             // Shows that one bad value does not spoil its neighbours: 300 is too large for
             // ContableNivelesPC, which falls back to 5, while 30 and 10 are taken.
             EXPECT_EQ(r.DiasCirculante, 30);
             EXPECT_EQ(r.ContableNivelesPC, 5);
             EXPECT_EQ(r.ContableSubcuentasLong, 10);
         }},
    };
    // The numbers start at 10, clear of the session's company 3, and go up by one so that each
    // case inserts a new row. Load follows the number it is given, not the session's.
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parametros);
        // The cases are written with bare line feeds for legibility and stored with CR LF.
        Insert(id, QStringLiteral("Caso"), QString::fromUtf8(c.parametros).replace(u'\n', QStringLiteral("\r\n")));
        c.check(Load(id));
        ++id;
    }
}

TEST_F(ParametrosEmpresa, ReportConstantsCarryTheCompany)
{
    // The apostrophes matter: a constant is returned as a quoted literal, so each one inside must
    // be doubled, and O'Brien becomes 'O''Brien'.
    Insert(3, QStringLiteral("Hermanos O'Brien, S.L."),
           QStringLiteral("NombreFiscal=O'Brien\r\nemail=info@obrien.es\r\nPoblacion= Soria \r\nRegistroMercantil=Tomo 1"));
    Load(3);
    EXPECT_EQ(FindReportFunction(QStringLiteral("EMPRESA_NOMBRE")), QStringLiteral("'Hermanos O''Brien, S.L.'"));
    EXPECT_EQ(FindReportFunction(QStringLiteral("Empresa_NIF")), QStringLiteral("'B12345678'"));
    EXPECT_EQ(FindReportFunction(QStringLiteral("Empresa_Nombre_Fiscal")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(FindReportFunction(QStringLiteral("Empresa_EMail")), QStringLiteral("'info@obrien.es'"));
    // The blanks around the town are kept here, whereas the getters of TqzParametrosEmpresa trim
    // what they return.
    EXPECT_EQ(FindReportFunction(QStringLiteral("Empresa_Poblacion")), QStringLiteral("' Soria '"));
    EXPECT_EQ(FindReportFunction(QStringLiteral("Empresa_Registro_Mercantil")), QStringLiteral("'Tomo 1'"));
    // A missing key still defines its constant, as an empty literal, so a report that uses it
    // finds a value.
    EXPECT_EQ(FindReportFunction(QStringLiteral("Empresa_Fax")), QStringLiteral("''"));

    // Another company replaces them.
    Insert(4, QStringLiteral("Otra"), QString());
    Load(4);
    EXPECT_EQ(FindReportFunction(QStringLiteral("Empresa_Nombre")), QStringLiteral("'Otra'"));
    // Company 4 has no fiscal name; the empty literal proves that the one of the company loaded
    // before is not left behind.
    EXPECT_EQ(FindReportFunction(QStringLiteral("Empresa_Nombre_Fiscal")), QStringLiteral("''"));
}

TEST_F(ParametrosEmpresa, LoadersRunInOrderAndAFailureChangesNothing)
{
    // OTTipo=1 makes the object's title differ from the default, so the check after the failed
    // load can tell the old state from a reset one.
    Insert(3, QStringLiteral("Tres"), QStringLiteral("OTTipo=1\r\nTiendaDireccion=https://tres.example"), QStringLiteral("A11111111"));
    Insert(4, QStringLiteral("Cuatro"), QStringLiteral("TipoIVA=General\r\nTiendaDireccion=https://cuatro.example"));
    Load(3);
    EXPECT_EQ(g_loaderRuns, QStringList({"tienda:https://tres.example", "segundo"}));
    EXPECT_EQ(TiendaPrueba().Direccion, QStringLiteral("https://tres.example"));

    // The second loader fails after the first read company 4: neither
    // masters' record nor the first area's changes.
    g_loaderFails = true;
    EXPECT_THROW(Load(4), EStop);
    // The first two entries come from loading company 3; skipping them leaves the runs of the
    // failed load. The first loader did read company 4, but its function to publish was not
    // called.
    EXPECT_EQ(g_loaderRuns.mid(2), QStringList({"tienda:https://cuatro.example", "segundo"}));
    EXPECT_EQ(TiendaPrueba().Direccion, QStringLiteral("https://tres.example"));
    EXPECT_EQ(RegistroEmpresaActiva().Nombre, QStringLiteral("Tres"));
    // Company 3 has no TipoIVA, so any text here would have come from the failed load of company
    // 4.
    EXPECT_EQ(RegistroEmpresaActiva().TipoIVA, QString());
    EXPECT_EQ(OTTituloObjeto(), QStringLiteral("Vehículo"));
    EXPECT_EQ(FindReportFunction(QStringLiteral("Empresa_Nombre")), QStringLiteral("'Tres'"));
}

TEST_F(ParametrosEmpresa, FrameworkOptionsAndMailServerFollowTheCompany)
{
    Insert(3, QStringLiteral("Tres"),
           QStringLiteral("CarpetaVinculos=/srv/vinculos\r\nCarpetaImagenesProductos=/srv/fotos\r\nSerieFmtDocB=Albaran2"
                          "\r\nEANPesoDigitosPrefijo=21\r\nDiasPago=051525\r\nEMail=info@tres.es\r\n"
                          "SMTPServidor= correo.tres.es \r\nSMTPPuerto=2525\r\nSMTPUsuario=ventas\r\nSMTPSeguridad=2"
                          "\r\nCertificadoDigital= /srv/cert/tres.p12 "));
    {
        // The passwords go through the reader because its setters seal them; written as plain
        // parameters they would be stored readable. Save puts both in the row before the company
        // is loaded.
        TqzParametrosEmpresa p(conn.get(), 3);
        p.SetSMTPContrasenya(QStringLiteral("Clave SMTP"));
        p.SetCertificadoContrasenya(QStringLiteral("Clave Cert"));
        p.Save();
    }
    EXPECT_NE(StoredText(3).indexOf(QStringLiteral("SMTPContrasenya=$sb1$")), -1);
    EXPECT_EQ(StoredText(3).indexOf(QStringLiteral("Clave SMTP")), -1);
    Load(3);
    const TkxCompanyOptions& o = CompanyOptions();
    EXPECT_EQ(o.CarpetaVinculos, QStringLiteral("/srv/vinculos"));
    EXPECT_EQ(o.CarpetaImagenesProductos, QStringLiteral("/srv/fotos"));
    EXPECT_EQ(o.SerieFmtDoc[1], QStringLiteral("Albaran2"));
    EXPECT_EQ(o.SerieFmtDoc[0], QString());
    EXPECT_EQ(o.EANPesoDigitosPrefijo, QStringLiteral("21"));
    EXPECT_EQ(o.DiasPago, QStringLiteral("051525"));
    EXPECT_EQ(o.PeriodoProtegido, QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    EXPECT_EQ(o.CertificadoDigital, QStringLiteral("/srv/cert/tres.p12"));
    // The options carry the password still sealed; whoever needs it has to open it with
    // OpenSealedSecret. The mail settings do the same with SealedPassword.
    EXPECT_EQ(OpenSealedSecret(o.CertificadoContrasenyaSellada), QStringLiteral("Clave Cert"));
    const TkxSmtpSettings& m = SmtpSettings();
    EXPECT_EQ(m.Server, QStringLiteral("correo.tres.es"));
    EXPECT_EQ(m.Port, 2525);
    EXPECT_EQ(m.User, QStringLiteral("ventas"));
    // No SMTPRemitente is stored, so the company's EMail serves as sender. The last case below
    // sets both, and SMTPRemitente wins.
    EXPECT_EQ(m.Sender, QStringLiteral("info@tres.es"));
    EXPECT_EQ(m.Security, TkxSmtpSettings::TSecurity::Tls);
    EXPECT_EQ(OpenSealedSecret(m.SealedPassword), QStringLiteral("Clave SMTP"));

    // Another company replaces everything; missing keys give the defaults.
    const struct {
        // SMTPSeguridad 0 means no encryption and 2, above, means Tls. A missing key and the
        // unknown value 7 both give StartTls, so a bad setting does not turn encryption off.
        const char* parametros;
        TkxSmtpSettings::TSecurity security;
        const char* sender;
    } cases[] = {
        {"", TkxSmtpSettings::TSecurity::StartTls, ""},
        {"SMTPSeguridad=0\r\nEMail=a@b.es", TkxSmtpSettings::TSecurity::None, "a@b.es"},
        {"SMTPSeguridad=7\r\nEMail=a@b.es\r\nSMTPRemitente=envios@b.es", TkxSmtpSettings::TSecurity::StartTls,
         "envios@b.es"},
    };
    int id = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parametros);
        Insert(id, QStringLiteral("Otra"), QString::fromUtf8(c.parametros));
        // The session is moved along with the load, so that both name the same company.
        Session().CurrentCompany = id;
        Load(id);
        EXPECT_EQ(SmtpSettings().Server, QString());
        EXPECT_EQ(SmtpSettings().Port, 0);
        // Company 3 had a server, a port and a password; none may remain once a company without
        // them is loaded.
        EXPECT_EQ(SmtpSettings().SealedPassword, QString());
        EXPECT_EQ(SmtpSettings().Security, c.security);
        EXPECT_EQ(SmtpSettings().Sender, QString::fromUtf8(c.sender));
        EXPECT_EQ(CompanyOptions().CarpetaImagenesProductos, QString());
        EXPECT_EQ(CompanyOptions().CertificadoDigital, QString());
        EXPECT_EQ(CompanyOptions().CertificadoContrasenyaSellada, QString());
        EXPECT_TRUE(CompanyOptions().CarpetaVinculos.endsWith(QStringLiteral("/Vinculos/") + QString::number(id)));
        ++id;
    }
}

TEST_F(ParametrosEmpresa, LoadActiveCompanySettings)
{
    Insert(3, QStringLiteral("Activa"), QStringLiteral("TipoIVA=General"));
    LoadActiveCompanySettings(conn.get());
    EXPECT_EQ(RegistroEmpresaActiva().Nombre, QStringLiteral("Activa"));
    EXPECT_EQ(RegistroEmpresaActiva().TipoIVA, QStringLiteral("General"));

    // Company 7 does not exist. The load raises and the record still shows the company loaded
    // before.
    Session().CurrentCompany = 7;
    EXPECT_THROW(LoadActiveCompanySettings(conn.get()), EkxDCRecordNotFound);
    EXPECT_EQ(RegistroEmpresaActiva().Nombre, QStringLiteral("Activa"));
}

// ------------------------------------------------------------ TqzParametrosEmpresa

TEST_F(ParametrosEmpresa, ReaderTrimsAndSaves)
{
    Insert(3, QStringLiteral("Tres"),
           QStringLiteral("NombreFiscal= Tres, S.A. \r\nestado=Soria\r\nTipoFiscal=2\r\nPersonaContacto=Luis\r\nOtra=1"));
    // Without a number the reader takes the session's company.
    TqzParametrosEmpresa p(conn.get());
    EXPECT_EQ(p.Company(), 3);
    EXPECT_EQ(p.GetNombreFiscal(), QStringLiteral("Tres, S.A."));
    EXPECT_EQ(p.GetEstado(), QStringLiteral("Soria"));
    EXPECT_EQ(p.GetTipoFiscal(), 2);
    EXPECT_EQ(p.GetWeb(), QString());
    EXPECT_EQ(p.GetCertificadoContrasenya(), QString());

    // The setter trims before storing, so the text saved below has "Ana" without blanks.
    p.SetPersonaContacto(QStringLiteral("  Ana  "));
    p.Save();
    // Trimming on reading does not alter the stored text: NombreFiscal keeps its blanks because it
    // was never set, and the order of the lines and the unknown key stay too.
    EXPECT_EQ(StoredText(3),
              QStringLiteral("NombreFiscal= Tres, S.A. \r\nestado=Soria\r\nTipoFiscal=2\r\nPersonaContacto=Ana\r\nOtra=1\r\n"));
    EXPECT_EQ(TqzParametrosEmpresa(conn.get(), 3).GetPersonaContacto(), QStringLiteral("Ana"));
}

TEST_F(ParametrosEmpresa, CertificatePasswordIsStoredSealed)
{
    Insert(3, QStringLiteral("Tres"), QStringLiteral("CertificadoDigital=/certs/tres.p12"));
    TqzParametrosEmpresa p(conn.get(), 3);
    p.SetCertificadoContrasenya(QStringLiteral("Clave secreta ñ"));
    p.Save();

    // Reads the raw text, past the getter that would open it, to see what is really in the row.
    const QString stored = GetParametroEmpresa(conn.get(), 3, QStringLiteral("CertificadoContrasenya"));
    EXPECT_TRUE(IsSealedSecret(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("secreta")));
    TqzParametrosEmpresa again(conn.get(), 3);
    EXPECT_EQ(again.GetCertificadoContrasenya(), QStringLiteral("Clave secreta ñ"));
    EXPECT_EQ(again.GetCertificadoDigital(), QStringLiteral("/certs/tres.p12"));

    // A value that was not sealed by this program is refused, not shown.
    SetParametroEmpresa(conn.get(), 3, QStringLiteral("CertificadoContrasenya"), QStringLiteral("41424344"));
    EXPECT_THROW(TqzParametrosEmpresa(conn.get(), 3).GetCertificadoContrasenya(), EkxException);

    // An empty password removes the key.
    again.SetCertificadoContrasenya(QString());
    // Checked in the reader's own list: the change has not been saved, so the row still holds the
    // text written above.
    EXPECT_EQ(again.Lista().IndexOfName(QStringLiteral("CertificadoContrasenya")), -1);
}

TEST_F(ParametrosEmpresa, ReaderErrors)
{
    EXPECT_THROW(TqzParametrosEmpresa(conn.get(), 5), EkxDCRecordNotFound);

    Insert(3, QStringLiteral("Tres"), QString());
    TqzParametrosEmpresa p(conn.get(), 3);
    try {
        p.Save();
        // Without this line the test would pass when Save raises nothing.
        ADD_FAILURE() << "no EStop";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No hay parametros"));
    }
    // With an empty list Save stops instead of writing, so the stored text remains empty.
    EXPECT_EQ(StoredText(3), QString());
}

TEST_F(ParametrosEmpresa, ReaderKeepsTheCompanyItWasCreatedFor)
{
    Insert(3, QStringLiteral("Tres"), QStringLiteral("Web=tres.es"));
    Insert(4, QStringLiteral("Cuatro"), QStringLiteral("Web=cuatro.es"));
    TqzParametrosEmpresa p(conn.get());
    // Changed after the reader was created, which must keep company 3: the number is taken once,
    // at construction.
    Session().CurrentCompany = 4;
    p.Lista().SetValue(QStringLiteral("Fax"), QStringLiteral("1"));
    p.Save();
    EXPECT_EQ(StoredText(3), QStringLiteral("Web=tres.es\r\nFax=1\r\n"));
    // The text still lacks the final line break that a save would add, so the row was not written
    // at all.
    EXPECT_EQ(StoredText(4), QStringLiteral("Web=cuatro.es"));
}

TEST_F(ParametrosEmpresa, ConcurrentChangeIsNotOverwritten)
{
    Insert(3, QStringLiteral("Tres"), QStringLiteral("Web=tres.es"));
    // Both readers start from the same stored text. Save succeeds only while the row still holds
    // the text its reader knows.
    TqzParametrosEmpresa first(conn.get(), 3);
    TqzParametrosEmpresa second(conn.get(), 3);
    first.Lista().SetValue(QStringLiteral("Fax"), QStringLiteral("1"));
    first.Save();
    second.Lista().SetValue(QStringLiteral("Telefono"), QStringLiteral("2"));
    // The first reader's save changed the row, so the second no longer finds it as it read it and
    // raises. Its Telefono is not stored, and the Fax of the first is kept.
    EXPECT_THROW(second.Save(), EDBRowNotFound);
    EXPECT_EQ(StoredText(3), QStringLiteral("Web=tres.es\r\nFax=1\r\n"));

    // The one that saved last may save again.
    first.Lista().SetValue(QStringLiteral("Fax"), QStringLiteral("3"));
    first.Save();
    EXPECT_EQ(StoredText(3), QStringLiteral("Web=tres.es\r\nFax=3\r\n"));
}

// ------------------------------------------------------------ lookup list

TEST_F(ParametrosEmpresa, LookUpListListsCompaniesByNumber)
{
    // Inserted out of order, so that the order 1, 2, 3 of the list comes from the list and not
    // from the inserts.
    Insert(3, QStringLiteral("Tres"), QString());
    Insert(1, QStringLiteral("Uno"), QString());
    Insert(2, QStringLiteral("Dos"), QString());
    // The list class is looked up by name, which finds it once the library that holds it is
    // registered.
    RegisterLibraries({&masters::Library()});
    const TkxLookUpListClass listClass = LookUpListClassByName(QStringLiteral("TluEmpresa"));
    ASSERT_TRUE(listClass);
    std::unique_ptr<TkxLookUpList> list(CreateLookupList(nullptr, listClass));
    auto* lu = dynamic_cast<TluEmpresa*>(list.get());
    ASSERT_NE(lu, nullptr);
    // The connection has to be set before PrepareDropDown, which readies the rows read below.
    lu->SetConnection(conn.get());
    lu->PrepareDropDown();
    EXPECT_EQ(lu->KeyFieldName(), QStringLiteral("ID"));
    EXPECT_EQ(lu->ListFieldNames(), QStringLiteral("ID;Nombre"));
    TDataSet* ds = lu->GetListDataSet();
    ASSERT_NE(ds, nullptr);
    QStringList names;
    for (ds->First(); !ds->Eof(); ds->Next()) names << ds->FieldByName(QStringLiteral("Nombre"))->AsString();
    EXPECT_EQ(names, QStringList({"Uno", "Dos", "Tres"}));
}
