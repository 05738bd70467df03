/*
 * Finds the lines component to work on, sets the kit rules over it and mounts both in the
 * inherited window.
 */
#include "sales/ui/qzVE202D.h"

#include "framework/data/kxDBComponent.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcComponentesDocumento.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "sales/ui/qzVE302Conexion_p.h"

namespace sales {

void TqzVE202D::mfOnCreate()
{
    SetTitle(QStringLiteral("Componentes Conjunto"));
    // The caller's lines: given themselves, or through their editing
    // component.
    auto* lin = dynamic_cast<TdcDocumentosVentasLin*>(Link().Caller.data());
    // An editing component as caller replaces the failed first cast with its own lines. Any other
    // caller, or none, leaves null and gets a new component below.
    if (auto* edicion = dynamic_cast<TpcEdicionDocumentosVentas*>(Link().Caller.data())) lin = edicion->Lin();
    if (!lin) lin = CreateDataComponent<TdcDocumentosVentasLin>(this, Connection());
    m_conexion = VE302ConexionPropia(this, Connection());
    m_reglas = new TpcComponentesDocumento(lin, m_conexion, this);
    Montar(lin, m_reglas);
}

// Needs mfOnCreate to have run, since m_reglas is null until then.
TTotalesConjunto TqzVE202D::Totales() { return m_reglas->TotalesLinea(); }

} // namespace sales
