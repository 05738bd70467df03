// The rules of the account card, without a window, on both backends: codes
// against a chart of 5 levels and 8-digit sub-accounts with the parent
// required, a code typed with a dot expanded, a typed code that names
// another account, the next free sub-account proposed from the code shown,
// the empty title asked about, the tax identifier cleaned and checked and
// the other accounts of the same identifier offered, the postcode's town,
// the bank account turned into its IBAN (check digits computed by hand with
// ISO 7064 mod 97-10), the information bar, the deletion of an account with
// accounts below it, and the bills of an account by filter.
#include "accounting/pcFichaCuentas.h"

#include "accounting/dmZEVCuentas.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "journalDatabase.h"
#include "portfolio/dmBancos.h"
#include "support/kxTestQuestions.h"

#include <QCoreApplication>

using namespace accounting;

namespace {

class AccountCard : public JournalDatabase {
protected:
    void SetUp() override
    {
        JournalDatabase::SetUp();
        for (const char* c : {"4", "43", "430", "4300"}) Add(c, "Grupo");
        Add("43000001", "Uno");
        Add("43000005", "Cinco");
        cuentas = CreateDataComponent<TdcZEVCuentas>(owner.get(), conn.get());
        ficha = new TpcFichaCuenta(owner.get(), conn.get(), cuentas);
        ficha->Seguir();
    }
    void TearDown() override
    {
        owner.reset();
        JournalDatabase::TearDown();
    }
    void Add(const char* cuenta, const char* titulo)
    {
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '%1', '%2')")
                 .arg(QString::fromLatin1(cuenta), QString::fromUtf8(titulo)));
    }
    TField* F(const char* name) { return cuentas->FieldByName(QString::fromLatin1(name)); }
    QString Current() { return F("Cuenta")->AsString(); }
    // The message a typed text raises, empty when taken.
    static QString Typed(TField* f, const QString& text)
    {
        try {
            f->SetText(text);
            return QString();
        } catch (const EkxBase& e) {
            return e.Message();
        }
    }
    static void Flush() { QCoreApplication::processEvents(); }

    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    TdcZEVCuentas* cuentas = nullptr;
    TpcFichaCuenta* ficha = nullptr;
};

