/*
 * Edits three accounts of a record owned by the caller, with one table driving the creation,
 * filling and writing back of the rows. The rows must exist before SetParametros fills them. Only
 * the pointer is kept, so the record has to outlive the window's use of it.
 */
#include "purchases/ui/qzPV402D.h"

#include "framework/windows/kxDSheet.h"
#include "purchases/qzAsientoCompras.h"

namespace purchases {

namespace {

struct TFilaPV402D {
    const char* Caption;
    const char* Nombre;
    // Pointer to the member that the row reads and writes, so a further account needs only a line
    // in the table.
    QString TAsientoParametros::*Cuenta;
};
const TFilaPV402D kFilasPV402D[] = {
    {"Cuenta P.Pago", "CuentaPPago", &TAsientoParametros::CuentaPPago},
    {"Cuenta Financiación", "CuentaFinan", &TAsientoParametros::CuentaFinan},
    {"Cuenta Suplidos", "CuentaSuplidos", &TAsientoParametros::CuentaSuplidos},
};

} // namespace

void TqzPV402D::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Asiento Compras Parametros"));
    SetButtonsMode(1);
    resize(420, 150);
    for (const TFilaPV402D& f : kFilasPV402D)
        OptionSheet->Add(QString::fromUtf8(f.Caption), QString::fromLatin1(f.Nombre), ntString)->LookupModule = QStringLiteral("TqzZEV512C");
}

void TqzPV402D::SetParametros(TAsientoParametros* parametros)
{
    m_parametros = parametros;
    if (!m_parametros) return;
    for (const TFilaPV402D& f : kFilasPV402D)
        OptionSheet->NodeByName(QString::fromLatin1(f.Nombre))->SetValue(Variant(m_parametros->*f.Cuenta));
}

void TqzPV402D::Execute()
{
    if (m_parametros) {
        for (const TFilaPV402D& f : kFilasPV402D) {
            const Variant v = OptionSheet->NodeByName(QString::fromLatin1(f.Nombre))->GetValue();
            // A cleared row is written back as an empty string; no default is put in its place.
            m_parametros->*f.Cuenta = v.IsEmpty() ? QString() : v.ToString();
        }
    }
    SetModalResult(mrOk);
}

} // namespace purchases
