/*
 * Asks for the supplier's delivery note number and date in a two-row options window. Execute
 * checks both values, stores them as the link's result and closes with mrOk, after which the
 * caller reads them.
 */
#include "purchases/ui/qzPV202C.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "purchases/puServirDocumentosCompras.h"

namespace purchases {

namespace {
const QString kNumeroAlbaran = QStringLiteral("NumeroAlbaran");
const QString kFechaAlbaran = QStringLiteral("FechaAlbaran");
} // namespace

void TqzPV202C::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QString::fromUtf8("Crear Albarán de Compras"));
    SetButtonsMode(1);
    // Two rows: a small window.
    resize(440, 170);
    OptionSheet->Add(QString::fromUtf8("Nº Albarán Proveedor"), kNumeroAlbaran, ntString);
    OptionSheet->Add(QString::fromUtf8("Fecha Albarán"), kFechaAlbaran, ntDate);
}

void TqzPV202C::Execute()
{
    // The check precedes the result, so incomplete data is not passed on. A number made of spaces
    // counts as empty.
    if (!GetFechaAlbaran().isValid() || GetNumeroAlbaran().trimmed().isEmpty()) RaiseStop(QStringLiteral("Debe rellenar todos los campos"));
    // What the order window reads back: the supplier's note number and date.
    Link().ResultValue = Variant(VariantList{Variant(GetNumeroAlbaran()), Variant(QDateTime(GetFechaAlbaran(), QTime()))});
    // The result is already stored here, because the caller reads it as soon as the modal call
    // returns mrOk.
    SetModalResult(mrOk);
}

QString TqzPV202C::GetNumeroAlbaran() const { return OptionSheet->NodeByName(kNumeroAlbaran)->GetValue().ToString(); }

QDate TqzPV202C::GetFechaAlbaran() const
{
    const Variant v = OptionSheet->NodeByName(kFechaAlbaran)->GetValue();
    // An unfilled date becomes a null QDate, which Execute rejects through isValid.
    return v.IsEmpty() ? QDate() : v.ToDateTime().date();
}

} // namespace purchases
