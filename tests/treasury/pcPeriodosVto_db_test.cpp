// The due periods of the period reports and the periodic items of the
// financial plan, once per backend. The period texts are written by the
// database through the dialect: both backends give the texts of the table
// below, worked out by hand (weeks from Monday, week 1 the one holding 1
// January: 1 January 2023 is a Sunday, 1 January 2024 a Monday). The tax
// dates of the periodic items are the deadlines of the quarterly and
// monthly returns; their amounts the balances of the open years; their rows
// go to and come back from the stored JSON, a malformed value giving the
// default items and the reason.
#include "treasuryDatabase.h"

#include "framework/data/kxDataSetJSON.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "treasury/dmPeriodicos.h"
#include "treasury/pcPeriodosVto.h"

namespace {

using treasury::TIntervaloPeriodos;
using treasury::TLiquidacion;

// Fixture for the tests that need a database. Periodo passes one date through the real backend and
// hands back the text it wrote; Saldo and plain SQL lay down accounts, years and balances, which
// the components made by Periodicos then read over the same connection. Everything is set up for
// company 1.
class PeriodosVto : public TreasuryDatabase {
protected:
    void SetUp() override
    {
        TreasuryDatabase::SetUp();
        // Saldo and the hand-written account rows name company 1, so the session has to stand on
        // it before a component looks for them.
        Session().CurrentCompany = 1;
    }
    // The period text the database writes for the date.
    QString Periodo(TIntervaloPeriodos intervalo, const QDate& fecha)
    {
        // Emptying the table lets each call reuse bill number 1 and leaves a single row, so the
        // query can only answer for the date of this call.
        Exec(QStringLiteral("DELETE FROM Efectos"));
        Insert(QStringLiteral("Efectos"), {{"Numero", 1}, {"FechaVto", QDateTime(fecha, QTime(0, 0))}});
        const QStringList filas =
            Rows(QStringLiteral("SELECT %1 FROM Efectos")
                     .arg(treasury::ExpresionPeriodo(conn->Dialect(), intervalo, QStringLiteral("Efectos.FechaVto"))));
        // With no row, value(0) gives an empty text, so the comparison in the test fails instead
        // of reading past the list.
        return filas.value(0);
    }
    // Each call gives a separate component under the fixture's owner, so a test can hold several
    // side by side and deletes none of them.
    treasury::TdcPeriodicos* Periodicos()
    {
        return CreateMemoryDataComponent<treasury::TdcPeriodicos>(&owner, QString(), conn.get());
    }
    // Writes one balance row of March for the subaccount. estadoEjercicio counts only on the first
    // call for a year: the row of the year is inserted when it does not exist yet, and later calls
    // leave its state as it is. It is not the "Estado" of the balance row, which is 1 here.
    void Saldo(const char* cuenta, int ejercicio, int estadoEjercicio, int debe, int haber)
    {
        Exec(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) SELECT 1, %1, %2 WHERE NOT EXISTS "
                            "(SELECT 1 FROM ZEVEjercicios WHERE Empresa = 1 AND Ejercicio = %1)")
                 .arg(ejercicio)
                 .arg(estadoEjercicio));
        Insert(QStringLiteral("ZEVSubcuentasSaldos"), {{"Ejercicio", ejercicio},
                                                       {"Estado", 1},
                                                       {"Cuenta", QString::fromLatin1(cuenta)},
                                                       {"Mes", 3},
                                                       {"Debe", Money::FromInt(debe)},
                                                       {"Haber", Money::FromInt(haber)}});
    }
};

