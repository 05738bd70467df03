// The rules of the customer card on both backends: the automatic code from
// the customers' counter (moved past an existing code, the number given
// back on cancel and when another code is saved), a typed code, the ledger
// account expanded and refused, the tax identifier against the table of
// python-stdnum's es.nif/es.nie/es.cif verdicts, e-mails, the postcode,
// the energy surcharge, the checks before a post, the ledger account
// created and brought in line after it, and what read-only and limited
// users may do.
#include "salesDbTest.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "sales/dmClientes.h"
#include "sales/pcFichaClientes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace sales;

namespace {

class FichaCliente : public SalesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        CreateTables(c, accounting::AccountingTables());
    }
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" FichaCliente"); }
    void SetUp() override
    {
        SalesDbTest::SetUp();
        SalesOptions().FormaPagoContado = QStringLiteral("CON");
        previous = SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            return answer;
        });
        previousOptions = SetOptionsPresenter([this](const TkxOptionsRequest& r) {
            asked << r.message + QStringLiteral(" [") + r.options.join(u'|') + u']';
            return option;
        });
    }
    void TearDown() override
    {
        ficha = nullptr;
        clientes.reset();
        SetMessagePresenter(previous);
        SetOptionsPresenter(previousOptions);
        Session() = saved;
        SalesDbTest::TearDown();
    }
    // The card's component with its rules, opened on the customer of the code.
    void Open(int codigo = -999999)
    {
        clientes = Make<TdcClientes>();
        ficha = new TpcFichaCliente(&owner, conn.get(), clientes.get());
        ficha->Seguir();
        clientes->SelectByPK(Variant(codigo));
    }
    void Cliente(int codigo, const char* nombre, const char* vendedor = "")
    {
        Insert(QStringLiteral("Clientes"), {{"Codigo", Variant(codigo)},
                                            {"Nombre", Variant(QString::fromUtf8(nombre))},
                                            {"FacturarA", Variant(codigo)},
                                            {"FormaPago", Variant(QStringLiteral("CON"))},
                                            {"Vendedor", Variant(QString::fromLatin1(vendedor))}});
    }
    TField* F(const char* name) { return clientes->FieldByName(QString::fromLatin1(name)); }
    QString Counter() { return Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 1 AND Serie = 0")).join(u','); }
    // A new customer that may be posted: a name and no tax identifier asked.
    void Nuevo()
    {
        clientes->Append();
        F("Nombre")->SetAsString(QStringLiteral("Nuevo"));
        F("TipoNIF")->SetAsInteger(0);
    }
    static void Flush() { QCoreApplication::processEvents(); }

    TkxMessagePresenter previous;
    TkxOptionsPresenter previousOptions;
    QStringList asked;
    int answer = mrOk;
    int option = 0;
    std::unique_ptr<TdcClientes> clientes;
    TpcFichaCliente* ficha = nullptr;
};

