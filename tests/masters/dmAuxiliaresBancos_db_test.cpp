// Banks by BIC on a real database, once per backend: the component's input
// rules and audit trail, the drop-down list, and the loading of a file of
// banks (lines without a BIC skipped, names cut to 100 characters, every bad
// line reported by its number with nothing of the file stored).
#include "masters/dmAuxiliaresBancos.h"
#include "masters/mastersSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"
#include "support/kxTestConnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace masters;

namespace {

// Each test gets its own database with the framework's and the masters' tables, company 1 open and
// auditing off, then checks the bank component, its drop-down list or the file import against it.
// The tests change data through the component, plain SQL or ImportBancosBIC, and read it back with
// SQL, so a result doesn't rest on the code that wrote it. A row is compared as one string, its
// columns joined by '|' and a null shown as <null>. The session is shared state outside the
// fixture, so it is saved before a test and put back after it.
class BancosBIC : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy is taken before anything below changes the session; taken later, TearDown would
        // restore the test's own values.
        saved = Session();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
    }
    void TearDown() override
    {
        // The connection goes first, while the database it is open on still exists. The member
        // order gives the same sequence on destruction, since conn is declared after db.
        conn.reset();
        Session() = saved;
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    // A file of the test's folder with the bytes given (Windows-1252).
    QString File(const QByteArray& bytes)
    {
        // The counter gives each call its own name, BIC1.txt, BIC2.txt and so on, so a test that
        // loads several files never reuses one.
        const QString name = dir.filePath(QStringLiteral("BIC%1.txt").arg(++files));
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Leaving the function destroys f, which flushes and closes it, so the bytes are on disk
        // before the caller opens the name.
        return name;
    }
    QStringList Banks() { return Rows(QStringLiteral("SELECT CodigoBIC, CodigoEntidadEs, Nombre FROM BancosBIC ORDER BY CodigoBIC")); }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QTemporaryDir dir;
    int files = 0;
};

TEST_F(BancosBIC, TypedCodesAreStoredInCapitalsAndABadBicIsRefused)
{
    std::unique_ptr<TdcBancosBIC> dc(CreateDataComponent<TdcBancosBIC>(nullptr, conn.get()));
    EXPECT_EQ(dc->GetCaption(), QStringLiteral("Tabla Bancos (BIC)"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CodigoBIC"))->DisplayLabel(), QStringLiteral("Cód. BIC"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CodigoEntidadEs"))->DisplayLabel(), QStringLiteral("Cód. Entidad ES"));
    dc->SelectAll();
    dc->Append();
    dc->FieldByName(QStringLiteral("CodigoBIC"))->SetText(QStringLiteral("caixesbbxxx"));
    dc->FieldByName(QStringLiteral("CodigoEntidadEs"))->SetText(QStringLiteral("2100"));
    dc->FieldByName(QStringLiteral("Nombre"))->SetText(QStringLiteral("CaixaBank"));
    dc->Post();
    EXPECT_EQ(Banks(), QStringList{"CAIXESBBXXX|2100|CaixaBank"});

    dc->Append();
    // Eight characters is a valid length, so the refusal can only come from the digit in positions
    // 5 and 6, the country "1S".
    dc->FieldByName(QStringLiteral("CodigoBIC"))->SetText(QStringLiteral("CAIX1SBB"));
    try {
        dc->Post();
        ADD_FAILURE() << "a BIC with a digit in its country was stored";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("El código BIC \"CAIX1SBB\" no es válido"));
    }
    // The refused record is still being edited after the failed Post; it is dropped before the
    // stored rows are counted.
    dc->Cancel();
    EXPECT_EQ(Banks().size(), 1);
}

TEST_F(BancosBIC, TheTableIsSharedByEveryCompanyAndAudited)
{
    CreateAuditComponent();
    // The audit writer needs its connection before the first audited change, and it outlives this
    // test, so the last line detaches it before TearDown destroys conn.
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    std::unique_ptr<TdcBancosBIC> dc(CreateDataComponent<TdcBancosBIC>(nullptr, conn.get()));
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("CodigoBIC"))->SetAsString(QStringLiteral("BSCHESMM"));
    dc->Post();
    // The bank was stored under company 1; finding it again under company 2 shows that the
    // selection doesn't filter by company.
    Session().CurrentCompany = 2;
    ASSERT_TRUE(dc->SelectAll());
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CodigoBIC"))->AsString(), QStringLiteral("BSCHESMM"));
    dc->Delete();
    // One row per change, in order: 0 for the insertion and 2 for the deletion.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Action FROM _Audit WHERE TableName = 'BancosBIC' ORDER BY Id")),
              (QStringList{"0", "2"}));
    AuditWriter()->SetConnection(nullptr);
}

