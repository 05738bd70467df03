// "Log de Registro en SII" on both backends, offscreen: the submissions of
// one invoice newest first (the order a plain ORDER BY gives), another
// invoice's and another company's rows left out, whether the window reads
// the invoice by key or follows the caller's book component; the history
// cannot be added to, changed or deleted from the window; navigating moves
// to the book's next invoice and beeps where there is none.
#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModulsFactory.h"
#include "tax/ui/qzZEV561LS.h"
#include "tax/ui/taxUiWindows.h"

#include <QPointer>
#include <QTest>

namespace {

class HistoricoSII : public TkxTaxWindowsTest {
protected:
    void SetUp() override
    {
        TkxTaxWindowsTest::SetUp();
        const auto f = [this](int mes, int dia, int h, int m, int s) {
            return conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, mes, dia), QTime(h, m, s)));
        };
        Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, "
                            "Nombre, NIF, Documento) VALUES "
                            "(1, 2026, 1, 1, %1, %1, 0, 'CLIENTE UNO', 'B95000001', 'V-1'), "
                            "(1, 2026, 1, 2, %1, %1, 0, 'CLIENTE DOS', 'A41000002', 'V-2'), "
                            "(2, 2026, 1, 1, %1, %1, 0, 'OTRA EMPRESA', 'A41000002', 'X-1')")
                 .arg(f(3, 2, 0, 0, 0)));
        // Invoice 1: sent, rejected, sent again a second later, then
        // cancelled; written out of order.
        Exec(QStringLiteral("INSERT INTO ZEVFacturasSIILog (Empresa, Ejercicio, Libro, Numero, FechaEnvio, Accion, Resultado, "
                            "Usuario) VALUES "
                            "(1, 2026, 1, 1, %2, 1, 'Coreccto. CSV: B', 5), "
                            "(1, 2026, 1, 1, %1, 0, 'Error: 1100. Valor no permitido ', 5), "
                            "(1, 2026, 1, 1, %3, 2, 'Coreccto. CSV: C', 5), "
                            "(1, 2026, 1, 2, %1, 0, 'Coreccto. CSV: D', 5), "
                            "(2, 2026, 1, 1, %4, 0, 'Coreccto. CSV: OTRA', 5)")
                 .arg(f(3, 3, 10, 0, 0), f(3, 3, 10, 0, 1), f(3, 20, 9, 15, 0), f(3, 25, 0, 0, 0)));
    }
    // The window's rows: the action and the result.
    static QStringList Filas(TkxModuleFormGrid* w)
    {
        QStringList out;
        TDataSet* ds = w->GetGridDataSet();
        if (!ds || !ds->Active()) return out;
        ds->First();
        for (; !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("Accion"))->DisplayText() + u'|' +
                       ds->FieldByName(QStringLiteral("Resultado"))->AsString();
        ds->First();
        return out;
    }
    // The history of an invoice as the database orders it, newest first.
    QStringList Esperadas(int numero)
    {
        QStringList out;
        const QStringList nombres = {QStringLiteral("Alta"), QString::fromUtf8("Modificación"), QString::fromUtf8("Anulación")};
        for (const QString& r : Rows(QStringLiteral("SELECT Accion, Resultado FROM ZEVFacturasSIILog WHERE Empresa = 1 AND "
                                                    "Ejercicio = 2026 AND Libro = 1 AND Numero = %1 ORDER BY FechaEnvio DESC")
                                         .arg(numero))) {
            const QStringList c = r.split(u'|');
            out << nombres.value(c[0].toInt()) + u'|' + c.mid(1).join(u'|');
        }
        return out;
    }
    tax::TqzZEV561LS* Abrir(QObject* caller, const Variant& clave)
    {
        auto* w = dynamic_cast<tax::TqzZEV561LS*>(CreateModule(QStringLiteral("TqzZEV561LS"), caller));
        if (!w) return nullptr;
        if (!clave.IsEmpty()) {
            w->Link().InputValue = clave;
            w->Link().SetInputKind(QStringLiteral("PK"));
        }
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
};

Variant Clave(int numero) { return Variant(VariantList{Variant(2026), Variant(1), Variant(numero)}); }

