/*
 * Builds a one-row option sheet and later uses the value left in it as a filter over a list of
 * generated invoices. Execute merely closes the dialog, so the sheet must still exist when
 * ImprimirFacturas runs: Selecciona reads the row again for each invoice through TipoEFactura. One
 * report object, made at the first print and kept, serves the whole batch.
 */
#include "sales/ui/qzVE402I.h"

#include "framework/windows/kxDSheet.h"
#include "sales/ui/qrFacturasVentas.h"

namespace sales {

namespace {
const QString kTipoEFacturaVE402I = QStringLiteral("TipoeFactura");
} // namespace

QStringList TiposEFactura() { return {QString(), QStringLiteral("PDF"), QStringLiteral("Factura-e 3.2")}; }

void TqzVE402I::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Imprimir Facturas"));
    SetButtonsMode(1);
    resize(420, 160);
    TkxDataSheetNode* filtro = OptionSheet->Add(QStringLiteral("Filtro"), QStringLiteral("Filtro"), ntGroup);
    TkxDataSheetNode* tipo = OptionSheet->AddChild(filtro, QStringLiteral("Tipo eFactura"), ntString, kTipoEFacturaVE402I);
    tipo->Items() = TiposEFactura();
    tipo->EditStyle = 2;
    tipo->SetValue(Variant(QString()));
    filtro->Expand();
}

void TqzVE402I::Execute() { SetModalResult(mrOk); }

QString TqzVE402I::TipoEFactura() const
{
    const Variant v = OptionSheet->NodeByName(kTipoEFacturaVE402I)->GetValue();
    // An unset row counts as an empty kind. Blanks are trimmed here and in Selecciona, so " PDF "
    // matches "PDF", but case counts and "pdf" does not.
    return v.IsEmpty() ? QString() : v.ToString().trimmed();
}

bool TqzVE402I::Selecciona(const QString& tipoEFactura) const { return tipoEFactura.trimmed() == TipoEFactura(); }

QStringList TqzVE402I::ImprimirFacturas(const QList<TFacturaGenerada>& facturas, const QString& impresora, int copias,
                                        const std::function<void(const QString& numero)>& impresa)
{
    if (!m_informe) m_informe = new TqrFacturasVentas(this, Connection());
    m_informe->Output = TkxPageReportOutput::proPrinter;
    m_informe->SetPrinterName(impresora);
    QStringList impresas;
    for (const TFacturaGenerada& f : facturas) {
        if (!Selecciona(f.TipoEFactura)) continue;
        m_informe->SetCopies(copias);
        m_informe->Numero = f.NumFactura;
        m_informe->SetFormato(f.Formato);
        m_informe->RunSeleccion();
        impresas << f.NumFactura;
        // If RunSeleccion throws, the batch ends and the returned list is lost; the numbers
        // already given to impresa are then what tells the caller how far it got.
        if (impresa) impresa(f.NumFactura);
    }
    return impresas;
}

} // namespace sales