TEST_F(AccountCard, CodesFollowTheChartsLevelsAndNeedTheirParent)
{
    struct Case {
        const char* code;
        const char* refusal; // empty: taken
    };
    const Case cases[] = {
        {"4", ""},
        {"43", ""},
        {"430", ""},
        {"4300", ""},
        {"43000002", ""},
        {"43000", "El número de cuenta no es correcto."},
        {"430000001", "El número de cuenta no es correcto."},
        {"4A", "El número de cuenta no es correcto."},
        {"43100001", "La cuenta de nivel superior: 4310 no existe."},
        {"57", "La cuenta de nivel superior: 5 no existe."},
    };
    const auto set = [this](const QString& code) {
        try {
            F("Cuenta")->SetAsString(code);
            return QString();
        } catch (const EkxBase& e) {
            return e.Message();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        cuentas->AppendRecord();
        EXPECT_EQ(set(QString::fromLatin1(c.code)), QString::fromUtf8(c.refusal));
        if (!*c.refusal) EXPECT_EQ(Current(), QString::fromLatin1(c.code));
        cuentas->Cancel();
    }
    // A code typed with a dot is expanded to a sub-account.
    cuentas->AppendRecord();
    EXPECT_EQ(Typed(F("Cuenta"), QStringLiteral("43.25")), QString());
    EXPECT_EQ(Current(), QStringLiteral("43000025"));
    cuentas->Cancel();
    // 43000001 is refused once 4300 is gone.
    Exec(QStringLiteral("DELETE FROM ZEVCuentas WHERE Cuenta = '4300'"));
    cuentas->AppendRecord();
    EXPECT_EQ(set(QStringLiteral("43000001")), QStringLiteral("La cuenta de nivel superior: 4300 no existe."));
    cuentas->Cancel();
}

TEST_F(AccountCard, ATypedCodeOfAnotherAccountMovesToIt)
{
    TkxScriptedQuestions questions;
    QList<TpcFichaCuenta::TCodigoTecleado> results;
    ficha->OnCuentaTecleada = [&](TpcFichaCuenta::TCodigoTecleado r) { results << r; };
    using R = TpcFichaCuenta::TCodigoTecleado;

    // Editing 43000001, the code of 43000005: the edit is dropped.
    ASSERT_TRUE(cuentas->SelectByPK(Variant(QStringLiteral("43000001"))));
    cuentas->Edit();
    F("Titulo")->SetAsString(QStringLiteral("Cambiado"));
    F("Cuenta")->SetText(QStringLiteral("43.5"));
    Flush();
    EXPECT_EQ(results, QList<R>{R::Movido});
    EXPECT_EQ(cuentas->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Current(), QStringLiteral("43000005"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Titulo FROM ZEVCuentas WHERE Cuenta = '43000001'")), QStringList{"Uno"});

    // Editing, a code nobody has: warned, the account stays as it was.
    cuentas->Edit();
    F("Cuenta")->SetText(QStringLiteral("43000009"));
    Flush();
    EXPECT_EQ(results.last(), R::Inexistente);
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("Cuenta Inexistente: 43000009"));
    EXPECT_EQ(Current(), QStringLiteral("43000005"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Cuenta = '43000009'")), QStringList{});

    // Inserting an existing code: the insert is left for that account.
    cuentas->AppendRecord();
    F("Cuenta")->SetText(QStringLiteral("43000001"));
    Flush();
    EXPECT_EQ(results.last(), R::InsercionAbandonada);
    EXPECT_EQ(cuentas->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Current(), QStringLiteral("43000001"));
    EXPECT_EQ(F("Titulo")->AsString(), QStringLiteral("Uno"));

    // Inserting a new code: the new record stays.
    cuentas->AppendRecord();
    F("Cuenta")->SetText(QStringLiteral("43.7"));
    Flush();
    EXPECT_EQ(results.last(), R::Nuevo);
    EXPECT_EQ(cuentas->GetState(), TDataSetState::Insert);
    EXPECT_EQ(Current(), QStringLiteral("43000007"));
}

TEST_F(AccountCard, NewProposesTheNextFreeSubAccountOfTheCodeShown)
{
    // From 43000005 the code after the highest sub-account of 4300 below
    // 43009990 (43000005): 43000006.
    ASSERT_TRUE(cuentas->SelectByPK(Variant(QStringLiteral("43000005"))));
    cuentas->Append();
    EXPECT_EQ(ficha->CodigoAnterior(), QStringLiteral("43000005"));
    EXPECT_EQ(Current(), QStringLiteral("43000006"));
    cuentas->Cancel();
    // From a group nothing.
    ASSERT_TRUE(cuentas->SelectByPK(Variant(QStringLiteral("4300"))));
    cuentas->Append();
    EXPECT_EQ(Current(), QString());
    cuentas->Cancel();
    // Another window's new account: under the parent of the code given.
    ficha->PrepararNuevaCuentaSiguiente(QStringLiteral("43000001"));
    EXPECT_TRUE(ficha->ModoNuevaCuenta());
    EXPECT_EQ(Current(), QStringLiteral("43000006"));
    cuentas->Cancel();
    EXPECT_FALSE(ficha->ModoNuevaCuenta());
}

TEST_F(AccountCard, AnEmptyTitleIsAskedAbout)
{
    TkxScriptedQuestions questions;
    cuentas->AppendRecord();
    F("Cuenta")->SetText(QStringLiteral("43000003"));
    F("Titulo")->SetAsString(QStringLiteral("   "));
    questions.Answers = {mrCancel};
    EXPECT_THROW(cuentas->Post(), EAbort);
    EXPECT_EQ(cuentas->GetState(), TDataSetState::Insert);
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("Título: Esta sin rellenar"));
    questions.Answers = {mrOk};
    cuentas->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Cuenta = '43000003'")), QStringList{"43000003"});
}

TEST_F(AccountCard, TheTaxIdentifierIsCleanedCheckedAndItsOtherAccountsOffered)
{
    Exec(QStringLiteral("UPDATE ZEVCuentas SET NIF = 'B12345674' WHERE Cuenta IN ('43000005', '4300')"));
    TkxScriptedQuestions questions;
    QStringList opened;
    ficha->AbrirCuentas = [&](const QStringList& cuentasNIF) { opened << cuentasNIF; };
    ASSERT_TRUE(cuentas->SelectByPK(Variant(QStringLiteral("43000001"))));
    cuentas->Edit();
    F("TipoNIF")->SetAsInteger(1);

    // "B12345674" is a valid CIF (by hand: even places 2+4+6 = 12; odd
    // places doubled, digits summed, 2+6+1+5 = 14; (10 - 26 mod 10) mod 10
    // = 4): cleaned without a question, and the two other accounts that
    // share it are offered: Yes opens both.
    questions.Answers = {mrYes};
    EXPECT_EQ(Typed(F("NIF"), QStringLiteral(" b-1234.5674 ")), QString());
    EXPECT_EQ(F("NIF")->AsString(), QStringLiteral("B12345674"));
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("Ya Existen otras cuentas con este mismo número de NIF ¿Desea verlas?"));
    EXPECT_EQ(opened, (QStringList{"4300", "43000005"}));

    // No opens none.
    questions.Asked.clear();
    opened.clear();
    questions.Answers = {mrNo};
    F("NIF")->SetText(QStringLiteral("B12345674"));
    EXPECT_EQ(questions.Asked.size(), 1);
    EXPECT_TRUE(opened.isEmpty());

    // A wrong identifier is asked about ("no reconocido"); declined, the
    // field keeps what it had.
    questions.Asked.clear();
    questions.Answers = {mrCancel};
    EXPECT_THROW(F("NIF")->SetText(QStringLiteral("12345678A")), EAbort);
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("NIF: no reconocido"));
    EXPECT_EQ(F("NIF")->AsString(), QStringLiteral("B12345674"));
    // Accepted, it is stored cleaned; no other account has it.
    questions.Asked.clear();
    questions.Answers = {mrOk};
    F("NIF")->SetText(QStringLiteral("12.345.678-a"));
    EXPECT_EQ(F("NIF")->AsString(), QStringLiteral("12345678A"));
    EXPECT_EQ(questions.Asked.size(), 1);
    // A valid DNI (12345678 mod 23 = 14: "Z") passes without a question.
    questions.Asked.clear();
    F("NIF")->SetText(QStringLiteral("12345678z"));
    EXPECT_EQ(F("NIF")->AsString(), QStringLiteral("12345678Z"));
    EXPECT_TRUE(questions.Asked.isEmpty());
    // Blank clears it.
    F("NIF")->SetText(QStringLiteral("  "));
    EXPECT_TRUE(F("NIF")->IsNull());
}

TEST_F(AccountCard, ThePostcodeFillsTheTownOrOpensThePicker)
{
    Exec(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion) VALUES ('ES', 'España'), ('AD', 'Andorra')"));
    Exec(QStringLiteral("INSERT INTO CodigosPostales (Pais, Codigo, Poblacion, Estado) VALUES ('ES', '25001', 'Lleida', 'Lleida')"));
    Exec(QStringLiteral("INSERT INTO CodigosPostales (Pais, Codigo, Poblacion, Estado) VALUES ('ES', '08001', 'Barcelona', 'Barcelona'), "
                        "('AD', '08001', 'Andorra', 'Andorra')"));
    QStringList picked;
    bool choose = true;
    ficha->ElegirCodigoPostal = [&](const QString& cp, QString& elegido, QString& poblacion, QString& provincia, QString& pais) {
        picked << cp;
        elegido = cp;
        poblacion = QStringLiteral("Andorra");
        provincia = QStringLiteral("Andorra");
        pais = QStringLiteral("AD");
        return choose;
    };
    ASSERT_TRUE(cuentas->SelectByPK(Variant(QStringLiteral("43000001"))));
    cuentas->Edit();
    // One town: filled, the empty country too.
    F("CPostal")->SetAsString(QStringLiteral("25001"));
    EXPECT_EQ(F("Poblacion")->AsString(), QStringLiteral("Lleida"));
    EXPECT_EQ(F("Estado")->AsString(), QStringLiteral("Lleida"));
    EXPECT_EQ(F("Pais")->AsString(), QStringLiteral("ES"));
    EXPECT_TRUE(picked.isEmpty());
    // Several: the picker, whose town is written (the country kept).
    F("CPostal")->SetAsString(QStringLiteral("08001"));
    Flush();
    EXPECT_EQ(picked, QStringList{"08001"});
    EXPECT_EQ(F("Poblacion")->AsString(), QStringLiteral("Andorra"));
    EXPECT_EQ(F("Pais")->AsString(), QStringLiteral("ES"));
    // None: nothing changes.
    F("CPostal")->SetAsString(QStringLiteral("99999"));
    EXPECT_EQ(F("Poblacion")->AsString(), QStringLiteral("Andorra"));
}

TEST_F(AccountCard, AValidBankAccountBecomesItsIBAN)
{
    // IBAN check digits by hand: 98 - (account + "ES00" as a number) mod 97.
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"21000418450200051332", "ES9121000418450200051332"},
        {" 00491500010123456789 ", "ES4200491500010123456789"},
        {"20850103919876543210", "ES2920850103919876543210"},
        {"21000418460200051332", "21000418460200051332"}, // control digits wrong
        {"2100041845020005133", "2100041845020005133"},   // 19 digits
        {"ES9121000418450200051332", "ES9121000418450200051332"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TextoCuentaBanco(QString::fromLatin1(c.typed)).trimmed(), QString::fromLatin1(c.stored));
    }
    ASSERT_TRUE(cuentas->SelectByPK(Variant(QStringLiteral("43000001"))));
    cuentas->Edit();
    F("CuentaBanco")->SetText(QStringLiteral("21000418450200051332"));
    EXPECT_EQ(F("CuentaBanco")->AsString(), QStringLiteral("ES9121000418450200051332"));
    EXPECT_EQ(F("CuentaBanco")->AsString().size(), 24);
}