TEST_F(HistoricoSII, ListsTheInvoicesSubmissionsNewestFirstWhoeverOpensIt)
{
    ASSERT_EQ(Esperadas(1).size(), 3);
    // By key: the window's own invoice.
    QPointer<tax::TqzZEV561LS> w = Abrir(nullptr, Clave(1));
    ASSERT_TRUE(w);
    EXPECT_EQ(Filas(w), Esperadas(1));
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Log de Registro en SII"))) << w->windowTitle().toStdString();
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("V-1"))) << w->windowTitle().toStdString();
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("CLIENTE UNO"))) << w->windowTitle().toStdString();
    Screenshot(QStringLiteral("ZEV561LS_historico_factura"), {QStringLiteral("Coreccto. CSV: C")});
    w->close();
    FlushDeletes();

    // Following a caller's component: its invoice now, and the next one
    // when the caller moves.
    auto* cab = CreateDataComponent<accounting::TdcZEVFacturasCab>(main.get(), conn.get());
    cab->SetEmitidas(true);
    ASSERT_TRUE(cab->SelectByPK(Clave(2)));
    w = Abrir(cab, Variant());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->dcCab, cab);
    EXPECT_EQ(Filas(w), Esperadas(2));
    ASSERT_TRUE(cab->SelectByPK(Clave(1)));
    QApplication::processEvents();
    EXPECT_EQ(Filas(w), Esperadas(1));
    w->close();
    FlushDeletes();
    // The caller's component outlives the window.
    EXPECT_TRUE(cab->GetActive());
}

TEST_F(HistoricoSII, TheHistoryCannotBeChangedFromTheWindow)
{
    QPointer<tax::TqzZEV561LS> w = Abrir(nullptr, Clave(1));
    ASSERT_TRUE(w);
    w->activateWindow();
    TkxDBGrid* grid = w->Grid();
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    const QString sql = QStringLiteral("SELECT Empresa, Numero, FechaEnvio, Accion, Resultado, Usuario FROM ZEVFacturasSIILog "
                                       "ORDER BY Empresa, Numero, FechaEnvio");
    const QStringList antes = Rows(sql);
    // New, edit, delete and typing over a cell, as a user would.
    const struct {
        const char* caso;
        std::function<void()> teclas;
    } casos[] = {
        {"Ctrl+N", [grid] { QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier); }},
        {"Insert", [grid] { QTest::keyClick(grid, Qt::Key_Insert); }},
        {"Ctrl+M", [grid] { QTest::keyClick(grid, Qt::Key_M, Qt::ControlModifier); }},
        {"typing", [grid] { QTest::keyClicks(grid, QStringLiteral("xyz")); QTest::keyClick(grid, Qt::Key_Return); }},
        {"Ctrl+Delete", [grid] { QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier); }},
        {"Delete", [grid] { QTest::keyClick(grid, Qt::Key_Delete); }},
        {"Ctrl+G", [grid] { QTest::keyClick(grid, Qt::Key_G, Qt::ControlModifier); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        c.teclas();
        QApplication::processEvents();
        EXPECT_EQ(w->GetGridDataSet()->State(), TDataSetState::Browse);
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
        asked.clear();
        EXPECT_EQ(Rows(sql), antes);
        EXPECT_EQ(Filas(w), Esperadas(1));
    }
    w->close();
}

TEST_F(HistoricoSII, NavigatingMovesTheInvoiceAndBeepsAtTheEnd)
{
    QPointer<tax::TqzZEV561LS> w = Abrir(nullptr, Clave(1));
    ASSERT_TRUE(w);
    const int pitidos = WarningBeeps();
    // Kinds of TkxModuleDBForm::ExecuteCommand: 7 first, 8 prior, 9 next, 10 last.
    const struct {
        int orden;
        int numero;
        int pitidos;
    } pasos[] = {{9, 2, 0}, {9, 2, 1}, {7, 1, 1}, {8, 1, 2}, {10, 2, 2}};
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.orden);
        w->ExecuteCommand(static_cast<uint8_t>(p.orden));
        QApplication::processEvents();
        EXPECT_EQ(w->dcCab->FieldByName(QStringLiteral("Numero"))->AsInteger(), p.numero);
        EXPECT_EQ(Filas(w), Esperadas(p.numero));
        EXPECT_EQ(WarningBeeps() - pitidos, p.pitidos);
    }
    w->close();
}

} // namespace

