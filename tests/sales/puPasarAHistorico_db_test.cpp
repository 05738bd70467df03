// Moving delivery notes to history, once per backend: the notes N1 to N5,
// last changed by user 3 on 11 March 2026 (the test runs as user 7), are
// invoiced (Estado 2) unless a test says otherwise; N9 is never given. The
// process runs on the test's connection; questions are answered by a
// script; the rows are read back from the tables.
#include "sales/puPasarAHistorico.h"

#include "framework/data/kxExceptions.h"
#include "support/kxTestQuestions.h"

#include "albaranesDbTest.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace sales;

static void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

class PasarAHistorico : public AlbaranesDbTest {
protected:
    void SetUp() override
    {
        AlbaranesDbTest::SetUp();
        for (const char* n : {"N1", "N2", "N3", "N4", "N5", "N9"})
            NuevoAlbaran(n, 1, {{"Estado", 2}, {"FechaActualizado", QDateTime(QDate(2026, 3, 11), QTime(9, 15))}, {"Operador", 3}});
    }

    // Runs the move over the notes; the progress as "inicio n", the numbers,
    // "paso" and "fin".
    int Pasar(const QStringList& numeros, int lote = 500)
    {
        proceso = std::make_unique<TpuPasarAHistorico>(&owner, conn.get());
        proceso->TamanoLote = lote;
        progreso.clear();
        proceso->Progreso = {.Inicio = [this](int n) { progreso << QStringLiteral("inicio %1").arg(n); },
                             .Albaran = [this](const QString& numero) { progreso << numero; },
                             .Paso = [this] { progreso << QStringLiteral("paso"); },
                             .Fin = [this] { progreso << QStringLiteral("fin"); }};
        return proceso->Ejecutar(numeros);
    }
    // "Numero|Estado|FechaActualizado|Operador" of every note.
    QStringList Notas()
    {
        return Rows(QStringLiteral("SELECT Numero, Estado, FechaActualizado, Operador FROM AlbaranesVentasCab ORDER BY Numero"));
    }
    // The rows as they were, with the states given.
    QStringList Con(const QStringList& antes, const QList<int>& estados)
    {
        QStringList filas = antes;
        for (qsizetype i = 0; i < filas.size(); ++i) {
            QStringList campos = filas[i].split(u'|');
            campos[1] = QString::number(estados.at(i));
            filas[i] = campos.join(u'|');
        }
        return filas;
    }

    std::unique_ptr<TpuPasarAHistorico> proceso;
    QStringList progreso;
};

TEST_F(PasarAHistorico, InvoicedNotesGoWithoutAQuestionAndKeepTheirLastChange)
{
    const QStringList antes = Notas();
    ASSERT_TRUE(antes.value(0).startsWith(QStringLiteral("N1|2|11-03-2026 09:15"))) << antes.value(0).toStdString();
    TkxScriptedQuestions preguntas;
    EXPECT_FALSE(HayNoFacturados({2, 2, 2}));
    EXPECT_TRUE(ConfirmarNoFacturados({2, 2, 2}));
    EXPECT_TRUE(preguntas.Asked.isEmpty());

    EXPECT_EQ(Pasar({QStringLiteral("N3"), QStringLiteral("N1"), QStringLiteral("N2")}), 3);
    EXPECT_EQ(proceso->Movidos(), 3);
    EXPECT_EQ(Notas(), Con(antes, {3, 3, 3, 2, 2, 2}));
    EXPECT_EQ(progreso, (QStringList{"inicio 3", "N3", "paso", "N1", "paso", "N2", "paso", "fin"}));
}

// Any note not invoiced asks one warning question, No the default; the
// answer decides.
TEST_F(PasarAHistorico, NotesNotInvoicedAskOnce)
{
    struct Caso {
        QList<int> estados;
        int respuesta; // 0: the default
        bool pregunta, sigue;
    };
    const Caso casos[] = {
        {{2, 0, 1, 0}, 0, true, false},
        {{1}, mrYes, true, true},
        {{2, 2, 0}, mrNo, true, false},
        {{}, 0, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::PrintToString(c.estados));
        TkxScriptedQuestions preguntas;
        if (c.respuesta != 0) preguntas.Answers.push_back(c.respuesta);
        EXPECT_EQ(HayNoFacturados(c.estados), c.pregunta);
        EXPECT_EQ(ConfirmarNoFacturados(c.estados), c.sigue);
        ASSERT_EQ(preguntas.Asked.size(), c.pregunta ? 1 : 0);
        if (!c.pregunta) continue;
        const TkxScriptedQuestions::TAsked& a = preguntas.Asked[0];
        EXPECT_EQ(a.Message, QStringLiteral("ATENCIÓN: Ha seleccionado albaranes que no estan facturados!\r\n¿Confirma que desea Continuar?"));
        EXPECT_EQ(a.Kind, TMsgDlgType::mtWarning);
        EXPECT_EQ(a.Buttons, mbYesNo);
        EXPECT_EQ(DefaultAnswer(a.Buttons, a.DefaultButton), mrNo);
    }
}

// In batches of two, N4 deleted meanwhile: the first batch (N1, N2) stays
// in history, the failing one (N3, N4) goes back whole, N5 is not reached;
// the error says so.
TEST_F(PasarAHistorico, AFailingBatchGoesBackWholeAndTheCommittedOnesStay)
{
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = 0 WHERE Numero IN ('N3', 'N5')"));
    Exec(QStringLiteral("DELETE FROM AlbaranesVentasCab WHERE Numero = 'N4'"));
    const QStringList antes = Notas();
    try {
        Pasar({QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3"), QStringLiteral("N4"), QStringLiteral("N5")}, 2);
        ADD_FAILURE() << "moved";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La clave \"N4\" no existe en la tabla \"Albaranes Ventas Cabeceras\".\r\n"
                                              "Pasados a Histórico: 2 de 5 albaranes. Los demás conservan su estado."));
    }
    EXPECT_EQ(proceso->Movidos(), 2);
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Notas(), Con(antes, {3, 3, 0, 0, 2}));
    EXPECT_EQ(progreso, (QStringList{"inicio 5", "N1", "paso", "N2", "paso", "N3", "paso", "N4", "fin"}));

    // The component is ready for the next run.
    EXPECT_EQ(proceso->Ejecutar({QStringLiteral("N3"), QStringLiteral("N5")}), 2);
    EXPECT_EQ(Notas(), Con(antes, {3, 3, 3, 3, 2}));
}

} // namespace