TEST_F(AccountCard, TheInformationBarEmailAndDeletion)
{
    TkxScriptedQuestions questions;
    struct Case {
        int estatus;
        bool bloqueada;
        const char* bar;
    };
    for (const Case& c : {Case{0, false, ""}, Case{1, false, "BAJA "}, Case{0, true, "BLOQUEADA "}, Case{1, true, "BAJA BLOQUEADA "}}) {
        SCOPED_TRACE(c.bar);
        Exec(QStringLiteral("UPDATE ZEVCuentas SET Estatus = %1, FechaBloqueo = %2 WHERE Cuenta = '43000001'")
                 .arg(c.estatus)
                 .arg(c.bloqueada ? conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 1, 31), QTime(0, 0))) : QStringLiteral("NULL")));
        ASSERT_TRUE(cuentas->SelectByPK(Variant(QStringLiteral("43000001"))));
        EXPECT_EQ(TextoBarraCuenta(*cuentas), QString::fromLatin1(c.bar));
    }
    cuentas->Edit();
    EXPECT_EQ(Typed(F("EMail1"), QStringLiteral("no es correo")), QStringLiteral("EMail: eMail incorrecto (Cuenta: 43000001)"));
    EXPECT_EQ(Typed(F("EMail1"), QStringLiteral("uno@ejemplo.es")), QString());
    cuentas->Cancel();

    // 4300 has sub-accounts; 43000005 has none.
    ASSERT_TRUE(cuentas->SelectByPK(Variant(QStringLiteral("4300"))));
    try {
        cuentas->Delete();
        ADD_FAILURE() << "deleted";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No es posible borrar esta cuenta porque tiene subcuentas"));
    }
    ASSERT_TRUE(cuentas->SelectByPK(Variant(QStringLiteral("43000005"))));
    cuentas->Delete();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Cuenta LIKE '4300%' ORDER BY Cuenta")),
              (QStringList{"4300", "43000001"}));

    // "Extracto" and "Cartera" want a sub-account.
    EXPECT_NO_THROW(ComprobarSubcuentaOpcion(QStringLiteral("43000001")));
    EXPECT_THROW(ComprobarSubcuentaOpcion(QStringLiteral("4300")), EAbort);
    ASSERT_FALSE(questions.Asked.isEmpty());
    EXPECT_EQ(questions.Asked.last().Message, QStringLiteral("Esta opción solo és valida para las subcuentas"));
}

