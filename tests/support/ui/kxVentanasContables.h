// The main window the tests of the accounting windows open them in, and
// what they read and do on them as a user would: the list and the search box of "Plan Contable", the rows of
// "Saldos Mensuales", the filters, lines and grouping of "Detalle Saldo",
// and its report shown and closed.
#pragma once

#include "accounting/accountingSchema.h"
#include "accounting/ui/accountingUiLibrary.h"
#include "accounting/ui/qzZEV500.h"
#include "accounting/ui/qzZEV511S.h"
#include "accounting/ui/qzZEV541D.h"
#include "framework/reports/ReportEngine.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/data/kxDataSet.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/ui/kxTestMainWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// The main window over the masters', portfolio's and accounting's tables,
// with the accounting windows registered; company 1 keeps a chart of 5
// levels and 8-character sub-accounts. The company's parameters are put
// back after each test.
class TkxVentanasContablesTest : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        return masters::MastersTables() + portfolio::PortfolioTables() + accounting::AccountingTables();
    }
    TkxLibraryList Libraries() const override { return {&accounting::UiLibrary()}; }
    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.ContableNivelesPC = 5;
        r.ContableSubcuentasLong = 8;
    }
    void TearDown() override
    {
        TkxMainWindowTest::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
    }

private:
    masters::TqzRegistroEmpresaActiva savedRegistro;
};

// The chart's list, code by code; the account selected stays so.
inline QStringList KxCuentasListadas(accounting::TqzZEV500* w)
{
    QStringList out;
    TDataSet* ds = w->ListDataSet();
    if (!ds || !ds->Active()) return out;
    const QString actual = w->CuentaSeleccionada();
    for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QStringLiteral("Cuenta"))->AsString().trimmed();
    w->IrACuenta(actual);
    return out;
}

// Types the text into the chart's search box key by key and pauses past
// the type-ahead's delay.
inline void KxTeclearBusqueda(accounting::TqzZEV500* w, const QString& text)
{
    w->edtTexto->setFocus();
    w->edtTexto->clear();
    QTest::keyClicks(w->edtTexto, text);
    QTest::qWait(400);
}

// The rows of the grid as the user reads them, cells joined by "|".
inline QStringList KxFilasSaldosMensuales(accounting::TqzZEV511S* w)
{
    QStringList out;
    QAbstractItemModel* m = w->Grid()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
        out << cells.join(u'|');
    }
    return out;
}

inline QString KxFiltroDetalleSaldo(accounting::TqzZEV541D* d, const char* tabla, const char* campo)
{
    const TkxQueryFilter* f = d->report->Filters.Find(QLatin1String(tabla), QLatin1String(campo));
    return f ? f->Expression : QStringLiteral("<none>");
}

// The drill-down's report shown on the screen, line by line: "D" for a
// line of the journal, "G" and its text for a group heading, "T" and its
// text for a total; then account, debit, credit and the running balance
// as shown.
inline QStringList KxLineasDetalleSaldo(accounting::TqrZEVBalancesDrillDown* report)
{
    QStringList out;
    TLineReport* e = report->Engine();
    if (!e || !e->DataTable()) return {QStringLiteral("<no report on screen>")};
    TLineReportTable* t = e->DataTable();
    const int kind = t->FieldByName(QStringLiteral("#LT"))->Index();
    const int text = t->FieldByName(QStringLiteral("#BT"))->Index();
    QList<TLineReportCol*> cols;
    for (const char* name : {"ZEVAsientosLin_Cuenta", "ZEVAsientosLin_Debe", "ZEVAsientosLin_Haber", "_Saldo"})
        for (TLineReportCol* c : e->VisibleColumns())
            if (c->Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) cols << c;
    for (int r = 0; r < t->RecordCount(); ++r) {
        const TRowValues& row = t->RecordValues(r);
        const int k = static_cast<int>(row.at(kind).ToInt64());
        if (k == 1) continue;
        QStringList cells;
        for (TLineReportCol* c : cols) {
            const Variant& v = row.at(t->FieldByName(c->DataFieldName())->Index());
            cells << (v.IsEmpty() ? QString() : c->ValueText(v, k == 2).trimmed());
        }
        QString banda;
        if (k == 2 && e->TextTable() && !row.at(text).IsEmpty()) {
            const int id = static_cast<int>(row.at(text).ToInt64());
            if (id >= 1 && id <= e->TextTable()->RecordCount())
                banda = e->TextTable()->RecordValues(id - 1).at(3).ToString().section(QStringLiteral(" ("), 0, 0).trimmed();
        }
        const bool empty = std::all_of(cells.begin(), cells.end(), [](const QString& c) { return c.isEmpty(); });
        if (k == 0) out << QStringLiteral("D|") + cells.join(u'|');
        else if (empty) out << QStringLiteral("G|") + banda;
        else out << QStringLiteral("T|") + banda + cells.join(u'|');
    }
    return out;
}

// Types the filter rows of the drill-down's sheet as the user does.
inline void KxFiltrarDetalleSaldo(accounting::TqzZEV541D* d, const QString& cuenta, const QString& ejercicio, const QString& mes)
{
    const QMap<QString, QString> textos = {{QStringLiteral("ZEVCuentas.Cuenta"), cuenta},
                                           {QStringLiteral("ZEVAsientosCab.Ejercicio"), ejercicio},
                                           {QStringLiteral("ZEVAsientosCab.Mes"), mes}};
    int puestos = 0;
    std::function<void(TkxDataSheetNode*)> recorrer = [&](TkxDataSheetNode* n) {
        for (int i = 0; i < n->ChildCount(); ++i) {
            TkxDataSheetNode* c = n->Child(i);
            if (const TkxQueryFilter* f = FilterOfRow(c)) {
                const QString nombre = f->TableName + u'.' + f->FieldName;
                if (textos.contains(nombre)) {
                    c->SetText(textos.value(nombre));
                    ++puestos;
                }
            }
            recorrer(c);
        }
    };
    recorrer(d->OptionSheet->Root());
    EXPECT_EQ(puestos, 3);
}

// The lines grouped by account, as the design window leaves them.
inline void KxAgruparDetallePorCuenta(accounting::TqrZEVBalancesDrillDown* r)
{
    r->GroupBy.Clear();
    r->GroupByShow.Clear();
    r->GroupBy.Add(QStringLiteral("ZEVAsientosLin"), QStringLiteral("Cuenta"));
    r->GroupByShow.Add(QStringLiteral("ZEVAsientosLin"), QStringLiteral("Cuenta"));
    r->GroupByShow.Add(QStringLiteral("ZEVCuentas"), QStringLiteral("Titulo"));
    r->GetOrder().Clear();
    r->GetOrder().Add(QStringLiteral("ZEVAsientosLin"), QStringLiteral("Cuenta"));
    r->GetOrder().Add(QStringLiteral("ZEVAsientosCab"), QStringLiteral("Fecha"));
    r->GetOrder().Add(QStringLiteral("ZEVAsientosCab"), QStringLiteral("Numero"));
    r->GetOrder().Add(QStringLiteral("ZEVAsientosLin"), QStringLiteral("Linea"));
}

inline void KxVerDetalleSaldo(accounting::TqzZEV541D* d)
{
    d->StartRun(int(TkxLineReportOutput::lroScreen));
    QApplication::processEvents();
}

inline void KxCerrarVistaDetalleSaldo(accounting::TqzZEV541D* d)
{
    if (QObject* p = d->report->Preview()) delete p;
    QApplication::processEvents();
}
