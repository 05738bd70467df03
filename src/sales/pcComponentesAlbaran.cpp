/*
 * Keeps the components of a kit line on a sales document: their loading, editing, pricing and
 * totals. A derived class creates the concrete components and header and passes them to Iniciar,
 * which installs the event handlers; Abrir then reads the header and the components. From there
 * the handlers do the work: changing a component posts the line first, a new product brings its
 * data and price, and quantity, price or discount changes recalculate the amount. Two flags,
 * m_reposting and m_asignando, silence the handlers while the class itself causes the events.
 */
#include "sales/pcComponentesAlbaran.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersCampos.h"
#include "products/dmProductos.h"
#include "products/kxPrecios.h"
#include "products/productsOptions.h"
#include "products/qmProductos.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcHistoricoPrecios.h"
#include "sales/qmVentasBuscarPrecio.h"

namespace sales {

const QString kConjuntoRestringido = QStringLiteral("Acceso Restringido a este Conjunto");

namespace {

// Sets a flag for the length of a block.
struct TcmpGuarda {
    // Cleared on an exception too. It does not nest: the end of an inner guard on the same flag
    // would clear it for the outer block as well.
    bool& flag;
    explicit TcmpGuarda(bool& f) : flag(f) { flag = true; }
    ~TcmpGuarda() { flag = false; }
};

Money cmpMoney(const TkxDataComponent& dc, const char* campo)
{
    return dc.FieldByName(QString::fromLatin1(campo))->AsCurrency();
}

// True for the user who must not see restricted products, the opposite of the session's flag.
bool cmpSinAccesoRestringido() { return !Session().UserRestrictedAreaAccess; }

// The values of the current line's fields named.
VariantList cmpValores(const TkxDataComponent& dc, const QStringList& campos)
{
    // In the order of the names given, so that the values line up with the same list in
    // SelectWhere.
    VariantList valores;
    for (const QString& campo : campos) valores << dc.FieldByName(campo)->Value();
    return valores;
}

} // namespace

// ------------------------------------------------------------ the shared rules

TpcComponentesConjunto::TpcComponentesConjunto(TdcLineaVentas* lin, TkxConnection* connection, QObject* owner,
                                               const QStringList& claveLinea)
    : QObject(owner), m_connection(connection), m_lin(lin), m_claveLinea(claveLinea)
{
    // No handlers yet: the object is usable only after the derived constructor has called Iniciar.
    m_productos = CreateDataComponent<products::TdcProductos>(this, connection);
    m_datosConjunto = new products::TqzGetDatosConjunto(this, connection);
}

void TpcComponentesConjunto::Iniciar(TdcComponenteVentas* componentes, bool ajenos, TkxDataComponent* cab)
{
    m_componentes = componentes;
    m_ajenos = ajenos;
    // A second reference to the same components, which the destructor tests before it touches
    // them.
    m_guardaComponentes = m_componentes;
    m_cab = cab;
    InstalarEventos();
}

TpcComponentesConjunto::~TpcComponentesConjunto()
{
    // Components of its own go away with this object. The caller's live on, and their handlers
    // capture this object, so any left installed would call into a destroyed one.
    if (!m_ajenos || !m_guardaComponentes) return;
    // The caller's components go back as they were given.
    m_componentes->SetMasterDataSet(nullptr);
    m_componentes->OnMasterChange = nullptr;
    m_componentes->OnNewRecordHandler = nullptr;
    TDataSet* ds = m_componentes->DataSet();
    ds->BeforeInsert = nullptr;
    ds->BeforeEdit = nullptr;
    ds->BeforeDelete = nullptr;
    ds->BeforePost = nullptr;
    for (const char* campo : {"Producto", "Cantidad", "PrecioVenta", "Dto", "Dto2", "Dto3"}) {
        TField* f = m_componentes->FieldByName(QString::fromLatin1(campo));
        f->OnChange = nullptr;
        f->OnValidate = nullptr;
    }
}

void TpcComponentesConjunto::InstalarEventos()
{
    m_componentes->SetMasterDataSet(m_lin->DataSet());
    // For a delivery note this gives "Numero;Linea".
    m_componentes->SetMasterFields(m_claveLinea.join(u';'));
    m_componentes->OnMasterChange = [this](TkxDataComponent*) {
        // Posting the line again can signal a change of master; a reload at that point would
        // replace the rows while one of them is about to be changed.
        if (!m_reposting) CargarComponentes();
    };
    TDataSet* ds = m_componentes->DataSet();
    ds->BeforeInsert = [this](TDataSet* d) {
        // After the current component, or the first one.
        const TField* pos = m_componentes->FieldByName(QStringLiteral("LineaComponente"));
        // Worked out before the insert, while the current record is still the one the user stands
        // on: on 20000 the new one gets 30000, in an empty set 10000. The new-record handler
        // writes it later, when the current record is already the new one.
        m_nuevaPosicion = (d->IsEmpty() || pos->IsNull() ? 0 : pos->AsInteger()) + 10000;
        RepostLinea();
        AntesDeCambiar();
    };
    m_componentes->OnNewRecordHandler = [this](TkxDataComponent* dc) {
        dc->FieldByName(QStringLiteral("LineaComponente"))->SetAsInteger(m_nuevaPosicion);
    };
    ds->BeforeEdit = [this](TDataSet*) {
        RepostLinea();
        AntesDeCambiar();
    };
    ds->BeforeDelete = [this](TDataSet*) {
        RepostLinea();
        AntesDeCambiar();
    };
    ds->BeforePost = [this](TDataSet*) {
        // The line may have gone back into edit since the component was opened; it is stored
        // before the component that hangs from it.
        TDataSet* l = m_lin->DataSet();
        if (l->State() == TDataSetState::Edit || l->State() == TDataSetState::Insert) l->Post();
    };
    TField* producto = m_componentes->FieldByName(QStringLiteral("Producto"));
    // An unknown code raises during validation, and the data of a valid one is filled in by the
    // change handler.
    producto->OnValidate = [this](TField* f) { ValidarProducto(f->AsString().trimmed()); };
    producto->OnChange = [this](TField*) { AsignarProducto(); };
    for (const char* campo : {"Cantidad", "PrecioVenta", "Dto", "Dto2", "Dto3"})
        m_componentes->FieldByName(QString::fromLatin1(campo))->OnChange = [this](TField*) {
            // While the class fills several fields at once the flag holds this back, and the
            // caller calculates once at the end.
            if (!m_asignando) m_componentes->CalcularImporte();
        };
}

void TpcComponentesConjunto::RepostLinea()
{
    TcmpGuarda g(m_reposting);
    m_componentes->RepostMaster();
}

void TpcComponentesConjunto::Abrir()
{
    LeerCabecera();
    CargarComponentes();
}

void TpcComponentesConjunto::LeerCabecera()
{
    // The line's key without its last field is the header's key: Numero out of Numero and Linea. A
    // key of one field goes as a plain value, a longer one as a list.
    const VariantList clave = cmpValores(*m_lin, m_claveLinea.mid(0, m_claveLinea.size() - 1));
    m_cab->SelectByPKOrRaise(clave.size() == 1 ? clave.first() : Variant(clave));
}

void TpcComponentesConjunto::LeerComponentes()
{
    // Reads every component of the line, without the restricted-product filter that
    // CargarComponentes applies.
    m_componentes->SelectWhere(m_claveLinea, 0, QStringLiteral("LineaComponente"), Variant(cmpValores(*m_lin, m_claveLinea)),
                               Variant(VariantList(m_claveLinea.size(), Variant(QStringLiteral("=")))));
}

bool TpcComponentesConjunto::CargarComponentes()
{
    const QString kit = m_lin->FieldByName(QStringLiteral("Producto"))->AsString();
    // A kit missing from the products is not treated as restricted and goes on to the load.
    m_productos->SelectByPK(Variant(kit));
    if (cmpSinAccesoRestringido() && !m_productos->DataSet()->IsEmpty() &&
        m_productos->FieldByName(QStringLiteral("AccesoRestringido"))->AsInteger() == 1) {
        if (MostrarInfo) MostrarInfo(kConjuntoRestringido);
        return false;
    }
    // An empty text takes away the notice left by a restricted kit shown earlier.
    if (MostrarInfo) MostrarInfo(QString());
    QStringList campos = m_claveLinea;
    VariantList valores = cmpValores(*m_lin, m_claveLinea);
    VariantList operadores(m_claveLinea.size(), Variant(QStringLiteral("=")));
    // The kit itself may be open while some of its components are not: those marked 1 are left out
    // for this user.
    if (cmpSinAccesoRestringido()) {
        campos << QStringLiteral("AccesoRestringido");
        valores << Variant(1);
        operadores << Variant(QStringLiteral("<>"));
    }
    m_componentes->SelectWhere(campos, 0, QStringLiteral("LineaComponente"), Variant(valores), Variant(operadores));
    return true;
}

void TpcComponentesConjunto::ValidarProducto(const QString& codigo)
{
    // Blanking the product is allowed; AsignarProducto then empties the fields that depend on it.
    if (codigo.isEmpty()) return;
    m_productos->SelectByPKOrRaise(Variant(codigo));
    m_productos->ConfirmProductoWarnings();
}

void TpcComponentesConjunto::AsignarProducto()
{
    TkxDataComponent& c = *m_componentes;
    const QString codigo = c.FieldByName(QStringLiteral("Producto"))->AsString().trimmed();
    {
        // Ends before BuscarPrecio, which sets the same flag with a guard of its own.
        TcmpGuarda g(m_asignando);
        const bool hay = m_datosConjunto->Execute(codigo);
        c.FieldByName(QStringLiteral("Descripcion"))->SetAsString(hay ? m_datosConjunto->Nombre() : QString());
        const bool variantes = hay && m_datosConjunto->DimVariantes() > 0;
        // A product with variants leaves the attributes blank instead of taking the product's own,
        // and so does a code without data.
        for (int i = 1; i <= 4; ++i)
            c.FieldByName(QStringLiteral("Atributo%1").arg(i))->SetAsString(variantes || !hay ? QString() : m_datosConjunto->Atributo(i));
        // The starting price, which BuscarPrecio replaces when it finds one for the customer.
        c.FieldByName(QStringLiteral("PrecioVenta"))->SetAsCurrency(hay ? m_datosConjunto->TVTarifaVenta() : Money());
        c.FieldByName(QStringLiteral("PrecioCoste"))->SetAsCurrency(hay ? m_datosConjunto->CosteNeto() : Money());
        c.FieldByName(QStringLiteral("PesoBruto"))->SetAsFloat(hay ? m_datosConjunto->PesoBruto() : 0);
        c.FieldByName(QStringLiteral("PesoNeto"))->SetAsFloat(hay ? m_datosConjunto->PesoNeto() : 0);
        c.FieldByName(QStringLiteral("Volumen"))->SetAsFloat(hay ? m_datosConjunto->Volumen() : 0);
    }
    if (!codigo.isEmpty()) BuscarPrecio();
    m_componentes->CalcularImporte();
}

void TpcComponentesConjunto::BuscarPrecio()
{
    // Created at the first search and reused afterwards.
    if (!m_precios) m_precios = new TqzVentasBuscarPrecioYDtos(this, m_connection);
    TkxDataComponent& c = *m_componentes;
    TBuscarPrecioLinea l;
    // The search mixes three sources: customer, project, rate and date from the header, IVA from
    // the kit's line, and the rest from the component. The header must have been read by
    // LeerCabecera before.
    l.Cliente = m_cab->FieldByName(QStringLiteral("VenCliente"))->AsInteger();
    l.Producto = c.FieldByName(QStringLiteral("Producto"))->AsString().trimmed();
    l.Atributo1 = c.FieldByName(QStringLiteral("Atributo1"))->AsString();
    l.Atributo2 = c.FieldByName(QStringLiteral("Atributo2"))->AsString();
    l.Atributo3 = c.FieldByName(QStringLiteral("Atributo3"))->AsString();
    l.Proyecto = m_cab->FieldByName(QStringLiteral("Proyecto"))->AsString();
    l.PermiteDtoCant = m_cab->FieldByName(QStringLiteral("PermiteDtoCant"))->AsInteger();
    l.Cantidad = Money::FromDouble(c.FieldByName(QStringLiteral("Cantidad"))->AsFloat());
    l.IVA = cmpMoney(*m_lin, "IVA");
    l.Moneda = m_cab->FieldByName(QStringLiteral("Moneda"))->AsString();
    l.CantidadPorUnidad = Money::FromDouble(1);
    l.UnidadMedida = c.FieldByName(QStringLiteral("UnidadMedida"))->AsString();
    l.Fecha = m_cab->FieldByName(QStringLiteral("Fecha"))->AsDateTime();
    l.Tarifa = m_cab->FieldByName(QStringLiteral("Tarifa"))->AsString();
    l.PermitePromociones = false;
    const TqzPrecioYDtos r = m_precios->Execute(l);
    TcmpGuarda g(m_asignando);
    // A price of zero means none was found, so the one already in the component stays. The
    // discounts are written in any case, zeros included, so none is left from the previous
    // product.
    if (r.PrecioVenta != Money()) c.FieldByName(QStringLiteral("PrecioVenta"))->SetAsCurrency(r.PrecioVenta);
    c.FieldByName(QStringLiteral("Dto"))->SetAsCurrency(r.Dto1);
    c.FieldByName(QStringLiteral("Dto2"))->SetAsCurrency(r.Dto2);
    c.FieldByName(QStringLiteral("Dto3"))->SetAsCurrency(r.Dto3);
}

void TpcComponentesConjunto::AplicarPrecioHistorico(const TPrecioHistorico& precio)
{
    TkxDataComponent& c = *m_componentes;
    TDataSet* ds = c.DataSet();
    // Edit runs the BeforeEdit handler, so the line is posted again before the component changes.
    // A component already being inserted or edited is just continued.
    if (ds->State() == TDataSetState::Browse) ds->Edit();
    {
        TcmpGuarda g(m_asignando);
        // Without a unit in the historical price, the component keeps its own.
        if (!precio.UnidadMedida.isEmpty()) c.FieldByName(QStringLiteral("UnidadMedida"))->SetAsString(precio.UnidadMedida);
        c.FieldByName(QStringLiteral("PrecioVenta"))->SetAsCurrency(precio.Precio);
        c.FieldByName(QStringLiteral("Dto"))->SetAsCurrency(precio.Dto1);
        c.FieldByName(QStringLiteral("Dto2"))->SetAsCurrency(precio.Dto2);
        c.FieldByName(QStringLiteral("Dto3"))->SetAsCurrency(precio.Dto3);
    }
    m_componentes->CalcularImporte();
}

TTotalesComponentes TpcComponentesConjunto::CalcularTotales()
{
    TTotalesComponentes t;
    TDataSet* ds = m_componentes->DataSet();
    if (!ds->Active()) return t;
    // Keeps the screen from following the walk through the rows.
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const double cantidad = ds->FieldByName(QStringLiteral("Cantidad"))->AsFloat();
        t.Venta = t.Venta + cmpMoney(*m_componentes, "Importe");
        // PrecioCoste is per unit, so it is multiplied: 3 at 2.50 add 7.50. Importe is added as it
        // stands, being the amount of the whole component. Weights and volume are per unit as
        // well.
        t.Coste = t.Coste + Money::FromDouble(cantidad) * cmpMoney(*m_componentes, "PrecioCoste");
        t.PesoBruto += cantidad * ds->FieldByName(QStringLiteral("PesoBruto"))->AsFloat();
        t.PesoNeto += cantidad * ds->FieldByName(QStringLiteral("PesoNeto"))->AsFloat();
        t.Volumen += cantidad * ds->FieldByName(QStringLiteral("Volumen"))->AsFloat();
        ++t.Componentes;
    }
    // The position is not restored: after the totals the first component is the current one.
    ds->First();
    ds->EnableControls();
    // Calculated from the summed cost and sale, not as an average of the components' margins, and
    // by the method set in the product options.
    t.Margen = products::CalcMargenPct(products::ProductsOptions().TipoCalculoMArgen, t.Coste, t.Venta);
    return t;
}

