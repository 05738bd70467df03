/*
 * Asks for a year, builds that year's list of cash collections and shows it modally, with a menu
 * action that sends it. The options form checks and stores the year, creates the list form, has it
 * calculate before it is shown and frees it afterwards. The list form owns the collections object
 * and shows that object's own dataset, so calculating and sending both act on the rows in the
 * grid. Both run with the dataset's controls disabled and end by placing the cursor.
 */
#include "tax/ui/qzZEV571.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "tax/dmFacturasSII.h"
#include "tax/qzZEVCobrosMetalicoSII.h"
#include "tax/ui/siiLlamadasGui.h"

#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace tax {

namespace {

const QString kEjercicio571 = QStringLiteral("Ejercicio");

// Frees the list form when Execute leaves its scope, also when Calcular or the modal call throws.
struct TLiberar571 {
    TkxModuleForm* w;
    ~TLiberar571() { FreeModule(w); }
};

} // namespace

// ------------------------------------------------------------ the year

void TqzZEV571::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QString::fromUtf8("Envío Cobros en Metálico SII (Anual)"));
    SetButtonsMode(0);
    btnStart->setText(QStringLiteral("Calcular"));
    OptionSheet->Add(QStringLiteral("Ejercicio"), kEjercicio571, ntInteger);
    OptionSheet->FullExpand();
}

void TqzZEV571::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    OptionSheet->NodeByName(kEjercicio571)->SetValue(Variant(ReadUserInteger(kEjercicio571, CurrentDateTime().date().year())));
}

void TqzZEV571::Execute()
{
    ComprobarInscripcionSII();
    const Variant valor = OptionSheet->NodeByName(kEjercicio571)->GetValue();
    // An empty cell counts as 0, so it meets the same stop as a zero or negative year, before
    // anything is stored or created.
    const int ejercicio = valor.IsEmpty() ? 0 : valor.ToInt();
    if (ejercicio < 1) throw EStop(QStringLiteral("Debe Introducir un Ejercicio"));
    WriteUserInteger(kEjercicio571, ejercicio);
    auto* lista = dynamic_cast<TqzZEV571L*>(CreateModule(QStringLiteral("TqzZEV571L"), this));
    if (!lista) return;
    const TLiberar571 liberar{lista};
    {
        // The block ends the hourglass before the modal call, so the wait cursor does not stay
        // over the open list.
        TkxHourglass reloj;
        lista->Calcular(ejercicio);
    }
    lista->ShowModuleModal();
}

// ------------------------------------------------------------ the list

TqzZEV571L::TqzZEV571L(QObject* caller, bool embedded) : TkxModuleFormGrid(caller, embedded) {}

// Defined here because the header only forward-declares the collections class, and unique_ptr
// needs the complete type to delete it.
TqzZEV571L::~TqzZEV571L() = default;

void TqzZEV571L::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(QStringLiteral("Cobros en Metálico - Sistema SII"));
    resize(1100, 440);
    if (actSaveAndClose) actSaveAndClose->setVisible(false);
    m_cobros = std::make_unique<TqzZEVCobrosMetalicoSII>(Connection());
    // The progress window, whose Cancelar stops a send after its batch.
    m_cobros->SetProgreso(ProgresoSIIEnVentana(m_cobros.get()));
    SetSharedDataSet(true);
    SetGridMode(1);
    SetGridDataSet(m_cobros->Lista());
    SetDefaultColumns(QStringLiteral("NIF;Nombre;ImporteTotal;SII_ImporteTotal;Estado;SII_EstadoHacienda;Incidencia;SII_CSV;"
                                     "SII_TimestampPresentacion;SII_TimestampUltimaModificacion;"));
    QMenu* sii = AddMenu(QStringLiteral("SII"), QStringLiteral("mnuSII"));
    AddAction(QStringLiteral("Enviar"), sii, 0, QStringLiteral("actEnviar"), QStringLiteral("F10"), [this] { Enviar(); });
    // The SII lists' greys, the messages in maroon.
    TkxDBGrid* g = Grid();
    g->SetFixedColor(QColor(221, 221, 221));
    g->DefaultCellText = false;
    g->OnDrawColumnText = [this](QPainter* p, const QRect& r, int col, TColumn* c) { PintarCelda(p, r, col, c); };
}

// The order matters: background, pen, then the text over both. The active row and the selected
// rows get no grey fill; a message stays maroon in the active row unless that row is also
// selected.
void TqzZEV571L::PintarCelda(QPainter* p, const QRect& r, int col, TColumn* c)
{
    TkxDBGrid* g = Grid();
    const int fila = g->rowAt(r.center().y());
    if (fila >= 0 && !g->IsActiveRow(fila) && !g->IsSelectedRow(fila)) p->fillRect(r, QColor(233, 233, 233));
    if (fila >= 0 && !g->IsSelectedRow(fila) && c->FieldName().compare(QLatin1String("Incidencia"), Qt::CaseInsensitive) == 0)
        p->setPen(QColor(128, 0, 0));
    g->DrawColumnText(p, r, col, c);
}

// With messages only in the second of three rows it stops on the second. Without any, the loop
// runs to the end and First() brings the cursor back.
void TqzZEV571L::Posicionar()
{
    TDataSet* ds = m_cobros->Lista();
    for (ds->First(); !ds->Eof(); ds->Next())
        if (!ds->FieldByName(QStringLiteral("Incidencia"))->AsString().isEmpty()) return;
    ds->First();
}

void TqzZEV571L::Calcular(int ejercicio)
{
    SetTitle(QStringLiteral("Cobros en Metálico - Sistema SII - ") + QString::number(ejercicio));
    m_cobros->Ejercicio = ejercicio;
    {
        TDisableControlsScope sinControles(m_cobros->Lista());
        m_cobros->Calcular();
    }
    // Runs after the scope above has closed, so the controls are enabled again when the cursor
    // takes its final row.
    Posicionar();
}

void TqzZEV571L::Enviar()
{
    TkxHourglass reloj;
    {
        TDisableControlsScope sinControles(m_cobros->Lista());
        m_cobros->Enviar();
    }
    Posicionar();
}

} // namespace tax
