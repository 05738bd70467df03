// The settlement entry, the declared period with its rights and audit, and
// the form 340 numbering, on both backends.
#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "support/kxTestWorkers.h"
#include "support/kxWorkerDatabase.h"
#include "tax/pcLiquidacionIVA.h"
#include "tax/taxLibrary.h"
#include "taxDatabase.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>

namespace {

// These tests post the VAT settlement entry, move the date up to which VAT is declared, number
// form 340 declarations, write the form 303 file and fill the list of incidents, then compare what
// was stored or returned with values written out by hand. The database tests work through the
// fixture's connection and also change the global session and module rights, so each one sets the
// state it depends on. Two of them start a separate worker program on the same database, one to be
// killed inside its transaction and one to race another worker. The workers report by lines of
// output, which the tests read to decide what to expect.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Turns the outcome of the work into text: the message of an EkxBase, or a null string when the
// work returns normally. An EkxBase with an empty message would therefore look like success, and
// an exception of another type passes through to GoogleTest.
QString Refused303(const std::function<void()>& work)
{
    try {
        work();
    } catch (const EkxBase& e) {
        return e.Message();
    }
    return QString();
}

// The base fixture is set up first because the company record and the accounts are written to its
// database. Teardown goes the other way round and ends with the base.
class LiquidacionIVA : public TaxDatabase {
protected:
    void SetUp() override
    {
        TaxDatabase::SetUp();
        RegisterLibraries({&tax::Library()});
        KxWorkerCompanyRecord();
        // The expected entries post to these four accounts of company 1. 47000001 takes the excess
        // of deductible VAT and gives up the compensation, while 47500001 takes what is due.
        Sql("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '47000001', 'H.P. Deudor por IVA'), "
            "(1, '47500001', 'H.P. Acreedor por IVA'), (1, '47200001', 'H.P. IVA Soportado'), "
            "(1, '47700001', 'H.P. IVA Repercutido')");
    }
    void TearDown() override
    {
        // The rights live in a global collection, not in the fixture object, so whatever Usuario
        // added would still be there for the next test.
        ModulesCollection().Clear();
        TaxDatabase::TearDown();
    }
    // Reads the stored text at each call, so a test sees what the last write left. Dates come back
    // in the stored form, such as 31-03-2026, and a caller that needs a QDate converts them.
    QString Parametro(const char* name)
    {
        return masters::GetParametroEmpresa(conn.get(), 1, QString::fromLatin1(name));
    }
    // A user of the group "CONTA" logged in, holding the rights given.
    void Usuario(bool cerrar, bool reabrir)
    {
        Session().UserLoggedIn = true;
        Session().CurrentUserGroup = QStringLiteral("CONTA");
        // Emptied first so that a second call in the same test replaces the rights instead of
        // adding to them, as the loop over the cases of the rights test needs.
        ModulesCollection().Clear();
        // Both entries are added whatever the flags are, so a right that is not held is an entry
        // with false, not an absent one.
        ModulesCollection().Add(2, tax::kPermisoCerrarPeriodoIVA, QStringLiteral("Cerrar Periodo IVA"), 0, cerrar, 0);
        ModulesCollection().Add(2, tax::kPermisoReabrirPeriodoIVA, QStringLiteral("Reabrir Periodo IVA"), 0, reabrir, 0);
    }
};

// Each case posts one settlement and checks it twice: line by line against the table, then by
// account through hledger, which works out the balances independently of the program.
TEST_F(LiquidacionIVA, EntryLinesInTheTableOrderWithTheCompensationOffsetAtMostWhatIsDue)
{
    struct Case {
        const char* what;
        const char *devengado, *deducible, *compensar;
        QStringList lineas; // account|side|amount, in order
        // Debits count as positive and credits as negative, in order of account, and an account
        // that nets to zero is left out. An empty list skips the hledger check.
        QStringList saldos; // hledger's balance of the entry by account
    };
    // With 310 accrued and 210 deductible, 100 is due and goes to the credit of 47500001. A
    // compensation of 30 is then debited there, leaving 70, while one of 150 is cut to the 100 due
    // and leaves nothing. With 100 against 250 the difference of 150 is a debit on 47000001, and
    // the 40 offered is not used because nothing is due.
    const Case cases[] = {
        {"a period without movements", "0", "0", "0",
         {"47700001|D|0", "47200001|H|0", "47000001|D|0"}, {}},
        {"compensation smaller than what is due", "310", "210", "30",
         {"47700001|D|310", "47200001|H|210", "47500001|H|100", "47000001|H|30", "47500001|D|30"},
         {"-30  47000001", "-210  47200001", "-70  47500001", "310  47700001"}},
        {"compensation larger than what is due: the rest stays", "310", "210", "150",
         {"47700001|D|310", "47200001|H|210", "47500001|H|100", "47000001|H|100", "47500001|D|100"},
         {"-100  47000001", "-210  47200001", "310  47700001"}},
        {"more deductible than accrued: no offset", "100", "250", "40",
         {"47700001|D|100", "47200001|H|250", "47000001|D|150"},
         {"150  47000001", "-250  47200001", "100  47700001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const accounting::TAsientoContabilizado hecho = tax::ContabilizarLiquidacionIVA(
            *conn, QDate(2026, 4, 1), tax::TCuentasLiquidacionIVA(), M(c.devengado), M(c.deducible), M(c.compensar),
            QStringLiteral("IVA 1T-2026"));
        ASSERT_GT(hecho.Numero, 0);
        // The cases share one database and nothing is deleted between them, so the lines are
        // picked out by the number the posting returned.
        const QString where = QStringLiteral(" FROM ZEVAsientosLin WHERE Empresa = 1 AND Ejercicio = 2026 AND Numero = %1 ")
                                  .arg(hecho.Numero);
        // ORDER BY Linea makes the order of the lines part of the check, not only their content.
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Cuenta, Signo, Importe") + where + QStringLiteral("ORDER BY Linea"), true),
                  c.lineas);
        // DISTINCT gives a single row only if all the lines of the entry carry the same text.
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT DISTINCT Concepto") + where, true), QStringList{"IVA 1T-2026"});
        // Where hledger is not installed the balance check is left out without failing, but the
        // lines have already been compared by then.
        if (c.saldos.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty()) continue;
        // The entry as an hledger journal: hledger refuses it unless it
        // balances, and gives each account's net.
        QTemporaryDir dir;
        QFile journal(dir.filePath(QStringLiteral("asiento.journal")));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        QString text = QStringLiteral("2026-04-01 IVA 1T-2026\n");
        for (const QString& fila :
             KxQueryRows(*conn, QStringLiteral("SELECT Cuenta, Signo, Importe") + where + QStringLiteral("ORDER BY Linea"), true)) {
            const QStringList p = fila.split(u'|');
            // The side becomes the sign, so a balanced entry adds up to zero: 310 - 210 - 100 - 30
            // + 30 in the second case. hledger needs at least two spaces between the account and
            // the amount.
            text += QStringLiteral("    %1    %2%3\n").arg(p[0], p[1] == QLatin1String("H") ? QStringLiteral("-") : QString(), p[2]);
        }
        journal.write(text.toUtf8());
        journal.close();
        QProcess h;
        // -N leaves out the total row, which would otherwise be read as an account, and -E also
        // lists accounts with a zero balance, which the loop below drops.
        h.start(QStringLiteral("hledger"), {QStringLiteral("-f"), journal.fileName(), QStringLiteral("bal"),
                                           QStringLiteral("--flat"), QStringLiteral("-N"), QStringLiteral("-E")});
        ASSERT_TRUE(h.waitForFinished(30000));
        ASSERT_EQ(h.exitCode(), 0) << h.readAllStandardError().constData();
        QStringList saldos;
        // In the third case 47500001 gets 100 on each side and nets to zero, so its row is
        // skipped. The padding of the other rows is reduced to two spaces to match the expected
        // text.
        for (const QString& l : QString::fromUtf8(h.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            if (!l.trimmed().endsWith(QLatin1String("  0")) && !l.trimmed().startsWith(QLatin1String("0  ")))
                saldos << l.simplified().replace(u' ', QStringLiteral("  "));
        EXPECT_EQ(saldos, c.saldos) << text.toStdString();
    }
}

TEST_F(LiquidacionIVA, KilledWhilePostingLeavesNoEntryAndNoCounterStep)
{
    const QStringList antes = Rows("SELECT ContadorAsientos FROM ZEVEjercicios WHERE Empresa = 1 AND Ejercicio = 2026");
    std::unique_ptr<QProcess> p =
        KxStartWorkerProgram(db, QStringLiteral(KX_LIQUIDACION_IVA_WORKER), {QStringLiteral("asiento"), QStringLiteral("parar")});
    // The header is written and the counter stepped inside its transaction.
    ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "held 1\n") << p->readAllStandardError().constData();
    // SIGKILL cannot be caught, so the worker gets no chance to roll back by itself. Only the
    // database can discard the open transaction.
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVAsientosCab WHERE Empresa = 1"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVAsientosLin WHERE Empresa = 1"), QStringList{"0"});
    // The counter has to go back together with the header, otherwise the number of the lost entry
    // would leave a gap.
    EXPECT_EQ(Rows("SELECT ContadorAsientos FROM ZEVEjercicios WHERE Empresa = 1 AND Ejercicio = 2026"), antes);
    // Left alone it posts the five lines.
    std::unique_ptr<QProcess> q = KxStartWorkerProgram(db, QStringLiteral(KX_LIQUIDACION_IVA_WORKER), {QStringLiteral("asiento")});
    KxExpectWorkerEndsWell(*q);
    // Five lines is the full form of the entry, with the two lines of the compensation. It also
    // shows that the killed worker left nothing behind that blocks a new posting.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVAsientosLin WHERE Empresa = 1"), QStringList{"5"});
}

