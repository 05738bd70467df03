/*
 * Prints a period's VAT summary: the company, then the totals of the input and output VAT books,
 * one after the other. The page design is built as text from small helpers, and its bands refer by
 * name to the data sets registered in the constructor. The period must be set before a run,
 * because AfterOpenQuery computes both books from it. AcceptRecord then writes the period into the
 * report's variables and selects the company, which the heading reads.
 */
#include "tax/ui/qzZEV568R.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ui/kxDesignReportText.h"
#include "masters/dmEmpresa.h"
#include "tax/qzZEVTotalesFacturas.h"

namespace tax {

namespace qzZEV568R {

namespace {

const QString kCopiasR = QStringLiteral("Copias");
const QString kPeriodoR = QStringLiteral("Periodo");

// A money or rate field, right-justified.
QString CifraResumen(const char* name, int left, int width, const char* dataSet, const char* field)
{
    // Works by swapping the exact WordWrap line that KxDesignDBText writes. If that line's text or
    // indentation changed, nothing would be replaced and the figures would lose their right
    // alignment.
    return KxDesignDBText(name, left, 0, width, dataSet, field)
        .replace(QStringLiteral("        WordWrap = True\r\n"), QStringLiteral("        Alignment = taRightJustify\r\n"));
}

// A heading: bold, right-justified over a figure's column.
QString TituloResumen(const char* name, int left, int top, int width, const QString& caption, bool derecha)
{
    QString t = KxDesignLabel(name, left, top, width, caption);
    const QString caption0 = QStringLiteral("        Caption =");
    // The extra properties are inserted just before the Caption line, which is found by its exact
    // text. AutoSize goes off for right-justified heads, so they keep the column's full width and
    // end where the figures end.
    t.replace(caption0, (derecha ? QStringLiteral("        Alignment = taRightJustify\r\n        AutoSize = False\r\n")
                                 : QString()) +
                            QStringLiteral("        Font.Style = [fsBold]\r\n") + caption0);
    return t;
}

// The book's title and column heads (a band over the company's one row),
// then a band over the book's totals with their columns.
QString LibroResumen(const char* libro, const QString& titulo)
{
    struct TColumna {
        const char* campo;
        const char* titulo;
        int izquierda, ancho;
    };
    // Left edge and width are shared by heading and figure, which keeps them in line. The columns
    // must not overlap: Base runs from 180 to 264 and Cuota IVA starts at 268, while the last one
    // ends at 642.
    static const TColumna columnas[] = {
        {"PorcIVA", "% IVA", 0, 40},        {"TipoNombre", "Tipo", 46, 130},      {"Base", "Base", 180, 84},
        {"CuotaIVA", "Cuota IVA", 268, 74}, {"PorcRE", "% RE", 346, 44},          {"CuotaRE", "Cuota RE", 394, 70},
        {"TotalCuotas", "Total Cuotas", 468, 96}, {"Total", "Total", 568, 74},
    };
    const QByteArray n(libro);
    // The book's name is part of every object name, so the two books can share one page without
    // clashes. A head puts the field last, as in qrTCalculoIVASoportadoBase, and its figure puts
    // it before the book, as in qrBaseCalculoIVASoportado.
    const auto nombre = [&n](const char* pieza) { return QByteArray("qr") + pieza + n; };
    QString cabecera = TituloResumen(nombre("Libro").constData(), 0, 8, 400, titulo, false);
    QString filas;
    for (const TColumna& c : columnas) {
        // All columns are figures except TipoNombre, which is text and keeps the left alignment
        // and word wrap.
        const bool cifra = qstrcmp(c.campo, "TipoNombre") != 0;
        cabecera += TituloResumen(nombre("T").append(c.campo).constData(), c.izquierda, 30, c.ancho, QString::fromUtf8(c.titulo), cifra);
        filas += cifra ? CifraResumen(nombre(c.campo).constData(), c.izquierda, c.ancho, libro, c.campo)
                       : KxDesignDBText(nombre(c.campo).constData(), c.izquierda, 0, c.ancho, libro, c.campo);
    }
    // The heads hang on the company's data set so that they print once per book; placed in the
    // rows' band they would repeat on every line. The book's name is filled in before the heads
    // are joined, so their percent signs are not part of the replacement.
    return QStringLiteral("    object Titulos%1: TkxQRSubDetail\r\n      Height = 52\r\n      DataSet = dcEmpresa\r\n"
                          "      DataSetName = 'dcEmpresa'\r\n")
               .arg(QString::fromLatin1(libro)) +
           cabecera + QStringLiteral("    end\r\n") +
           QStringLiteral("    object Filas%1: TkxQRSubDetail\r\n      Height = 18\r\n      DataSet = %1\r\n      DataSetName = '%1'\r\n")
               .arg(QString::fromLatin1(libro)) +
           filas + QStringLiteral("    end\r\n");
}

} // namespace

QString DisenoResumenIVA()
{
    QString cabecera;
    cabecera += TituloResumen("qrTitulo", 0, 0, 400, QStringLiteral("RESUMEN IVA"), false);
    cabecera += KxDesignDBText("qrNombre", 0, 24, 400, "dcEmpresa", "Nombre");
    cabecera += KxDesignDBText("qrNIF", 420, 24, 200, "dcEmpresa", "NIF");
    cabecera += KxDesignLabel("qrPeriodoT", 0, 48, 80, QStringLiteral("Periodo:"));
    // The period is not a field of the company; it comes from the report variable that
    // DefineVariables creates and AcceptRecord fills.
    cabecera += KxDesignDBText("qrPeriodo", 80, 48, 400, "VarsDataSet", "Periodo");
    QString t = QStringLiteral("object ResumenIVA_Form: TkxDesignReport\r\n  object Report: TkxQuickReport\r\n"
                               "    Page.PaperSize = A4\r\n    Page.LeftMargin = 20\r\n    Page.TopMargin = 20\r\n"
                               "    Page.RightMargin = 20\r\n    Page.BottomMargin = 20\r\n"
                               "    object Cabecera: TkxQRBand\r\n      Height = 72\r\n      BandType = rbDetail\r\n");
    t += cabecera + QStringLiteral("    end\r\n");
    t += LibroResumen("CalculoIVASoportado", QStringLiteral("IVA SOPORTADO"));
    t += LibroResumen("CalculoIVARepercutido", QStringLiteral("IVA REPERCUTIDO"));
    t += QStringLiteral("  end\r\n");
    // Declares the data sets that the bands name. A book added above needs its entry here and its
    // data set in the constructor.
    for (const char* ds : {"dcEmpresa", "CalculoIVASoportado", "CalculoIVARepercutido"})
        t += QStringLiteral("  object %1: TkxDesignDataSet\r\n  end\r\n").arg(QString::fromLatin1(ds));
    return t + QStringLiteral("end\r\n");
}

TqrResumenIVA::TqrResumenIVA(QObject* owner, TkxConnection* connection) : TkxQueryPageReport(owner)
{
    ReportName = QStringLiteral("Resumen IVA");
    DesignAllowed = true;
    Layout = DisenoResumenIVA();
    dcEmpresa = CreateDataComponent<masters::TdcEmpresa>(this, connection, QStringLiteral("dcEmpresa"));
    Soportado = new TNURTotalesFacturaIVASoportado(this, connection);
    Repercutido = new TNURTotalesFacturaIVARepercutido(this, connection);
    GetSources().Add(dcEmpresa);
    // The company's ID is the key handed to AcceptRecord.
    GetResultFields().Add(QStringLiteral("Empresa"), QStringLiteral("ID"));
    DataSets.Add(dcEmpresa->Query());
    DataSets.Add(Soportado->DataSet());
    DataSets.Add(Repercutido->DataSet());
    Options.Add(QStringLiteral("Copias"), kCopiasR, ifInteger)->SetValue(Variant(1));
}

TqrResumenIVA::~TqrResumenIVA() = default;

void TqrResumenIVA::DefineVariables(TkxMemoryDataComponent* vars) { vars->AddStringField(kPeriodoR, 255); }

void TqrResumenIVA::BeforeExecute() { ApplyCopiesOption(kCopiasR); }

void TqrResumenIVA::DefineQuery(TkxQueryMaker* maker)
{
    // The current company only.
    maker->Filters.Add(QStringLiteral("Empresa"), QStringLiteral("ID"))->Expression = QString::number(CurrentCompany());
}

// Fills both books once the query is open, before their bands have to print rows. Each run
// computes them again for the period held at that moment.
void TqrResumenIVA::AfterOpenQuery(TkxQueryMaker* maker)
{
    Q_UNUSED(maker);
    Soportado->Calcular(m_periodo, true);
    Repercutido->Calcular(m_periodo, true);
}

// Skips a null key, taken alone or from the first place of an array, and a company that cannot be
// selected. Later copies return early and reuse the variables and the company row left by the
// first.
void TqrResumenIVA::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    Q_UNUSED(copies);
    const Variant id = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    skip = id.IsNull();
    if (skip || currentCopy > 1) return;
    if (TkxMemoryDataSet* vars = VarsDataSet(); vars && vars->Active()) {
        // A field can only be written while the data set is being edited. Edit is called just from
        // the browsing state, so a row already being edited or inserted is carried on with.
        if (vars->State() == TDataSetState::Browse) vars->Edit();
        vars->FieldByName(kPeriodoR)->SetAsString(PeriodNameToDateRangeText(m_periodo));
        vars->Post();
    }
    skip = !dcEmpresa->SelectByPK(id);
}

} // namespace qzZEV568R

void TqzZEV568R::mfOnCreate()
{
    SetTitle(QStringLiteral("Imprimir Resumen IVA"));
    // The connection leaves its smart pointer here and so survives this statement; the window is
    // passed as owner to both the connection and the report.
    report = new qzZEV568R::TqrResumenIVA(this, CreateFormsConnection(this).release());
    SetReport(report);
}

} // namespace tax
