/*
 * Runs the explorer for a customer, a document and a project and shows its rows as grid lines that
 * can be opened. The option sheet holds the filters, OpenData passes them to m_explorador, and
 * that object keeps the rows of the last run. Colours are looked up in those rows by position, so
 * the grid must show them in the same order. Changing a filter empties the grid until the data is
 * refreshed.
 */
#include "sales/ui/qzVE015.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxClass.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/pcExplorarClientes.h"

namespace sales {

namespace {

const QString kExpCliente = QStringLiteral("Cliente");
const QString kExpDocumento = QStringLiteral("Documento");
const QString kExpProyecto = QStringLiteral("Proyecto");

} // namespace

void TqzVE015::mfOnCreate()
{
    SetTitle(QStringLiteral("Clientes: Explorar"));
    m_explorador = new TExploradorClientes(this, MainConnection());
    TkxDataSheetNode* cliente = OptionSheet->Add(QStringLiteral("Cliente"), kExpCliente, ntString);
    cliente->LookupModule = QStringLiteral("TqzVE010");
    OptionSheet->Add(QString::fromUtf8("Nº Documento"), kExpDocumento, ntString);
    TkxDataSheetNode* proyecto = OptionSheet->Add(QStringLiteral("Proyecto"), kExpProyecto, ntString);
    proyecto->OnButtonClick = [this](TkxDataSheetNode*) { ElegirProyecto(); };
    // A changed filter leaves no figures of the others.
    for (const QString& name : {kExpCliente, kExpDocumento, kExpProyecto})
        OptionSheet->FindNode(name)->OnChange = [this](TkxDataSheetNode*) { SetGridDataSet(nullptr); };
    // The grid row number is used directly as an index into Filas(), which works because OpenData
    // adds the lines in that order. The current date is read at each call, so a colour depends on
    // the day it is asked for.
    SetLineColour([this](int row) {
        const QList<TFilaExplorador>& filas = m_explorador->Filas();
        // The grid may ask for a row the explorer does not hold; an invalid QColor then names no
        // colour.
        if (row < 0 || row >= filas.size()) return QColor();
        switch (TExploradorClientes::Color(filas[row], QDate::currentDate(), masters::RegistroEmpresaActiva().DiasCirculante)) {
        case TColorFilaExplorador::Gris: return QColor(Qt::gray);
        case TColorFilaExplorador::Rojo: return QColor(Qt::red);
        case TColorFilaExplorador::Verde: return QColor(0, 128, 0);
        case TColorFilaExplorador::Normal: break;
        }
        return QColor(Qt::black);
    });
}

// This only sets the filters. The caller has to refresh afterwards, as Explorar in the customer
// search does.
void TqzVE015::SetFiltroCliente(const QString& cliente)
{
    OptionSheet->FindNode(kExpCliente)->SetValue(cliente);
    OptionSheet->FindNode(kExpDocumento)->SetValue(QString());
    OptionSheet->FindNode(kExpProyecto)->SetValue(QString());
}

void TqzVE015::ElegirProyecto()
{
    TkxModuleForm* finder = CreateModule(QStringLiteral("TqzPY010"));
    if (!finder) return;
    // Frees the finder on each way out below, including a cancelled or empty choice. The chosen
    // project is copied into a string before that happens.
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{finder};
    const QString cliente = OptionSheet->FindNode(kExpCliente)->GetValue().ToString().trimmed();
    if (!cliente.isEmpty())
        if (auto* views = dynamic_cast<TkxModuleViewsForm*>(finder))
            views->GetFieldFilters().Add(QStringLiteral("Proyectos"), QStringLiteral("Cliente"), cliente);
    // The mode must be set before the finder is shown, since it is what makes a selection there
    // come back as a result instead of opening a record.
    finder->Link().SetMode(QStringLiteral("LOOKUP"));
    if (finder->ShowModuleModal() != mrOk) return;
    const QString elegido = finder->Link().ResultValue.IsEmpty() ? QString() : finder->Link().ResultValue.ToString().trimmed();
    if (elegido.isEmpty()) return;
    OptionSheet->FindNode(kExpProyecto)->SetValue(elegido);
    RefreshData();
}

void TqzVE015::BeforeShowModule()
{
    TkxModuleNavigateForm::BeforeShowModule();
    // [customer, document, project] handed in: explored at once.
    if (Link().InputValue.IsArray()) {
        const VariantList values = Link().InputValue.ToArray();
        const QString names[] = {kExpCliente, kExpDocumento, kExpProyecto};
        // A short array empties the remaining filters: with only "120" handed in, the customer is
        // 120 and both document and project are blank, so no earlier value narrows the figures.
        for (int i = 0; i < 3; ++i)
            OptionSheet->FindNode(names[i])->SetValue(i < values.size() ? values[i].ToString() : QString());
        RefreshData();
    }
}

void TqzVE015::OpenData()
{
    const auto text = [this](const QString& name) { return OptionSheet->FindNode(name)->GetValue().ToString().trimmed(); };
    m_explorador->Ejecutar({text(kExpCliente), text(kExpDocumento), text(kExpProyecto)});
    setWindowTitle(m_explorador->NombreCliente().isEmpty() ? Title() : m_explorador->NombreCliente());
    // A row without a valid date gets a Null value, which leaves the cell empty. The warnings wait
    // until the lines have been added.
    for (const TFilaExplorador& f : m_explorador->Filas())
        AppendLine(f.Codigo, f.Descripcion, f.Registros, Variant(f.Importe),
                   f.Fecha.isValid() ? Variant(f.Fecha) : Variant());
    for (const QString& aviso : m_explorador->Avisos()) ShowWarning(aviso);
}

void TqzVE015::OpenItem()
{
    if (!Table()->Active() || Table()->IsEmpty()) return;
    TkxHourglass wait;
    // The explorer decides from the line's code what to open, and is given ModuleCodeAllowed to
    // check the user's access. An empty answer means there is nothing to open.
    const auto a = m_explorador->Apertura(Table()->FieldByName(QStringLiteral("Codigo"))->AsInteger(), &ModuleCodeAllowed);
    if (!a) return;
    TkxModuleForm* window = CreateModule(a->Modulo);
    // List windows and report windows each have their own GetFieldFilters, so both types are
    // tried. A window of neither type opens without these filters.
    TkxFieldFilters* filters = nullptr;
    if (auto* views = dynamic_cast<TkxModuleViewsForm*>(window)) filters = &views->GetFieldFilters();
    else if (auto* report = dynamic_cast<TkxModuleReportViewsForm*>(window)) filters = &report->GetFieldFilters();
    if (filters)
        for (const auto& f : a->Filtros) filters->Add(f.Tabla, f.Campo, f.Expresion);
    if (!a->Valor.isEmpty()) {
        window->Link().InputValue = Variant(a->Valor);
        window->Link().SetInputKind(QStringLiteral("PK"));
    }
    if (a->Modal) {
        // A modal window is finished when its call returns, so it is freed here. The other kind
        // stays open after this method and must not be.
        struct Free {
            TkxModuleForm* w;
            ~Free() { FreeModule(w); }
        } free{window};
        window->ShowModuleModal();
        return;
    }
    window->ShowModule();
}

void TqzVE015::LoadUserSettings()
{
    TkxModuleNavigateForm::LoadUserSettings();
    // Only the customer is remembered for the user; document and project are neither saved nor
    // restored.
    OptionSheet->FindNode(kExpCliente)->SetValue(ReadUserString(kExpCliente, QString()));
}

void TqzVE015::SaveUserSettings()
{
    TkxModuleNavigateForm::SaveUserSettings();
    WriteUserString(kExpCliente, OptionSheet->FindNode(kExpCliente)->GetValue().ToString());
}

} // namespace sales
