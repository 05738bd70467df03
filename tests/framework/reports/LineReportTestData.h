// Small data sets and readers shared by the line-report tests.
#pragma once

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"
#include "framework/reports/ReportEngine.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace linereporttest {

// A memory dataset of sales lines: Zona, Cliente, Importe (money),
// Unidades (integer), Peso (float), Fecha (date).
struct TSale {
    QString Zona, Cliente;
    Money Importe;
    int Unidades = 0;
    double Peso = 0;
    QDate Fecha;
};

inline TkxMemoryDataSet* MakeSales(QObject* owner, const std::vector<TSale>& rows)
{
    auto* ds = new TkxMemoryDataSet(owner);
    auto add = [ds](const char* name, TFieldType type, int size = 0) {
        TField* f = CreateDefaultField(ds, type);
        f->SetFieldName(QString::fromLatin1(name));
        if (size) f->SetSize(size);
        f->SetDataSet(ds);
    };
    add("Zona", TFieldType::String, 10);
    add("Cliente", TFieldType::String, 20);
    add("Importe", TFieldType::BCD);
    add("Unidades", TFieldType::Integer);
    add("Peso", TFieldType::Float);
    add("Fecha", TFieldType::Date);
    ds->Open();
    for (const TSale& s : rows) {
        ds->Append();
        ds->FieldByName(QStringLiteral("Zona"))->SetValue(s.Zona);
        ds->FieldByName(QStringLiteral("Cliente"))->SetValue(s.Cliente);
        ds->FieldByName(QStringLiteral("Importe"))->SetValue(s.Importe);
        ds->FieldByName(QStringLiteral("Unidades"))->SetValue(s.Unidades);
        ds->FieldByName(QStringLiteral("Peso"))->SetValue(s.Peso);
        if (s.Fecha.isValid()) ds->FieldByName(QStringLiteral("Fecha"))->SetValue(s.Fecha);
        ds->Post();
    }
    return ds;
}

inline Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

inline TLineReportCol* AddCol(TCustomLineReport& r, const char* name, const char* field, int width,
                              TLineSummaryOperation summary = TLineSummaryOperation::soNone)
{
    TLineReportCol* c = r.AddColumn();
    c->Name = QString::fromLatin1(name);
    c->SetFieldName(QString::fromLatin1(field));
    c->SetWidth(width);
    c->Summary = summary;
    return c;
}

// A group band on Zona with a footer at level sl1 and, when asked, the end
// band "TOTALES".
inline void AddZonaBands(TCustomLineReport& r, bool totals = true)
{
    TLineReportBand* h = r.AddBand();
    h->Name = QStringLiteral("GZona");
    h->GroupBy = QStringLiteral("Zona");
    h->GroupByShow = QStringLiteral("Zona");
    h->FooterBand = QStringLiteral("FZona");
    TLineReportBand* f = r.AddBand();
    f->Name = QStringLiteral("FZona");
    f->SetStyle(TLineBandStyle::bsSummary);
    f->SummaryLevel = TLineSummaryLevel::sl1;
    if (totals) {
        TLineReportBand* t = r.AddBand();
        t->Name = QStringLiteral("Totales");
        t->Caption = QStringLiteral("TOTALES");
        t->SetStyle(TLineBandStyle::bsSummaryEndReport);
        t->UnderlineStyle = TReportEngineUnderlineStyle::usTotal;
    }
}

// The caption of a footer of level sl1 under a header text with n lines.
inline QString Footer1(const QString& header, int n)
{
    return QStringLiteral("  ") + header + QStringLiteral(" (%1)  ").arg(n) + QString(8, u' ') + QString(50, u'.');
}
inline QString Footer2(const QString& header, int n)
{
    return QStringLiteral("  ") + header + QStringLiteral(" (%1)  ").arg(n) + QString(14, u' ') + QString(20, u'.');
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a text file written with CR LF line ends (UTF-8).
inline QStringList TextLines(const QString& path)
{
    QString text = QString::fromUtf8(ReadAll(path));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Runs a program; its standard output, or a test failure when it cannot
// run or fails (a missing reader is a failure, never a skip).
inline QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << program.toStdString() << " cannot be started: install it (scripts/setup-deps.sh)";
        return QString();
    }
    p.waitForFinished(300000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The cells of an .xlsx read back by openpyxl: one line per row of each
// sheet, "sheet|row|A|B|...", cells as openpyxl gives them (None for
// empty ones); only rows up to maxRow of every sheet. Debian's own Python
// reads it, where python3-openpyxl installs.
inline QStringList XlsxRows(const QString& path, int maxRow = 1000)
{
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "for ws in wb.worksheets:\n"
        "    for i, row in enumerate(ws.iter_rows(min_row=1, max_row=int(sys.argv[2]), values_only=True), 1):\n"
        "        print(ws.title + '|' + str(i) + '|' + '|'.join(repr(v) for v in row))\n");
    const QString out = RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path, QString::number(maxRow)});
    QStringList lines = out.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace linereporttest
