/*
 * Shows the open documents of a set of lines in a modal, read-only grid. Mostrar creates the
 * window, hands it the lines and frees it afterwards. The grouping, the filter and the order live
 * in TpcDocumentosVivos, whose table feeds the grid; the window passes the menu choices on and
 * keeps the check marks in step. The entry components lend their field formats to that table.
 * SetLineas needs what mfOnCreate builds, so it comes after creation.
 */
#include "accounting/ui/qzZEV533.h"

#include "accounting/dmZEVAsientos.h"
#include "accounting/dmZEVCuentas.h"
#include "accounting/pcExtractoInforme.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModulsFactory.h"

#include <QAction>
#include <QMenu>

namespace accounting {

void TqzZEV533::Mostrar(QWidget* parent, TdcZEVCuentas* cuentas, TDataSet* lineas)
{
    // The account component is preferred as the link, because mfOnCreate looks for it there;
    // without one the parent takes its place.
    QObject* enlace = cuentas ? static_cast<QObject*>(cuentas) : static_cast<QObject*>(parent);
    auto* w = dynamic_cast<TqzZEV533*>(CreateModule(QStringLiteral("TqzZEV533"), enlace));
    if (!w) return;
    try {
        w->SetLineas(lineas);
        w->ShowModuleModal();
    } catch (...) {
        // The window is freed on this path too, before the exception goes on to the caller.
        FreeModule(w);
        throw;
    }
    FreeModule(w);
}

void TqzZEV533::mfOnCreate()
{
    SetTitle(QStringLiteral("Documentos Vivos"));
    m_connection = new TkxConnection(this);
    m_connection->Open();
    // With an account component as caller, its record is shared and the caption follows the
    // statement's account. Otherwise the window makes its own component and registers its query.
    dcZEVCuentas = dynamic_cast<TdcZEVCuentas*>(Link().Caller.data());
    if (dcZEVCuentas) {
        SetSharedDataSet(true);
    } else {
        dcZEVCuentas = CreateDataComponent<TdcZEVCuentas>(this, m_connection);
        DataSets().Add(dcZEVCuentas->Query());
    }
    m_cab = CreateDataComponent<TdcZEVAsientosCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcZEVAsientosLin>(this, m_connection);
    documentos = new TpcDocumentosVivos(this);
    // Set before any lines arrive, so the hook is in place when the table's fields are made.
    documentos->DecorarCampos = [this](TkxMemoryDataSet* tabla) { Decorar(tabla); };
    SetDataSet(dcZEVCuentas->Query());
    SetCaptionFields(QStringLiteral("Cuenta;Titulo"));
    SetDefaultColumns(QStringLiteral("Fecha;Concepto;Documento;Debe;Haber"));
    SetGridMode(1);
    SetReadOnly(1);

    QMenu* filtro = AddMenu(QStringLiteral("&Filtro"), QStringLiteral("mnuFiltro"));
    actSoloVivos = AddAction(QStringLiteral("Solo Documentos Vivos"), filtro, 0, QStringLiteral("actSoloVivos"),
                             QString(), [this] { SetSoloVivos(true); });
    actTodos = AddAction(QStringLiteral("Todos"), filtro, 0, QStringLiteral("actTodos"), QString(),
                         [this] { SetSoloVivos(false); });
    actSoloVivos->setCheckable(true);
    actTodos->setCheckable(true);
    actSoloVivos->setChecked(true);

    QMenu* orden = AddMenu(QStringLiteral("&Orden"), QStringLiteral("mnuOrden"));
    const char* ordenes[] = {"Documento", "Importe", "Fecha", "Concepto", "Signo"};
    for (int i = 0; i < 5; ++i) {
        const QString caption = QLatin1String(ordenes[i]);
        actOrden[i] = AddAction(caption, orden, i, QStringLiteral("actOrden") + caption, QString(),
                                [this, i] { SetOrden(i); });
        actOrden[i]->setCheckable(true);
    }
    actOrden[0]->setChecked(true);
}

void TqzZEV533::SetLineas(TDataSet* lineas)
{
    // The table shown so far is closed before new lines replace it.
    if (TDataSet* anterior = GetGridDataSet()) anterior->Close();
    documentos->SetLineas(lineas);
    SetGridDataSet(documentos->Tabla());
    // Each new set of lines starts with the open documents only.
    SetSoloVivos(true);
}

void TqzZEV533::SetSoloVivos(bool soloVivos)
{
    documentos->SetSoloVivos(soloVivos);
    // Clicking a checkable action flips its own mark, so both marks are set from the value.
    // Choosing the marked entry again leaves it marked.
    actSoloVivos->setChecked(soloVivos);
    actTodos->setChecked(!soloVivos);
    // The order is read back from the object, so the marks show the one in force after the change
    // of filter.
    for (int i = 0; i < 5; ++i) actOrden[i]->setChecked(i == documentos->Orden());
}

void TqzZEV533::SetOrden(int orden)
{
    documentos->SetOrden(orden);
    for (int i = 0; i < 5; ++i) actOrden[i]->setChecked(i == orden);
}

void TqzZEV533::Decorar(TDataSet* tabla)
{
    for (TField* f : tabla->Fields()) {
        // The entry line's field is the first model and the entry header's the second; a field
        // found in neither keeps its own format.
        const TField* modelo = m_lin->Query()->FindField(f->FieldName());
        if (!modelo) modelo = m_cab->Query()->FindField(f->FieldName());
        if (!modelo) continue;
        f->SetDisplayLabel(modelo->DisplayLabel());
        if (modelo->DisplayWidthSet()) f->SetDisplayWidth(modelo->DisplayWidth());
        f->SetDisplayFormat(modelo->DisplayFormat());
        f->SetEditFormat(modelo->EditFormat());
        f->SetAlignment(modelo->Alignment());
        f->SetVisible(modelo->Visible());
        f->SetEditMask(modelo->EditMask());
    }
}

void TqzZEV533::GridDblClick()
{
    TDataSet* ds = documentos->Tabla();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    // A row with number 0 belongs to no journal entry, so there is nothing to open.
    if (ds->FieldByName(QStringLiteral("Numero"))->AsInteger() == 0) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV521"));
    if (!w) return;
    w->Link().InputValue = Variant(VariantList{ds->FieldValue(QStringLiteral("Ejercicio")),
                                               ds->FieldValue(QStringLiteral("Numero")),
                                               ds->FieldValue(QStringLiteral("Linea"))});
    w->ShowModule();
}

void TqzZEV533::Navigate(int kind)
{
    Q_UNUSED(kind);
    WarningBeep();
}

} // namespace accounting
