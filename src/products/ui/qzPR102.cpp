/*
 * Lists one kit's components in a read-only grid: mfOnCreate ties the component dataset to the
 * grid, and LoadRows fills it for a given product code according to the user's right to restricted
 * records.
 */
#include "products/ui/qzPR102.h"

#include "framework/data/kxDataSet.h"
#include "products/dmProductos.h"
#include "products/dmProductosConjuntos.h"

namespace products {

const QString kAccesoRestringidoConjunto = QStringLiteral("Acceso Restringido a este Conjunto");

void TqzPR102::mfOnCreate()
{
    dcConjuntos = CreateDataComponent<TdcProductosConjuntos>(this, ConexionPropia());
    dcConjuntos->CalcDatosElemento = true;
    SetUp(dcConjuntos, QStringLiteral("Lista de Componentes"), QStringLiteral("Elemento;CALNombreProducto;Cantidad"),
          QStringLiteral("Codigo;Nombre"));
    SetGridMode(1);
    SetReadOnly(1);
}

// Two separate checks apply: a restricted kit gives no rows and a notice, while an open kit loses
// just its restricted components. Both matter only to a user without the right.
void TqzPR102::LoadRows(const QString& codigo)
{
    const bool restringido = dcProductos->GetActive() && !dcProductos->IsEmpty() &&
                             dcProductos->FieldByName(QStringLiteral("AccesoRestringido"))->AsInteger() == 1;
    const bool sinDerecho = SinAccesoRestringido();
    if (restringido && sinDerecho) {
        // An empty selection.
        dcConjuntos->SelectWhere({QStringLiteral("Conjunto")}, 0, QString(), Variant(QStringLiteral("  ")), Variant(QStringLiteral("=")));
        ShowInfoBar(kAccesoRestringidoConjunto);
        return;
    }
    // Clears the notice that a restricted kit shown earlier may have left.
    ShowInfoBar(QString());
    // Restricted components stay hidden from a user without the right.
    const QString oculta = sinDerecho ? QStringLiteral("NOT EXISTS (SELECT 1 FROM Productos p WHERE p.Empresa = ProductosConjuntos.Empresa "
                                                       "AND p.Codigo = ProductosConjuntos.Elemento AND p.AccesoRestringido = 1)")
                                      : QString();
    // Rows come in Linea order; an empty oculta adds no condition.
    SelectWhereIn(*dcConjuntos, QStringLiteral("Conjunto"), {codigo}, QStringLiteral("Linea"), oculta);
}

} // namespace products
