// The supplier record and its satellites on a real database, once per
// backend: the defaults of a new supplier; the ledger account from the code
// (group 40 and code 123 give 40000123 at eight digits, a code as long as a
// sub-account is the account itself, no supplier group leaves the account);
// the holiday period, stored as ddmmddmm, accepted or refused with "Valor
// Incorrecto"; the checks of a supplier chosen on a document in their
// order, the blocked supplier refused to a user without the restricted
// areas and nothing asked inside a transaction; the address blocks; the
// contacts numbered by the database; the satellites going with their
// supplier and the coded columns held to their lists; the drop-down lists.
#include "purchases/dmProveedores.h"

#include "accounting/accountingOptions.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxStop.h"
#include "support/kxTestQuestions.h"

#include "comprasDbTest.h"

using namespace purchases;

namespace {

// Gives the supplier tests a database holding one country, ES, and puts back the accounting option
// they change. A test builds its component on the shared connection, initializes it, and then
// either opens a new record through Nuevo or selects rows written beforehand with plain SQL. Nuevo
// leaves the record unposted, so its callers finish with Post or Cancel. CheckProveedor extends
// this fixture with a supplier that has something to object to at each step.
class DatosProveedores : public ComprasDbTest {
protected:
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        // Read after the base class has set up, so that what TearDown restores is the value in
        // force when the test body starts. The option lives outside the fixture and would carry
        // over into later tests.
        savedGrupos = accounting::AccountingOptions().ContableGruposProveedores;
        // Suppliers with Pais 'ES' need this row, because the database holds that column to the
        // list of countries. 'ZZ' is refused further down precisely because it is not here.
        Exec("INSERT INTO Paises (Codigo, Descripcion) VALUES ('ES', 'España')");
    }
    void TearDown() override
    {
        accounting::AccountingOptions().ContableGruposProveedores = savedGrupos;
        ComprasDbTest::TearDown();
    }
    TField* F(TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }
    // A new supplier of that code in the component, not posted.
    void Nuevo(TdcProveedores& p, int codigo)
    {
        // The callers pass a code that has no row yet, so the component stands on nothing when the
        // new record is appended. A test that posts in a loop has to delete its row first to keep
        // this true.
        p.SelectByPK(Variant(codigo));
        p.AppendRecord();
        F(p, "Codigo")->SetAsInteger(codigo);
        // The form of payment is not filled in here. The tests that go on to post set FormaPago
        // themselves, while the ledger account test cancels and does without it.
        F(p, "Nombre")->SetAsString(QStringLiteral("Papeles del Norte"));
    }
    QString savedGrupos;
};

// The defaults are read straight after the append, before anything is posted, so they must come
// from the component's new record and not from the database filling in columns on insert.
TEST_F(DatosProveedores, ANewSupplierGetsItsDefaultsAndNoneForStatusBlockedAndSeries)
{
    TdcProveedores p(nullptr, conn.get());
    p.Initialize();
    Nuevo(p, 123);
    EXPECT_EQ(F(p, "TipoNIF")->AsInteger(), 1);
    EXPECT_EQ(F(p, "TTelefono3")->AsInteger(), 6);
    EXPECT_EQ(F(p, "AplicarIPV")->AsInteger(), 0);
    // Checked apart from the value, since the default has to be a real 0 and not an empty column
    // that merely reads as 0.
    EXPECT_FALSE(F(p, "AplicarIPV")->IsNull());
    // Midnight is part of the expectation: a default that carried the time of day would fail here.
    EXPECT_EQ(F(p, "FechaAlta")->AsDateTime(), QDateTime(QDate(2026, 4, 8), QTime(0, 0)));
    for (const char* name : {"Estatus", "Bloqueado", "Serie"}) EXPECT_TRUE(F(p, name)->IsNull()) << name;
    // Posted, the row is stamped with the user.
    F(p, "FormaPago")->SetAsString(QStringLiteral("CON"));
    p.Post();
    // Read back with SQL and not through the component, which shows that the defaults reached the
    // table. The 7 at the end is the user stamped on the row.
    EXPECT_EQ(Rows("SELECT Codigo, TipoNIF, TTelefono3, AplicarIPV, Operador FROM Proveedores"), QStringList{"123|1|6|0|7"});
}

