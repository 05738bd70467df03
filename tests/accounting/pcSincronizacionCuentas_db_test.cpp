// The ledger account of a customer or supplier kept in line with its record
// on both backends: created when missing, rewritten only when a copied value
// differs without regard to case, the withholding group taken from the
// withholding type, and nothing done without an account.
#include "accounting/pcSincronizacionCuentas.h"
#include "journalDatabase.h"

#include "framework/data/kxSession.h"

#include <functional>

using namespace accounting;

namespace {

// Each test fills the account item held by the synchroniser, runs Sincronizar and reads ZEVCuentas
// back as text. The base fixture supplies the connection, the open company, which is 1, and the
// operator, whose number 7 ends up in the rows written. A rewrite is recognised by its stamps:
// they are first set back to a known day and to operator 1, so a row still showing those values
// was left alone.
class LedgerSync : public JournalDatabase {
protected:
    // The base goes first because the inserts and the synchroniser both need its connection. The
    // groups differ from type to type, so the number stored in an account tells which type was
    // looked up: PRO gives 2, ALQ gives 3. AGR exists for company 2 alone and must count as
    // unknown here.
    void SetUp() override
    {
        JournalDatabase::SetUp();
        Exec(QStringLiteral("INSERT INTO TiposIRPF (Empresa, Codigo, Descripcion, Grupo) VALUES (1, 'PRO', 'Profesionales', 2)"));
        Exec(QStringLiteral("INSERT INTO TiposIRPF (Empresa, Codigo, Descripcion, Grupo) VALUES (1, 'ALQ', 'Alquileres', 3)"));
        Exec(QStringLiteral("INSERT INTO TiposIRPF (Empresa, Codigo, Descripcion, Grupo) VALUES (2, 'AGR', 'De otra empresa', 4)"));
        sync = std::make_unique<TNURSincronizacionGestionConCuentas>(nullptr, conn.get());
    }
    // The synchroniser was given the raw connection pointer, so it is destroyed before the base
    // takes its own state down.
    void TearDown() override
    {
        sync.reset();
        JournalDatabase::TearDown();
    }
    // A customer's item as its card fills it.
    void Cliente()
    {
        TAsientoCuenta& c = sync->Cuenta;
        // Starting from a fresh item drops whatever an earlier case changed, so a test can call
        // this again and be back at the values behind kCreated.
        c = TAsientoCuenta();
        // The blanks around the code are deliberate: the account is expected under 43000005,
        // without them.
        c.SetCuenta(QStringLiteral(" 43000005 "));
        c.GestionFicha = 1;
        c.GestionCodigo = 5;
        c.Titulo = QStringLiteral("Peña Ñandú SL");
        c.NombreComercial = QStringLiteral("Ñandú");
        c.Responsable = QStringLiteral("Ana");
        c.NIF = QStringLiteral("B12345674");
        c.DirFiscal1 = QStringLiteral("Calle Mayor 1");
        c.DirFiscal2 = QStringLiteral("Bajo");
        c.Poblacion = QStringLiteral("Valencia");
        c.CPostal = QStringLiteral("46001");
        c.Estado = QStringLiteral("VALENCIA");
        c.Pais = QStringLiteral("ES");
        c.DireccionPostal = QStringLiteral("Apartado 12");
        c.Telefono1 = QStringLiteral("961");
        c.Telefono2 = QStringLiteral("962");
        c.Telefono3 = QStringLiteral("600");
        c.Fax = QStringLiteral("963");
        c.EMail1 = QStringLiteral("a@b.es");
        c.RegimenIVA = 1;
        // The account has no column for the type itself in these checks. ALQ reaches it as its
        // group, 3, in LibreEntero1.
        c.TipoIRPF = QStringLiteral("ALQ");
        c.FormaPago = QStringLiteral("R30");
        c.DiaPago1 = 5;
        c.DiaPago2 = 20;
        // This 0 is a value in its own right, expected in the row as "0".
        // AnEmptyPaymentDayIsNoZero depends on it.
        c.DiaPago3 = 0;
        c.TipoNIF = 1;
    }
    // The order of the columns is the order of the fields in kCreated, so a column added or moved
    // here has to be added or moved there too. There is no filter by company; the tests that use
    // it hold accounts of company 1.
    QStringList Account()
    {
        return Rows(QStringLiteral(
            "SELECT Cuenta, GestionFicha, GestionCodigo, Titulo, NombreComercial, Responsable, NIF, DirFiscal1, DirFiscal2, "
            "Poblacion, CPostal, Estado, Pais, DireccionPostal, Telefono1, Telefono2, Telefono3, Fax, EMail1, RegimenIVA, "
            "LibreEntero1, FormaPago, DiaPago1, DiaPago2, DiaPago3, TipoNIF FROM ZEVCuentas ORDER BY Cuenta"));
    }
    // The stamps of the account, set back to a known day so that a rewrite
    // shows.
    void OldStamps() { ExecAt(QStringLiteral("UPDATE ZEVCuentas SET Actualizada = :P_FECHA, Operador = 1")); }
    // A statement with the stamp of 02-01-2020 03:04:05 bound as :P_FECHA.
    void ExecAt(const QString& sql)
    {
        // Binding the stamp as a date and time parameter keeps its literal out of the SQL, so the
        // same statement serves both backends.
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQL({sql});
        q.ParamByName(QStringLiteral("P_FECHA")).SetValue(Variant(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))));
        q.ExecSQL();
    }
    // Gives one text per account, such as "02-01-2020 03:04:05|1" after OldStamps; the tests split
    // it at the bar to look at the date and the operator apart.
    QStringList Stamps() { return Rows(QStringLiteral("SELECT Actualizada, Operador FROM ZEVCuentas")); }

    // Works on the fixture's connection and keeps the item, Cuenta, that a test changes between
    // two runs.
    std::unique_ptr<TNURSincronizacionGestionConCuentas> sync;
};

