/*
 * Prints the statement shown in a grid, or exports it to Excel, for a period chosen in an options
 * form. Ejecutar creates the form by class name, hands it the grid, caption, period and output,
 * and shows it modally; Execute then calls Generar. Generar asks for the printer or file, copies
 * the grid's fonts and columns into a line report, and has the period's rows and totals
 * calculated. The report engine pulls the lines through three callbacks that share a small state
 * machine and move the grid's own data set, whose position is put back afterwards.
 */
#include "framework/reports/ui/kxModulExtracto.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ReportEngine.h"
#include "framework/reports/ui/kxReportFileNames.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kP2Periodo = QStringLiteral("Periodo");
const QString kP2SaldoAnterior = QStringLiteral("SALDO ANTERIOR .......");
const QString kP2Total = QStringLiteral("TOTAL .......");

// Float is left out on purpose of the callers: it has its own contents type and setter, and takes
// no display format from the field.
bool P2Importe(TFieldType t) { return t == TFieldType::Currency || t == TFieldType::BCD; }

} // namespace

TkxModuleExtracto::~TkxModuleExtracto() = default;

TkxModuleExtracto::TDialogos& TkxModuleExtracto::Dialogos()
{
    // One set of functions shared by all the forms. A function left unassigned makes Generar fall
    // back to its usual dialog or action.
    static TDialogos dialogos;
    return dialogos;
}

void TkxModuleExtracto::Ejecutar(const QString& clase, QWidget* parent, TkxCustomDBGrid* grid, const QString& caption,
                                 const QString& periodo, int salida)
{
    auto* w = dynamic_cast<TkxModuleExtracto*>(CreateModule(clase, parent));
    // A class name that does not give a TkxModuleExtracto ends here without a message.
    if (!w) return;
    // The form is freed on both ways out, and an error still reaches the caller. SetPeriodo needs
    // the option that mfOnCreate adds, so the form must have been set up by now.
    try {
        w->SetGrid(grid);
        w->SetCaption(caption);
        w->SetPeriodo(periodo);
        w->SetSalida(salida);
        w->ShowModuleModal();
    } catch (...) {
        FreeModule(w);
        throw;
    }
    FreeModule(w);
}

void TkxModuleExtracto::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Imprimir Extracto"));
    // The option's key is kP2Periodo, by which SetPeriodo and Periodo find it again.
    TkxDataSheetNode* periodo = OptionSheet->Add(QStringLiteral("Periodo"), kP2Periodo, ntString);
    GetPeriodNames(periodo->Items());
    TkxDataSheet* sheet = OptionSheet;
    periodo->OnButtonClick = [sheet](TkxDataSheetNode* n) { sheet->PickDateRange(n); };
}

void TkxModuleExtracto::SetGrid(TkxCustomDBGrid* grid) { m_grid = grid; }

void TkxModuleExtracto::SetPeriodo(const QString& periodo)
{
    OptionSheet->NodeByName(kP2Periodo)->SetValue(Variant(periodo));
}

QString TkxModuleExtracto::Periodo() const
{
    // Stores a value still being typed; without this the period read below could be the one before
    // the edit.
    OptionSheet->PostEditValue();
    return OptionSheet->NodeByName(kP2Periodo)->GetValue().ToString();
}

void TkxModuleExtracto::SetSalida(int salida)
{
    m_salida = salida;
    // Any value other than kExtractoSalidaExcel counts as printing, here and in Generar.
    SetTitle(salida == kExtractoSalidaExcel ? QStringLiteral("Exportar Extracto a Excel")
                                            : QStringLiteral("Imprimir Extracto"));
}

TLineReport* TkxModuleExtracto::Report() const { return m_report.get(); }

// A subclass returns true when it has dealt with the cell itself, and Generar then leaves that
// cell alone. The int is the row's position in the data set counted from 0, not its place within
// the period.
bool TkxModuleExtracto::CeldaPropia(const TField*, int, TLineReportCol*) { return false; }

void TkxModuleExtracto::Execute()
{
    Generar();
    SetModalResult(mrOk);
}