TEST_F(DatosProveedores, TheLedgerAccountComesFromTheCodeAndTheFirstSupplierGroup)
{
    // "antes" is the account in the field before the call and "cuenta" the one expected after it.
    // They matter together in the last case, where without a supplier group the account 40000999
    // must survive.
    struct Case {
        const char* grupos;
        int length;
        int codigo;
        const char* antes;
        const char* cuenta;
    };
    // The group comes first and the code is padded with zeros up to the length. At eight digits,
    // 40 leaves six places, so 123 becomes 000123; at ten it leaves eight, giving 00000123. The
    // code 12345678 already fills the eight digits, so no group is put before it. Of the groups in
    // "40;41;173;523" the first one is taken.
    const Case cases[] = {
        {"40;41;173;523", 8, 123, "", "40000123"},
        {"40;41;173;523", 8, 12345678, "", "12345678"},
        {"40;41;173;523", 10, 123, "", "4000000123"},
        {"410;41", 8, 7, "", "41000007"},
        {"", 8, 123, "40000999", "40000999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codigo);
        // Both settings are in place before the component is built, so the result does not depend
        // on whether it reads them on creation or at the call.
        accounting::AccountingOptions().ContableGruposProveedores = QString::fromLatin1(c.grupos);
        masters::RegistroEmpresaActiva().ContableSubcuentasLong = static_cast<uint8_t>(c.length);
        TdcProveedores p(nullptr, conn.get());
        p.Initialize();
        Nuevo(p, c.codigo);
        F(p, "CuentaContable")->SetAsString(QString::fromLatin1(c.antes));
        p.SetCuentaContableFromCodigo();
        EXPECT_EQ(F(p, "CuentaContable")->AsString(), QString::fromLatin1(c.cuenta));
        // Nothing is posted, which leaves the code free: several cases use 123 again.
        p.Cancel();
    }
}

// The text is read as two halves of day and month, both placed in 2026. The period is good when
// both halves are real dates and the second is not before the first, or when there is no text.
TEST_F(DatosProveedores, TheHolidayPeriodIsTwoDatesOfTheYearInOrder)
{
    struct Case {
        const char* vacaciones; // ddmmddmm
        bool valido;
    };
    // "01083108" splits into 01/08 and 31/08. "15081508" has the same day twice, so equal dates
    // pass. "20121001" is 20 December to 10 January, and within one year the end falls before the
    // start. In "0108xx08" the day of the second half counts as 0, which is no date.
    const Case cases[] = {
        {"01083108", true},  // 1 to 31 August
        {"15081508", true},  // one day
        {"", true},          // none
        {"01083208", false}, // 32 August
        {"20121001", false}, // over the new year
        {"29022902", false}, // 2026 has no 29 February
        {"0108xx08", false}, // a part that is not a number is 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vacaciones);
        TdcProveedores p(nullptr, conn.get());
        p.Initialize();
        Nuevo(p, 5);
        F(p, "FormaPago")->SetAsString(QStringLiteral("CON"));
        F(p, "Vacaciones")->SetAsString(QString::fromLatin1(c.vacaciones));
        // The question is put before posting, and Post must then agree with it: the same text is
        // either stored or refused with the message below.
        EXPECT_EQ(p.IsVacacionesValid(), c.valido);
        if (c.valido) {
            p.Post();
            // The next case appends supplier 5 again, so the row just posted has to go.
            Exec("DELETE FROM Proveedores");
            continue;
        }
        try {
            p.Post();
            // This records the failure without leaving the loop. The state check below and the
            // remaining cases still run.
            ADD_FAILURE() << "posted";
        } catch (const EkxDCError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Vacaciones: Valor Incorrecto (Código Proveedor: 5)"));
        }
        // A refused post keeps the record open as an insert, with what was typed still there to be
        // corrected. The test then has to cancel it.
        EXPECT_EQ(p.GetState(), TDataSetState::Insert);
        p.Cancel();
    }
}

// The checks of a supplier chosen on a document.
class CheckProveedor : public DatosProveedores {
protected:
    void SetUp() override
    {
        DatosProveedores::SetUp();
        // One supplier raises all three objections: blocked, "Baja" and a warning text. The
        // answers alone therefore decide how far the chain goes.
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, Bloqueado, Estatus, MensajeAviso) VALUES "
             "(1, 101, 'Papeles del Norte', 1, 1, 'Paga al contado')");
        Session().UserLoggedIn = true;
        // With access to the restricted areas a blocked supplier is a question. Two of the tests
        // below take the access away to reach the other behaviour.
        Session().UserRestrictedAreaAccess = true;
        p = std::make_unique<TdcProveedores>(nullptr, conn.get());
        p->Initialize();
        // CheckProveedor takes no supplier as argument. It works on the component's current row,
        // so the row must exist and be selected before a test starts.
        p->SelectByPK(Variant(101));
    }
    void TearDown() override
    {
        // The component was given a bare pointer to the connection, so it is destroyed before the
        // base class begins its own teardown.
        p.reset();
        DatosProveedores::TearDown();
    }
    // What was asked, one line per question: its caption and message, or
    // its options.
    static QStringList Asked(const TkxScriptedQuestions& q)
    {
        QStringList out;
        // A question with options is written as its option texts, for instance "Aviso para Papeles
        // del Norte|&Cancelar,&Continuar,&Ver Notas". Others are written with their message.
        for (const auto& a : q.Asked) out << a.Caption + u'|' + (a.Options ? a.OptionTexts.join(u',') : a.Message);
        return out;
    }
    std::unique_ptr<TdcProveedores> p;
};

