/*
 * Reprints the label of a pallet found by its SSCC, after letting the user correct its number of
 * boxes. A changed number is saved before printing, and cancelling the question leaves the pallet
 * as it was and prints nothing.
 */
#include "stock/ui/qzPR338.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "stock/stockPaletsProduccion.h"

#include <QPushButton>

namespace stock {

namespace {

const QString kSSCC = QStringLiteral("SSCC");

} // namespace

void TqzPR338::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Reimprimir etiqueta Palet"));
    SetButtonsMode(0);
    btnStart->setText(QStringLiteral("Buscar"));
    resize(420, 140);
    OptionSheet->Add(QString::fromUtf8("Nº SSCC"), kSSCC, ntString)->EditMask = QStringLiteral("9 9999 9999 9999 9999 9;0; ");
}

void TqzPR338::Execute()
{
    TkxDataSheetNode* fila = OptionSheet->NodeByName(kSSCC);
    // The mask shows the number in groups, so the blanks are removed before the search.
    const QString sscc = fila->GetValue().ToString().remove(u' ').trimmed();
    if (sscc.isEmpty()) RaiseStop(fila->Caption() + QStringLiteral(": No puede quedarse sin rellenar."));
    const std::optional<TPaletEtiqueta> palet = BuscarPaletEtiqueta(Connection(), sscc);
    if (!palet) {
        ShowWarning(sscc + kPaletNoEncontrado);
        return;
    }
    QString cajas = QString::number(palet->CantPorPalet);
    if (!InputTextDialog(QStringLiteral("Palet"), QStringLiteral("Cantidad de Cajas en Palet"), cajas)) return;
    bool numero = false;
    const int nuevas = cajas.trimmed().toInt(&numero);
    // Empty text, 12a or 3.5 stops here, before anything is saved.
    if (!numero) RaiseStop(QStringLiteral("'%1' no es un valor entero válido").arg(cajas.trimmed()));
    if (nuevas != palet->CantPorPalet) CambiarCajasPalet(Connection(), *palet, nuevas);
    TkxHourglass reloj;
    // The pallet found keeps its old count, so a copy carries the new one: with 40 found and 36
    // typed, the label gets 36.
    TPaletEtiqueta impreso = *palet;
    impreso.CantPorPalet = nuevas;
    // Printing is a replaceable function; when none is set, no label comes out.
    if (PaletsProduccion().ImprimirEtiqueta) PaletsProduccion().ImprimirEtiqueta(impreso);
}

} // namespace stock