TEST_F(FichaCliente, TheAutomaticCodeSkipsPastExistingCustomersAndIsGivenBack)
{
    Cliente(1, "Uno");
    Cliente(5, "Cinco");
    Open();
    clientes->Append();
    // The counter gave 1, which customer 1 has: it is brought to 5 and 6 proposed.
    EXPECT_EQ(F("Codigo")->AsInteger(), 6);
    EXPECT_TRUE(ficha->NumeroDeContador());
    EXPECT_EQ(Counter(), QStringLiteral("6"));
    EXPECT_EQ(F("FormaPago")->AsString(), QStringLiteral("CON"));
    EXPECT_EQ(F("CuentaContable")->AsString(), QStringLiteral("43000006"));
    EXPECT_EQ(F("FacturarA")->AsInteger(), 6);
    clientes->Cancel();
    EXPECT_EQ(Counter(), QStringLiteral("5"));
    EXPECT_FALSE(ficha->NumeroDeContador());

    // Saved under the number taken: the number stays used.
    Nuevo();
    EXPECT_EQ(F("Codigo")->AsInteger(), 6);
    clientes->Post();
    EXPECT_EQ(Counter(), QStringLiteral("6"));

    // Saved under a typed code: the number goes back.
    Nuevo();
    EXPECT_EQ(F("Codigo")->AsInteger(), 7);
    F("Codigo")->SetAsInteger(20);
    Flush();
    EXPECT_EQ(F("CuentaContable")->AsString(), QStringLiteral("43000020"));
    EXPECT_EQ(F("FacturarA")->AsInteger(), 20);
    clientes->Post();
    EXPECT_EQ(Counter(), QStringLiteral("6"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, FacturarA, CuentaContable FROM Clientes WHERE Codigo > 5 ORDER BY Codigo")),
              (QStringList{QStringLiteral("6|6|43000006"), QStringLiteral("20|20|43000020")}));
}

TEST_F(FichaCliente, ATypedCodeMovesToItsCustomer)
{
    Cliente(1, "Uno", "V1");
    Cliente(2, "Dos", "V2");
    Open(1);
    // Editing: the edit is dropped for the customer typed.
    clientes->Edit();
    F("Nombre")->SetAsString(QStringLiteral("Cambiado"));
    F("Codigo")->SetAsInteger(2);
    Flush();
    EXPECT_EQ(clientes->GetState(), TDataSetState::Browse);
    EXPECT_EQ(F("Nombre")->AsString(), QStringLiteral("Dos"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM Clientes WHERE Codigo = 1")), QStringList{QStringLiteral("Uno")});
    // A code nobody has: the warning, and the record unchanged.
    clientes->Edit();
    F("Codigo")->SetAsInteger(99);
    Flush();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Codigo Inexistente: 99")});
    EXPECT_EQ(F("Codigo")->AsInteger(), 2);
    // Inserting: an existing code shows that customer instead.
    clientes->Append();
    F("Codigo")->SetAsInteger(1);
    Flush();
    EXPECT_EQ(clientes->GetState(), TDataSetState::Browse);
    EXPECT_EQ(F("Nombre")->AsString(), QStringLiteral("Uno"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Clientes")), QStringList{QStringLiteral("2")});
    // A user limited to his agent's customers may not be moved to another's.
    Session().CRMOwnCustomersOnly = true;
    Session().UserSalesAgent = QStringLiteral("V1");
    EXPECT_THROW(ficha->MostrarCliente(2), EkxBase);
    EXPECT_EQ(F("Codigo")->AsInteger(), 1);
    EXPECT_TRUE(ficha->MostrarCliente(1));
}

TEST_F(FichaCliente, TheLedgerAccountIsExpandedAndChecked)
{
    Cliente(7, "Siete");
    Cliente(8, "Ocho");
    Cliente(17, "Diecisiete");
    const struct {
        int codigo;
        const char* typed;
        int answer;
        const char* stored; // nullptr: refused
        bool asked;
    } cases[] = {
        {7, "43.7", mrOk, "43000007", false},
        {7, "43000007", mrOk, "43000007", false},
        {8, "43.7", mrOk, "43000007", true},     // kept after the question
        {8, "43.7", mrCancel, "", true},         // dropped
        {17, "43.7", mrCancel, "", true},        // "07" is not 17
        {17, "43.17", mrOk, "43000017", false},
        {7, "4300007", mrOk, nullptr, false},    // seven digits: not a sub-account
        {7, "43.123456789", mrOk, "43123456", true}, // read up to 9 characters, cut to 8
        {7, "", mrOk, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " for " + std::to_string(c.codigo));
        Open(c.codigo);
        clientes->Edit();
        F("CuentaContable")->Clear();
        asked.clear();
        answer = c.answer;
        if (!c.stored) {
            try {
                F("CuentaContable")->SetText(QString::fromLatin1(c.typed));
                ADD_FAILURE() << "accepted";
            } catch (const EkxBase& e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("Valor Incorrecto"))) << e.Message().toStdString();
            }
            clientes->Cancel();
            continue;
        }
        try {
            F("CuentaContable")->SetText(QString::fromLatin1(c.typed));
        } catch (const EAbort&) {
        }
        EXPECT_EQ(F("CuentaContable")->AsString(), QString::fromLatin1(c.stored));
        EXPECT_EQ(!asked.isEmpty(), c.asked);
        if (c.asked)
            EXPECT_TRUE(asked.value(0).contains(QStringLiteral("La Cuenta contable no coincide con el Codigo de la Ficha.")));
        clientes->Cancel();
    }
}

TEST_F(FichaCliente, TheTaxIdentifierIsCheckedForItsTypeAndCountry)
{
    Cliente(1, "Uno");
    Cliente(2, "Dos");
    Exec(QStringLiteral("UPDATE Clientes SET NIF = 'B12345674' WHERE Codigo = 2"));
    // Verdicts of python-stdnum (es.nif.is_valid, which takes DNI, NIE and CIF).
    const struct {
        int tipo;
        const char* pais;
        const char* typed;
        bool valid;
        const char* stored;
    } cases[] = {
        {1, "", "12345678Z", true, "12345678Z"},
        {1, "", "12.345.678-z", true, "12345678Z"},
        {1, "ES", "12345678A", false, "12345678A"},
        {1, "724", "X1234567L", true, "X1234567L"},
        {1, "", "x1234567a", false, "X1234567A"},
        {1, "", "Y1234567X", true, "Y1234567X"},
        {1, "", "B12345675", false, "B12345675"},
        {1, "", "P1234567D", true, "P1234567D"},
        {1, "", "Q2826000H", true, "Q2826000H"},
        {1, "", "A58818501", true, "A58818501"},
        {1, "FR", "12345678A", true, "12345678A"},   // another country passes
        {2, "", "12345678A", true, "12345678A"},     // an intra-community VAT number passes
        {3, "ES", "PASS-001", true, "PASS001"},      // a passport passes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        for (int reply : {int(mrOk), int(mrCancel)}) {
            Open(1);
            clientes->Edit();
            F("TipoNIF")->SetAsInteger(c.tipo);
            F("Pais")->SetAsString(QString::fromLatin1(c.pais));
            F("NIF")->Clear();
            asked.clear();
            answer = reply;
            try {
                F("NIF")->SetText(QString::fromLatin1(c.typed));
            } catch (const EAbort&) {
            }
            EXPECT_EQ(asked.filter(QStringLiteral("no reconocido")).size(), c.valid ? 0 : 1);
            const bool kept = c.valid || reply == mrOk;
            EXPECT_EQ(F("NIF")->AsString(), kept ? QString::fromLatin1(c.stored) : QString());
            clientes->Cancel();
        }
    }
    // Another customer with the identifier is offered.
    Open(1);
    clientes->Edit();
    asked.clear();
    answer = mrNo;
    F("NIF")->SetText(QStringLiteral("b-12345674"));
    EXPECT_EQ(F("NIF")->AsString(), QStringLiteral("B12345674"));
    EXPECT_EQ(asked.filter(QStringLiteral("Ya Existen otros Registros")).size(), 1) << asked.join(u'|').toStdString();
}

TEST_F(FichaCliente, EMailsLocationCodesPostcodesAndTheEnergySurcharge)
{
    Cliente(1, "Uno");
    Exec(QStringLiteral("INSERT INTO Paises (Codigo) VALUES ('ES'), ('PT')"));
    Exec(QStringLiteral("INSERT INTO CodigosPostales (Pais, Codigo, Poblacion, Estado) VALUES "
                        "('ES', '08001', 'Barcelona', 'Barcelona'), ('ES', '46100', 'Burjassot', 'Valencia'), "
                        "('PT', '46100', 'Godella', 'Valencia')"));
    Open(1);
    clientes->Edit();
    // E-mails.
    for (const char* bad : {"ana", "ana@dominio", "ana@@dominio.es", "ana dominio.es", "a b@dominio.es"}) {
        SCOPED_TRACE(bad);
        try {
            F("EMail1")->SetText(QString::fromLatin1(bad));
            ADD_FAILURE() << "accepted";
        } catch (const EkxBase& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("eMail incorrecto"))) << e.Message().toStdString();
        }
    }
    F("EMail2")->SetText(QStringLiteral("ana.gil@dominio.es"));
    EXPECT_EQ(F("EMail2")->AsString(), QStringLiteral("ana.gil@dominio.es"));
    EXPECT_TRUE(F("EMail1")->AsString().isEmpty());

    // Location codes: not an EAN-13 asks and is kept as typed.
    asked.clear();
    F("EDI_Pide")->SetText(QStringLiteral("8412345000102")); // check digit by python-stdnum's ean
    EXPECT_TRUE(asked.isEmpty());
    F("EDI_Recibe")->SetText(QStringLiteral("8412345000103"));
    EXPECT_EQ(asked.filter(QStringLiteral("Valor Incorrecto")).size(), 1);
    EXPECT_EQ(F("EDI_Recibe")->AsString(), QStringLiteral("8412345000103"));

    // One town: town and province, and the country only when empty.
    F("Pais")->SetAsString(QStringLiteral("FR"));
    F("CPostal")->SetText(QStringLiteral("08001"));
    EXPECT_EQ(F("Poblacion")->AsString() + u'|' + F("Estado")->AsString() + u'|' + F("Pais")->AsString(),
              QStringLiteral("Barcelona|Barcelona|FR"));
    F("Pais")->Clear();
    F("CPostal")->SetText(QStringLiteral("08001"));
    EXPECT_EQ(F("Pais")->AsString(), QStringLiteral("ES"));
    // Two towns: the picker, whose choice is written.
    QStringList offered;
    ficha->ElegirCodigoPostal = [&](const QString& cp, QString& elegido, QString& poblacion, QString& provincia, QString& pais) {
        offered << cp;
        elegido = cp;
        poblacion = QStringLiteral("Godella");
        provincia = QStringLiteral("Valencia");
        pais = QStringLiteral("ES");
        return true;
    };
    F("CPostal")->SetText(QStringLiteral("46100"));
    EXPECT_EQ(offered, QStringList{QStringLiteral("46100")});
    EXPECT_EQ(F("Poblacion")->AsString(), QStringLiteral("Godella"));

    // Energy surcharge: a value stays; 0 or nothing asks.
    F("RecargoEnergetico")->SetText(QStringLiteral("3.5"));
    EXPECT_DOUBLE_EQ(F("RecargoEnergetico")->AsFloat(), 3.5);
    for (const auto& [typed, chosen, isNull] : {std::tuple{"0", 0, false}, std::tuple{"", 1, true}, std::tuple{"0", -1, false}}) {
        SCOPED_TRACE(typed);
        asked.clear();
        option = chosen;
        F("RecargoEnergetico")->SetText(QString::fromLatin1(typed));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].endsWith(QStringLiteral("[No Cargar Recargo|Assignar Recargo Estandard]")));
        EXPECT_EQ(F("RecargoEnergetico")->IsNull(), isNull);
        if (!isNull) EXPECT_EQ(F("RecargoEnergetico")->AsFloat(), 0.0);
    }
}