// Each case scripts the answers in the order the questions come, then compares both whether the
// check was aborted and exactly which questions were reached. A refusal must leave the later ones
// unasked.
TEST_F(CheckProveedor, BlockedThenBajaThenTheWarningAndDecliningEndsTheChain)
{
    const QString bloqueado = QStringLiteral("Papeles del Norte|Proveedor Bloqueado\r\n\r\n¿Desea Continuar?");
    const QString baja = QStringLiteral("Papeles del Norte|Este Proveedor esta de Baja.\r\n\r\n¿Desea Continuar?");
    const QString aviso = QStringLiteral("Aviso para Papeles del Norte|&Cancelar,&Continuar,&Ver Notas");
    struct Case {
        std::deque<int> answers;
        bool aborts;
        QStringList asked;
    };
    // The third answer is the index of an option: 1 is "&Continuar" and lets the supplier through,
    // 0 is "&Cancelar". The -1 chooses no option and must abort just as "&Cancelar" does.
    const Case cases[] = {
        {{mrYes, mrYes, 1}, false, {bloqueado, baja, aviso}},
        {{mrNo}, true, {bloqueado}},
        {{mrYes, mrNo}, true, {bloqueado, baja}},
        {{mrYes, mrYes, 0}, true, {bloqueado, baja, aviso}},
        {{mrYes, mrYes, -1}, true, {bloqueado, baja, aviso}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.size());
        // Nothing receives this object: being alive is what makes it answer and record the
        // questions. It has to exist before the check runs, and a new one per case starts with an
        // empty record.
        TkxScriptedQuestions q;
        q.Answers = c.answers;
        bool aborted = false;
        try {
            p->CheckProveedor();
        } catch (const EAbort&) {
            aborted = true;
        }
        EXPECT_EQ(aborted, c.aborts);
        EXPECT_EQ(Asked(q), c.asked);
        // The blocked and "Baja" questions have No as their default.
        if (!q.Asked.isEmpty()) EXPECT_EQ(q.Asked.first().DefaultButton, 2);
    }
}

// Without the access there is nothing to confirm, so the check ends with EStop and the bare
// message, not with a question and EAbort.
TEST_F(CheckProveedor, ABlockedSupplierStopsAUserWithoutTheRestrictedAreas)
{
    Session().UserRestrictedAreaAccess = false;
    TkxScriptedQuestions q;
    try {
        p->CheckProveedor();
        ADD_FAILURE() << "went on";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Proveedor Bloqueado"));
    }
    EXPECT_TRUE(q.Asked.isEmpty());
}

// The user is the one stopped in the test above, which makes the transaction the sole difference.
// Inside it the same supplier must pass without a question or an exception.
TEST_F(CheckProveedor, InsideATransactionNothingIsShownNorRefused)
{
    Session().UserRestrictedAreaAccess = false;
    TkxScriptedQuestions q;
    conn->BeginTrans();
    EXPECT_NO_THROW(p->CheckProveedor());
    conn->RollbackTrans();
    EXPECT_TRUE(q.Asked.isEmpty());
}

