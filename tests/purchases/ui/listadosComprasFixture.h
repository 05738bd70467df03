// The stage of the tests of the purchase listings, journals and statistics,
// once per backend: the purchases windows' stage with the reports' tables,
// the program's connections pointed at the test database (each report
// opens its own), amounts shown as "#,##0.00", and the reading of a run to
// the screen from the engine's lines as they show.
#pragma once

#include "framework/reports/ReportEngine.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "purchasesWindowsFixture.h"
#include "support/kxTestConnection.h"

#include <QApplication>

// A run's lines: "D" a line, "T" a total, then the cells as they show,
// joined by "|"; the group headers and empty totals left out.
inline QStringList LineasInforme(TLineReport& e)
{
    TLineReportTable* t = e.DataTable();
    const int kind = t->FieldByName(QStringLiteral("#LT"))->Index();
    QStringList out;
    for (int r = 0; r < t->RecordCount(); ++r) {
        const TRowValues& row = t->RecordValues(r);
        const int k = static_cast<int>(row.at(kind).ToInt64());
        if (k == 1) continue;
        QStringList cells;
        for (TLineReportCol* c : e.VisibleColumns()) {
            const Variant& v = row.at(t->FieldByName(c->DataFieldName())->Index());
            cells << (v.IsEmpty() ? QString() : c->ValueText(v, k == 2).trimmed());
        }
        if (k != 0 && cells.join(QString()).isEmpty()) continue;
        out << (k == 0 ? QStringLiteral("D|") : QStringLiteral("T|")) + cells.join(u'|');
    }
    return out;
}

class ListadosCompras : public PurchasesWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        PurchasesWindows::MoreTables(c);
        CreateTables(c, FrameworkReportsTables());
    }
    QString MoreTablesName() const override { return PurchasesWindows::MoreTablesName() + QStringLiteral(" ListadosCompras"); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        KxPointSettingsAtTestDatabase(db);
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00");
        masters::RegistroEmpresaActiva().FmtMargen = QStringLiteral("#,##0.00");
        masters::RegistroEmpresaActiva().Decimales = 2;
    }
    template <class W>
    W* Ventana(const char* clase)
    {
        auto* w = dynamic_cast<W*>(CreateModule(QString::fromLatin1(clase)));
        if (!w) return nullptr;
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // The report run to the screen: the engine, or none.
    TLineReport* Correr(TkxModuleLinesReport* w)
    {
        asked.clear();
        w->StartRun(int(TkxLineReportOutput::lroScreen));
        QApplication::processEvents();
        TLineReport* e = w->Report()->Engine();
        return e && e->DataTable() ? e : nullptr;
    }
    QStringList Ver(TkxModuleLinesReport* w)
    {
        TLineReport* e = Correr(w);
        if (!e) return {QStringLiteral("<no report> ") + asked.join(u'|')};
        return LineasInforme(*e);
    }
    // The names of the run's columns, in order.
    static QStringList Columnas(const TLineReport* e)
    {
        QStringList l;
        for (TLineReportCol* c : e->VisibleColumns()) l << c->Name;
        return l;
    }
    static TLineReportCol* Columna(const TLineReport* e, const QString& nombre)
    {
        for (TLineReportCol* c : e->VisibleColumns())
            if (c->Name == nombre) return c;
        return nullptr;
    }
    void CerrarVista(TkxModuleLinesReport* w)
    {
        if (QueryLineReportHooks().ClosePreview && w->Report()->Preview()) QueryLineReportHooks().ClosePreview(w->Report()->Preview());
        QApplication::processEvents();
    }
    // A money amount as the reports show it: two decimals, a comma.
    static QString Importe(const QString& sqlValue)
    {
        const std::optional<Money> m = Money::FromSqlText(sqlValue);
        return m ? QString::number(m->ToDouble(), 'f', 2).replace(u'.', u',') : QStringLiteral("<") + sqlValue + u'>';
    }
};