TEST_F(LiquidacionIVA, ClosingProposesNoEarlierDateAndWritesOnlyAChange)
{
    struct Propuesta {
        QDate guardada, fin, propuesta;
    };
    // The proposal is the later of the saved date and the end of the period, or the end of the
    // period when no date is saved. With 30 June saved and a period ending on 31 March, it stays
    // at 30 June.
    const Propuesta propuestas[] = {
        {QDate(), QDate(2026, 3, 31), QDate(2026, 3, 31)},
        {QDate(2026, 3, 31), QDate(2026, 6, 30), QDate(2026, 6, 30)},
        {QDate(2026, 6, 30), QDate(2026, 3, 31), QDate(2026, 6, 30)},
        {QDate(2026, 6, 30), QDate(2026, 6, 30), QDate(2026, 6, 30)},
    };
    for (const Propuesta& p : propuestas) EXPECT_EQ(tax::PropuestaCierrePeriodoIVA(p.guardada, p.fin), p.propuesta);

    Session().AuditDataChanges = false; // the closing audits whatever the switch says
    // The first date is the one the caller read before, null for none, and the second is the new
    // one. The result tells whether anything was written.
    EXPECT_TRUE(tax::CambiarLiquidacionIVAHastaFecha(*conn, QDate(), QDate(2026, 3, 31)));
    EXPECT_EQ(Parametro("LiquidacionIVAHastaFecha"), QStringLiteral("31-03-2026"));
    // The audit text is the name, the old value and the new one. The old value is empty here,
    // which leaves two spaces after the colon.
    const QStringList auditoria = {"Empresa|1|LiquidacionIVAHastaFecha:  -> 31-03-2026"};
    EXPECT_EQ(Rows("SELECT TableName, KeyId, Comment FROM _Audit ORDER BY ID"), auditoria);
    // The same date again: nothing written, no audit row.
    const QStringList empresa = Rows("SELECT Parametros FROM Empresa WHERE ID = 1");
    EXPECT_FALSE(tax::CambiarLiquidacionIVAHastaFecha(*conn, QDate(2026, 3, 31), QDate(2026, 3, 31)));
    EXPECT_EQ(Rows("SELECT Parametros FROM Empresa WHERE ID = 1"), empresa);
    EXPECT_EQ(Rows("SELECT TableName, KeyId, Comment FROM _Audit ORDER BY ID"), auditoria);
    // A date read before another desktop moved it is refused.
    EXPECT_EQ(Refused([&] { tax::CambiarLiquidacionIVAHastaFecha(*conn, QDate(), QDate(2026, 6, 30)); }),
              QStringLiteral("La fecha de cierre del periodo IVA ha cambiado mientras tanto (ahora: 31/03/2026). "
                             "Vuelva a abrir la ventana."));
    EXPECT_EQ(Parametro("LiquidacionIVAHastaFecha"), QStringLiteral("31-03-2026"));
}