QString TpcComponentesConjunto::TextoTotales()
{
    // Walks the components, so calling this moves the current one to the first.
    const TTotalesComponentes t = CalcularTotales();
    const QString moneda = masters::FormatoEmpresa(QStringLiteral("FmtMoneda"));
    const QString margen = masters::FormatoEmpresa(QStringLiteral("FmtMargen"));
    return QStringLiteral("Total Líneas Importe Venta: ") + FormatCurr(moneda, t.Venta) +
           QStringLiteral("\r\nTotal Líneas Importe Coste: ") + FormatCurr(moneda, t.Coste) +
           QStringLiteral("\r\n\r\nMargen: ") + FormatCurr(margen, t.Margen);
}

// ------------------------------------------------------------ delivery notes

TpcComponentesAlbaran::TpcComponentesAlbaran(TdcAlbaranesVentasLin* lin, TkxConnection* connection, QObject* owner,
                                             TdcAlbaranesVentasLinComponentes* componentes)
    : TpcComponentesConjunto(lin, connection, owner, {QStringLiteral("Numero"), QStringLiteral("Linea")})
{
    // Components given by the caller are marked as foreign, so the destructor unhooks them;
    // without any, a set owned by this object is created. The header is its own in both cases.
    Iniciar(componentes ? componentes : CreateDataComponent<TdcAlbaranesVentasLinComponentes>(this, connection), componentes != nullptr,
            CreateDataComponent<TdcAlbaranesVentasCab>(this, connection));
}

// The cast holds because the constructor accepts only a delivery-note line.
TdcAlbaranesVentasLin* TpcComponentesAlbaran::Lin() const { return static_cast<TdcAlbaranesVentasLin*>(LineaVentas()); }

TdcAlbaranesVentasLinComponentes* TpcComponentesAlbaran::Componentes() const
{
    // Holds for both origins in the constructor, since given and created components are of this
    // type.
    return static_cast<TdcAlbaranesVentasLinComponentes*>(ComponentesVentas());
}

// The header passed to Iniciar was created as this type.
TdcAlbaranesVentasCab* TpcComponentesAlbaran::Cab() const { return static_cast<TdcAlbaranesVentasCab*>(Cabecera()); }

} // namespace sales
