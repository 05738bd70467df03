// The holder the senders send as, the agency's country codes and the SII
// right, on both backends; and one query through the real library against
// the agency's stand-in with the company the SII tests share.
#include "framework/data/kxClass.h"
#include "support/sii/siiEntorno.h"
#include "tax/siiComunicacion.h"
#include "tax/siiLibreria.h"
#include "taxDatabase.h"

#include "taxlib/records/dmSII.h"

#include <QFile>

using namespace tax;

namespace {

// The session, the module collection and the bound library live outside the fixture, so what a
// test changes in them would reach the next one.
class ComunicacionSII : public TaxDatabase {
protected:
    void TearDown() override
    {
        // Both are undone before the base's own clean-up. The next test then starts without
        // modules and loads the library again at its first call.
        ModulesCollection().Clear();
        UnloadSIILibrary();
        TaxDatabase::TearDown();
    }
    void Parametros(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        masters::TqzParametrosEmpresa p(conn.get(), 1);
        for (const auto& [k, v] : values) p.Lista().SetValue(QString::fromLatin1(k), QString::fromUtf8(v));
        p.Save();
    }
    // Leaves the user logged in whatever the arguments, so a test that needs no login sets
    // UserLoggedIn to false after this call.
    void Usuario(bool administrador, bool acceso)
    {
        Session().UserLoggedIn = true;
        Session().CurrentUserGroup = administrador ? QStringLiteral("ADMIN") : QStringLiteral("CONTA");
        // Without this, a loop over several users would pile up entries for the same module with
        // different values of acceso.
        ModulesCollection().Clear();
        ModulesCollection().Add(2, QStringLiteral("ZEV576"), QStringLiteral("Envío Facturas al SII"), 0, acceso, 0);
    }
    TkxEntornoSII entorno;
};

// A person of kind "1" is named from the surnames and the given name, with no gap for an empty one
// ("García Ana"). Without those the fiscal name is used, and without that the company name. The
// other kinds tested start at the fiscal name.
TEST_F(ComunicacionSII, HolderNameOfNaturalAndLegalPersons)
{
    struct Case {
        const char* what;
        const char *tipo, *nombre, *apellido1, *apellido2, *fiscal, *empresa;
        const char* expected;
    } const cases[] = {
        {"natural person", "1", "Ana", "García", "López", "ANA SL", "Empresa Uno", "López García Ana"},
        {"natural person, one surname", "1", "Ana", "García", "", "ANA SL", "Empresa Uno", "García Ana"},
        {"natural person without names", "1", "", "", "", "ANA GARCÍA", "Empresa Uno", "ANA GARCÍA"},
        {"natural person without any", "1", "", "", "", "", "Empresa Uno", "Empresa Uno"},
        {"legal person", "2", "Ana", "García", "López", "  INDUSTRIAS SA ", "Empresa Uno", "INDUSTRIAS SA"},
        {"legal person without fiscal name", "2", "Ana", "", "", "", " Mi Empresa ", "Mi Empresa"},
        {"no kind", "", "Ana", "García", "López", "FISCAL", "Empresa Uno", "FISCAL"},
    };
    // One object serves the whole table, so each load must also replace the name left by the row
    // before.
    TqzZEVBaseComunicacionSII base(conn.get());
    for (const Case& c : cases) {
        // The empty values are written too; otherwise a row without names would still find those
        // of an earlier row.
        Parametros({{"TipoFiscal", c.tipo},
                    {"PersonaFisicaNombre", c.nombre},
                    {"PersonaFisicaApellido1", c.apellido1},
                    {"PersonaFisicaApellido2", c.apellido2},
                    {"NombreFiscal", c.fiscal}});
        conn->ExecuteDirect(QStringLiteral("UPDATE Empresa SET Nombre = '%1' WHERE ID = 1").arg(QString::fromUtf8(c.empresa)));
        base.LoadDatosTitular();
        EXPECT_EQ(base.TitularNombre(), QString::fromUtf8(c.expected)) << c.what;
        EXPECT_EQ(base.TitularNIF(), u"B12345678") << c.what;
    }
}

// Without a login the data is read, and an administrator needs no access to the module; a plain
// user does. The table also checks that TienePermisoSII agrees with whether the load is refused.
TEST_F(ComunicacionSII, CertificateAndPasswordNeedTheSIIRight)
{
    entorno.EmpresaSII(*conn);
    TqzZEVBaseComunicacionSII base(conn.get());
    const QString sinPermiso = QStringLiteral("No tiene permiso para enviar datos al sistema SII");
    struct Case {
        const char* what;
        bool login, administrador, acceso;
        QString error; // empty: read
    } const cases[] = {
        {"no login", false, false, false, {}},
        {"administrator", true, true, false, {}},
        {"user with the module", true, false, true, {}},
        {"user without the module", true, false, false, sinPermiso},
    };
    for (const Case& c : cases) {
        Usuario(c.administrador, c.acceso);
        // Has to follow Usuario, which sets the flag to true. The other way round the "no login"
        // row would run as a user without the module and be refused.
        Session().UserLoggedIn = c.login;
        const QString error = Refused([&] { base.LoadDatosTitular(); });
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(TienePermisoSII(), c.error.isEmpty()) << c.what;
        if (c.error.isEmpty()) {
            EXPECT_EQ(base.TitularNIF(), TSIIStandIn::HolderNIF()) << c.what;
            EXPECT_EQ(base.TitularNombre(), TkxEntornoSII::NombreTitular()) << c.what;
            EXPECT_EQ(base.FicheroCertificado(), entorno.StandIn().HolderP12()) << c.what;
            EXPECT_EQ(base.ContrasenyaCertificado(), TSIIStandIn::Password()) << c.what;
        } else {
            // The refused row comes last, after three loads that filled the same object, so the
            // empty texts show that a refusal clears the earlier certificate and password.
            EXPECT_EQ(base.ContrasenyaCertificado(), QString()) << c.what;
            EXPECT_EQ(base.FicheroCertificado(), QString()) << c.what;
        }
    }
    // The password is kept sealed in the company's parameters.
    EXPECT_FALSE(Rows("SELECT Parametros FROM Empresa WHERE ID = 1").join(u' ').contains(TSIIStandIn::Password()));
}

TEST_F(ComunicacionSII, ACompanyWithoutTaxIdentifierSendsNothing)
{
    Sql("UPDATE Empresa SET NIF = '  ' WHERE ID = 1");
    TqzZEVBaseComunicacionSII base(conn.get());
    try {
        base.LoadDatosTitular();
        // Reached only if nothing was raised. It records the failure without leaving the test, so
        // the check after the catch still runs.
        ADD_FAILURE() << "not refused";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), u"Es necesario rellenar el campo NIF en los parámetros de la empresa");
    }
    EXPECT_EQ(base.TitularNIF(), QString());
}