void TkxModuleExtracto::Generar()
{
    // The previous report goes first, so with no grid or no open data set Report() gives nullptr
    // rather than an old result.
    m_report.reset();
    if (!m_grid) return;
    TDataSet* ds = m_grid->DataSet();
    if (!ds || !ds->Active()) return;
    m_report = std::make_unique<TLineReport>();
    TLineReport* report = m_report.get();
    const bool excel = m_salida == kExtractoSalidaExcel;
    report->SetOutput(excel ? TLineReportOutput::roXLS : TLineReportOutput::roPrinter);
    report->ReportTitle = m_caption;
    // The data set belongs to the grid and must stay open after the report.
    report->CloseDataSetAtEnd = false;

    // 1. The printer dialog, or the file of the workbook.
    if (!excel) {
        // The engine must not ask for the printer itself, because it is asked for here. A function
        // in Dialogos goes before the general hook; with neither assigned, printing goes on
        // without a dialog.
        report->AskPrinterSetup = false;
        const auto& impresora = Dialogos().Impresora ? Dialogos().Impresora : LineReportUiHooks().PrinterSetup;
        if (impresora && !impresora(*report)) return;
    } else {
        TkxApplicationRegistry clave(kxModulLinesReport::ExportKey);
        TkxReportFileDialog dlg;
        dlg.Title = kxModulLinesReport::ExportTitle;
        // The dialog opens in the folder of the last export, which is written back below once a
        // file has been chosen.
        dlg.Folder = clave.ReadString(kxModulLinesReport::FolderValue);
        dlg.ProposedName = kxReportFileNames::ProposedName(m_caption, QStringLiteral(".xlsx"));
        dlg.DefaultExtension = QStringLiteral(".xlsx");
        dlg.Filter = QStringLiteral("Excel (*.xlsx)");
        const bool ok = Dialogos().GuardarComo ? Dialogos().GuardarComo(dlg) : ReportSaveFileDialog(this, dlg);
        if (!ok || dlg.FileName.trimmed().isEmpty()) return;
        QString archivo = dlg.FileName;
        // A name typed without an extension gets one: "Extracto" becomes "Extracto.xlsx". A name
        // that has an extension keeps it.
        if (QFileInfo(archivo).suffix().isEmpty()) archivo += QStringLiteral(".xlsx");
        clave.WriteString(kxModulLinesReport::FolderValue, QFileInfo(archivo).absolutePath());
        report->ExportFileSettings.SetFileName(archivo);
        report->ExportFileSettings.AskFileName = false;
    }

    // 2. Fonts.
    report->Font = ReportFontOf(m_grid->GridFont(), m_grid->palette().color(QPalette::Text));
    report->FontTitleCols = ReportFontOf(m_grid->TitleFont(), m_grid->palette().color(QPalette::ButtonText));

    // 3. Titles.
    TLineReportTitle* empresa = report->AddTitle();
    empresa->Caption = QString::number(Session().CurrentCompany) + QStringLiteral(" - ") + Session().CurrentCompanyName;
    empresa->ShowDate = true;
    empresa->ShowPageNumber = true;
    TLineReportTitle* usuario = report->AddTitle();
    usuario->Caption = Session().CurrentUserLogin;
    usuario->Alignment = TReportAlignment::Right;
    TLineReportTitle* titulo = report->AddTitle();
    titulo->Caption = m_caption;
    titulo->Alignment = TReportAlignment::Left;
    titulo->SetFont(report->FontTitleCols);

    // 4. Columns: each grid column bound to a field, in grid order.
    struct TColumnaP2 {
        TLineReportCol* Col;
        TField* Field;
    };
    std::vector<TColumnaP2> columnas;
    // A colour the grid gives itself (the column's base, the titles' fixed
    // colour) is no colour set on the column.
    const QColor fondo = m_grid->palette().color(QPalette::Base);
    const QColor tituloFondo =
        m_grid->FixedColor().isValid() ? m_grid->FixedColor() : m_grid->palette().color(QPalette::Button);
    const QList<TkxGridColumnSettings> ajustes = std::as_const(*m_grid).Columns();
    for (const TkxGridColumnSettings& c : ajustes) {
        if (!c.Field) continue;
        TLineReportCol* col = report->AddColumn();
        col->Name = c.Field->FieldName();
        col->SetFieldName(c.Field->FieldName());
        col->SetFont(ReportFontOf(c.Font, c.FontColor));
        // The mask drops the alpha byte that QColor::rgb adds: 0xFFFFCC00 becomes 0xFFCC00. A
        // colour equal to the grid's background prints as white, so a dark theme does not end up
        // on paper.
        col->SetColor(c.Color.isValid() && c.Color != fondo ? (c.Color.rgb() & 0xFFFFFF) : clReportWhite);
        col->SetWidth(c.Width);
        col->SetAlignment(ReportAlignmentOf(c.Alignment));
        const TFieldType tipo = c.Field->DataType();
        col->SetContentsType(tipo == TFieldType::Float ? TLineContentsType::ctFloat
                             : tipo == TFieldType::Currency ? TLineContentsType::ctCurrency
                             : tipo == TFieldType::BCD      ? TLineContentsType::ctBCD
                                                            : TLineContentsType::ctString);
        if (P2Importe(tipo) && !c.Field->DisplayFormat().isEmpty()) col->SetDisplayFormat(c.Field->DisplayFormat());
        col->Title().SetAlignment(ReportAlignmentOf(c.TitleAlignment));
        col->Title().SetCaption(c.TitleCaption);
        col->Title().SetFont(ReportFontOf(c.TitleFont, c.TitleFontColor));
        if (c.TitleColor.isValid() && c.TitleColor != tituloFondo)
            col->Title().SetColor(c.TitleColor.rgb() & 0xFFFFFF);
        columnas.push_back({col, c.Field});
    }
    // Without a bound column there is nothing to print, and the report is dropped so that Report()
    // gives nullptr.
    if (columnas.empty()) {
        m_report.reset();
        return;
    }
    // Finds a report column by field name, ignoring case. It gives nullptr when the grid does not
    // show that field, so the callbacks test the result and leave that figure out.
    const auto columna = [&](const QString& nombre) -> TLineReportCol* {
        for (const TColumnaP2& c : columnas)
            if (c.Field->FieldName().compare(nombre, Qt::CaseInsensitive) == 0) return c.Col;
        return nullptr;
    };

    // 5, 6. The period, the opening balance and the rows of the period.
    QDate desde, hasta;
    KxFechasPeriodoExtracto(Periodo(), desde, hasta);
    const TkxPeriodoExtracto periodo = KxCalcularPeriodoExtracto(ds, desde, hasta, Columnas);

    // 7. Lines: 0 opening, 1 the period's rows, 2 blank, 3 total, 4 done.
    int estado = 0;
    int siguiente = 0;
    const int volver = ds->RecNo();
    // Keeps the grid from following each move of the data set. It lasts to the end of the method,
    // so the record is put back before the controls are enabled again.
    TDisableControlsScope quieto(ds);
    report->OnDataQueryEnd = [&](TCustomLineReport*, bool& fin) {
        // Leaves the rows before OnFillColumns can read past the end of Filas. A period without
        // rows passes straight from the opening line to the blank one.
        if (estado == 1 && siguiente >= periodo.Filas.size()) estado = 2;
        fin = estado >= 4;
    };
    report->OnDataGoNext = [&](TCustomLineReport*) {
        if (estado == 1) ++siguiente;
        else ++estado;
    };
    report->OnFillColumns = [&](TCustomLineReport*) {
        switch (estado) {
        case 0:
            if (TLineReportCol* c = columna(ColumnaConcepto)) c->SetAsString(kP2SaldoAnterior);
            // With no earlier balance, SaldoAnteriorVacio decides between an empty cell and the
            // calculated amount.
            if (TLineReportCol* c = columna(Columnas.Saldo); c && (periodo.HaySaldoAnterior || !SaldoAnteriorVacio))
                c->SetAsCurrency(periodo.SaldoAnterior);
            break;
        case 1: {
            const int fila = periodo.Filas.at(siguiente);
            // Filas counts rows from 0 and RecNo from 1, so row 0 is record 1. The fields read
            // below take their values from the record selected here.
            ds->SetRecNo(fila + 1);
            for (const TColumnaP2& c : columnas) {
                const TFieldType tipo = c.Field->DataType();
                if (CeldaPropia(c.Field, fila, c.Col))
                    continue;
                else if (c.Field->IsNull())
                    continue;
                else if (tipo == TFieldType::Float)
                    c.Col->SetAsFloat(c.Field->AsFloat());
                else if (P2Importe(tipo))
                    c.Col->SetAsCurrency(c.Field->AsCurrency());
                else
                    c.Col->SetAsString(c.Field->DisplayText());
            }
            break;
        }
        case 3:
            if (TLineReportCol* c = columna(ColumnaConcepto)) c->SetAsString(kP2Total);
            if (TLineReportCol* c = columna(Columnas.Debe)) c->SetAsCurrency(periodo.TotalDebe);
            if (TLineReportCol* c = columna(Columnas.Haber)) c->SetAsCurrency(periodo.TotalHaber);
            break;
        default: break;
        }
    };
    try {
        report->Generate();
    } catch (...) {
        if (volver > 0) ds->SetRecNo(volver);
        report->OnDataQueryEnd = nullptr;
        report->OnDataGoNext = nullptr;
        report->OnFillColumns = nullptr;
        throw;
    }
    if (volver > 0) ds->SetRecNo(volver);
    // The callbacks hold references to local variables, while the report lives on in m_report.
    // They are cleared here and on the error path so that none can be called after the method has
    // ended.
    report->OnDataQueryEnd = nullptr;
    report->OnDataGoNext = nullptr;
    report->OnFillColumns = nullptr;

    // 8. The workbook opens with its program.
    if (excel && QFileInfo::exists(report->ExportFileSettings.FileName())) {
        const QString archivo = report->ExportFileSettings.FileName();
        if (Dialogos().AbrirArchivo) Dialogos().AbrirArchivo(archivo);
        else QDesktopServices::openUrl(QUrl::fromLocalFile(archivo));
    }
}

