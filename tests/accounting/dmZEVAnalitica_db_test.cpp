// Analytic centres and fixed assets on a real database, once per backend:
// the distribution state of a centre, the refused formula of a direct
// centre and the rules of an asset's amortisation method.
#include "accounting/dmZEVAnalitica.h"

#include "journalDatabase.h"

#include <QDateTime>

using namespace accounting;

namespace {

class Analitica : public JournalDatabase {
protected:
    void Centro(int empresa, const char* codigo, int tipo, int estatus, const char* formula = nullptr)
    {
        Exec(QStringLiteral("INSERT INTO ZEVCentros (Empresa, Codigo, Tipo, Estatus, Formula) VALUES (%1, '%2', %3, %4, %5)")
                 .arg(empresa)
                 .arg(QLatin1String(codigo))
                 .arg(tipo)
                 .arg(estatus)
                 .arg(formula ? QStringLiteral("'%1'").arg(QLatin1String(formula)) : QStringLiteral("NULL")));
    }
    void Reparto(const char* indirecto, const char* directo, const char* porcentaje)
    {
        Exec(QStringLiteral("INSERT INTO ZEVCentrosIndirectosReparto (Empresa, CentroIndirecto, CentroDirecto, PorcentajeReparto) "
                            "VALUES (1, '%1', '%2', %3)")
                 .arg(QLatin1String(indirecto), QLatin1String(directo), QLatin1String(porcentaje)));
    }
    // The distribution state of each centre, "code=state", in code order.
    QStringList Estados(TdcZEVCentros& dc)
    {
        dc.SelectAll(QStringLiteral("Codigo"));
        QStringList out;
        for (dc.First(); !dc.Eof(); dc.Next())
            out << dc.FieldByName(QStringLiteral("Codigo"))->AsString() + u'=' + dc.FieldByName(QStringLiteral("CALReparto"))->AsString();
        return out;
    }
};

// Three active direct centres (and one dropped, and one of another
// company): a fixed distribution of 60 and 40 % over two of them is not
// complete (the rows cover two thirds) until a third row of 0 %; a
// variable one needs one row per active direct centre, whatever the shares.
TEST_F(Analitica, TheDistributionStateOfACentre)
{
    Centro(1, "D1", 0, 0);
    Centro(1, "D2", 0, 0);
    Centro(1, "D3", 0, 0);
    Centro(1, "DB", 0, 1);
    Centro(2, "DX", 0, 0);
    Centro(1, "IF", 1, 0);
    Centro(1, "IV", 1, 0, "62900001");
    Reparto("IF", "D1", "60");
    Reparto("IF", "D2", "40");
    Reparto("IV", "D1", "5");
    Reparto("IV", "D2", "5");
    Reparto("IV", "D3", "1");

    auto dc = Make<TdcZEVCentros>();
    // Off (the default) every row reads " - " and no look-up is made.
    EXPECT_EQ(Estados(*dc), (QStringList{"D1= - ", "D2= - ", "D3= - ", "DB= - ", "IF= - ", "IV= - "}));
    EXPECT_EQ(dc->RepartoFijo(), nullptr);
    dc->CalcularReparto = true;
    EXPECT_EQ(Estados(*dc), (QStringList{"D1= - ", "D2= - ", "D3= - ", "DB= - ", "IF= ¡Incorrecto! ", "IV= Ok "}));
    TNURCentrosBuscarTotalRepartoFijo* fijo = dc->RepartoFijo();
    ASSERT_NE(fijo, nullptr);
    Reparto("IF", "D3", "0");
    EXPECT_EQ(Estados(*dc), (QStringList{"D1= - ", "D2= - ", "D3= - ", "DB= - ", "IF= Ok ", "IV= Ok "}));
    // The look-ups are made once and re-run.
    EXPECT_EQ(dc->RepartoFijo(), fijo);

    // A new indirect centre asks for its distribution.
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("IN"));
    dc->FieldByName(QStringLiteral("Tipo"))->SetAsInteger(1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CALReparto"))->AsString(), QStringLiteral(" Pulse para Reparto!"));
    dc->Cancel();
}

TEST_F(Analitica, TheDistributionLookUpsAnswerWithTheirFigures)
{
    Centro(1, "D1", 0, 0);
    Centro(1, "D2", 0, 0);
    Centro(1, "D3", 0, 0);
    Reparto("IF", "D1", "60.25");
    Reparto("IF", "D2", "12.5");
    TNURCentrosBuscarTotalRepartoFijo fijo(nullptr, conn.get());
    TNURCentrosBuscarTotalRepartoVariable variable(nullptr, conn.get());
    const struct {
        const char* codigo;
        const char* fijo;
        const char* variable;
    } cases[] = {{"IF", "72.75", "66.6666"}, {"", "0", "0"}, {"NADA", "0", "0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(fijo.Buscar(QString::fromLatin1(c.codigo)), M(c.fijo)) << c.codigo;
        EXPECT_EQ(variable.Buscar(QString::fromLatin1(c.codigo)), M(c.variable)) << c.codigo;
    }
    // No active direct centre: 0.
    Exec(QStringLiteral("UPDATE ZEVCentros SET Estatus = 1"));
    EXPECT_EQ(variable.Buscar(QStringLiteral("IF")), Money());
}

TEST_F(Analitica, ADirectCentreWithAFormulaIsRefused)
{
    auto dc = Make<TdcZEVCentros>();
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("D1"));
    dc->FieldByName(QStringLiteral("Tipo"))->SetAsInteger(0);
    dc->FieldByName(QStringLiteral("Formula"))->SetAsString(QStringLiteral("62900001"));
    EXPECT_EQ(PostMessage(*dc),
              QStringLiteral("Reparto según Saldo Cuenta: Este campo solo debe rellenarse sí el centro es de tipo Indirecto (Código: D1)"));
    dc->FieldByName(QStringLiteral("Formula"))->SetAsString(QStringLiteral("  "));
    EXPECT_EQ(PostMessage(*dc), QString());
    dc->Edit();
    dc->FieldByName(QStringLiteral("Tipo"))->SetAsInteger(1);
    dc->FieldByName(QStringLiteral("Formula"))->SetAsString(QStringLiteral("62900001"));
    EXPECT_EQ(PostMessage(*dc), QString());
}

TEST_F(Analitica, TheAmortisationMethodAmountIsBounded)
{
    auto dc = Make<TdcZEVInmovilizado>();
    dc->AppendRecord();
    const struct {
        const char* field;
        int value;
    } defaults[] = {{"Estado", 0}, {"Metodo", 2}, {"Periodicidad", 0}, {"Anyos", 4}, {"MetodoImporte", 0}, {"CreadoPor", 7}};
    for (const auto& d : defaults) EXPECT_EQ(dc->FieldByName(QString::fromLatin1(d.field))->AsInteger(), d.value) << d.field;
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(1);
    dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Furgoneta"));
    dc->FieldByName(QStringLiteral("FechaCompra"))->SetAsDateTime(QDateTime(QDate(2024, 2, 1), QTime()));
    dc->FieldByName(QStringLiteral("ValorCompra"))->SetAsCurrency(M("24000"));
    for (const char* cuenta : {"CuentaInmovilizado", "CuentaAcumulado", "CuentaDotacion"})
        dc->FieldByName(QString::fromLatin1(cuenta))->SetAsString(QStringLiteral("21800001"));
    // %n writes two decimals with the Spanish separators.
    const QString minimo = QStringLiteral("El valor mínimo permitido para el campo \"Método Cuota / %\" es 1,00 (Objeto:TdcZEVInmovilizado)");
    const QString maximo = QStringLiteral("El valor máximo permitido para el campo \"Método Cuota / %\" es 100,00 (Objeto:TdcZEVInmovilizado)");
    const struct {
        int metodo;
        const char* importe;
        QString message;
    } cases[] = {{1, "150", maximo}, {2, "100.0001", maximo}, {0, "0.5", minimo}, {3, "0.9999", minimo},
                 {5, "0", minimo},   {1, "100", {}},        {2, "1", {}},       {0, "500", {}}};
    for (const auto& c : cases) {
        if (dc->GetState() == TDataSetState::Browse) dc->Edit();
        dc->FieldByName(QStringLiteral("Metodo"))->SetAsInteger(c.metodo);
        dc->FieldByName(QStringLiteral("MetodoImporte"))->SetAsCurrency(M(c.importe));
        const QString message = PostMessage(*dc);
        EXPECT_EQ(message, c.message) << c.metodo << ' ' << c.importe << ' ' << message.toStdString();
    }
}

// CALEstado: "Cancelado" once nothing is left to amortise of a value bought.
TEST_F(Analitica, AnAssetIsCancelledOnceFullyAmortised)
{
    Exec(QStringLiteral("INSERT INTO ZEVInmovilizado (Empresa, Codigo, Nombre, ValorCompra, ValorPendiente) VALUES "
                        "(1, 1, 'A', 1000, 0), (1, 2, 'B', 1000, 0.01), (1, 3, 'C', 0, 0)"));
    auto dc = Make<TdcZEVInmovilizado>();
    dc->SelectAll(QStringLiteral("Codigo"));
    QStringList estados;
    for (dc->First(); !dc->Eof(); dc->Next()) estados << dc->FieldByName(QStringLiteral("CALEstado"))->DisplayText();
    EXPECT_EQ(estados, (QStringList{"Cancelado", "Activo", "Activo"}));
}

} // namespace