TEST_F(DatosProveedores, TheAddressBlocks)
{
    // Supplier 1 has every part of an address, with blanks around the postcode to be trimmed.
    // Supplier 2 lacks the street, the state and the country, which shows how the gaps close up.
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, DirFiscal1, DirFiscal2, CPostal, Poblacion, Estado, Pais, "
         "DireccionPostal) VALUES (1, 1, 'Papeles', 'Papeles del Norte S.L.', 'Calle Mayor 1', 'Bajo', ' 09001 ', 'Burgos', 'Burgos', "
         "'ES', 'Apartado 12, 09080 Burgos'), (1, 2, 'Sol', ' SOL ', NULL, NULL, '46001', 'Valencia', NULL, NULL, '  ')");
    TdcProveedores p(nullptr, conn.get());
    p.Initialize();
    struct Case {
        int codigo;
        const char* postal;
        const char* fiscal;
    };
    // Supplier 1's own postal address replaces the street, town and country lines but keeps both
    // names. Supplier 2 has a blank one, so its postal block is the fiscal block. Without a state
    // there are no brackets after the town, and without a country no last line.
    const Case cases[] = {
        {1, "Papeles\r\nPapeles del Norte S.L.\r\nApartado 12, 09080 Burgos",
         "Papeles\r\nPapeles del Norte S.L.\r\nCalle Mayor 1\r\nBajo\r\n09001 Burgos (Burgos)\r\nES"},
        // The fiscal name that differs only in case and blanks is left out;
        // a blank postal address is none.
        {2, "Sol\r\n46001 Valencia", "Sol\r\n46001 Valencia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codigo);
        // An assertion that ends the test, because the texts below are taken from whichever row is
        // current.
        ASSERT_TRUE(p.SelectByPK(Variant(c.codigo)));
        QString postal, fiscal;
        p.GetTextoDireccionPostal(postal);
        p.GetTextoDireccionFiscal(fiscal);
        EXPECT_EQ(postal, QString::fromUtf8(c.postal));
        EXPECT_EQ(fiscal, QString::fromUtf8(c.fiscal));
    }
}

// Three contacts are posted through the component and the other satellites are inserted with SQL,
// for two suppliers. Deleting supplier 101 must then take his rows from the four tables and leave
// those of 102.
TEST_F(DatosProveedores, ContactsAreNumberedByTheDatabaseAndTheSatellitesGoWithTheirSupplier)
{
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 101, 'Papeles'), (1, 102, 'Sol')");
    TdcProveedoresContactos contactos(nullptr, conn.get());
    contactos.Initialize();
    QList<int> numeros;
    for (const char* nombre : {"Ana", "Luis", "Eva"}) {
        // No contact has the number -1, so this selects nothing and leaves the component ready for
        // a new record.
        contactos.SelectByPK(VarArrayOf({Variant(101), Variant(-1)}));
        contactos.AppendRecord();
        // The supplier is written on the record itself, whatever the key selected above: Eva goes
        // to 102, Ana and Luis to 101.
        F(contactos, "Proveedor")->SetAsInteger(nombre[0] == 'E' ? 102 : 101);
        F(contactos, "Nombre")->SetAsString(QString::fromLatin1(nombre));
        contactos.Post();
        // The number given by the database must be readable on the component right after posting,
        // without selecting the row again.
        numeros << F(contactos, "Contador")->AsInteger();
    }
    // Only that the numbers differ is required here, not which ones they are. The next check ties
    // them to the stored rows and to the order of posting.
    EXPECT_EQ(QSet<int>(numeros.cbegin(), numeros.cend()).size(), 3);
    EXPECT_EQ(Rows("SELECT Contador, Nombre FROM ProveedoresContactos ORDER BY Contador"),
              (QStringList{QStringLiteral("%1|Ana").arg(numeros[0]), QStringLiteral("%1|Luis").arg(numeros[1]),
                           QStringLiteral("%1|Eva").arg(numeros[2])}));
    Exec("INSERT INTO ProveedoresCtaPago (Empresa, Proveedor, Codigo, NumeroCuenta) VALUES (1, 101, 'A', 'ES00'), (1, 102, 'A', 'ES01')");
    Exec("INSERT INTO ProveedoresNotas (Empresa, Proveedor, Notas) VALUES (1, 101, 'Nota'), (1, 102, 'Otra')");
    Exec("INSERT INTO ProveedoresVinculos (Empresa, Proveedor, Nombre, Tipo) VALUES (1, 101, 'Web', 3), (1, 102, 'Web', 3)");
    TdcProveedores p(nullptr, conn.get());
    p.Initialize();
    ASSERT_TRUE(p.SelectByPK(Variant(101)));
    p.Delete();
    for (const char* table : {"ProveedoresCtaPago", "ProveedoresNotas", "ProveedoresVinculos", "ProveedoresContactos"})
        EXPECT_EQ(Rows(QStringLiteral("SELECT Proveedor FROM %1").arg(QString::fromLatin1(table)).toUtf8().constData()),
                  QStringList{"102"})
            << table;
}

