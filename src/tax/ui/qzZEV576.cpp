/*
 * Asks for a registration date range and three list choices, finds the invoices pending to be sent
 * and shows them in a grid from which they can be checked, viewed and sent. The options form turns
 * the date text into two dates and hands them, with the chosen indexes, to the list form's Buscar
 * before showing it. The list form owns the sending object and shows its pending dataset directly,
 * so the row actions work on that dataset's current row. Where an action needs the whole invoice
 * header, LeerFactura first loads it into dcCab.
 */
#include "tax/ui/qzZEV576.h"

#include "accounting/dmZEVFacturas.h"
#include "accounting/qmZEV.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxPickDateRange.h"
#include "tax/dmFacturasSII.h"
#include "tax/qzZEVEnvioSII.h"
#include "tax/ui/siiLlamadasGui.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QStyledItemDelegate>

#include <memory>

namespace tax {

namespace {

// Names the option node and also the user's stored setting, so a new text here would no longer
// find the value already saved.
const QString kFechaRegistro576 = QStringLiteral("FechaRegistro");
const QString kLibro576 = QStringLiteral("Libro");
const QString kTipoComunicacion576 = QStringLiteral("TipoComunicacion");
const QString kEstadoHacienda576 = QStringLiteral("EstadoHacienda");

// The grey of the list's fixed cells and of its cells; the maroon of the
// agency's complaints.
const QColor kGrisFijo576(221, 221, 221);
const QColor kGrisCeldas576(233, 233, 233);
const QColor kGranate576(128, 0, 0);

// An option without a value counts as index 0, the same one the lists start with.
int Indice576(const Variant& v) { return v.IsEmpty() ? 0 : v.ToInt(); }

// Paints the cells of the "Incidencia" column in maroon.
class TIncidenciaGranate : public QStyledItemDelegate {
public:
    // The grid is also the parent, so the delegate is deleted with it and m_grid needs no
    // ownership.
    explicit TIncidenciaGranate(TkxDBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    // The column is recognised by its field and not by its position, so moving columns does not
    // matter. Both text colours are set so that the message stays maroon in a selected row as
    // well.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const TField* campo = m_grid->GetColumnField(index.column());
        if (!campo || campo->FieldName().compare(QLatin1String("Incidencia"), Qt::CaseInsensitive) != 0) return;
        option->palette.setColor(QPalette::Text, kGranate576);
        option->palette.setColor(QPalette::HighlightedText, kGranate576);
    }

private:
    TkxDBGrid* m_grid;
};

} // namespace

// ------------------------------------------------------------ the options

void TqzZEV576::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QString::fromUtf8("Envío Facturas al SII"));
    SetButtonsMode(0);
    btnStart->setText(QStringLiteral("Buscar"));
    TkxDataSheetNode* fecha = OptionSheet->Add(QStringLiteral("Fecha Registro"), kFechaRegistro576, ntString);
    fecha->EditStyle = 2;
    fecha->Items() = OpcionesFechaRegistroSII();
    fecha->OnButtonClick = [this](TkxDataSheetNode* node) {
        // Declared outside the block so that the dialog outlives the hourglass, which has to end
        // before Execute waits for the user.
        std::unique_ptr<TkxPickDateRangeForm> dialogo;
        {
            TkxHourglass reloj;
            dialogo = std::make_unique<TkxPickDateRangeForm>(this);
            // The range the text stands for, its open ends left open.
            QDate desde, hasta;
            ParseFechaRegistro(node->GetValue().IsEmpty() ? QString() : node->GetValue().ToString(), desde, hasta);
            // An open end comes from the parser as 31/12/9999 and goes on as a null date;
            // otherwise the dialog would show that day as a real limit.
            dialogo->SetRangeText(DateRangeToText(desde, hasta == QDate(9999, 12, 31) ? QDate() : hasta));
        }
        if (dialogo->Execute()) node->SetValue(Variant(dialogo->RangeText()));
    };
    const struct {
        const char* titulo;
        const QString* nombre;
        QStringList opciones;
    } listas[] = {
        {"Libro", &kLibro576, OpcionesLibroSII()},
        {"Tipo Comunicación", &kTipoComunicacion576, OpcionesTipoComunicacionSII()},
        {"Estado Hacienda", &kEstadoHacienda576, OpcionesEstadoHaciendaSII()},
    };
    for (const auto& l : listas) {
        TkxDataSheetNode* n = OptionSheet->Add(QString::fromUtf8(l.titulo), *l.nombre, ntList);
        // The node's value is an index into this list, and Execute passes it on unchanged.
        // Reordering the options would therefore change what a search asks of the sending object.
        n->Items() = l.opciones;
        n->SetValue(Variant(0));
    }
    OptionSheet->FullExpand();
}

