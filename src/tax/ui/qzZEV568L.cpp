/*
 * Prints the VAT settlement of one period on an A4 page whose design is generated here as text.
 * The constructor ties that text to the company and settlement data sets and sets up the options.
 * SetPeriodo has to come before a run, because it stores the period that AfterOpenQuery computes
 * and proposes the balance to compensate. BeforeExecute checks the options, DefineQuery narrows
 * the query to the current company, and AcceptRecord selects the company for each key. The window
 * only creates the report and hands it over.
 */
#include "tax/ui/qzZEV568L.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "masters/dmEmpresa.h"
#include "tax/qzZEVTotalesFacturas.h"

namespace tax {

namespace qzZEV568L {

namespace {

const QString kCompensarL = QStringLiteral("CuotaACompensar");
const QString kCopiasL = QStringLiteral("Copias");

} // namespace

// Collects the design line by line and joins it with CRLF. The indentation follows the nesting of
// the objects, and each "object" line needs its own "end" for the text to balance.
QString DisenoLiquidacionIVA()
{
    QStringList l;
    // Labels and fields share this counter, so no two numbers repeat: the title is qrLabel1 and
    // the company name after it qrDBText2.
    int n = 0;
    // An apostrophe inside the text is doubled, so that it does not close the quoted string: D'Or
    // is written as 'D''Or'.
    const auto quoted = [](const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; };
    const auto label = [&](int x, int y, int w, const QString& caption, bool bold = false) {
        l << QStringLiteral("      object qrLabel%1: TkxQRLabel").arg(++n) << QStringLiteral("        Left = %1").arg(x)
          << QStringLiteral("        Top = %1").arg(y) << QStringLiteral("        Width = %1").arg(w)
          << QStringLiteral("        Height = 18") << QStringLiteral("        AutoSize = False")
          << QStringLiteral("        Caption = ") + quoted(caption);
        if (bold) l << QStringLiteral("        Font.Style = [fsBold]");
        l << QStringLiteral("      end");
    };
    // The data set is written twice, bare as an object reference and quoted as a name; both must
    // match an object declared at the end of the design.
    const auto field = [&](int x, int y, int w, const QString& dataSet, const QString& name, bool derecha) {
        l << QStringLiteral("      object qrDBText%1: TkxQRDBText").arg(++n) << QStringLiteral("        Left = %1").arg(x)
          << QStringLiteral("        Top = %1").arg(y) << QStringLiteral("        Width = %1").arg(w)
          << QStringLiteral("        Height = 18") << QStringLiteral("        AutoSize = False");
        if (derecha) l << QStringLiteral("        Alignment = taRightJustify");
        l << QStringLiteral("        DataSet = ") + dataSet << QStringLiteral("        DataField = ") + quoted(name)
          << QStringLiteral("        DataSetName = ") + quoted(dataSet) << QStringLiteral("      end");
    };
    l << QStringLiteral("object LiquidacionIVA_Form: TkxDesignReport") << QStringLiteral("  object Report: TkxQuickReport")
      << QStringLiteral("    Page.PaperSize = A4") << QStringLiteral("    Page.LeftMargin = 20") << QStringLiteral("    Page.TopMargin = 20")
      << QStringLiteral("    Page.RightMargin = 20") << QStringLiteral("    Page.BottomMargin = 20")
      << QStringLiteral("    object Detalle: TkxQRBand") << QStringLiteral("      Height = 900") << QStringLiteral("      BandType = rbDetail");
    const QString liq = QStringLiteral("LIQUIDACION_IVA");
    label(0, 0, 400, QStringLiteral("LIQUIDACIÓN IVA"), true);
    field(0, 24, 400, QStringLiteral("dcEmpresa"), QStringLiteral("Nombre"), false);
    field(420, 24, 200, QStringLiteral("dcEmpresa"), QStringLiteral("NIF"), false);
    label(0, 48, 80, QStringLiteral("Periodo:"), true);
    field(80, 48, 200, liq, QStringLiteral("PERIODO"), false);
    // Rows step down by 22 from here: the three rates fall at 106, 128 and 150, and after a gap of
    // 12 the thirteen rows below run from 184 to 448, well inside the band's height of 900.
    int y = 84;
    label(0, y, 300, QStringLiteral("IVA DEVENGADO"), true);
    label(220, y, 120, QStringLiteral("Base"), true);
    label(360, y, 80, QStringLiteral("% IVA"), true);
    label(460, y, 120, QStringLiteral("Cuota"), true);
    for (int i = 1; i <= 3; ++i) {
        y += 22;
        label(0, y, 200, QStringLiteral("Régimen General %1").arg(i));
        field(220, y, 120, liq, QStringLiteral("R_IVA_BASE_%1").arg(i), true);
        field(360, y, 80, liq, QStringLiteral("R_IVA_PORC_%1").arg(i), true);
        field(460, y, 120, liq, QStringLiteral("R_IVA_CUOTA_%1").arg(i), true);
    }
    const QList<std::pair<const char*, const char*>> filas = {
        {"Adquisiciones intracomunitarias", "R_ADQUISICIONES_INTRA_CUOTA"},
        {"Inversión del sujeto pasivo", "R_SUJETO_PASIVO_CUOTA"},
        {"Modificación bases y cuotas", "R_IVA_RECTIFICATIVAS_CUOTA"},
        {"Total cuota devengada", "R_TOTAL_CUOTA_DEVENGADA"},
        {"IVA DEDUCIBLE: operaciones interiores", "S_CUOTA_DEDUCIBLE"},
        {"Bienes de inversión", "S_CUOTA_INVERSION"},
        {"Importaciones", "S_CUOTA_IMPORTACION"},
        {"Adquisiciones intracomunitarias", "S_CUOTA_ADQUISICIONES_INTRA"},
        {"Rectificación de deducciones", "S_CUOTA_RECTIFICATIVAS"},
        {"Total a deducir", "S_TOTAL_A_DEDUCIR"},
        {"Diferencia", "DIFERENCIA"},
        {"Cuotas a compensar de periodos anteriores", "CUOTAS_COMPENSAR"},
        {"Resultado de la liquidación", "RESULTADO"},
    };
    y += 12;
    for (const auto& [caption, campo] : filas) {
        y += 22;
        // Bold is decided by the field's name, not its caption, so a renamed total field loses its
        // bold type unless this test changes too.
        label(0, y, 440, QString::fromUtf8(caption), QByteArray(campo).startsWith("S_TOTAL") || QByteArray(campo) == "RESULTADO" ||
                                                          QByteArray(campo) == "R_TOTAL_CUOTA_DEVENGADA");
        field(460, y, 120, liq, QString::fromLatin1(campo), true);
    }
    l << QStringLiteral("    end") << QStringLiteral("  end") << QStringLiteral("  object dcEmpresa: TkxDesignDataSet")
      << QStringLiteral("  end") << QStringLiteral("  object LIQUIDACION_IVA: TkxDesignDataSet") << QStringLiteral("  end")
      << QStringLiteral("end");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

TqrLiquidacionIVA::TqrLiquidacionIVA(QObject* owner, TkxConnection* connection) : TkxQueryPageReport(owner)
{
    ReportName = QStringLiteral("Liquidación IVA");
    DesignAllowed = true;
    Layout = DisenoLiquidacionIVA();
    dcEmpresa = CreateDataComponent<masters::TdcEmpresa>(this, connection, QStringLiteral("dcEmpresa"));
    Liquidacion = new TNURLiquidacionIVA(this, connection);
    GetSources().Add(dcEmpresa);
    // This ID is the key that AcceptRecord receives and uses to select the company.
    GetResultFields().Add(QStringLiteral("Empresa"), QStringLiteral("ID"));
    DataSets.Add(dcEmpresa->Query());
    DataSets.Add(Liquidacion->DataSet());
    // The empty brackets are a placeholder; SetPeriodo rewrites the caption with the account
    // inside them.
    Options.Add(QStringLiteral("Cuota a Compensar () de Periodos Anteriores"), kCompensarL, ifCurrency)->SetValue(Variant(Money()));
    Options.Add(QStringLiteral("Copias"), kCopiasL, ifInteger)->SetValue(Variant(1));
}

// CuotaACompensar returns both the account and the amount through its reference arguments. The
// amount is only a proposal: the user may change the option, and the run uses what the option then
// holds.
void TqrLiquidacionIVA::SetPeriodo(const QString& periodo)
{
    m_periodo = periodo;
    QString cuenta;
    Money importe;
    Liquidacion->CuotaACompensar(periodo, cuenta, importe);
    TkxInputField* option = Options.FindByName(kCompensarL);
    option->Caption = QStringLiteral("Cuota a Compensar (") + cuenta + QStringLiteral(") de Periodos Anteriores");
    option->SetValue(Variant(importe));
}

// A negative balance needs a confirmation, and declining it ends the run through EAbort before
// anything is computed. An empty option counts as zero and asks nothing.
void TqrLiquidacionIVA::BeforeExecute()
{
    const Variant compensar = Options.FindByName(kCompensarL)->GetValue();
    const Money c = compensar.IsEmpty() ? Money() : compensar.ToMoney();
    if (c < Money() && !WarningYesNo(QStringLiteral("¿Confirma la Cuota a Compensar: ") + c.Format(2, true) + QStringLiteral("?"),
                                     QString(), 2))
        throw EAbort(QString());
    TkxInputField* option = Options.FindByName(kCopiasL);
    int copias = option->GetValue().IsNull() ? 1 : static_cast<int>(option->GetValue().ToInt());
    // Out of range falls back to 1 instead of the nearest limit: 100 stays 100, but 101 and 0 both
    // become 1. The corrected number goes back into the option, so it shows what is used.
    if (copias < 1 || copias > 100) copias = 1;
    option->SetValue(Variant(copias));
    SetCopies(copias);
}

void TqrLiquidacionIVA::DefineQuery(TkxQueryMaker* maker)
{
    // The current company only.
    maker->Filters.Add(QStringLiteral("Empresa"), QStringLiteral("ID"))->Expression = QString::number(CurrentCompany());
}

void TqrLiquidacionIVA::AfterOpenQuery(TkxQueryMaker* maker)
{
    Q_UNUSED(maker);
    const Variant compensar = Options.FindByName(kCompensarL)->GetValue();
    // Takes the amount from the option as it stands now, after BeforeExecute has accepted it, and
    // not the balance first proposed by SetPeriodo.
    Liquidacion->Calcular(m_periodo, compensar.IsEmpty() ? Money() : compensar.ToMoney());
}

// The key may come alone or as the first element of an array. A null key skips the record, and so
// does a company that cannot be selected. Later copies do not select again, since the first one
// has left dcEmpresa on its row.
void TqrLiquidacionIVA::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    Q_UNUSED(copies);
    const Variant id = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    skip = id.IsNull();
    if (!skip && currentCopy <= 1) skip = !dcEmpresa->SelectByPK(id);
}

} // namespace qzZEV568L

void TqzZEV568L::mfOnCreate()
{
    SetTitle(QStringLiteral("Liquidación IVA"));
    // release() takes the connection out of its smart pointer, so it is not destroyed at the end
    // of this statement. The report must exist before the window's SetPeriodo is called, which
    // uses it without a check.
    report = new qzZEV568L::TqrLiquidacionIVA(this, CreateFormsConnection(this).release());
    SetReport(report);
}

} // namespace tax
