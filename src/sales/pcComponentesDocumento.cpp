/*
 * Ties the shared component rules to quote and order lines. The constructor creates the readers
 * and hands the components and the header to the base class, from which the typed accessors cast
 * them back. Opening reads the document, may copy the kit's definition into an empty line, and
 * loads the components last so that copied rows are shown. The line's production order decides
 * whether the copy is offered and whether a component may change.
 */
#include "sales/pcComponentesDocumento.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "products/dmProductos.h"
#include "products/dmProductosConjuntos.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcEdicionDocumentosVentas.h"

namespace sales {

const QString kComponentesConOP =
    QStringLiteral("No es posible modificar/borrar los componentes del conjunto una vez se ha creado la OP");

namespace {

TField* CdF(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }

} // namespace

// TipoDoc and Numero select the document; Linea, the last name, is the line's own. Iniciar runs
// here and not in the base constructor because only this class knows the concrete component and
// header types.
TpcComponentesDocumento::TpcComponentesDocumento(TdcDocumentosVentasLin* lin, TkxConnection* connection, QObject* owner,
                                                 TdcDocumentosVentasLinComponentes* componentes)
    : TpcComponentesConjunto(lin, connection, owner, {QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Linea")})
{
    m_definicion = CreateDataComponent<products::TdcProductosConjuntos>(this, connection);
    Iniciar(componentes ? componentes : CreateDataComponent<TdcDocumentosVentasLinComponentes>(this, connection), componentes != nullptr,
            CreateDataComponent<TdcDocumentosVentasCab>(this, connection));
}

// The cast holds because the constructor takes no other type of line; Componentes and Cab rest on
// the same rule.
TdcDocumentosVentasLin* TpcComponentesDocumento::Lin() const { return static_cast<TdcDocumentosVentasLin*>(LineaVentas()); }

TdcDocumentosVentasLinComponentes* TpcComponentesDocumento::Componentes() const
{
    return static_cast<TdcDocumentosVentasLinComponentes*>(ComponentesVentas());
}

TdcDocumentosVentasCab* TpcComponentesDocumento::Cab() const { return static_cast<TdcDocumentosVentasCab*>(Cabecera()); }

// A NumeroOP of blanks alone counts as no order.
bool TpcComponentesDocumento::TieneOrdenProduccion() const { return !CdF(Lin(), "NumeroOP")->AsString().trimmed().isEmpty(); }

void TpcComponentesDocumento::Abrir()
{
    LeerCabecera();
    // A pending line of a kit without components yet: its definition is
    // offered, once, here.
    const TdcDocumentosVentasLin* lin = Lin();
    const QString producto = CdF(lin, "Producto")->AsString().trimmed();
    if (!TieneOrdenProduccion() && !producto.isEmpty()) {
        LeerComponentes();
        // Only an empty list gets the question, so a second opening does not double the rows
        // already copied.
        if (Componentes()->DataSet()->IsEmpty() && CdF(Cab(), "Estado")->AsInteger() == 0) {
            m_productos->SelectByPKOrRaise(Variant(producto));
            if (m_productos->IsConjunto() &&
                ConfirmYesNo(QStringLiteral("¿Desea copiar los componentes del conjunto: ") + producto + QStringLiteral("?"), QString(), 1))
                CopiarComponentesConjunto();
        }
    }
    CargarComponentes();
}

void TpcComponentesDocumento::CopiarComponentesConjunto()
{
    const TdcDocumentosVentasLin* lin = Lin();
    m_definicion->SelectWhere({QStringLiteral("Conjunto")}, 0, QStringLiteral("Linea"), Variant(VariantList{CdF(lin, "Producto")->Value()}),
                              Variant(VariantList{Variant(QStringLiteral("="))}));
    TkxDataComponent* c = Componentes();
    TDataSet* ds = c->DataSet();
    for (m_definicion->First(); !m_definicion->Eof(); m_definicion->Next()) {
        ds->Append();
        for (const char* campo : {"TipoDoc", "Numero", "Linea"}) CdF(c, campo)->SetValue(CdF(lin, campo)->Value());
        CdF(c, "LineaComponente")->SetAsInteger(CdF(m_definicion, "Linea")->AsInteger());
        // The product fills the component and prices it; the quantity
        // then gives the amount.
        CdF(c, "Producto")->SetAsString(CdF(m_definicion, "Elemento")->AsString());
        // Written after the product, so that the definition's unit, quantity and flags have the
        // last word over what the product filled in.
        CdF(c, "UnidadMedida")->SetValue(CdF(m_definicion, "UnidadMedida")->Value());
        CdF(c, "Cantidad")->SetAsFloat(CdF(m_definicion, "Cantidad")->AsFloat());
        for (const char* campo : {"AccesoRestringido", "Imprimir", "Explosionar"})
            CdF(c, campo)->SetAsInteger(CdF(m_definicion, campo)->AsInteger());
        ds->Post();
    }
}

// Returning lets the change go on; the throw stops it. MostrarInfo is tested first because calling
// an empty std::function would itself throw.
void TpcComponentesDocumento::AntesDeCambiar()
{
    if (!TieneOrdenProduccion()) return;
    if (MostrarInfo) MostrarInfo(kComponentesConOP);
    throw EAbort(kComponentesConOP);
}

// The margin is not passed on; the sale total travels as PrecioVenta.
TTotalesConjunto TpcComponentesDocumento::TotalesLinea()
{
    const TTotalesComponentes t = CalcularTotales();
    TTotalesConjunto linea;
    linea.Componentes = t.Componentes;
    linea.PrecioVenta = t.Venta;
    linea.Coste = t.Coste;
    linea.PesoBruto = t.PesoBruto;
    linea.PesoNeto = t.PesoNeto;
    linea.Volumen = t.Volumen;
    return linea;
}

} // namespace sales