TEST_F(PeriodosVto, TheDatabaseWritesEachPeriodTextAsTheTableSays)
{
    // One-digit months, days, weeks and quarters carry a leading space, so the texts sort in date
    // order: "2024/ 3" comes before "2024/11". Weeks are not the ISO ones: 3 January 2021, a
    // Sunday, belongs to week 1 of 2021 and the 4th opens week 2. 2024 starts on a Monday, so 31
    // December, day 366, has 52 full weeks before it and falls in week 53.
    const struct {
        TIntervaloPeriodos intervalo;
        QDate fecha;
        const char* texto;
    } casos[] = {
        {TIntervaloPeriodos::Meses, QDate(2024, 3, 15), "2024/ 3"},
        {TIntervaloPeriodos::Meses, QDate(2024, 11, 30), "2024/11"},
        {TIntervaloPeriodos::Dias, QDate(2024, 3, 5), "2024/ 3/ 5"},
        {TIntervaloPeriodos::Dias, QDate(2024, 12, 25), "2024/12/25"},
        {TIntervaloPeriodos::Semanas, QDate(2023, 1, 1), "2023/ 1"},
        {TIntervaloPeriodos::Semanas, QDate(2023, 1, 2), "2023/ 2"},
        {TIntervaloPeriodos::Semanas, QDate(2024, 1, 7), "2024/ 1"},
        {TIntervaloPeriodos::Semanas, QDate(2024, 1, 8), "2024/ 2"},
        {TIntervaloPeriodos::Semanas, QDate(2024, 12, 31), "2024/53"},
        {TIntervaloPeriodos::Semanas, QDate(2021, 1, 3), "2021/ 1"},
        {TIntervaloPeriodos::Semanas, QDate(2021, 1, 4), "2021/ 2"},
        {TIntervaloPeriodos::Trimestres, QDate(2024, 3, 31), "2024/ 1"},
        {TIntervaloPeriodos::Trimestres, QDate(2024, 10, 1), "2024/ 4"},
        {TIntervaloPeriodos::Anyos, QDate(2024, 6, 1), "2024/"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Periodo(c.intervalo, c.fecha).toStdString(), c.texto) << c.fecha.toString(Qt::ISODate).toStdString();
}

// The way back, from the text to its column, without a database. The suite has its own name
// because gtest refuses TEST and TEST_F under one suite name.
TEST(PeriodosVtoColumnas, ANameATitleAndADateRangePerPeriod)
{
    // A range is not cut at the year's end: week 1 of 2023 holds Sunday 1 January and so starts on
    // Monday 26 December 2022. Quarter 3 runs from month 3 * 3 - 2 = 7 to month 9, and February
    // 2024 ends on the 29th.
    const struct {
        TIntervaloPeriodos intervalo;
        const char* periodo;
        const char* nombre;
        const char* titulo;
        QDate desde, hasta;
    } casos[] = {
        {TIntervaloPeriodos::Dias, "2024/ 3/15", "2024/ 3/15", "viernes\n15.03.24", QDate(2024, 3, 15), QDate(2024, 3, 15)},
        {TIntervaloPeriodos::Semanas, "2023/ 1", "2023/ 1", "26.12.22 01.01.23", QDate(2022, 12, 26), QDate(2023, 1, 1)},
        {TIntervaloPeriodos::Semanas, "2023/ 2", "2023/ 2", "02.01.23 08.01.23", QDate(2023, 1, 2), QDate(2023, 1, 8)},
        {TIntervaloPeriodos::Meses, "2024/ 2", "2024/ 2", "2024\nfeb", QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {TIntervaloPeriodos::Trimestres, "2024/ 3", "2024/ 3", "2024\njul-sept", QDate(2024, 7, 1), QDate(2024, 9, 30)},
        {TIntervaloPeriodos::Anyos, "2024/", "2024/", "2024", QDate(2024, 1, 1), QDate(2024, 12, 31)},
    };
    for (const auto& c : casos) {
        const QString periodo = QString::fromLatin1(c.periodo);
        SCOPED_TRACE(c.periodo);
        EXPECT_EQ(treasury::NombrePeriodo(c.intervalo, periodo).toStdString(), c.nombre);
        EXPECT_EQ(treasury::TituloPeriodo(c.intervalo, periodo).toStdString(), c.titulo);
        const auto rango = treasury::RangoPeriodo(c.intervalo, periodo);
        EXPECT_EQ(rango.first, c.desde);
        EXPECT_EQ(rango.second, c.hasta);
    }
    EXPECT_EQ(treasury::FiltroRangoPeriodo(treasury::RangoPeriodo(TIntervaloPeriodos::Meses, QStringLiteral("2024/ 3"))),
              QStringLiteral("01-03-2024..31-03-2024"));
    // A text that is no period, such as a "Total" column, gives an empty filter and not a wrong
    // range.
    EXPECT_TRUE(treasury::FiltroRangoPeriodo(treasury::RangoPeriodo(TIntervaloPeriodos::Meses, QStringLiteral("Total"))).isEmpty());
    // Sorted as text, without repeats, at most the number asked.
    EXPECT_EQ(treasury::PeriodosOrdenados({QStringLiteral("2024/11"), QStringLiteral("2024/ 3"), QStringLiteral("2024/11"),
                                           QStringLiteral("2023/12")},
                                          2),
              (QStringList{QStringLiteral("2023/12"), QStringLiteral("2024/ 3")}));
}

TEST(Periodicos, TaxDatesAsTheDeadlinesOfTheReturns)
{
    // Monthly returns fall due on the 20th of the next month, quarterly ones on 20 April, July and
    // October, and the return closing the year on 30 January. The deadline itself still counts: on
    // 20 July the date is 20 July, while on 21 April it moves to 20 July. 31 January is past the
    // 30th, so it gives 20 February monthly and 20 April quarterly. Manual gives a null date.
    const struct {
        TLiquidacion liquidacion;
        QDate hoy, fecha;
    } casos[] = {
        {TLiquidacion::ImpuestosMensual, QDate(2024, 3, 25), QDate(2024, 4, 20)},
        {TLiquidacion::ImpuestosMensual, QDate(2024, 3, 15), QDate(2024, 3, 20)},
        {TLiquidacion::ImpuestosMensual, QDate(2024, 1, 31), QDate(2024, 2, 20)},
        {TLiquidacion::ImpuestosMensual, QDate(2024, 12, 25), QDate(2025, 1, 30)},
        {TLiquidacion::ImpuestosMensual, QDate(2024, 1, 30), QDate(2024, 1, 30)},
        {TLiquidacion::ImpuestosMensual, QDate(2024, 5, 20), QDate(2024, 5, 20)},
        {TLiquidacion::ImpuestosTrimestral, QDate(2024, 10, 21), QDate(2025, 1, 30)},
        {TLiquidacion::ImpuestosTrimestral, QDate(2024, 7, 20), QDate(2024, 7, 20)},
        {TLiquidacion::ImpuestosTrimestral, QDate(2024, 1, 31), QDate(2024, 4, 20)},
        {TLiquidacion::ImpuestosTrimestral, QDate(2024, 4, 21), QDate(2024, 7, 20)},
        {TLiquidacion::FinMes, QDate(2024, 2, 10), QDate(2024, 2, 29)},
        {TLiquidacion::FinTrimestre, QDate(2024, 8, 10), QDate(2024, 9, 30)},
        {TLiquidacion::Manual, QDate(2024, 8, 10), QDate()},
    };
    for (const auto& c : casos)
        EXPECT_EQ(treasury::FechaLiquidacion(c.liquidacion, c.hoy), c.fecha) << c.hoy.toString(Qt::ISODate).toStdString();
}

TEST_F(PeriodosVto, TheDefaultItemsTakeTheirBalancesAndDates)
{
    // 4720 and 47200001 in the open year 2025, 4770... in a closed one.
    Saldo("47200001", 2025, 0, 300, 100);
    // A second subaccount under 4720: the item adds up what hangs from its prefix, (300 - 100) +
    // (50 - 0) = 250.
    Saldo("47200002", 2025, 0, 50, 0);
    // 2024 is closed, so these 999 must stay out and item 4770 shows 0.
    Saldo("47700001", 2024, 1, 0, 999);
    // Balances are debit minus credit, so a credit of 75 shows as -75.
    Saldo("46500001", 2025, 0, 0, 75);
    // Only two of the five accounts get a title; the other items are expected with an empty
    // description.
    Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '4720', 'HP IVA SOPORTADO'), "
                        "(1, '4650', 'REMUNERACIONES PENDIENTES')"));
    treasury::TdcPeriodicos* p = Periodicos();
    // A fixed day keeps the expected dates still: from 1 April 2025 the next tax deadline is 20
    // April and the month ends on the 30th.
    p->Hoy = QDate(2025, 4, 1);
    // An empty text is not a malformed one: it gives the default items without an exception.
    p->Cargar(QString());
    p->Recalcular();
    QStringList filas;
    TDataSet* ds = p->DataSet();
    // Rows are read in the component's own order, so the comparison also fixes the order of the
    // default items.
    for (ds->First(); !ds->Eof(); ds->Next())
        filas << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(ds->FieldByName(QStringLiteral("Tipo"))->AsInteger())
                     .arg(ds->FieldByName(QStringLiteral("Cuenta"))->AsString(), ds->FieldByName(QStringLiteral("Descripcion"))->AsString(),
                          ds->FieldByName(QStringLiteral("Importe"))->AsCurrency().ToSqlText(),
                          ds->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date().toString(Qt::ISODate));
    EXPECT_EQ(filas, (QStringList{QStringLiteral("0|4720|HP IVA SOPORTADO|250|2025-04-20"), QStringLiteral("0|4770||0|2025-04-20"),
                                  QStringLiteral("0|4751||0|2025-04-20"), QStringLiteral("0|4650|REMUNERACIONES PENDIENTES|-75|2025-04-30"),
                                  QStringLiteral("0|4760||0|2025-04-30")}));

    // Stored and read back: the same rows; a malformed value: the reason
    // and the five default rows.
    const QString json = p->Guardar();
    // A new component, so what Guardar returns can only come from the text loaded into it.
    treasury::TdcPeriodicos* otra = Periodicos();
    otra->Cargar(json);
    EXPECT_EQ(otra->Guardar(), json);
    // In turn: a text cut short, an array where an object is expected, a date that cannot be read,
    // and an object without "DataSet".
    for (const char* malo : {"{\"DataSet\": [", "[1, 2]", "{\"DataSet\": [{\"Fecha\": \"ayer\"}]}", "{\"Otra\": []}"}) {
        treasury::TdcPeriodicos* rota = Periodicos();
        // The exception carries the reason, but the component stays usable: the five default rows
        // must be there after the throw.
        EXPECT_THROW(rota->Cargar(QString::fromLatin1(malo)), EkxException) << malo;
        EXPECT_EQ(rota->DataSet()->RecordCount(), 5) << malo;
    }
}