// The direction of the change decides which right is needed: a later date asks for the closing
// right, while an earlier date or none at all asks for the reopening right.
TEST_F(LiquidacionIVA, ClosingAndReopeningNeedTheirOwnRights)
{
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QStringLiteral("31-03-2026"));
    const QString cerrar = QStringLiteral("No tiene permiso para cerrar el periodo de IVA");
    const QString reabrir = QStringLiteral("No tiene permiso para reabrir el periodo de IVA declarado");
    struct Case {
        const char* what;
        bool puedeCerrar, puedeReabrir;
        QDate nueva;
        QString refusal; // empty: written
    };
    // The order matters because the cases share the stored date. The three refusals leave it at 31
    // March, the fourth case moves it to 30 June and the fifth brings it back to 31 March, where
    // the administrator's call below expects it.
    const Case cases[] = {
        {"forward without the closing right", false, true, QDate(2026, 6, 30), cerrar},
        {"back without the reopening right", true, false, QDate(2025, 12, 31), reabrir},
        {"removed without the reopening right", true, false, QDate(), reabrir},
        {"forward with the closing right", true, false, QDate(2026, 6, 30), QString()},
        {"back with the reopening right", false, true, QDate(2026, 3, 31), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Usuario(c.puedeCerrar, c.puedeReabrir);
        // Read again for each case, so that the date passed is current and a refusal can only come
        // from the rights, not from a stale date.
        const QDate leida = masters::ParametroToDate(Parametro("LiquidacionIVAHastaFecha"));
        const QStringList antes = Rows("SELECT Parametros FROM Empresa WHERE ID = 1");
        const QStringList audit = Rows("SELECT COUNT(*) FROM _Audit");
        EXPECT_EQ(Refused([&] { tax::CambiarLiquidacionIVAHastaFecha(*conn, leida, c.nueva); }), c.refusal);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(masters::ParametroToDate(Parametro("LiquidacionIVAHastaFecha")), c.nueva);
            EXPECT_NE(Rows("SELECT COUNT(*) FROM _Audit"), audit);
        } else {
            EXPECT_EQ(Rows("SELECT Parametros FROM Empresa WHERE ID = 1"), antes);
            EXPECT_EQ(Rows("SELECT COUNT(*) FROM _Audit"), audit);
        }
    }
    // An administrator needs neither.
    Usuario(false, false);
    Session().CurrentUserGroup = QStringLiteral("ADMIN");
    EXPECT_TRUE(tax::CambiarLiquidacionIVAHastaFecha(*conn, QDate(2026, 3, 31), QDate(2025, 12, 31)));
}