TEST_F(AccountCard, TheBillsOfAnAccountByFilter)
{
    const auto bill = [this](int numero, const char* cuenta, int cancelado, const char* vto, int empresa = 1) {
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Cancelado, Documento, FechaVto) "
                            "VALUES (%1, %2, 0, '%3', %4, 'D%2', %5)")
                 .arg(empresa)
                 .arg(numero)
                 .arg(QString::fromLatin1(cuenta))
                 .arg(cancelado)
                 .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate::fromString(QString::fromLatin1(vto), Qt::ISODate), QTime(0, 0)))));
    };
    bill(1, "43000001", 0, "2026-03-10");
    bill(2, "43000001", 1, "2026-01-10");
    bill(3, "43000001", 0, "2026-02-10");
    bill(4, "43000005", 0, "2026-01-01");
    bill(5, "43000001", 0, "2026-01-01", 2);
    std::unique_ptr<portfolio::TdcEfectos> efectos(CreateDataComponent<portfolio::TdcEfectos>(nullptr, conn.get()));
    const auto listed = [&] {
        QStringList out;
        for (efectos->First(); !efectos->Eof(); efectos->Next()) out << efectos->FieldByName(QStringLiteral("Documento"))->AsString();
        return out;
    };
    SeleccionarEfectosCuenta(*efectos, QStringLiteral("43000001"), TFiltroEfectos::Pendientes);
    EXPECT_EQ(listed(), (QStringList{"D3", "D1"}));
    SeleccionarEfectosCuenta(*efectos, QStringLiteral("43000001"), TFiltroEfectos::Cancelados);
    EXPECT_EQ(listed(), (QStringList{"D2"}));
    SeleccionarEfectosCuenta(*efectos, QStringLiteral("43000001"), TFiltroEfectos::Todos);
    EXPECT_EQ(listed(), (QStringList{"D2", "D3", "D1"}));
    // The account is bound: a quote in it finds nothing and breaks nothing.
    SeleccionarEfectosCuenta(*efectos, QStringLiteral("4300' OR '1'='1"), TFiltroEfectos::Todos);
    EXPECT_EQ(listed(), QStringList{});
    EXPECT_EQ(TituloEfectosCuenta(TFiltroEfectos::Pendientes), QStringLiteral("Efectos Pendientes de"));
    EXPECT_EQ(TituloEfectosCuenta(TFiltroEfectos::Cancelados), QStringLiteral("Efectos Cancelados de"));
    EXPECT_EQ(TituloEfectosCuenta(TFiltroEfectos::Todos), QStringLiteral("Todos los Efectos de"));
}

} // namespace