TEST_F(FichaCliente, TheChecksBeforeAPost)
{
    Cliente(1, "Uno");
    Cliente(2, "Dos");
    Open(2);
    const QString nifText = QStringLiteral("Debe rellenar el campo NIF.\r\n\r\nNOTA: Para Ventas al Contado donde no es necesario un "
                                           "NIF debe dejar en blanco el campo \"Tipo Identificación Fiscal\"");
    // Tax-identifier type 0 with no identifier posts; type 1 stops.
    clientes->Edit();
    F("TipoNIF")->SetAsInteger(0);
    EXPECT_EQ(PostMessage(*clientes), QString());
    clientes->Edit();
    F("TipoNIF")->SetAsInteger(1);
    EXPECT_EQ(PostMessage(*clientes), nifText);

    // A credit limit on a customer invoiced to another.
    clientes->Edit();
    F("TipoNIF")->SetAsInteger(0);
    F("FacturarA")->SetAsInteger(1);
    F("LimiteCredito")->SetAsCurrency(Money::FromInt(500));
    EXPECT_TRUE(PostMessage(*clientes).contains(QStringLiteral(
        "No es posible poner Límite de Credito a este cliente porque el Código del Cliente a Facturar es otro")));
    clientes->Edit();
    F("TipoNIF")->SetAsInteger(0);
    F("LimiteCredito")->SetAsCurrency(Money::FromInt(500));
    EXPECT_EQ(PostMessage(*clientes), QString()); // invoiced to itself

    // An empty name or payment method asks: Cancel stops quietly, OK goes
    // on to the record's own rules (both fields are required there).
    for (const char* field : {"Nombre", "FormaPago"}) {
        SCOPED_TRACE(field);
        clientes->Edit();
        F(field)->Clear();
        asked.clear();
        answer = mrCancel;
        EXPECT_THROW(clientes->Post(), EAbort);
        EXPECT_EQ(asked, QStringList{F(field)->DisplayName() + QStringLiteral(": Esta sin rellenar")});
        answer = mrOk;
        EXPECT_TRUE(PostMessage(*clientes).contains(QStringLiteral("debe tener un valor")));
    }
}

