/*
 * Asks for an invoice number and date in a two-row option sheet. The setters fill the rows
 * beforehand, and Execute packs the answers into the link's result and closes the window with
 * mrOk; the getters read the same rows.
 */
#include "purchases/ui/qzPV302C.h"

#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"

namespace purchases {

namespace {
const QString kNumeroFacturaPV302C = QStringLiteral("NumeroFactura");
const QString kFechaFacturaPV302C = QStringLiteral("FechaFactura");
} // namespace

void TqzPV302C::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QString::fromUtf8("Facturar Albarán Compras"));
    SetButtonsMode(1);
    resize(440, 170);
    // The setters and getters find these rows by name, so they can be used only after mfOnCreate
    // has added them.
    OptionSheet->Add(QStringLiteral("Numero Factura"), kNumeroFacturaPV302C, ntString);
    OptionSheet->Add(QStringLiteral("Fecha Factura"), kFechaFacturaPV302C, ntDate);
}

void TqzPV302C::Execute()
{
    // The result is [number, date]: the number trimmed, the date at midnight, or an empty value in
    // its place when no date was entered.
    Link().ResultValue = Variant(VariantList{Variant(GetNumeroFactura()), GetFechaFactura().isValid()
                                                                              ? Variant(QDateTime(GetFechaFactura(), QTime()))
                                                                              : Variant()});
    SetModalResult(mrOk);
}

void TqzPV302C::SetNumeroFactura(const QString& numero) { OptionSheet->NodeByName(kNumeroFacturaPV302C)->SetValue(numero); }

void TqzPV302C::SetFechaFactura(const QDate& fecha)
{
    OptionSheet->NodeByName(kFechaFacturaPV302C)->SetValue(fecha.isValid() ? Variant(QDateTime(fecha, QTime())) : Variant());
}

QString TqzPV302C::GetNumeroFactura() const { return OptionSheet->NodeByName(kNumeroFacturaPV302C)->GetValue().ToString().trimmed(); }

QDate TqzPV302C::GetFechaFactura() const
{
    // An empty row becomes an invalid QDate, the same form SetFechaFactura takes to clear it.
    const Variant v = OptionSheet->NodeByName(kFechaFacturaPV302C)->GetValue();
    return v.IsEmpty() ? QDate() : v.ToDateTime().date();
}

} // namespace purchases