TEST_F(ComunicacionSII, CountryCodesAsTheAgencyKnowsThem)
{
    // Four cases of the fiscal code: "pt " is trimmed and put in capitals, NULL and blanks fall
    // back to the country's own code, and EL replaces GR.
    Sql("INSERT INTO Paises (Codigo, Descripcion, CodigoFiscal) VALUES ('PT', 'Portugal', 'pt '), "
        "('FR', 'Francia', NULL), ('GR', 'Grecia', 'EL'), ('DE', 'Alemania', '  ')");
    TqzZEVBaseComunicacionSII base(conn.get());
    base.CargarPaises();
    // Spain and an empty country give an empty code. A country missing from the table comes back
    // as given, trimmed and in capitals: " xx " becomes "XX".
    const std::pair<const char*, const char*> cases[] = {
        {" es ", ""}, {"", ""}, {"ES", ""}, {"PT", "PT"}, {"pt", "PT"}, {"GR", "EL"},
        {"FR", "FR"}, {"DE", "DE"}, {"XX", "XX"}, {" xx ", "XX"},
    };
    for (const auto& [pais, codigo] : cases)
        EXPECT_EQ(base.GetCodigoPaisSII(QString::fromLatin1(pais)), QString::fromLatin1(codigo)) << pais;
}