TEST_F(FichaCliente, TheLedgerAccountIsCreatedAndKeptInLine)
{
    Cliente(3, "Tres");
    Open(3);
    const auto account = [this] {
        return Rows(QStringLiteral("SELECT Cuenta, GestionFicha, GestionCodigo, Titulo, NombreComercial, NIF FROM ZEVCuentas"));
    };
    clientes->Edit();
    F("TipoNIF")->SetAsInteger(0);
    F("CuentaContable")->SetText(QStringLiteral("43.3"));
    F("NombreFiscal")->SetAsString(QStringLiteral("Tres S.L."));
    clientes->Post();
    // The fiscal name is the account's title, the name its trade name.
    EXPECT_EQ(account(), QStringList{QStringLiteral("43000003|1|3|Tres S.L.|Tres|<null>")});
    // A value that differs is written; the rest stays as the chart has it.
    Exec(QStringLiteral("UPDATE ZEVCuentas SET CuentaBanco = 'X'"));
    clientes->Edit();
    F("NIF")->SetText(QStringLiteral("B12345674"));
    clientes->Post();
    EXPECT_EQ(account(), QStringList{QStringLiteral("43000003|1|3|Tres S.L.|Tres|B12345674")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT CuentaBanco FROM ZEVCuentas")), QStringList{QStringLiteral("X")});
    // Without a trade name the fiscal name is both.
    clientes->Edit();
    F("Nombre")->SetAsString(QStringLiteral(" "));
    clientes->Post();
    EXPECT_EQ(account(), QStringList{QStringLiteral("43000003|1|3|Tres S.L.|Tres S.L.|B12345674")});

    // A save that changes only the case of a copied value leaves the
    // account as it was, stamps and all.
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQL({QStringLiteral("UPDATE ZEVCuentas SET Actualizada = :P_FECHA, Operador = 1")});
        q.ParamByName(QStringLiteral("P_FECHA")).SetValue(Variant(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))));
        q.ExecSQL();
    }
    clientes->Edit();
    F("NombreFiscal")->SetAsString(QStringLiteral("TRES s.l."));
    clientes->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Titulo, Actualizada, Operador FROM ZEVCuentas")),
              QStringList{QStringLiteral("Tres S.L.|02-01-2020 03:04:05|1")});
    // The withholding type gives the account its group; the payment day
    // goes with it.
    Exec(QStringLiteral("INSERT INTO TiposIRPF (Empresa, Codigo, Descripcion, Grupo) VALUES (1, 'ALQ', 'Alquileres', 3)"));
    clientes->Edit();
    F("TipoIRPF")->SetAsString(QStringLiteral("ALQ"));
    F("DiaPago2")->SetAsInteger(15);
    clientes->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Titulo, LibreEntero1, DiaPago2 FROM ZEVCuentas")),
              QStringList{QStringLiteral("TRES s.l.|3|15")});
}

