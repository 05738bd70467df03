/*
 * Explores a supplier's activity as a list of summary lines and opens the window behind a line.
 * Two option rows, supplier and document, feed TExploradorProveedores, whose results OpenData
 * copies into the grid. OpenItem asks the same object what a line leads to, so the lines and their
 * targets come from one run. Values can come from the link, the user's saved settings or typing.
 */
#include "purchases/ui/qzPV015.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "purchases/pcExplorarProveedores.h"
#include "purchases/ui/qzPV002H.h"

namespace purchases {

namespace {

// These names serve both as option row names and as the keys of the saved user settings, so
// renaming one loses the values stored under it.
const QString kProveedor = QStringLiteral("Proveedor");
const QString kDocumento = QStringLiteral("Documento");

} // namespace

void TqzPV015::mfOnCreate()
{
    SetTitle(QStringLiteral("Proveedores: Explorar"));
    m_explorador = new TExploradorProveedores(this, MainConnection());
    OptionSheet->Add(QStringLiteral("Proveedor"), kProveedor, ntString)->LookupModule = QStringLiteral("TqzPV010");
    OptionSheet->Add(QString::fromUtf8("Nº Documento"), kDocumento, ntString);
    // A changed value leaves no figures of the other.
    for (const QString& name : {kProveedor, kDocumento})
        OptionSheet->FindNode(name)->OnChange = [this](TkxDataSheetNode*) { SetGridDataSet(nullptr); };
    // The grid row number indexes Filas() directly, which works because OpenData appends one line
    // per element in the same order. A row outside the list gets an invalid colour.
    SetLineColour([this](int row) {
        const QList<TFilaExploradorProveedores>& filas = m_explorador->Filas();
        if (row < 0 || row >= filas.size()) return QColor();
        switch (TExploradorProveedores::Color(filas[row], CurrentDate(), masters::RegistroEmpresaActiva().DiasCirculante)) {
        case TColorExploradorProveedores::Gris: return QColor(Qt::gray);
        case TColorExploradorProveedores::Rojo: return QColor(Qt::red);
        case TColorExploradorProveedores::Normal: break;
        }
        return QColor(Qt::black);
    });
}

// The document is emptied so that one left from an earlier search does not narrow the new
// supplier's results.
void TqzPV015::SetProveedor(const QString& proveedor)
{
    OptionSheet->FindNode(kProveedor)->SetValue(proveedor);
    OptionSheet->FindNode(kDocumento)->SetValue(QString());
}

void TqzPV015::BeforeShowModule()
{
    TkxModuleNavigateForm::BeforeShowModule();
    // [supplier, document] handed in, or a supplier's code: explored at once.
    const Variant dado = Link().InputValue;
    // An array is read by position: ["12", "7"] sets supplier 12 and document 7, ["12"] leaves the
    // document empty, and an empty array clears both. With no link value the rows keep what they
    // hold and nothing is explored here.
    if (dado.IsArray()) {
        const VariantList values = dado.ToArray();
        OptionSheet->FindNode(kProveedor)->SetValue(!values.isEmpty() ? values[0].ToString() : QString());
        OptionSheet->FindNode(kDocumento)->SetValue(values.size() > 1 ? values[1].ToString() : QString());
        RefreshData();
    } else if (!dado.IsEmpty() && !dado.ToString().trimmed().isEmpty()) {
        SetProveedor(dado.ToString().trimmed());
        RefreshData();
    }
}

void TqzPV015::OpenData()
{
    TkxDataSheetNode* proveedor = OptionSheet->FindNode(kProveedor);
    TkxDataSheetNode* documento = OptionSheet->FindNode(kDocumento);
    // Written back trimmed.
    proveedor->SetValue(proveedor->GetValue().ToString().trimmed());
    documento->SetValue(documento->GetValue().ToString().trimmed());
    // Runs before the title, lines and warnings are read, as all of them come from this run's
    // results.
    m_explorador->Ejecutar({proveedor->GetValue().ToString(), documento->GetValue().ToString()});
    setWindowTitle(m_explorador->NombreProveedor().isEmpty() ? Title() : m_explorador->NombreProveedor());
    // An invalid date becomes a null Variant, so the cell stays empty.
    for (const TFilaExploradorProveedores& f : m_explorador->Filas())
        AppendLine(f.Codigo, f.Descripcion, f.Registros, Variant(f.Importe), f.Fecha.isValid() ? Variant(f.Fecha) : Variant());
    // Warnings come last, after the lines have been added.
    for (const QString& aviso : m_explorador->Avisos()) ShowWarning(aviso);
}

void TqzPV015::OpenItem()
{
    if (!Table()->Active() || Table()->IsEmpty()) return;
    TkxHourglass wait;
    // The line's Codigo selects what to open; an empty result means the line leads nowhere and the
    // method ends quietly.
    const auto a = m_explorador->Apertura(Table()->FieldByName(QStringLiteral("Codigo"))->AsInteger(), &ModuleCodeAllowed);
    if (!a) return;
    TkxModuleForm* window = CreateModule(a->Modulo);
    if (!window) return;
    // The history window takes supplier and document through its own members, which its
    // BeforeShowModule turns into filters. They must be set before ShowModule, and a supplier set
    // here is not replaced by the link value.
    if (auto* historico = dynamic_cast<TqzPV002H*>(window)) {
        historico->Proveedor = a->Proveedor;
        historico->Documento = a->Documento;
    }
    // Two kinds of form offer field filters through separate classes, so each is tried in turn; a
    // window of neither kind gets no filters.
    TkxFieldFilters* filters = nullptr;
    if (auto* views = dynamic_cast<TkxModuleViewsForm*>(window)) filters = &views->GetFieldFilters();
    else if (auto* report = dynamic_cast<TkxModuleReportViewsForm*>(window)) filters = &report->GetFieldFilters();
    if (filters)
        for (const auto& f : a->Filtros) filters->Add(f.Tabla, f.Campo, f.Expresion);
    // The key is passed only when there is one, leaving the link untouched for windows that work
    // from filters alone.
    if (!a->Valor.isEmpty()) {
        window->Link().InputValue = Variant(a->Valor);
        window->Link().SetInputKind(QStringLiteral("PK"));
    }
    window->ShowModule();
}

void TqzPV015::LoadUserSettings()
{
    TkxModuleNavigateForm::LoadUserSettings();
    // A value never saved loads as an empty string, which leaves that row blank.
    for (const QString& name : {kProveedor, kDocumento}) OptionSheet->FindNode(name)->SetValue(ReadUserString(name, QString()));
}

void TqzPV015::SaveUserSettings()
{
    TkxModuleNavigateForm::SaveUserSettings();
    // Both rows are stored as text, matching the string rows made in mfOnCreate and the way
    // LoadUserSettings reads them.
    for (const QString& name : {kProveedor, kDocumento})
        WriteUserString(name, OptionSheet->FindNode(name)->GetValue().ToString());
}

} // namespace purchases