TEST_F(ComunicacionSII, LibraryCallsRunThroughTheInstalledRunner)
{
    TqzZEVBaseComunicacionSII base(conn.get());
    EXPECT_EQ(base.LlamarLibreria([] { return 7; }), 7);
    int pasadas = 0;
    // The runner is set on the class, not on base. It adds 1, so that 8 instead of 7 proves that
    // the result comes back through it.
    TqzZEVBaseComunicacionSII::SetEjecutorLlamadas([&](const std::function<int()>& f) {
        ++pasadas;
        return f() + 1;
    });
    EXPECT_EQ(base.LlamarLibreria([] { return 7; }), 8);
    EXPECT_EQ(pasadas, 1);
    // The runner holds a reference to the local pasadas, so it must be gone before this test ends.
    TqzZEVBaseComunicacionSII::SetEjecutorLlamadas({});
    EXPECT_FALSE(base.Cancelado());
    base.Cancelar();
    EXPECT_TRUE(base.Cancelado());
    // The next operation starts uncancelled.
    base.LoadDatosTitular();
    EXPECT_FALSE(base.Cancelado());
    base.Cancelar();
    base.ReiniciarCancelacion();
    EXPECT_FALSE(base.Cancelado());
}

// The company the SII tests share sends to the stand-in through the real
// library: the holder and its certificate reach the agency, and the answer
// comes back in the file.
TEST_F(ComunicacionSII, TheSharedCompanySendsToTheStandIn)
{
    ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
    entorno.EmpresaSII(*conn);
    entorno.StandIn().Reset();
    TqzZEVBaseComunicacionSII base(conn.get());
    base.LoadDatosTitular();
    // Declared outside the block because three steps share its name: the first record set writes
    // it, the library reads it and leaves its answer there, and the second record set loads it.
    TArchivoTemporalSII archivo;
    {
        std::unique_ptr<taxlib::TdmFrasEmitidasSII> rs(CreateClientDataSet<taxlib::TdmFrasEmitidasSII>(nullptr));
        rs->OpenEmpty();
        TDataSet* ds = rs->DataSet();
        ds->Append();
        auto set = [&](const char* f, const Variant& v) { ds->FieldByName(QString::fromLatin1(f))->SetValue(v); };
        set("NumFra", "A-1");
        set("FechaExpedicion", QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        set("PeriodoEjercicio", 2026);
        set("PeriodoMes", 3);
        set("TipoFra", "F1");
        set("ContraParteNIF", "B95000001");
        set("ContraParteNombre", "Suministros Norte SL");
        set("ClaveOrigen", "2026|1|1");
        set("Base1", Variant(*Money::FromSqlText(QStringLiteral("100"))));
        set("Tipo1", Variant(*Money::FromSqlText(QStringLiteral("21"))));
        set("Cuota1", Variant(*Money::FromSqlText(QStringLiteral("21"))));
        set("ImporteTotal", Variant(*Money::FromSqlText(QStringLiteral("121"))));
        rs->SetClaseFactura(taxlib::cfeComun);
        ds->Post();
        rs->SaveToFile(archivo.Nombre());
    }
    const int estado = base.LlamarLibreria([&] {
        return CallLRFacturasEmitidas(0, base.TitularNIF(), base.TitularNombre(), base.FicheroCertificado(),
                                      base.ContrasenyaCertificado(), archivo.Nombre(), false);
    });
    EXPECT_EQ(estado, 0);
    EXPECT_EQ(entorno.StandIn().Invalid(), QString());
    const QList<QByteArray> requests = entorno.StandIn().Requests();
    // Stops here on any other count, since the next lines read requests[0].
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].contains(TSIIStandIn::HolderNIF().toUtf8()));
    EXPECT_TRUE(requests[0].contains(TkxEntornoSII::NombreTitular().toUtf8()));
    std::unique_ptr<taxlib::TdmFrasSII> back(CreateClientDataSet<taxlib::TdmFrasSII>(nullptr));
    back->LoadFromFile(archivo.Nombre());
    ASSERT_EQ(back->DataSet()->RecordCount(), 1);
    back->DataSet()->First();
    // The test never set this field, so the 1 was written by the library.
    EXPECT_EQ(back->DataSet()->FieldByName(QStringLiteral("RecepcionConfirmada"))->AsInteger(), 1);
    EXPECT_EQ(back->GetEstadoRegistro(), 0);
}

} // namespace