// The mode comes from comparing the declared date with the end of the period: a later end is a new
// declaration, the same one a repetition and an earlier one a previous period. With 4 declarations
// made, the numbers are 4 + 1 = 5, 4 and 0.
TEST_F(LiquidacionIVA, Form340NumberAndModeAndOnlyANewDeclarationWritesBoth)
{
    struct Case {
        QDate hasta, fin;
        tax::TModoDeclaracion340 modo;
        int numero; // with 4 declarations made
    };
    const Case cases[] = {
        {QDate(), QDate(2026, 3, 31), tax::TModoDeclaracion340::Nueva, 5},
        {QDate(2026, 3, 31), QDate(2026, 6, 30), tax::TModoDeclaracion340::Nueva, 5},
        {QDate(2026, 3, 31), QDate(2026, 3, 31), tax::TModoDeclaracion340::Repeticion, 4},
        {QDate(2026, 6, 30), QDate(2026, 3, 31), tax::TModoDeclaracion340::Anterior, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tax::ModoDeclaracion340(c.hasta, c.fin), c.modo) << c.fin.toString().toStdString();
        EXPECT_EQ(tax::NumeroDeclaracion340(c.modo, 4), c.numero);
    }
    EXPECT_EQ(tax::PreguntaRepetirDeclaracion340(QDate(2026, 3, 31)),
              QStringLiteral("Anteriormente ya ha realizado una declaración de facturas hasta el: \"31/03/2026\" "
                             "¿Desea volver a repetir la declaración?"));
    // Zero is what NumeroDeclaracion340 gives for an earlier period, so that value cannot go
    // through as it stands.
    EXPECT_EQ(Refused([] { tax::ComprobarNumeroDeclaracion340(0); }),
              QStringLiteral("El valor de Nº Declaración no puede ser 0"));

    EXPECT_EQ(tax::UltimaDeclaracion340(*conn), 0);
    tax::GuardarDeclaracion340(*conn, tax::TModoDeclaracion340::Nueva, QDate(), 1, QDate(2026, 3, 31));
    EXPECT_EQ(Parametro("LiquidacionIVAContador"), QStringLiteral("1"));
    EXPECT_EQ(Parametro("LiquidacionIVAHastaFecha"), QStringLiteral("31-03-2026"));
    EXPECT_EQ(tax::UltimaDeclaracion340(*conn), 1);
    const QStringList empresa = Rows("SELECT Parametros FROM Empresa WHERE ID = 1");
    // Neither of these two modes may touch the company's parameters, even when the number (7) and
    // the end of the period differ from those stored.
    tax::GuardarDeclaracion340(*conn, tax::TModoDeclaracion340::Repeticion, QDate(2026, 3, 31), 1, QDate(2026, 3, 31));
    tax::GuardarDeclaracion340(*conn, tax::TModoDeclaracion340::Anterior, QDate(2026, 3, 31), 7, QDate(2025, 12, 31));
    EXPECT_EQ(Rows("SELECT Parametros FROM Empresa WHERE ID = 1"), empresa);
}