TEST_F(BancosBIC, TheDropDownListShowsEveryBankByBic)
{
    // CAIX goes in before BBVA, so the order expected at the end comes from the list's sorting and
    // not from the order of insertion.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BancosBIC (CodigoBIC, Nombre) VALUES ('CAIXESBBXXX', 'Caixa')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BancosBIC (CodigoBIC, Nombre) VALUES ('BBVAESMMXXX', 'BBVA')"));
    RegisterAuxiliaresBancos();
    std::unique_ptr<TkxLookUpList> list(CreateLookupList(nullptr, LookUpListClassByName(QStringLiteral("TluBancosBIC"))));
    ASSERT_NE(list, nullptr);
    auto* dcList = dynamic_cast<TkxDataComponentLookUpList*>(list.get());
    ASSERT_NE(dcList, nullptr);
    dcList->SetConnection(conn.get());
    list->InitList();
    list->RefreshList();
    EXPECT_EQ(list->KeyFieldName(), QStringLiteral("CodigoBIC"));
    EXPECT_EQ(list->ListFieldNames(), QStringLiteral("CodigoBIC;Nombre"));
    EXPECT_EQ(list->ModuleName(), QStringLiteral("TqzGN044"));
    QStringList codes;
    TDataSet* ds = list->GetListDataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("CodigoBIC"))->AsString();
    EXPECT_EQ(codes, (QStringList{"BBVAESMMXXX", "CAIXESBBXXX"}));
}

TEST_F(BancosBIC, AFileOfBanksIsLoaded)
{
    const QByteArray longName(120, 'N');
    // The literal is split after \xD1, the Windows-1252 byte for Ñ, because the A that follows is
    // a hexadecimal digit and would be read as part of the escape.
    const QByteArray text = "CAIXESBBXXX\t2100\tCAIXABANK, S.A.\r\n"
                            "\t0049\tSIN BIC\r\n"
                            "\r\n"
                            " bschesmm \t 0049 \t BANCO SANTANDER \r\n"
                            "ESPCESMMXXX\t0182\tCAJA ESPA\xD1"
                            "A\r\n"
                            "BBVAESMMXXX\t0182\t" +
                            longName + "\r\nDEUTDEFF\r\n";
    int total = -1, steps = 0;
    QString task;
    TGeoProgress progress;
    progress.Start = [&](int n, const QString& t) {
        total = n;
        task = t;
    };
    progress.Step = [&] { ++steps; };
    // Six lines have content and the one with an empty BIC is skipped, which leaves five banks.
    EXPECT_EQ(ImportBancosBIC(*conn, File(text), progress), 5);
    // Covers the clean-up of the fields: " bschesmm " is trimmed and put in capitals, the name of
    // 120 letters keeps 100, and DEUTDEFF, alone on its line, leaves the other two columns null.
    EXPECT_EQ(Banks(), (QStringList{"BBVAESMMXXX|0182|" + QString(100, u'N'), "BSCHESMM|0049|BANCO SANTANDER",
                                    "CAIXESBBXXX|2100|CAIXABANK, S.A.", "DEUTDEFF|<null>|<null>",
                                    QStringLiteral("ESPCESMMXXX|0182|CAJA ESPAÑA")}));
    EXPECT_EQ(task, QStringLiteral("Cargando Tabla Bancos (BIC)"));
    EXPECT_EQ(total, 6); // the lines read, blank ones left out
    // The skipped line advances the progress too, so the steps reach the total announced.
    EXPECT_EQ(steps, 6);
}

TEST_F(BancosBIC, ABadLineIsReportedAndNothingOfTheFileIsStored)
{
    // This row must survive every failed load unchanged; the last case also uses it as the bank
    // already stored.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BancosBIC (CodigoBIC, CodigoEntidadEs, Nombre) VALUES ('BSCHESMM', '0049', 'Antes')"));
    // The second line has only tabs: it is skipped but still counted, so the line each case adds
    // is reported as number 3. The first line is valid, and its absence afterwards shows that
    // nothing was kept.
    const QByteArray good = "CAIXESBBXXX\t2100\tCAIXA\r\n\t\t\r\n";
    const struct {
        QByteArray third;
        const char* message;
    } cases[] = {
        {"BBVAESMMXXX\t0182\tBBVA\textra", "Línea 3: se esperaban de 1 a 3 campos separados por tabuladores y hay 4"},
        {"BBVA1SMMXXX\t0182\tBBVA", "Línea 3: El código BIC \"BBVA1SMMXXX\" no es válido"},
        {"BBVAESMMXXX\t01820\tBBVA", "Línea 3: el código de entidad \"01820\" tiene más de 4 caracteres"},
        {"caixesbbxxx\t2100\tOTRA", "Línea 3: el código BIC \"CAIXESBBXXX\" está repetido"},
    };
    // The repeated BIC is in small letters in the file and in capitals in the message, so
    // duplicates are compared after the conversion.
    for (const auto& c : cases) {
        try {
            ImportBancosBIC(*conn, File(good + c.third + "\r\nDEUTDEFF\t\tDB\r\n"));
            ADD_FAILURE() << c.message;
        } catch (const EkxException& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(Banks(), QStringList{"BSCHESMM|0049|Antes"}) << c.message;
    }
    // A bank the table already holds: the database refuses its line and the
    // whole file is rolled back.
    try {
        ImportBancosBIC(*conn, File(good + "BSCHESMM\t0049\tOTRO\r\nDEUTDEFF\t\tDB\r\n"));
        ADD_FAILURE() << "a stored BIC was loaded again";
    } catch (const EkxBase& e) {
        // Only the prefix is compared, since the refusal comes from the database and its wording
        // depends on the backend.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Línea 3: "))) << e.Message().toStdString();
    }
    EXPECT_EQ(Banks(), QStringList{"BSCHESMM|0049|Antes"});
}

} // namespace