// The stored date is set after the base class has loaded its settings, so it prevails. Execute
// saves only this text, not the three list choices.
void TqzZEV576::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    OptionSheet->NodeByName(kFechaRegistro576)
        ->SetValue(Variant(ReadUserString(kFechaRegistro576, QString::fromUtf8("Hasta hace 4 días"))));
}

void TqzZEV576::Execute()
{
    // Both checks come before the date is stored and the list is created, so an exception from
    // either ends the run with neither done.
    ComprobarInscripcionSII();
    accounting::TNURVerificarAsientosEnElBorradorConRegistroFactura verificar(nullptr, MainConnection());
    verificar.Verificar();
    const Variant valor = OptionSheet->NodeByName(kFechaRegistro576)->GetValue();
    const QString fecha = valor.IsEmpty() ? QString() : valor.ToString();
    // The text is kept, not the dates it gives, so a relative one such as "Hasta hace 4 días" is
    // worked out again on each run.
    WriteUserString(kFechaRegistro576, fecha);
    QDate desde, hasta;
    ParseFechaRegistro(fecha, desde, hasta);
    const auto indice = [this](const QString& nombre) { return Indice576(OptionSheet->NodeByName(nombre)->GetValue()); };
    // Made with new and not through CreateModule, so the class name and AfterConstruction are
    // handled here. Buscar must come after them because it uses m_envio, which mfOnCreate creates.
    auto* lista = new TqzZEV576L(this);
    lista->SetClassName(QStringLiteral("TqzZEV576L"));
    lista->AfterConstruction();
    // Frees the form on every way out, including an exception from the search.
    const auto liberar = qScopeGuard([lista] { FreeModule(lista); });
    {
        TkxHourglass reloj;
        lista->Buscar(indice(kLibro576), indice(kTipoComunicacion576), indice(kEstadoHacienda576), desde, hasta);
    }
    lista->ShowModuleModal();
}

// ------------------------------------------------------------ the list

TqzZEV576L::TqzZEV576L(QObject* caller, bool embedded) : TkxModuleFormGrid(caller, embedded) {}

// The sending class is complete only here; the unique_ptr could not delete it from a mere forward
// declaration.
TqzZEV576L::~TqzZEV576L() = default;

void TqzZEV576L::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    // Comes first because the progress window, the datasets and the grid below all take something
    // from this object.
    m_envio = std::make_unique<TqzZEVEnvioSII>(Connection());
    m_envio->SetProgreso(ProgresoSIIEnVentana(m_envio.get()));
    dcCab = CreateDataComponent<accounting::TdcZEVFacturasCab>(this, Connection());
    TDataSet* pendientes = m_envio->Pendientes().DataSet();
    DataSets().Add(pendientes);
    SetDataSet(pendientes);
    SetGridDataSet(pendientes);
    SetDefaultColumns(QStringLiteral("Libro;Fecha;Documento;Nombre;SII_Estado;SII_EstadoHacienda;Incidencia;"));
    SetGridMode(1);
    resize(1000, 480);
    if (TkxDBGrid* grid = Grid()) {
        grid->SetFixedColor(kGrisFijo576);
        QPalette paleta = grid->palette();
        paleta.setColor(QPalette::Base, kGrisCeldas576);
        grid->setPalette(paleta);
        // A view does not take ownership of its delegate; the grid passed as parent is what gets
        // it deleted.
        grid->setItemDelegate(new TIncidenciaGranate(grid));
    }
    // Ctrl+N checks the NIF here: the list adds no rows.
    if (actNew) actNew->setShortcut(QKeySequence());
    QMenu* nif = AddMenu(QStringLiteral("NIF"), QStringLiteral("maNIF"));
    AddAction(QStringLiteral("Verificar NIF en Agencia Triburaria"), nif, 0, QStringLiteral("actVerificarNIF"),
              QStringLiteral("Ctrl+N"), [this] { VerificarNIF(); });
    QMenu* factura = AddMenu(QStringLiteral("Factura"), QStringLiteral("maFactura"));
    AddAction(QStringLiteral("Visualizar"), factura, 0, QStringLiteral("actVisualizar"), QString(), [this] { Visualizar(); });
    factura->addSeparator();
    AddAction(QString::fromUtf8("Histórico Envíos"), factura, 0, QStringLiteral("actHistoricoEnvios"), QString(),
              [this] { HistoricoEnvios(); });
    QMenu* sii = AddMenu(QStringLiteral("SII"), QStringLiteral("maSII"));
    AddAction(QStringLiteral("Enviar"), sii, 0, QStringLiteral("actEnviar"), QStringLiteral("F10"), [this] { Enviar(); });
}

