#include "tax/ui/qzZEV561V.h"

#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "tax/ui/qzZEV561.h"

#include <QWidget>

namespace tax {

QString CarpetaPDFFactura(int ejercicio, bool emitidas)
{
    return QStringLiteral("ZEVFacturas\\") + QString::number(ejercicio) +
           (emitidas ? QStringLiteral("\\Venta") : QStringLiteral("\\Compra"));
}

void TqzZEV561V::mfOnCreate()
{
    SetTitle(QStringLiteral("Factura PDF"));
    // The header of the record window that opened it, else one of its own.
    dcCab = dynamic_cast<accounting::TdcZEVFacturasCab*>(Link().Caller.data());
    if (!dcCab)
        if (auto* factura = qobject_cast<TqzZEV561*>(Link().Caller.data())) dcCab = factura->dcCab;
    m_propia = dcCab == nullptr;
    if (m_propia) dcCab = CreateDataComponent<accounting::TdcZEVFacturasCab>(this, Connection());
    DataSets().Add(dcCab->Query());
    SetDataSet(dcCab->Query());
    if (!m_propia) SetSharedDataSet(true);
    SetCaptionFields(QStringLiteral("Ejercicio;Numero;Nombre"));
    // The file's panel takes the keys, so that the window does (Esc closes it).
    if (auto* panel = findChild<QWidget*>(QStringLiteral("panPDF"))) panel->setFocusPolicy(Qt::StrongFocus);
}

void TqzZEV561V::OpenData()
{
    if (m_propia && !Link().InputValue.IsEmpty()) dcCab->SelectByPK(Link().InputValue);
    MostrarFactura();
}

void TqzZEV561V::RecordChanged()
{
    TkxFormOnePDF::RecordChanged();
    MostrarFactura();
}

void TqzZEV561V::MostrarFactura()
{
    if (!dcCab->GetActive() || dcCab->IsEmpty() || dcCab->GetState() == TDataSetState::Insert) return;
    const int numero = dcCab->FieldByName(QStringLiteral("Numero"))->AsInteger();
    if (numero == 0) return;
    const QString carpeta = CarpetaPDFFactura(dcCab->FieldByName(QStringLiteral("Ejercicio"))->AsInteger(),
                                              dcCab->FieldByName(QStringLiteral("Libro"))->AsInteger() == 1);
    // Once per invoice: moving within the same one asks nothing again.
    const QString clave = carpeta + u'|' + QString::number(numero);
    if (clave == m_mostrada) return;
    m_mostrada = clave;
    OpenPDF(carpeta, QString::number(numero));
}

} // namespace tax