// The rows are written with plain SQL, so each refusal comes from the database's own constraints
// and not from a check in a component.
TEST_F(DatosProveedores, CodedColumnsNameRowsOfTheirListsAndSatellitesAnExistingSupplier)
{
    Exec("INSERT INTO ProveedoresCategorias (Empresa, Codigo) VALUES (1, 'PAPEL')");
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, Pais, Categoria) VALUES (1, 101, 'Papeles', 'ES', 'PAPEL')");
    for (const char* sql : {"INSERT INTO Proveedores (Empresa, Codigo, Nombre, Pais) VALUES (1, 102, 'Sol', 'ZZ')",
                            "INSERT INTO Proveedores (Empresa, Codigo, Nombre, Categoria) VALUES (1, 103, 'Sol', 'MADERA')",
                            // Another company's category is not this one's.
                            "INSERT INTO Proveedores (Empresa, Codigo, Nombre, Categoria) VALUES (2, 103, 'Sol', 'PAPEL')",
                            "INSERT INTO ProveedoresCtaPago (Empresa, Proveedor, Codigo) VALUES (1, 999, 'A')",
                            "INSERT INTO ProveedoresNotas (Empresa, Proveedor) VALUES (1, 999)"}) {
        SCOPED_TRACE(sql);
        EXPECT_ANY_THROW(Exec(sql));
    }
    EXPECT_EQ(Rows("SELECT Codigo FROM Proveedores"), QStringList{"101"});
}

// The right 1 allows reading and 0 allows writing. Three of the tables are tried by changing a row
// and three by adding one, the same way under both rights.
TEST_F(DatosProveedores, AReadOnlyUserWritesNothingToAnySupplierTable)
{
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago) VALUES (1, 101, 'Papeles', 'CON')");
    Exec("INSERT INTO ProveedoresCtaPago (Empresa, Proveedor, Codigo, NumeroCuenta) VALUES (1, 101, 'A', 'ES01')");
    Exec("INSERT INTO ProveedoresCategorias (Empresa, Codigo, Descripcion) VALUES (1, 'PAPEL', 'Papel')");
    TdcProveedores proveedores(nullptr, conn.get());
    TdcProveedoresCtaPago cuentas(nullptr, conn.get());
    TdcProveedoresCategorias categorias(nullptr, conn.get());
    TdcProveedoresNotas notas(nullptr, conn.get());
    TdcProveedoresVinculos vinculos(nullptr, conn.get());
    TdcProveedoresContactos contactos(nullptr, conn.get());
    struct Case {
        TkxDataComponent* dc;
        Variant key;    // an existing row to change, or a new one's
        bool existing;
        const char* field;
        const char* value;
    };
    const Case cases[] = {
        {&proveedores, Variant(101), true, "Nombre", "Otro"},
        {&cuentas, VarArrayOf({Variant(101), Variant(QStringLiteral("A"))}), true, "NumeroCuenta", "ES99"},
        {&categorias, Variant(QStringLiteral("PAPEL")), true, "Descripcion", "Otro"},
        {&notas, Variant(101), false, "Notas", "Nota"},
        {&vinculos, VarArrayOf({Variant(101), Variant(QStringLiteral("Web"))}), false, "Nombre", "Web"},
        {&contactos, VarArrayOf({Variant(101), Variant(-1)}), false, "Nombre", "Ana"},
    };
    // Gathers the state of the six tables in one line. The join gives a single row because the
    // first three tables hold one row apiece, and the last figure adds up the rows of the other
    // three: "Papeles|ES01|Papel|0" at the start.
    const auto rows = [this] {
        return Rows("SELECT p.Nombre, c.NumeroCuenta, g.Descripcion, (SELECT COUNT(*) FROM ProveedoresNotas) + "
                    "(SELECT COUNT(*) FROM ProveedoresVinculos) + (SELECT COUNT(*) FROM ProveedoresContactos) FROM Proveedores p, "
                    "ProveedoresCtaPago c, ProveedoresCategorias g");
    };
    for (const Case& c : cases) c.dc->Initialize();
    const QStringList before = rows();
    Session().UserLoggedIn = true;
    // The order matters: the read-only pass comes first, while the tables can still be compared
    // with the state taken before, and the pass with 0 then changes them.
    for (const int right : {1, 0}) {
        Session().UserSuppliersRight = right;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.dc->metaObject()->className());
            c.dc->SelectByPK(c.key);
            if (c.existing) {
                c.dc->Edit();
            } else {
                c.dc->AppendRecord();
                c.dc->FieldByName(QStringLiteral("Proveedor"))->SetAsInteger(101);
            }
            F(*c.dc, c.field)->SetAsString(QString::fromLatin1(c.value));
            if (right == 0) {
                // Outside the try block on purpose, so that a refusal here escapes and fails the
                // test.
                c.dc->Post();
                continue;
            }
            try {
                c.dc->Post();
                ADD_FAILURE() << "posted";
            } catch (const EkxException& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("No tiene permiso para realizar esta acción"));
            }
            // Leaves the edit or insert state, since the same component is used again in the
            // second pass.
            c.dc->Cancel();
        }
        if (right == 1) {
            EXPECT_EQ(rows(), before);
            cuentas.SelectByPK(VarArrayOf({Variant(101), Variant(QStringLiteral("A"))}));
            // Deleting is a separate way of writing and must be refused as well, on a row that
            // does exist.
            EXPECT_THROW(cuentas.Delete(), EkxException);
            EXPECT_EQ(rows(), before);
        }
    }
    // With the right to write, every change went in.
    EXPECT_EQ(rows(), QStringList{"Otro|ES99|Otro|3"});
}