TEST_F(PeriodosVto, TheEditorsRulesAndItsChecksBeforeAPost)
{
    treasury::TdcPeriodicos* p = Periodicos();
    // The monthly rule below starts from this day: 25 March is past the 20th, so it gives 20
    // April.
    p->Hoy = QDate(2025, 3, 25);
    p->DataSet()->Open();
    // Called before the first Append, as the new row is checked for its starting values at once.
    p->ReglasEditor();
    TDataSet* ds = p->DataSet();
    const auto campo = [ds](const char* nombre) { return ds->FieldByName(QString::fromLatin1(nombre)); };
    // Posts the row and returns the refusal's message, or an empty text when it went in. A refused
    // row stays in edit, so the test corrects it and posts again without another Append or Edit.
    const auto error = [ds]() -> QString {
        try {
            ds->Post();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QString();
    };
    ds->Append();
    EXPECT_EQ(campo("Tipo")->AsInteger(), 1);
    EXPECT_EQ(campo("Liquidacion")->AsInteger(), 0);
    EXPECT_EQ(campo("PagoCobro")->AsInteger(), 0);
    campo("Importe")->SetAsCurrency(Money::FromInt(500));
    campo("Fecha")->SetAsDateTime(QDateTime(QDate(2025, 5, 2), QTime()));
    // Amount and date are filled, yet the post is refused: a fixed amount (Tipo 1) must say
    // whether it is a payment or a collection, and PagoCobro is still 0.
    EXPECT_TRUE(error().endsWith(QStringLiteral("No puede quedarse sin rellenar."))) << error().toStdString();
    campo("PagoCobro")->SetAsInteger(1);
    // A rule of date: the date worked out (monthly: 20 April), refused for a fixed amount.
    campo("Liquidacion")->SetAsInteger(2);
    EXPECT_EQ(campo("Fecha")->AsDateTime().date(), QDate(2025, 4, 20));
    EXPECT_TRUE(error().endsWith(QStringLiteral("No se puede rellenar"))) << error().toStdString();
    campo("Liquidacion")->SetAsInteger(0);
    // Going back to the manual rule clears the date worked out before, so the next post is refused
    // until a date is typed.
    EXPECT_TRUE(campo("Fecha")->IsNull());
    EXPECT_TRUE(error().endsWith(QStringLiteral("No puede quedarse sin rellenar."))) << error().toStdString();
    campo("Fecha")->SetAsDateTime(QDateTime(QDate(2025, 5, 2), QTime()));
    EXPECT_EQ(error(), QString());
    // A balance is neither a payment nor a collection.
    ds->Edit();
    // The row keeps PagoCobro 1 from before, which is what the refusal is about; with 0 the same
    // row is accepted.
    campo("Tipo")->SetAsInteger(0);
    EXPECT_TRUE(error().endsWith(QStringLiteral("No se puede rellenar"))) << error().toStdString();
    campo("PagoCobro")->SetAsInteger(0);
    EXPECT_EQ(error(), QString());
}

} // namespace