TEST_F(FichaCliente, ANewCustomerCopiesItsModel)
{
    Cliente(1, "Modelo");
    Exec(QStringLiteral("UPDATE Clientes SET NombreFiscal = 'Modelo S.A.', CuentaContable = '43000001', Poblacion = 'Elche', "
                        "Tarifa = 'T2', Dto = 5, Vendedor = 'V9' WHERE Codigo = 1"));
    Open(1);
    EXPECT_FALSE(ficha->CopiarModelo(1)); // only while inserting
    clientes->Append();
    const int codigo = F("Codigo")->AsInteger();
    const QString cuenta = F("CuentaContable")->AsString();
    EXPECT_FALSE(ficha->CopiarModelo(77)); // no such customer
    ASSERT_TRUE(ficha->CopiarModelo(1));
    // Copied.
    EXPECT_EQ(F("Nombre")->AsString() + u'|' + F("NombreFiscal")->AsString() + u'|' + F("Poblacion")->AsString() + u'|' +
                  F("Tarifa")->AsString() + u'|' + F("Vendedor")->AsString(),
              QStringLiteral("Modelo|Modelo S.A.|Elche|T2|V9"));
    EXPECT_EQ(F("Dto")->AsCurrency(), Money::FromInt(5));
    // Kept: its own code, account and invoice-to customer.
    EXPECT_EQ(F("Codigo")->AsInteger(), codigo);
    EXPECT_EQ(F("CuentaContable")->AsString(), cuenta);
    EXPECT_EQ(F("FacturarA")->AsInteger(), codigo);
    clientes->Cancel();
}

