// The check of a tax identifier at the agency's stand-in and the
// replacement of the fiscal name, once per backend: the kinds the agency
// checks, what it answers and what it was asked (the name with its accented
// capitals made plain, every text cut to 255 characters), the refusals
// before any request, and the rows of the chart of accounts and the VAT
// books that take the agency's name (written out by hand), all or none.
#include "tax/pcVerificarNIF.h"
#include "taxDatabase.h"

#include "framework/data/kxClass.h"
#include "support/sii/siiEntorno.h"

#include <QRegularExpression>

namespace {

// The agency's answer to an identifier check: one taxpayer with its name
// and result.
QString PlanVNif(const QString& nombre, const QString& resultado)
{
    // The XML travels inside a JSON string, so each of its quotes needs a backslash that survives
    // the C++ literal. The name and the result go in unescaped and must not contain quotes or
    // markup. The identifier is fixed, whatever was asked.
    const QString body = QStringLiteral("<vnifs:VNifV2Sal xmlns:vnifs=\\\"http://www2.agenciatributaria.gob.es/"
                                        "static_files/common/internet/dep/aplicaciones/es/aeat/burt/jdit/ws/"
                                        "VNifV2Sal.xsd\\\"><vnifs:Contribuyente><vnifs:Nif>12345678Z</vnifs:Nif>"
                                        "<vnifs:Nombre>%1</vnifs:Nombre><vnifs:Resultado>%2</vnifs:Resultado>"
                                        "</vnifs:Contribuyente></vnifs:VNifV2Sal>")
                             .arg(nombre, resultado);
    return QStringLiteral("[{\"action\": \"raw\", \"body\": \"%1\"}]").arg(body);
}

// Builds the answer of the EU service for one fixed French number. The validity is passed as the
// text true or false, and the name is present in both cases, so a test can tell whether it is
// ignored when the number is not valid.
QString PlanVies(const char* valido, const QString& nombre)
{
    return QStringLiteral("[{\"action\": \"raw\", \"body\": \"<ns2:checkVatResponse xmlns:ns2=\\\"urn:ec.europa.eu:"
                          "taxud:vies:services:checkVat:types\\\"><ns2:countryCode>FR</ns2:countryCode><ns2:vatNumber>"
                          "44732829320</ns2:vatNumber><ns2:requestDate>2026-05-20+01:00</ns2:requestDate><ns2:valid>%1"
                          "</ns2:valid><ns2:name>%2</ns2:name></ns2:checkVatResponse>\"}]")
        .arg(QString::fromLatin1(valido), nombre);
}

// The texts of the elements of that local name in a request.
QStringList Textos(const QByteArray& xml, const QString& nombre)
{
    QStringList out;
    // Accepts any namespace prefix or none, but only elements without attributes or children. The
    // texts come in document order and entities are not decoded. An empty request gives an empty
    // list.
    const QRegularExpression re(QStringLiteral("<(?:\\w+:)?%1>([^<]*)</(?:\\w+:)?%1>").arg(nombre));
    for (const QRegularExpressionMatch& m : re.globalMatch(QString::fromUtf8(xml))) out << m.captured(1);
    return out;
}

class VerificarNIF : public TaxDatabase {
protected:
    void SetUp() override
    {
        TaxDatabase::SetUp();
        ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
        entorno.EmpresaSII(*conn);
    }
    TkxEntornoSII entorno;
};

TEST_F(VerificarNIF, OnlySpanishAndIntraCommunityIdentifiersAreChecked)
{
    struct Case {
        int tipoNIF;
        bool verificable;
        // Kinds 0 and 1 map to 0, the check at the Spanish agency, and kind 2 maps to 1, the EU
        // service. The refused kinds 3 and 6 also give 0, so this number alone does not tell
        // whether an identifier can be checked.
        int tipoID;
    } const cases[] = {{0, true, 0}, {1, true, 0}, {2, true, 1}, {3, false, 0}, {6, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipoNIF);
        EXPECT_EQ(Refused([&] { tax::ComprobarTipoNIFVerificable(c.tipoNIF); }),
                  c.verificable ? QString()
                                : QStringLiteral("Solo es posible verificar un NIF del estado Español o un NIF "
                                                 "Intracomunitario"));
        EXPECT_EQ(tax::TipoIDVerificacionNIF(c.tipoNIF), c.tipoID);
    }
}

// The result depends on the agency's verdict and on its name: identified with the same name
// regardless of case, identified with another name, or not identified. The request is checked too,
// because the identifier is trimmed and the name changed before they are sent.
TEST_F(VerificarNIF, TheAgencyAnswersWhetherTheNameIsItsOwn)
{
    using R = tax::TResultadoVerificacionNIF;
    // 300 characters, so that the cut to 255 shows in what was asked.
    const QString largo = QString(300, u'X');
    struct Case {
        const char* what;
        int tipoID;
        QString nif, nombre, plan;
        R resultado;
        // Empty when the agency does not identify the taxpayer, even though its answer carries a
        // name, as NADIE does.
        QString nombreAgencia;
        QString pedido; // the identifier and name the agency was asked
    } const cases[] = {
        {"the same name, other case", 0, "12345678Z", "Empresa de Prueba SL",
         PlanVNif("EMPRESA DE PRUEBA SL", "IDENTIFICADO"), R::Identificado, "EMPRESA DE PRUEBA SL",
         "12345678Z|Empresa de Prueba SL"},
        {"capitals with grave or diaeresis made plain", 0, " 12345678Z ", "JOSÈ MÜLLER ÀLVAREZ",
         PlanVNif("JOSE MULLER ALVAREZ", "IDENTIFICADO"), R::Identificado, "JOSE MULLER ALVAREZ",
         "12345678Z|JOSE MULLER ALVAREZ"},
        {"another name", 0, "12345678Z", "Prueba", PlanVNif("EMPRESA DE PRUEBA SL", "IDENTIFICADO"), R::OtroNombre,
         "EMPRESA DE PRUEBA SL", "12345678Z|Prueba"},
        {"not identified", 0, "12345678Z", "Nadie", PlanVNif("NADIE", "NO IDENTIFICADO"), R::NoIdentificado, "",
         "12345678Z|Nadie"},
        {"a long name cut", 0, "12345678Z", largo, PlanVNif("OTRA", "IDENTIFICADO"), R::OtroNombre, "OTRA",
         "12345678Z|" + largo.left(255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        entorno.StandIn().Reset(c.plan);
        const tax::TVerificacionNIF r = tax::VerificarNIFAgencia(conn.get(), c.tipoID, c.nif, c.nombre, "NIF");
        EXPECT_EQ(r.Resultado, c.resultado);
        EXPECT_EQ(r.NombreAgencia, c.nombreAgencia);
        // value(0) gives an empty request if none was made, so the comparison below fails with a
        // readable difference instead of reading past the end.
        const QByteArray pedido = entorno.StandIn().Requests().value(0);
        // Several elements of the same name would be joined with further bars, so this also checks
        // that one identifier and one name were sent.
        EXPECT_EQ(Textos(pedido, "Nif").join(u'|') + u'|' + Textos(pedido, "Nombre").join(u'|'), c.pedido);
        EXPECT_TRUE(entorno.StandIn().RequestInfo().value(0).value("path").toString().contains("VNif"));
        EXPECT_EQ(entorno.StandIn().Invalid(), QString());
    }

    // NIF-IVA: the EU VAT service, by country and number.
    struct CaseIVA {
        const char* valido;
        R resultado;
    } const iva[] = {{"true", R::OtroNombre}, {"false", R::NoIdentificado}};
    // A valid number whose name differs from the one given, SOCIETE DE LYON against Lyon SA,
    // counts as another name. An invalid one counts as not identified, whatever name comes with
    // it.
    for (const CaseIVA& c : iva) {
        SCOPED_TRACE(c.valido);
        entorno.StandIn().Reset(PlanVies(c.valido, "SOCIETE DE LYON"));
        // The kind 1 sends the question to the EU service, and the identifier is split after its
        // two letters: FR and 44732829320.
        const tax::TVerificacionNIF r = tax::VerificarNIFAgencia(conn.get(), 1, "FR44732829320", "Lyon SA", "NIF");
        EXPECT_EQ(r.Resultado, c.resultado);
        const QByteArray pedido = entorno.StandIn().Requests().value(0);
        EXPECT_EQ(Textos(pedido, "countryCode").join(u'|') + u'|' + Textos(pedido, "vatNumber").join(u'|'),
                  "FR|44732829320");
        EXPECT_TRUE(entorno.StandIn().RequestInfo().value(0).value("path").toString().contains("vies"));
    }
}

// Nothing is asked without an identifier, without the company's, or of a
// user without the SII right; the library's failure reaches the caller.
TEST_F(VerificarNIF, RefusalsBeforeAnyRequest)
{
    struct Case {
        const char* what;
        QString nif;
        // Runs after the session is copied and before the call, so its changes to the session can
        // be undone at the end of the case.
        std::function<void()> prepara;
        QString plan;
        QString mensaje;
        int pedidos;
    } const cases[] = {
        {"no identifier", "  ", [] {}, QString(), "NIF No puede quedarse sin rellenar.", 0},
        {"a company without its own", "12345678Z",
         [this] { Sql("UPDATE Empresa SET NIF = NULL WHERE ID = 1"); }, QString(),
         "Es necesario rellenar el campo NIF en los parámetros de la empresa", 0},
        {"a user without the SII right", "12345678Z",
         [] {
             Session().UserLoggedIn = true;
             Session().CurrentUserGroup = "VENTAS";
             ModulesCollection().Clear();
             // The user does have an entry for this module, but with only the last flag set, and
             // that is not enough to send.
             ModulesCollection().Add(1, "ZEV576", "Envío Facturas", 0, 0, 1);
         },
         QString(), "No tiene permiso para enviar datos al sistema SII", 0},
        {"the agency's fault", "12345678Z", [] {}, "[{\"action\": \"fault\", \"text\": \"Servicio no disponible\"}]",
         "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole session is copied because a case may log a user in. If that user stayed, the
        // next case would be refused for its rights and would never reach the agency's fault.
        const TkxSession antes = Session();
        c.prepara();
        entorno.StandIn().Reset(c.plan);
        const QString mensaje = Refused([&] { tax::VerificarNIFAgencia(conn.get(), 0, c.nif, "Prueba", "NIF"); });
        if (c.mensaje.isEmpty())
            EXPECT_TRUE(mensaje.contains("Servicio no disponible")) << mensaje.toStdString();
        else
            EXPECT_EQ(mensaje, c.mensaje);
        // No request means that the refusal came before anything was sent. The single one of the
        // last case shows that a fault is not followed by a second try.
        EXPECT_EQ(entorno.StandIn().Requests().size(), c.pedidos);
        Session() = antes;
        ModulesCollection().Clear();
        // Sets the company up again, since one case removes its identifier and the later ones need
        // it to get past that check.
        entorno.EmpresaSII(*conn);
    }
}

class NombreFiscalNIF : public TaxDatabase {
protected:
    void SetUp() override
    {
        TaxDatabase::SetUp();
        // The identifier B95000001: the account 40000007 of the fixture and
        // 41000003 of company 1, 40000099 of company 2; invoices of 2026
        // (the first open year) in each SII state and none, of both books,
        // and one of 2025.
        Sql("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, NIF, TipoNIF) VALUES "
            "(1, '41000003', 'Norte Acreedor', 'B95000001', 1), (2, '40000099', 'Norte Otra Empresa', 'B95000001', 1)");
        // Each row varies one condition. Invoices 1 to 6 of book 0 go through the SII states 0 to
        // 4 and NULL, the row of book 1 covers the other book, number 7 has another identifier,
        // and the one of 2025 lies before the first open year.
        Sql("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Cuenta, NIF, "
            "Nombre, SII_Estado) VALUES "
            "(1, 2026, 0, 1, '2026-01-01', '2026-01-01', 0, '40000007', 'B95000001', 'Norte', 0), "
            "(1, 2026, 0, 2, '2026-02-03', '2026-02-01', 0, '40000007', 'B95000001', 'Norte', 1), "
            "(1, 2026, 0, 3, '2026-02-03', '2026-02-01', 0, '40000007', 'B95000001', 'Norte', 2), "
            "(1, 2026, 0, 4, '2026-02-03', '2026-02-01', 0, '40000007', 'B95000001', 'Norte', 3), "
            "(1, 2026, 0, 5, '2026-02-03', '2026-02-01', 0, '40000007', 'B95000001', 'Norte', 4), "
            "(1, 2026, 0, 6, '2026-02-03', '2026-02-01', 0, '40000007', 'B95000001', 'Norte', NULL), "
            "(1, 2026, 1, 1, '2026-03-03', '2026-03-03', 0, '41000003', 'B95000001', 'Norte', 0), "
            "(1, 2026, 0, 7, '2026-03-03', '2026-03-01', 0, '40000009', 'FR11222333444', 'Lyon', 0), "
            "(1, 2025, 0, 9, '2025-12-31', '2025-12-30', 0, '40000007', 'B95000001', 'Norte', 0)");
    }
    // Puts the names of both tables into one list in a fixed order, with the rows of other
    // companies, years and identifiers included. Comparing it before and after therefore also
    // shows a change to a row that should have been left alone.
    QStringList Nombres()
    {
        return Rows("SELECT Empresa, Cuenta, Titulo FROM ZEVCuentas ORDER BY Empresa, Cuenta") +
               Rows("SELECT Ejercicio, Libro, Numero, Nombre FROM ZEVFacturasCab ORDER BY Ejercicio, Libro, Numero");
    }
};

TEST_F(NombreFiscalNIF, TheAccountsAndTheOpenBooksNotYetRegisteredTakeTheName)
{
    // The text returned has one line, ended by a carriage return and line feed, for each table
    // where names were replaced.
    EXPECT_EQ(tax::ActualizarNombreFiscalNIF(conn.get(), "B95000001", "SUMINISTROS DEL NORTE SL"),
              "· Actualizado en Plan Contable\r\n· Actualizado en Libro de Facturas\r\n");
    // The call has to end its own transaction, so that the caller's connection is not left inside
    // it.
    EXPECT_FALSE(conn->InTransaction());
    const QString n = "SUMINISTROS DEL NORTE SL";
    // The states 0, 1, 2 and NULL take the new name, while 3 and 4 (numbers 4 and 5) keep the old
    // one. The invoice of 2025, the one with the French identifier and the account of company 2
    // stay as they were.
    EXPECT_EQ(Nombres(), (QStringList{"1|40000007|" + n, "1|40000009|Fournisseur Lyon SA", "1|41000003|" + n,
                                      "1|43000002|Client Paris SARL", "2|40000099|Norte Otra Empresa",
                                      "2025|0|9|Norte", "2026|0|1|" + n, "2026|0|2|" + n, "2026|0|3|" + n,
                                      "2026|0|4|Norte", "2026|0|5|Norte", "2026|0|6|" + n, "2026|0|7|Lyon",
                                      "2026|1|1|" + n}));
}

TEST_F(NombreFiscalNIF, AnUnknownIdentifierChangesNothing)
{
    const QStringList antes = Nombres();
    // An identifier that matches no row is not an error: the text returned is empty because
    // neither table changed.
    EXPECT_EQ(tax::ActualizarNombreFiscalNIF(conn.get(), "B00000000", "OTRO"), QString());
    EXPECT_EQ(Nombres(), antes);
}

// The book invoices refused by the database: the accounts already
// changed go back too.
TEST_F(NombreFiscalNIF, AllOrNone)
{
    // PostgreSQL needs a function for its trigger, while SQLite takes the body in the trigger
    // itself. Both fire on the update of an invoice row and leave the accounts alone, so the
    // failure comes from the books only.
    if (db.Backend() == TkxBackend::PostgreSQL) {
        Sql("CREATE FUNCTION rechazar_nombre() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'nombre rechazado'; "
            "END $$ LANGUAGE plpgsql");
        Sql("CREATE TRIGGER rechazar_nombre BEFORE UPDATE ON ZEVFacturasCab FOR EACH ROW EXECUTE FUNCTION "
            "rechazar_nombre()");
    } else {
        // In SQLite ABORT undoes only the failing statement and keeps the transaction open. The
        // accounts go back only if the function under test rolls back itself.
        Sql("CREATE TRIGGER rechazar_nombre BEFORE UPDATE ON ZEVFacturasCab BEGIN SELECT RAISE(ABORT, "
            "'nombre rechazado'); END");
    }
    const QStringList antes = Nombres();
    // Only part of the message is compared, since each database adds its own words around the text
    // of the trigger.
    EXPECT_TRUE(Refused([&] { tax::ActualizarNombreFiscalNIF(conn.get(), "B95000001", "NUEVO"); })
                    .contains("nombre rechazado"));
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Nombres(), antes);
}

// The change is the SII's: a user without its right changes nothing.
TEST_F(NombreFiscalNIF, NeedsTheSIIRight)
{
    const QStringList antes = Nombres();
    Session().UserLoggedIn = true;
    Session().CurrentUserGroup = "VENTAS";
    // With no modules at all the user holds no right, and the refusal must come before either
    // table is touched.
    ModulesCollection().Clear();
    EXPECT_EQ(Refused([&] { tax::ActualizarNombreFiscalNIF(conn.get(), "B95000001", "NUEVO"); }),
              "No tiene permiso para realizar esta acción");
    EXPECT_EQ(Nombres(), antes);
}

} // namespace