// Which worker wins is not fixed, so the later expectations are chosen by ganaA. The loser must be
// refused because the date changed after it was read, and must leave no trace of its own values.
TEST_F(LiquidacionIVA, TwoDesktopsClosingAtOnceOneWinsWithBothParametersAndTheInvoiceIsRefused)
{
    // A desktop entering a received invoice has its component open already.
    std::unique_ptr<accounting::TdcZEVFacturasCab> cab(
        CreateDataComponent<accounting::TdcZEVFacturasCab>(nullptr, conn.get()));
    // The component exists before either worker closes the period, so the refusal at Post shows
    // that the check does not rely on a date from before the closing.
    cab->ComprobarPeriodoDeclarado = true;
    std::unique_ptr<QProcess> a = KxStartWorkerProgram(
        db, QStringLiteral(KX_LIQUIDACION_IVA_WORKER), {QStringLiteral("cerrar"), QStringLiteral("1"), QStringLiteral("31-03-2026")});
    std::unique_ptr<QProcess> b = KxStartWorkerProgram(
        db, QStringLiteral(KX_LIQUIDACION_IVA_WORKER), {QStringLiteral("cerrar"), QStringLiteral("2"), QStringLiteral("30-06-2026")});
    // Both workers have to end well, the loser too: its refusal is a line of output, not a failed
    // run.
    KxExpectWorkerEndsWell(*a);
    KxExpectWorkerEndsWell(*b);
    const QString sa = QString::fromUtf8(a->readAllStandardOutput()), sb = QString::fromUtf8(b->readAllStandardOutput());
    const bool ganaA = sa == QLatin1String("done\n");
    // Unequal booleans mean that exactly one worker printed done. It fails if both won and also if
    // neither did.
    EXPECT_NE(ganaA, sb == QLatin1String("done\n")) << sa.toStdString() << sb.toStdString();
    EXPECT_TRUE((ganaA ? sb : sa).startsWith(QLatin1String("refused La fecha de cierre del periodo IVA ha cambiado")));
    // The two parameters must come from the same worker: 1 with 31 March or 2 with 30 June. A mix
    // would mean that they were not written as one step.
    EXPECT_EQ(Parametro("LiquidacionIVAContador"), ganaA ? QStringLiteral("1") : QStringLiteral("2"));
    EXPECT_EQ(Parametro("LiquidacionIVAHastaFecha"), ganaA ? QStringLiteral("31-03-2026") : QStringLiteral("30-06-2026"));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM _Audit"), QStringList{"1"});

    cab->SelectAll();
    cab->Append();
    cab->FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(2026);
    // 20 March lies before both possible closing dates, so the invoice must be refused whichever
    // worker won.
    cab->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(QDate(2026, 3, 20), QTime()));
    cab->FieldByName(QStringLiteral("FechaEmision"))->SetAsDateTime(QDateTime(QDate(2026, 3, 20), QTime()));
    cab->FieldByName(QStringLiteral("Cuenta"))->SetAsString(QStringLiteral("40000007"));
    EXPECT_TRUE(Refused([&] { cab->Post(); }).startsWith(QStringLiteral("PERIODO CERRADO PARA CONTABILIZACIÓN FACTURAS")));
    cab->Cancel();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVFacturasCab WHERE Empresa = 1"), QStringList{"0"});
}

} // namespace