TEST_F(FichaCliente, ReadOnlyUsersChangeNothing)
{
    Cliente(1, "Uno");
    Session().UserCustomersRight = 1;
    Open(1);
    EXPECT_THROW(clientes->Edit(), EAbort);
    EXPECT_THROW(clientes->Append(), EAbort);
    EXPECT_THROW(clientes->Delete(), EAbort);
    EXPECT_EQ(clientes->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre FROM Clientes")), QStringList{QStringLiteral("1|Uno")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Contadores")), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(FichaCliente, DeletingIsRefusedWhileItsFolderHoldsFiles)
{
    QTemporaryDir root;
    const QString savedRoot = CompanyOptions().CarpetaVinculos;
    Cliente(4, "Cuatro");
    Cliente(5, "Cinco");
    Open(4);
    CompanyOptions().CarpetaVinculos = root.path();
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Clientes/4")));
    QFile file(root.filePath(QStringLiteral("Clientes/4/contrato.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_THROW(clientes->Delete(), EkxBase);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Clientes WHERE Codigo = 4")), QStringList{QStringLiteral("1")});
    ASSERT_TRUE(QFile::remove(file.fileName()));
    clientes->Delete();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Clientes WHERE Codigo = 4")), QStringList{QStringLiteral("0")});
    EXPECT_FALSE(QDir(root.filePath(QStringLiteral("Clientes/4"))).exists());
    CompanyOptions().CarpetaVinculos = savedRoot;
}

TEST(FichaClienteTextos, WebAddressesOpenOnlyOverHttpAndHttps)
{
    const struct {
        const char* typed;
        const char* opened;
    } cases[] = {
        {"www.ejemplo.es", "https://www.ejemplo.es"},
        {"ejemplo.es/tienda", "https://ejemplo.es/tienda"},
        {"http://ejemplo.es", "http://ejemplo.es"},
        {"  HTTPS://ejemplo.es  ", "https://ejemplo.es"},
        {"ejemplo.es:8080", "https://ejemplo.es:8080"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"C:\\Windows\\calc.exe", ""},
        {"ftp://ejemplo.es", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(DireccionWebCliente(QString::fromLatin1(c.typed)), QString::fromLatin1(c.opened));
    }
}

} // namespace