// The row expected from the item of Cliente, in the column order of Account. The 3 after the VAT
// regime 1 is the group of ALQ, and the 0 before the closing 1 is the third payment day.
const QString kCreated = QStringLiteral(
    "43000005|1|5|Peña Ñandú SL|Ñandú|Ana|B12345674|Calle Mayor 1|Bajo|Valencia|46001|VALENCIA|ES|Apartado 12|961|962|600|963|"
    "a@b.es|1|3|R30|5|20|0|1");

// The table holds no account at the start, so a single run has to insert it. The second check
// covers columns that Account leaves out: company 1, status 0 and operator 7.
TEST_F(LedgerSync, AMissingAccountIsCreatedWithTheRecordsData)
{
    Cliente();
    sync->Sincronizar();
    EXPECT_EQ(Account(), QStringList{kCreated});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Estatus, Operador FROM ZEVCuentas")), QStringList{QStringLiteral("1|0|7")});
}

TEST_F(LedgerSync, OnlyADifferenceRewritesTheAccount)
{
    // Each case changes the item of an account in line with it; rewritten
    // says whether the account is written again (its stamps move) and,
    // when it is, the changed column as the account then holds it.
    struct Case {
        // Shown by SCOPED_TRACE when a check fails, which tells the cases of the loop apart.
        const char* name;
        std::function<void(TAsientoCuenta&)> change;
        bool rewritten;
        // Put into the SELECT as it stands, so it has to be a real column of ZEVCuentas. It stays
        // empty in the cases that expect no rewrite, where the whole row is compared instead.
        QString column;
        QString stored;
    };
    // Apart from the one that combines an unknown type with a new fax, a case changes at most one
    // field, so a rewrite can be put down to that field. Letters differing in case count as equal,
    // while an accent is a difference: "PEÑA ñandú sl" leaves the row alone and "Pena Ñandú SL"
    // rewrites it.
    const Case cases[] = {
        {"nothing", [](TAsientoCuenta&) {}, false, {}, {}},
        {"case of the title", [](TAsientoCuenta& c) { c.Titulo = QStringLiteral("PEÑA ñandú sl"); }, false, {}, {}},
        {"case of the e-mail", [](TAsientoCuenta& c) { c.EMail1 = QStringLiteral("A@B.ES"); }, false, {}, {}},
        {"title", [](TAsientoCuenta& c) { c.Titulo = QStringLiteral("Peña Ñandú SA"); }, true, "Titulo", "Peña Ñandú SA"},
        {"accent of the title", [](TAsientoCuenta& c) { c.Titulo = QStringLiteral("Pena Ñandú SL"); }, true, "Titulo",
         "Pena Ñandú SL"},
        {"trade name", [](TAsientoCuenta& c) { c.NombreComercial = QStringLiteral("Nandu"); }, true, "NombreComercial", "Nandu"},
        {"contact", [](TAsientoCuenta& c) { c.Responsable = QStringLiteral("Luis"); }, true, "Responsable", "Luis"},
        {"tax identifier", [](TAsientoCuenta& c) { c.NIF = QStringLiteral("B12345675"); }, true, "NIF", "B12345675"},
        {"address", [](TAsientoCuenta& c) { c.DirFiscal1 = QStringLiteral("Calle Menor 1"); }, true, "DirFiscal1", "Calle Menor 1"},
        {"second address line", [](TAsientoCuenta& c) { c.DirFiscal2 = QString(); }, true, "DirFiscal2", ""},
        {"town", [](TAsientoCuenta& c) { c.Poblacion = QStringLiteral("Alzira"); }, true, "Poblacion", "Alzira"},
        {"postcode", [](TAsientoCuenta& c) { c.CPostal = QStringLiteral("46600"); }, true, "CPostal", "46600"},
        {"province", [](TAsientoCuenta& c) { c.Estado = QStringLiteral("ALICANTE"); }, true, "Estado", "ALICANTE"},
        {"country", [](TAsientoCuenta& c) { c.Pais = QStringLiteral("FR"); }, true, "Pais", "FR"},
        {"postal address", [](TAsientoCuenta& c) { c.DireccionPostal = QStringLiteral("Apartado 13"); }, true, "DireccionPostal",
         "Apartado 13"},
        {"telephone 1", [](TAsientoCuenta& c) { c.Telefono1 = QStringLiteral("9611"); }, true, "Telefono1", "9611"},
        {"telephone 2", [](TAsientoCuenta& c) { c.Telefono2 = QStringLiteral("9622"); }, true, "Telefono2", "9622"},
        {"mobile", [](TAsientoCuenta& c) { c.Telefono3 = QStringLiteral("6000"); }, true, "Telefono3", "6000"},
        {"fax", [](TAsientoCuenta& c) { c.Fax = QStringLiteral("9633"); }, true, "Fax", "9633"},
        {"e-mail", [](TAsientoCuenta& c) { c.EMail1 = QStringLiteral("c@b.es"); }, true, "EMail1", "c@b.es"},
        {"VAT regime", [](TAsientoCuenta& c) { c.RegimenIVA = 4; }, true, "RegimenIVA", "4"},
        {"payment method", [](TAsientoCuenta& c) { c.FormaPago = QStringLiteral("R60"); }, true, "FormaPago", "R60"},
        {"first payment day", [](TAsientoCuenta& c) { c.DiaPago1 = 6; }, true, "DiaPago1", "6"},
        {"second payment day", [](TAsientoCuenta& c) { c.DiaPago2 = 25; }, true, "DiaPago2", "25"},
        {"third payment day", [](TAsientoCuenta& c) { c.DiaPago3 = 30; }, true, "DiaPago3", "30"},
        {"tax identifier kind", [](TAsientoCuenta& c) { c.TipoNIF = 2; }, true, "TipoNIF", "2"},
        {"withholding type of another group", [](TAsientoCuenta& c) { c.TipoIRPF = QStringLiteral("PRO"); }, true,
         "LibreEntero1", "2"},
        {"withholding type removed", [](TAsientoCuenta& c) { c.TipoIRPF.clear(); }, true, "LibreEntero1", "0"},
        // A type that does not exist (or belongs to another company) is
        // not compared; written with something else, the group is 0.
        {"unknown withholding type", [](TAsientoCuenta& c) { c.TipoIRPF = QStringLiteral("AGR"); }, false, {}, {}},
        {"unknown withholding type and a new fax",
         [](TAsientoCuenta& c) {
             // The type alone would cause no write. The new fax causes it, and the group then goes
             // from 3 to 0 along with it.
             c.TipoIRPF = QStringLiteral("NOHAY");
             c.Fax = QStringLiteral("1");
         },
         true, "LibreEntero1", "0"},
        // The owner is written, never compared.
        {"owner", [](TAsientoCuenta& c) { c.GestionCodigo = 9; }, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the account makes the first run of the case an insert, so it starts from
        // kCreated whatever the case before left behind.
        Exec(QStringLiteral("DELETE FROM ZEVCuentas"));
        Cliente();
        sync->Sincronizar();
        // This has to come between the two runs. The first one already stamps the account with
        // operator 7, which would look the same as a rewrite by the second.
        OldStamps();
        c.change(sync->Cuenta);
        sync->Sincronizar();
        // Comparing the whole row as well as the stamps shows that the changed value did not reach
        // the account by any way, not even the new owner 9.
        if (!c.rewritten) {
            EXPECT_EQ(Account(), QStringList{kCreated});
            EXPECT_EQ(Stamps(), QStringList{QStringLiteral("02-01-2020 03:04:05|1")});
            continue;
        }
        // Operator 7 in place of 1 and a date other than the old one show that both stamps were
        // written. Taking value(0) gives an empty text when there is no row, so the check fails
        // without reading past the list.
        EXPECT_EQ(Stamps().value(0).section(u'|', 1), QStringLiteral("7"));
        EXPECT_NE(Stamps().value(0).section(u'|', 0, 0), QStringLiteral("02-01-2020 03:04:05"));
        const QString value = Rows(QStringLiteral("SELECT %1 FROM ZEVCuentas").arg(c.column)).value(0);
        // A cleared text may come back as NULL or as an empty string, and both count as empty: the
        // second address line is such a case.
        EXPECT_EQ(value == QStringLiteral("<null>") ? QString() : value, c.stored);
    }
}

TEST_F(LedgerSync, AnEmptyPaymentDayIsNoZero)
{
    // An account of the chart in line with the customer but for the case
    // of its title and its third payment day, left empty where the
    // customer has 0: numbers compare as text, so "" is not "0" and the
    // account is written again; what the record does not carry is kept.
    const QString values = QStringLiteral(
        "1, '43000005', 1, 5, 'peña ñandú sl', 'Ñandú', 'Ana', 'B12345674', 'Calle Mayor 1', 'Bajo', 'Valencia', '46001', "
        "'VALENCIA', 'ES', 'Apartado 12', '961', '962', '600', '963', 'a@b.es', 1, 3, 'R30', 5, 20, %1, 1, 'ES91', 'Nota', "
        ":P_FECHA, 1");
    // The row is built in two steps: the third payment day goes into the list of values first, and
    // the finished list then takes the place of %1 here.
    const QString insert = QStringLiteral(
        "INSERT INTO ZEVCuentas (Empresa, Cuenta, GestionFicha, GestionCodigo, Titulo, NombreComercial, Responsable, NIF, "
        "DirFiscal1, DirFiscal2, Poblacion, CPostal, Estado, Pais, DireccionPostal, Telefono1, Telefono2, Telefono3, Fax, "
        "EMail1, RegimenIVA, LibreEntero1, FormaPago, DiaPago1, DiaPago2, DiaPago3, TipoNIF, CuentaBanco, Comentario, "
        "Actualizada, Operador) VALUES (%1)");
    Cliente();
    // With the day 0 stored the account is in line.
    ExecAt(insert.arg(values.arg(0)));
    // The stored title is in lower case and the item's is not, yet the old stamps must survive, so
    // the payment day is the one thing that differs between this run and the next.
    sync->Sincronizar();
    EXPECT_EQ(Stamps(), QStringList{QStringLiteral("02-01-2020 03:04:05|1")});
    Exec(QStringLiteral("DELETE FROM ZEVCuentas"));
    ExecAt(insert.arg(values.arg(QStringLiteral("NULL"))));
    sync->Sincronizar();
    // The rewrite brings every compared column to the record's value, so the title takes its
    // capitals and the NULL day becomes 0, although the case of the title would not have caused a
    // write.
    EXPECT_EQ(Account(), QStringList{kCreated});
    EXPECT_EQ(Stamps().value(0).section(u'|', 1), QStringLiteral("7"));
    // The bank account and the comment were set in the inserted row and are not among the item's
    // values; they survive because the row is updated in place.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CuentaBanco, Comentario FROM ZEVCuentas")), QStringList{QStringLiteral("ES91|Nota")});
}

// Another account is already there, so a run without a code could go wrong in two ways: by adding
// a row or by changing this one. The single expected row, with its title and old date, rules out
// both.
TEST_F(LedgerSync, NoAccountNoWrite)
{
    Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '43000001', 'Uno')"));
    OldStamps();
    Cliente();
    // Set after Cliente, which would otherwise put its own code back. The rest of the item stays
    // filled, so the blank code is the sole reason to do nothing.
    sync->Cuenta.SetCuenta(QStringLiteral("   "));
    sync->Sincronizar();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Titulo, Actualizada FROM ZEVCuentas")),
              QStringList{QStringLiteral("43000001|Uno|02-01-2020 03:04:05")});
}

// The same code exists in company 2 before the run. It must neither pass for the missing account
// nor be overwritten: company 1 gets a row of its own and the other keeps its title.
TEST_F(LedgerSync, TheAccountOfTheOpenCompany)
{
    Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (2, '43000005', 'De otra empresa')"));
    Cliente();
    sync->Sincronizar();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Titulo FROM ZEVCuentas ORDER BY Empresa")),
              (QStringList{QStringLiteral("1|Peña Ñandú SL"), QStringLiteral("2|De otra empresa")}));
}

} // namespace