namespace {

TEST(Fichero303, TheNameKeepsToTheFolderAndTheTextIsWindows1252)
{
    struct Case {
        const char *carpeta, *ejercicio, *periodo, *empresa, *nombre;
    };
    // The slash between folder and name is added only when the folder lacks one. In the company's
    // name each character that file systems reserve becomes one underscore, so ?" gives two, and a
    // slash cannot lead to another folder. Dots, commas and accents stay, which is why S.L. is
    // followed by a second dot.
    const Case cases[] = {
        {"/tmp/aeat/", "2024", "1T", "Pérez & Hijos, S.L.", "/tmp/aeat/IVA 303_2024_1T_Pérez & Hijos, S.L..txt"},
        {"/tmp/aeat", "2024", "0A (Anual)", "Ventas/../../etc", "/tmp/aeat/IVA 303_2024_0A (Anual)_Ventas_.._.._etc.txt"},
        {"/tmp/aeat", "2024", "1T", "A:B*C?\"D<E>F|G\\H", "/tmp/aeat/IVA 303_2024_1T_A_B_C__D_E_F_G_H.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tax::NombreFichero303(QString::fromUtf8(c.carpeta), QString::fromUtf8(c.ejercicio),
                                        QString::fromUtf8(c.periodo), QString::fromUtf8(c.empresa)),
                  QString::fromUtf8(c.nombre));

    QTemporaryDir dir;
    const QString fichero = tax::NombreFichero303(dir.path(), QStringLiteral("2024"), QStringLiteral("1T"), QStringLiteral("Ñu"));
    tax::EscribirFichero303(fichero, QStringLiteral("<T3030PEÑA"));
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // In Windows-1252 Ñ is the single byte D1, where UTF-8 would need two. The literal is split
    // because the A after it is a hexadecimal digit and would be read as part of the escape.
    EXPECT_EQ(f.readAll(), QByteArray("<T3030PE\xD1" "A"));
    // The folder is missing, so the file cannot be opened. The failure has to reach the caller as
    // an exception with a message.
    EXPECT_FALSE(Refused303([&] { tax::EscribirFichero303(dir.filePath(QStringLiteral("no/existe.txt")), QStringLiteral("x")); }).isEmpty());
}

} // namespace

namespace {

TEST(Incidencias340, TheListHoldsItsFieldsInOrderAndEachRowAppended)
{
    QObject owner;
    TkxMemoryDataSet* lista = tax::CrearListaIncidencias(&owner);
    ASSERT_TRUE(lista->Active());
    EXPECT_EQ(lista->Name(), QStringLiteral("ListaIncidencias"));
    QStringList campos;
    for (TField* f : lista->Fields()) campos << f->FieldName() + u'=' + f->DisplayLabel();
    EXPECT_EQ(campos, (QStringList{"Incidencia=Inciencia", "Fecha=Fecha", "Libro=Libro", "Ejercicio=Ejercicio",
                                   QString::fromUtf8("Numero=Nº Registro")}));
    // The arguments are not in the order of the fields: year, book, text, date and record number.
    tax::AnadirIncidencia(lista, 2026, 1, QStringLiteral("Falta el NIF"), QDateTime(QDate(2026, 2, 3), QTime()), 17);
    // An incident without an invoice has a null date and number 0, and still has to be added as a
    // row.
    tax::AnadirIncidencia(lista, 2026, 0, QStringLiteral("Sin factura"), QDateTime(), 0);
    ASSERT_EQ(lista->RecordCount(), 2);
    lista->First();
    EXPECT_EQ(lista->FieldByName(QStringLiteral("Incidencia"))->AsString(), QStringLiteral("Falta el NIF"));
    EXPECT_EQ(lista->FieldByName(QStringLiteral("Numero"))->AsInteger(), 17);
    EXPECT_EQ(lista->FieldByName(QStringLiteral("Libro"))->AsInteger(), 1);
    // Shown through the window the window library installs.
    int mostradas = 0;
    // The hook is a global reached by reference. It is put back afterwards because the lambda
    // refers to a local variable that ends with this test.
    const auto antes = tax::MostrarIncidenciasHook();
    tax::MostrarIncidenciasHook() = [&](TkxMemoryDataSet* l) { mostradas += l->RecordCount(); };
    tax::MostrarIncidencias(lista);
    tax::MostrarIncidenciasHook() = antes;
    // The lambda adds up rows, so 2 also shows that the hook ran once. A second call would give 4.
    EXPECT_EQ(mostradas, 2);
}

} // namespace