void TqzZEV576L::Buscar(int libro, int tipoComunicacion, int estadoHacienda, const QDate& desde, const QDate& hasta)
{
    SetTitle(QStringLiteral("Facturas Pendientes de Enviar al SII del ") + DateToShortText(desde) + QStringLiteral("..") +
             DateToShortText(hasta));
    TkxModuleStatusBar& barra = ModuleStatusBar();
    barra.BeginProcess();
    // Ends the status bar's process even when loading the pending invoices throws.
    const auto cerrar = qScopeGuard([&barra] { barra.EndProcess(); });
    barra.SetProcessPhase(QStringLiteral("Buscando Pendientes de Enviar"));
    // CargarPendientes takes no arguments, so the five criteria have to be in the object before it
    // is called.
    m_envio->Libro = libro;
    m_envio->TipoComunicacion = tipoComunicacion;
    m_envio->EstadoHacienda = estadoHacienda;
    m_envio->Desde = desde;
    m_envio->Hasta = hasta;
    m_envio->CargarPendientes();
    m_envio->Pendientes().DataSet()->First();
}

// The key fields in the order SelectByPK takes them: year, book, number. It reads the current row,
// so callers first make sure the list has rows or move to the row they want.
Variant TqzZEV576L::ClaveFila() const
{
    TDataSet* ds = m_envio->Pendientes().DataSet();
    const auto valor = [ds](const char* n) { return ds->FieldByName(QString::fromLatin1(n))->Value(); };
    return Variant(VariantList{valor("Ejercicio"), valor("Libro"), valor("Numero")});
}

// Returns false for a closed or empty list and for an invoice that can't be read, and the callers
// then do nothing. The book is set again on each read, since one list can mix issued (1) and
// received invoices.
bool TqzZEV576L::LeerFactura()
{
    TDataSet* ds = m_envio->Pendientes().DataSet();
    if (!ds->Active() || ds->IsEmpty()) return false;
    if (!dcCab->SelectByPK(ClaveFila())) return false;
    dcCab->SetEmitidas(dcCab->FieldByName(QStringLiteral("Libro"))->AsInteger() == 1);
    return true;
}

void TqzZEV576L::VerificarNIF()
{
    if (!LeerFactura()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVerificarNIF"), this);
    if (!w) return;
    const auto liberar = qScopeGuard([w] { FreeModule(w); });
    const auto valor = [this](const char* n) { return dcCab->FieldByName(QString::fromLatin1(n))->Value(); };
    w->Link().InputValue = Variant(VariantList{valor("TipoNIF"), valor("NIF"), valor("Nombre"), Variant(true)});
    // The list is reloaded only when the check was accepted; any other result leaves the rows as
    // they are.
    if (w->ShowModuleModal() == mrOk) m_envio->Pendientes().Refrescar();
}

void TqzZEV576L::Visualizar()
{
    TDataSet* ds = m_envio->Pendientes().DataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    const bool emitida = ds->FieldByName(QStringLiteral("Libro"))->AsInteger() == 1;
    // Book 1 opens the issued invoices' module, any other value the received ones'. The list is
    // refreshed whatever the outcome, as the invoice may have been changed there.
    ShowModuleModalWithKey(emitida ? QStringLiteral("TqzZEV565") : QStringLiteral("TqzZEV561"), ClaveFila(), this);
    m_envio->Pendientes().Refrescar();
}

void TqzZEV576L::OpenRecord() { Visualizar(); }

void TqzZEV576L::HistoricoEnvios()
{
    if (!LeerFactura()) return;
    // The history module gets dcCab as its caller, already placed on the invoice by LeerFactura,
    // and not this form as in VerificarNIF.
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV561LS"), dcCab);
    if (!w) return;
    const auto liberar = qScopeGuard([w] { FreeModule(w); });
    w->ShowModuleModal();
}

// Sends the selected rows, or everything pending when none is selected. The guard enables the
// controls again even if sending throws.
void TqzZEV576L::Enviar()
{
    TkxHourglass reloj;
    TDataSet* ds = m_envio->Pendientes().DataSet();
    ds->DisableControls();
    const auto activar = qScopeGuard([ds] { ds->EnableControls(); });
    TkxDBGrid* grid = Grid();
    if (grid && grid->SelectedRows().Count() > 0) {
        // The selected rows' keys, in the list's order.
        QList<Variant> seleccion;
        // GotoBookmark moves the dataset and ClaveFila reads the row it lands on, so the two must
        // stay together; a bookmark that can't be reached is skipped. The keys are all gathered
        // first, so sending does not depend on the bookmarks.
        for (int i = 0; i < grid->SelectedRows().Count(); ++i)
            if (grid->SelectedRows().GotoBookmark(grid->SelectedRows().Item(i))) seleccion << ClaveFila();
        m_envio->EnviarSeleccionadas(seleccion);
        // Reached only when sending returns normally; after an exception the selection is still
        // there.
        grid->SelectedRows().Clear();
    } else {
        m_envio->EnviarPendientes();
        ds->First();
    }
}

} // namespace tax