// Rows are inserted out of order and for more than one supplier, so a list that forgot to filter
// or to sort would differ from the expected one.
TEST_F(DatosProveedores, TheListsOfASupplierShowHisRowsOnly)
{
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 101, 'Papeles'), (1, 102, 'Sol'), (1, 103, 'Luna')");
    Exec("INSERT INTO ProveedoresCtaPago (Empresa, Proveedor, Codigo, NumeroCuenta) VALUES (1, 101, 'B', 'ES02'), (1, 101, 'A', 'ES01'), "
         "(1, 102, 'A', 'ES03')");
    Exec("INSERT INTO ProveedoresContactos (Empresa, Proveedor, Nombre, EMail) VALUES (1, 102, 'Luis', 'luis@sol.es'), "
         "(1, 102, 'Ana', 'ana@sol.es'), (1, 101, 'Eva', 'eva@papeles.es')");
    Exec("INSERT INTO ProveedoresCategorias (Empresa, Codigo, Descripcion) VALUES (1, 'PAPEL', 'Papel'), (1, 'ENVASE', 'Envases')");
    const auto rows = [](TkxDataComponent* dc, const char* field) {
        QStringList out;
        for (dc->First(); !dc->Eof(); dc->Next()) out << dc->FieldByName(QString::fromLatin1(field))->AsString();
        return out;
    };
    struct Case {
        // The key is the supplier whose rows are wanted. The categories belong to no supplier and
        // get an empty key; supplier 103 has no accounts, so his list must come out empty.
        TkxDataComponentLookUpList* list;
        Variant key;
        const char* field;
        QStringList expected;
        const char* module;
    };
    TluProveedoresCtaPago cuentas;
    TluEmailProveedoresContactos emails;
    TluProveedoresCategorias categorias;
    const Case cases[] = {
        {&cuentas, Variant(101), "Codigo", {"A", "B"}, "TqzPV005"},
        {&cuentas, Variant(103), "Codigo", {}, "TqzPV005"},
        {&emails, Variant(102), "EMail", {"ana@sol.es", "luis@sol.es"}, "TqzPV002"},
        {&categorias, Variant(), "Codigo", {"ENVASE", "PAPEL"}, "TqzPV006"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        c.list->SetConnection(conn.get());
        c.list->InitList();
        // The key is set before the refresh, which is what loads the rows compared below.
        c.list->SetLookupKey(c.key);
        c.list->RefreshList();
        EXPECT_EQ(rows(c.list->DataComponent(), c.field), c.expected);
        EXPECT_EQ(c.list->ModuleName(), QString::fromLatin1(c.module));
    }
}

} // namespace
