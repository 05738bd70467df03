// The bank movements and their sums per bank, day and sign, once per
// backend: a movement's stamps; the kept rows equal the GROUP BY of the
// movements after every insert, change (amount, sign, date, bank) and
// delete, through the component and by plain statements, with the figures
// worked out by hand at one point; a group's row goes with its last
// movement; the rebuild (and its registered recalculation, with its status
// text) makes spoilt rows right again, and the preparation fills an empty
// table from the movements there.
#include "portfolio/dmBancosMovimientos.h"

#include "app/pcRecalculos.h"
#include "bancosMovimientosDb.h"

#include "framework/data/kxFields.h"

#include <QStringList>

namespace {

using namespace portfolio;

class BancosMovimientos : public BancosMovimientosDatabase {
protected:
    void ExpectSumasAlDia(const char* paso)
    {
        EXPECT_EQ(BancosSumas(*conn, true), BancosSumas(*conn, false)) << paso;
    }
    static std::string Grupo(int empresa, const char* banco, int dia, const char* signo)
    {
        return QStringLiteral("%1|%2|2024-05-%3T00:00:00|%4")
            .arg(empresa)
            .arg(QLatin1String(banco))
            .arg(dia, 2, 10, QChar(u'0'))
            .arg(QLatin1String(signo))
            .toStdString();
    }
};

TEST_F(BancosMovimientos, AMovementIsStampedAtEveryPost)
{
    std::unique_ptr<TdcBancosMovimientos> dc(CreateDataComponent<TdcBancosMovimientos>(nullptr, conn.get()));
    EXPECT_EQ(dc->GetPrimaryKeyFields(), QStringLiteral("NumOperacion"));
    EXPECT_EQ(dc->GetCaption(), QStringLiteral("Operaciones Bancos"));
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("Banco"))->SetAsString(QStringLiteral("B1"));
    dc->FieldByName(QStringLiteral("FechaOperacion"))->SetAsDateTime(QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    dc->FieldByName(QStringLiteral("SignoOperacion"))->SetAsString(QStringLiteral("H"));
    dc->FieldByName(QStringLiteral("ImporteOperacion"))->SetAsCurrency(Money::FromInt(12));
    dc->Post();
    const auto fila = [&] {
        return KxPreparedRows(*conn, QStringLiteral("SELECT Empresa, FechaCreado, FechaModificado, Operador FROM BancosMovimientos"), {})
            .first();
    };
    VariantList f = fila();
    EXPECT_EQ(f[0].ToInt(), 1);
    EXPECT_FALSE(f[1].ToDateTime().isNull());
    EXPECT_EQ(f[1].ToDateTime(), f[2].ToDateTime());
    EXPECT_EQ(f[3].ToInt(), 5);
    // A change keeps the creation and moves the change's stamp and user.
    const QDateTime creado = f[1].ToDateTime();
    Session().CurrentUserNumber = 6;
    dc->Edit();
    dc->FieldByName(QStringLiteral("ImporteOperacion"))->SetAsCurrency(Money::FromInt(13));
    dc->Post();
    f = fila();
    EXPECT_EQ(f[1].ToDateTime(), creado);
    EXPECT_GE(f[2].ToDateTime(), creado);
    EXPECT_EQ(f[3].ToInt(), 6);
    EXPECT_EQ(BancosSumas(*conn, true), (std::map<std::string, std::string>{{Grupo(1, "B1", 1, "H"), "13|1"}}));
}

TEST_F(BancosMovimientos, TheSumsFollowEveryWriteOfTheMovements)
{
    std::unique_ptr<TdcBancosMovimientos> dc(CreateDataComponent<TdcBancosMovimientos>(nullptr, conn.get()));
    dc->SelectAll();
    const struct {
        const char* Banco;
        int Dia;
        const char* Signo;
        int Importe;
    } altas[] = {{"B1", 1, "D", 100}, {"B1", 1, "D", 50}, {"B1", 1, "H", 30}, {"B1", 2, "D", 7}, {"B2", 1, "D", 9}, {"B1", 1, "D", 1}};
    for (const auto& a : altas) {
        dc->AppendRecord();
        dc->FieldByName(QStringLiteral("Banco"))->SetAsString(QLatin1String(a.Banco));
        dc->FieldByName(QStringLiteral("FechaOperacion"))->SetAsDateTime(QDateTime(QDate(2024, 5, a.Dia), QTime(0, 0)));
        dc->FieldByName(QStringLiteral("SignoOperacion"))->SetAsString(QLatin1String(a.Signo));
        dc->FieldByName(QStringLiteral("ImporteOperacion"))->SetAsCurrency(Money::FromInt(a.Importe));
        dc->Post();
    }
    // Worked out by hand.
    EXPECT_EQ(BancosSumas(*conn, true), (std::map<std::string, std::string>{{Grupo(1, "B1", 1, "D"), "151|3"},
                                                                {Grupo(1, "B1", 1, "H"), "30|1"},
                                                                {Grupo(1, "B1", 2, "D"), "7|1"},
                                                                {Grupo(1, "B2", 1, "D"), "9|1"}}));
    ExpectSumasAlDia("inserts");

    // Changes through the component: the amount, the sign, the date, the bank.
    const auto cambiar = [&](int importe, const char* columna, const Variant& valor) {
        ASSERT_TRUE(dc->DataSet()->Locate(QStringLiteral("ImporteOperacion"), Variant(Money::FromInt(importe))));
        dc->Edit();
        dc->FieldByName(QLatin1String(columna))->SetValue(valor);
        dc->Post();
    };
    cambiar(50, "ImporteOperacion", Variant(*Money::FromSqlText(u"50.1234")));
    ExpectSumasAlDia("amount");
    cambiar(30, "SignoOperacion", Variant(QStringLiteral("D")));
    ExpectSumasAlDia("sign");
    cambiar(7, "FechaOperacion", Variant(QDateTime(QDate(2024, 5, 1), QTime(0, 0))));
    ExpectSumasAlDia("date");
    cambiar(9, "Banco", Variant(QStringLiteral("B1")));
    ExpectSumasAlDia("bank");
    // A change of no figure (a concept) leaves the rows alone.
    cambiar(100, "ConceptoComun", Variant(QStringLiteral("Transferencia")));
    ExpectSumasAlDia("concept");
    EXPECT_EQ(BancosSumas(*conn, true), (std::map<std::string, std::string>{{Grupo(1, "B1", 1, "D"), "197.1234|6"}}));

    // Plain statements: several rows at once, another company's, a delete.
    conn->ExecuteDirect(QStringLiteral("UPDATE BancosMovimientos SET SignoOperacion = 'H' WHERE ImporteOperacion < 20"));
    ExpectSumasAlDia("statement");
    conn->ExecuteDirect(QStringLiteral("UPDATE BancosMovimientos SET Empresa = 2 WHERE ImporteOperacion = 100"));
    ExpectSumasAlDia("company");
    ASSERT_TRUE(dc->DataSet()->Locate(QStringLiteral("ImporteOperacion"), Variant(Money::FromInt(1))));
    dc->Delete();
    ExpectSumasAlDia("delete");
    // A group's row goes with its last movement.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM BancosMovimientos WHERE Empresa = 1"));
    ExpectSumasAlDia("deletes");
    const auto quedan = BancosSumas(*conn, true);
    ASSERT_EQ(quedan.size(), 1u);
    EXPECT_EQ(quedan.begin()->first, Grupo(2, "B1", 1, "D"));
}

TEST_F(BancosMovimientos, TheRebuildMakesTheSumsAgainFromTheMovements)
{
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO BancosMovimientos (Empresa, Banco, FechaOperacion, SignoOperacion, "
                                          "ImporteOperacion) VALUES "
                                          "(1, 'B1', '2024-05-01 00:00:00', 'D', 10.5), (1, 'B1', '2024-05-01 00:00:00', 'D', 4), "
                                          "(1, 'B1', '2024-05-01 00:00:00', 'H', 3), (3, 'B7', '2024-05-09 00:00:00', 'H', 8)"));
    const std::map<std::string, std::string> buenas = BancosSumas(*conn, false);
    const auto estropear = [&] {
        conn->ExecuteDirect(QStringLiteral("UPDATE VistaBancosSaldos SET ImporteOperacion = 0, NumMovi = 9 WHERE SignoOperacion = 'D'"));
        conn->ExecuteDirect(QStringLiteral("DELETE FROM VistaBancosSaldos WHERE Empresa = 3"));
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO VistaBancosSaldos (Empresa, Banco, FechaOperacion, SignoOperacion, "
                                              "ImporteOperacion, NumMovi) VALUES (1, 'BX', '2024-01-01 00:00:00', 'D', 5, 1)"));
        ASSERT_NE(BancosSumas(*conn, true), buenas);
    };
    estropear();
    RegenerarVistaSaldosBancos(*conn);
    EXPECT_EQ(BancosSumas(*conn, true), buenas);
    RegenerarVistaSaldosBancos(*conn);
    EXPECT_EQ(BancosSumas(*conn, true), buenas);

    // The registered recalculation of its name, with its status text.
    estropear();
    QStringList textos;
    const auto hook = app::RecalculationStatusHook();
    app::RecalculationStatusHook() = [&](const QString& t) { textos << t; };
    ASSERT_TRUE(app::IsRecalculationRegistered(QStringLiteral("RegenerarVistaSaldosBancos")));
    app::RunRecalculation(QStringLiteral("RegenerarVistaSaldosBancos"), *conn);
    EXPECT_EQ(BancosSumas(*conn, true), buenas);
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Regenerando Vista Saldos Bancos..."), QString()}));
    // A failure reaches the caller, the text cleared, the rows as they were.
    textos.clear();
    conn->ExecuteDirect(QStringLiteral("ALTER TABLE BancosMovimientos RENAME TO BancosMovimientosFuera"));
    EXPECT_ANY_THROW(RegenerarVistaSaldosBancos(*conn));
    conn->ExecuteDirect(QStringLiteral("ALTER TABLE BancosMovimientosFuera RENAME TO BancosMovimientos"));
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Regenerando Vista Saldos Bancos..."), QString()}));
    EXPECT_EQ(BancosSumas(*conn, true), buenas);
    app::RecalculationStatusHook() = hook;

    // The preparation of a database fills an empty table from the
    // movements there, and leaves a filled one alone.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM VistaBancosSaldos"));
    for (const QString& sql : VistaBancosSaldosStatements(conn->Dialect())) conn->ExecuteDirect(sql);
    EXPECT_EQ(BancosSumas(*conn, true), buenas);
    for (const QString& sql : VistaBancosSaldosStatements(conn->Dialect())) conn->ExecuteDirect(sql);
    EXPECT_EQ(BancosSumas(*conn, true), buenas);
}

} // namespace
