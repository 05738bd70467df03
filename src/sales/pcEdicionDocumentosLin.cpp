// The line entry of quotes and orders: a new line's defaults, the product
// typed by code or barcode (with the reader's prefix, an EAN or a company
// weight barcode), units of measure and their factors, the chain between
// what is ordered and what is to be sent in quantity, units and packages,
// the batch, the warehouse and the Intrastat copies.
#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/pcConversiones.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/salesEdicionLin_p.h"
#include "sales/salesOptions.h"
#include "stock/dmMovimientos.h"
#include "stock/qmStock.h"

namespace sales {

namespace {

// Sets a guard for the life of the object and gives it back its value
// after: a cascade that runs inside another one of the same guard leaves it
// set for the outer one.
class TGuardaAnidada {
public:
    // Each guard remembers the value it found. If the flag was already true, the inner object puts
    // back true and only the outermost one returns it to false.
    explicit TGuardaAnidada(bool& guarda) : m_guarda(guarda), m_antes(guarda) { m_guarda = true; }
    ~TGuardaAnidada() { m_guarda = m_antes; }
    // Copying is ruled out because a copy would restore the flag a second time, possibly while the
    // cascade it protects is still running.
    TGuardaAnidada(const TGuardaAnidada&) = delete;
    TGuardaAnidada& operator=(const TGuardaAnidada&) = delete;

private:
    // Held by reference, so the flag must outlive the guard; here the flags are members of the
    // document and the guards are locals of its methods.
    bool& m_guarda;
    bool m_antes;
};

// A barcode's line or a weight barcode's, posted, and the next begun.
edicion::TAccionesCodigo doclinAcciones(TpcEdicionDocumentosVentas& c)
{
    // Both actions keep a reference to the document, so they must not be kept beyond its life. The
    // callers below build them afresh for each code typed.
    return {[&c](const edicion::TProductoEAN& p, const QString& codEAN) {
                c.AnadirLineaPorEAN(p.Producto, codEAN, p.UnidadMedida, p.Atributo1, p.Atributo2, p.Atributo3);
            },
            [&c](const QString& codigo) { c.AnadirLineaPorEANPeso(codigo); }};
}

} // namespace

// ------------------------------------------------------------ installation

void TpcEdicionDocumentosVentas::InstalarReglasLineas()
{
    // Runs for each new line. The handler only copies m_siguienteLinea, so the number has to be
    // worked out before the record begins.
    m_lin->OnNewRecordHandler = [this](TkxDataComponent*) {
        const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
        LinCampo(QStringLiteral("Linea"))->SetAsInteger(m_siguienteLinea);
        // A header without a delivery date leaves the line's date untouched instead of writing a
        // null over it.
        TField* entrega = CabCampo(QStringLiteral("FechaEntrega"));
        if (!entrega->IsNull()) LinCampo(QStringLiteral("FechaEntrega"))->SetValue(entrega->Value());
        // With regime 2, 4, 5 or 6 the company's default VAT type is not written here; with
        // another value, such as 1, the line starts with it.
        const int regimen = CabCampo(QStringLiteral("RegimenIVA"))->AsInteger();
        if (regimen != 2 && regimen != 4 && regimen != 5 && regimen != 6)
            LinCampo(QStringLiteral("TipoIVA"))->SetAsString(empresa.TipoIVA);
        LinCampo(QStringLiteral("Almacen"))->SetAsString(CabCampo(QStringLiteral("Almacen"))->AsString());
        LinCampo(QStringLiteral("GrupoContable"))->SetAsString(empresa.GrupoContableProd);
        // With the auto-fill option on, a new line starts with 1 to send, in units and in
        // quantity; with it off, both fields are left alone.
        if (AutoRellenarCantEnviar()) {
            LinCampo(QStringLiteral("UnidadesAEnviar"))->SetAsCurrency(Money::FromInt(1));
            LinCampo(QStringLiteral("CantAEnviar"))->SetAsCurrency(Money::FromInt(1));
        }
        AsignarDtoCliente();
    };

    // Back in browse, the product and stock rows of the last line are let go.
    m_lin->DataSet()->AddListener([this](TDataChange cambio, TField*) {
        // Only the change to Browse counts; going into Edit or Insert must keep the rows that the
        // line's rules are using.
        if (cambio != TDataChange::StateChanged || m_lin->GetState() != TDataSetState::Browse) return;
        // The product module may not exist yet, so it is tested here and not obtained through
        // GetProductos.
        if (m_productos) m_productos->SelectByPK(Variant(QString()));
        m_stocks->SelectByPK(VariantList{Variant(QString()), Variant(QString())});
    });

    TField* producto = LinCampo(QStringLiteral("Producto"));
    // Typed text passes through the code and barcode lookup. SetAsString does not come back
    // through this handler, which is why TextoProductoLinea can use it to store the text.
    producto->OnSetText = [this](TField* f, const QString& texto) { TextoProductoLinea(f, texto); };
    // Runs before the new code is accepted, so an exception raised here refuses it. The components
    // check is skipped on a line still being inserted.
    producto->OnValidate = [this](TField* f) {
        ComprobarVinculoOP(false);
        if (m_lin->GetState() != TDataSetState::Insert && TieneComponentes())
            RaiseStop(QStringLiteral(
                "No es posible modificar el código del Producto porque la línea ya tiene desglosado los elementos. "));
        const QString codigo = f->AsString();
        // A blank code passes without a lookup, which lets the product be cleared; AplicarProducto
        // has its own branch for that.
        if (!codigo.trimmed().isEmpty()) ValidarProducto(codigo);
    };
    // The shared rules get the addresses of the document's own flag and previous product, so both
    // sides see the same state. Those members must exist for as long as the handlers are
    // installed.
    edicion::InstalarReglasProducto(*m_lin, {[this] { AplicarProducto(); },
                                             [this](const QString& codigo) { ValidarProducto(codigo); },
                                             &m_aplicandoProducto, &m_productoAnterior});
    LinCampo(QStringLiteral("CodEAN"))->OnChange = [this](TField* f) { CambioCodEANLinea(f->AsString().trimmed()); };
    LinCampo(QStringLiteral("UnidadMedida"))->OnChange = [this](TField*) { CambiarUnidadMedida(); };

    // Only the ordered amounts are checked against the link here; the amounts to send have no such
    // validation.
    for (const char* cantidad : {"Cantidad", "Unidades"})
        LinCampo(QString::fromLatin1(cantidad))->OnValidate = [this](TField*) { ComprobarVinculoOP(false); };
    LinCampo(QStringLiteral("Cantidad"))->OnChange = [this](TField* f) { CambioCantidadLinea(f); };
    LinCampo(QStringLiteral("Unidades"))->OnChange = [this](TField* f) { CambioUnidadesLinea(f); };
    LinCampo(QStringLiteral("CantAEnviar"))->OnChange = [this](TField* f) { CambioCantAEnviarLinea(f); };
    LinCampo(QStringLiteral("UnidadesAEnviar"))->OnChange = [this](TField* f) { CambioUnidadesAEnviarLinea(f); };
    LinCampo(QStringLiteral("Envases"))->OnChange = [this](TField*) { CambioEnvasesLinea(); };
    LinCampo(QStringLiteral("EnvasesAEnviar"))->OnChange = [this](TField*) { CambioEnvasesAEnviarLinea(); };
    TField* cantPorEnvase = LinCampo(QStringLiteral("CantPorEnvase"));
    cantPorEnvase->OnValidate = [this](TField* f) { edicion::ValidarCantPorEnvase(*m_lin, f); };
    // Applying a product can write this field too. Without the test, that write would recompute
    // the quantity from the packages and replace what the user had entered.
    cantPorEnvase->OnChange = [this](TField*) {
        if (!m_aplicandoProducto) CambioEnvasesLinea();
    };
    TField* cantAFacturar = LinCampo(QStringLiteral("CantAFacturar"));
    cantAFacturar->OnValidate = [this](TField* f) { ValidarCantAFacturar(f); };
    // Since the quantity rules write CantAFacturar, this is how a change of quantity reaches
    // CalcularLinea. It is held back while the billing by measure is being worked out.
    cantAFacturar->OnChange = [this](TField*) {
        if (!m_calculandoMedida) CalcularLinea();
    };

    LinCampo(QStringLiteral("Importe"))->OnChange = [this](TField*) { edicion::ImporteIntrastat(*m_lin); };
    LinCampo(QStringLiteral("Almacen"))->OnChange = [this](TField* f) {
        // Lines of a type other than 0 are left out, and so is any change made while
        // m_sinComprobarLineas is set.
        if (m_sinComprobarLineas || m_lin->GetTipoLinea() != 0) return;
        // The stock row of the new warehouse is selected before the cost is assigned, so that
        // AsignarCoste does not run with the previous warehouse's row in place.
        CargarProductoYStock(LinCampo(QStringLiteral("Producto"))->AsString(), f->AsString());
        AsignarCoste();
    };
}

// ------------------------------------------------------------ the product

stock::TqzBuscarPorEAN* TpcEdicionDocumentosVentas::BuscadorEAN()
{
    // Created the first time a code has to be looked up and reused for the later ones.
    if (!m_buscarEAN) m_buscarEAN = new stock::TqzBuscarPorEAN(this, m_connection);
    return m_buscarEAN;
}

// Leaves the product and its stock row selected for the steps that follow. An unknown product
// raises, while the result of the stock lookup is not checked, so a missing stock row does not
// stop the line here.
void TpcEdicionDocumentosVentas::CargarProductoYStock(const QString& producto, const QString& almacen)
{
    GetProductos()->SelectByPKOrRaise(Variant(producto));
    m_stocks->SelectByPK(VariantList{Variant(producto), Variant(almacen)});
}

// The lookup comes first and may add a line through the actions it is given. While a line is
// already being filled from a code the lookup is skipped, so one code cannot start another from
// inside itself.
void TpcEdicionDocumentosVentas::TextoProductoLinea(TField* campo, const QString& texto)
{
    if (!m_anadiendoPorCodigo) edicion::TextoProducto(texto, *BuscadorEAN(), doclinAcciones(*this));
    campo->SetAsString(texto);
}

// Filling a line by code or applying a product can write CodEAN as well. Those writes must not
// count as a barcode typed by the user, or the line would be added again.
void TpcEdicionDocumentosVentas::CambioCodEANLinea(const QString& codigo)
{
    if (m_anadiendoPorCodigo || m_aplicandoProducto || codigo.isEmpty()) return;
    edicion::CodigoBarrasTecleado(codigo, *BuscadorEAN(), *GetProductos(), doclinAcciones(*this));
}

void TpcEdicionDocumentosVentas::ValidarProducto(const QString& codigo)
{
    // Stops the validation from re-entering itself, and leaves it out while AplicarProducto is
    // writing the line, since that method loads the rows on its own.
    if (m_validandoProducto || m_aplicandoProducto || codigo.trimmed().isEmpty()) return;
    TGuardaDocumento guarda(m_validandoProducto);
    // Must come first: the warnings and the unit check below read the product row selected here,
    // and an unknown code raises before either of them.
    CargarProductoYStock(codigo, LinCampo(QStringLiteral("Almacen"))->AsString());
    m_productos->ConfirmProductoWarnings();
    edicion::ComprobarUnidadProducto(*m_lin, *m_productos, *GetProductosUnidadesMed(), codigo, m_productoAnterior);
}

// Fills the line from its product. It is reached from the product rules and from
// CambiarUnidadMedida, so it must also give a right result when the product has not changed. The
// flag keeps its own writes from starting it again.
void TpcEdicionDocumentosVentas::AplicarProducto()
{
    if (m_aplicandoProducto) return;
    // Without a product only the cost is reset to zero; the other fields keep their values and no
    // recalculation is asked for here.
    if (LinCampo(QStringLiteral("Producto"))->AsString().trimmed().isEmpty()) {
        LinCampo(QStringLiteral("PrecioCosteDL"))->SetAsCurrency(Money());
        return;
    }
    // The nesting fixes the closing order: first the flag is cleared and the customer discount and
    // commission are assigned, and CalcularLinea comes last so that it works with both.
    edicion::Finally(
        [this] {
            edicion::Finally(
                [this] {
                    m_aplicandoProducto = true;
                    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
                    CargarProductoYStock(producto, LinCampo(QStringLiteral("Almacen"))->AsString());
                    // A mere change of unit arrives here with the same product. Refilling then
                    // would overwrite the product texts, VAT type and cost that the line already
                    // holds, perhaps edited by hand.
                    if (producto != m_productoAnterior) {
                        FillDocumentoVentaLinFromProducto(*m_lin, *m_productos);
                        AsignarTipoIVA();
                        AsignarCoste();
                    }
                    // Comes after the fill because that can set the unit, and before the price
                    // search so that the search sees the factors of the current unit.
                    edicion::AsignarFactoresUnidad(*m_lin, *m_productos, *GetProductosUnidadesMed());
                    edicion::IPVDeProducto(*m_lin, *m_cab, *m_productos);
                    BuscarPrecioYDtos();
                    edicion::PesosDeProducto(*m_lin, *m_productos);
                    // The null argument says that no particular field started the calculation; the
                    // units rules pass the field that changed.
                    if (LinCampo(QStringLiteral("FacturacionPor"))->AsInteger() > 0) CalcularFacturacionPorMedida(nullptr);
                },
                [this] {
                    // Cleared before the assignments that follow, and also when a step above
                    // raises; a flag left set would silence the product, barcode and unit rules
                    // from then on.
                    m_aplicandoProducto = false;
                    AsignarDtoCliente();
                    AsignarComision();
                });
        },
        [this] { CalcularLinea(); });
}

// Fills the current line and finishes it. While the guard is set, the product and barcode written
// here are taken as they are and not looked up again as typed codes.
void TpcEdicionDocumentosVentas::AnadirLineaPorEAN(const QString& producto, const QString& codEAN,
                                                   const QString& unidadMedida, const QString& atributo1,
                                                   const QString& atributo2, const QString& atributo3)
{
    TGuardaDocumento guarda(m_anadiendoPorCodigo);
    edicion::RellenarLineaEAN(*m_lin, {producto, unidadMedida, atributo1, atributo2, atributo3}, codEAN);
    edicion::TerminarLineaPorCodigo(*m_lin, EnfocarColumnaLinea);
}

// Here the whole barcode is handed over, and RellenarLineaEANPeso gets the line's data from it;
// the guard plays the same part as in AnadirLineaPorEAN.
void TpcEdicionDocumentosVentas::AnadirLineaPorEANPeso(const QString& codigo)
{
    TGuardaDocumento guarda(m_anadiendoPorCodigo);
    edicion::RellenarLineaEANPeso(*m_lin, codigo);
    edicion::TerminarLineaPorCodigo(*m_lin, EnfocarColumnaLinea);
}

// ------------------------------------------------------------ units and quantities

void TpcEdicionDocumentosVentas::CambiarUnidadMedida()
{
    // A product being applied sets its unit and then its own factors.
    if (m_aplicandoProducto) return;
    // Read before AplicarProducto replaces the factors with those of the new unit; afterwards the
    // old factor could no longer be recovered for the adjustment.
    const double factorAnterior = edicion::FactorUnidad(*m_lin);
    AplicarProducto();
    edicion::AjustarANuevaUnidad(*m_lin, LinCampo(QStringLiteral("Unidades"))->AsCurrency(), factorAnterior);
}

bool TpcEdicionDocumentosVentas::AutoRellenarCantEnviar() const { return SalesOptions().PedidosVentasAutoRellenarCantEnviar; }

bool TpcEdicionDocumentosVentas::EsAbono() const { return CabCampo(QStringLiteral("EsAbono"))->AsInteger() == 1; }

// Starting from the quantity, derives units and packages and, with auto-fill on, what is to be
// sent. Writes made by the units rule are ignored. Its own flag is deliberately not tested at the
// entry, since the sign change below depends on re-entering.
void TpcEdicionDocumentosVentas::CambioCantidadLinea(TField* campo)
{
    if (m_cambiandoUnidades || m_calculandoMedida) return;
    TGuardaAnidada guarda(m_cambiandoCantidad);
    RecalcularDtoCantidad();
    // The negative value runs this rule again, which does the rest.
    if (EsAbono() && campo->AsCurrency() > Money()) {
        campo->SetAsCurrency(-campo->AsCurrency());
        return;
    }
    const bool auto_ = AutoRellenarCantEnviar();
    // The rule of CantAEnviar returns at once while m_cambiandoCantidad is set, so the units and
    // packages to send have to be written further down.
    if (auto_) LinCampo(QStringLiteral("CantAEnviar"))->SetAsCurrency(campo->AsCurrency());
    // From 1 upwards the line is billed by measure, and units and packages are not derived from
    // the quantity.
    if (LinCampo(QStringLiteral("FacturacionPor"))->AsInteger() < 1) {
        TField* unidades = LinCampo(QStringLiteral("Unidades"));
        TField* envases = LinCampo(QStringLiteral("Envases"));
        unidades->SetAsCurrency(m_lin->GetUnidadesFromCantidad());
        // Uses the units just derived, so it must follow them. The package rule ignores this write
        // because the guard is set.
        envases->SetAsFloat(products::CalcEnvasesFromCantidad(unidades->AsCurrency(), envases->AsFloat(),
                                                              LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat()));
        if (auto_) {
            LinCampo(QStringLiteral("UnidadesAEnviar"))->SetAsCurrency(unidades->AsCurrency());
            LinCampo(QStringLiteral("EnvasesAEnviar"))->SetAsFloat(envases->AsFloat());
            m_lin->CalcImporteRecargo(m_cab);
        }
    }
    // Written once units and packages are in place, because its change rule runs CalcularLinea.
    // The upper limit is not checked while m_cambiandoCantidad is set.
    LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(campo->AsCurrency());
    CantidadesIntrastatLinea();
}

// The mirror of CambioCantidadLinea, starting from the units. It does nothing when the units were
// themselves derived from the quantity, the packages or the measure.
void TpcEdicionDocumentosVentas::CambioUnidadesLinea(TField* campo)
{
    if (m_cambiandoUnidades || m_cambiandoCantidad || m_calculandoMedida) return;
    TGuardaAnidada guarda(m_cambiandoUnidades);
    // Unlike the quantity rule, the nested call returns at once because this flag is tested at the
    // entry. After a typed 5 turns into -5, this same call carries on and reads -5 from the field.
    if (EsAbono() && campo->AsCurrency() > Money()) campo->SetAsCurrency(-campo->AsCurrency());
    if (LinCampo(QStringLiteral("FacturacionPor"))->AsInteger() < 1) {
        TField* cantidad = LinCampo(QStringLiteral("Cantidad"));
        TField* envases = LinCampo(QStringLiteral("Envases"));
        cantidad->SetAsCurrency(m_lin->GetCantidadFromUnidades());
        envases->SetAsFloat(products::CalcEnvasesFromCantidad(campo->AsCurrency(), envases->AsFloat(),
                                                              LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat()));
        if (AutoRellenarCantEnviar()) {
            // The rule of CantAEnviar does not test m_cambiandoUnidades, so it runs in full here
            // and derives its own units and packages. The writes below then leave the units
            // exactly as entered.
            LinCampo(QStringLiteral("CantAEnviar"))->SetAsCurrency(m_lin->GetCantidadFromUnidades());
            // Must follow CantAEnviar: the limit is checked in this cascade, and a rise from 2 to
            // 6 would be refused against the old 2.
            LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(cantidad->AsCurrency());
            LinCampo(QStringLiteral("UnidadesAEnviar"))->SetAsCurrency(campo->AsCurrency());
            LinCampo(QStringLiteral("EnvasesAEnviar"))->SetAsFloat(envases->AsFloat());
        }
    } else {
        CalcularFacturacionPorMedida(campo);
    }
    CantidadesIntrastatLinea();
}

// Carries the quantity to send over to its units, its packages and the quantity to invoice. As
// with Cantidad, its own flag is not tested, so that a positive value on a credit note can
// re-enter as negative.
void TpcEdicionDocumentosVentas::CambioCantAEnviarLinea(TField* campo)
{
    if (m_cambiandoCantidad || m_calculandoMedida || m_cambiandoUnidadesAEnviar) return;
    TGuardaAnidada guarda(m_cambiandoCantAEnviar);
    // The negative value runs this rule again, which does the rest.
    if (EsAbono() && campo->AsCurrency() > Money()) {
        campo->SetAsCurrency(-campo->AsCurrency());
        return;
    }
    TField* unidadesAEnviar = LinCampo(QStringLiteral("UnidadesAEnviar"));
    unidadesAEnviar->SetAsCurrency(m_lin->GetUnidadesAEnviarFromCantAEnviar());
    // Lowering what is sent also lowers what is invoiced: with 10 in both, typing 4 leaves 4 in
    // both. The limit check stands aside while this guard is set.
    LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(campo->AsCurrency());
    LinCampo(QStringLiteral("EnvasesAEnviar"))
        ->SetAsFloat(products::CalcEnvasesFromCantidad(unidadesAEnviar->AsCurrency(),
                                                       LinCampo(QStringLiteral("Envases"))->AsFloat(),
                                                       LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat()));
    m_lin->CalcImporteRecargo(m_cab);
    CantidadesIntrastatLinea();
}

void TpcEdicionDocumentosVentas::CambioUnidadesAEnviarLinea(TField* campo)
{
    // Any of these flags means that the units were written by another rule or by this one, and
    // deriving the quantity back from them could undo the value that began the cascade.
    if (m_cambiandoUnidades || m_cambiandoCantidad || m_calculandoMedida || m_cambiandoCantAEnviar ||
        m_cambiandoUnidadesAEnviar)
        return;
    TGuardaAnidada guarda(m_cambiandoUnidadesAEnviar);
    if (LinCampo(QStringLiteral("FacturacionPor"))->AsInteger() < 1) {
        TField* cantAEnviar = LinCampo(QStringLiteral("CantAEnviar"));
        // Despite its name, the function is used here in the other direction: it receives the
        // units to send and its result is stored as the quantity to send.
        cantAEnviar->SetAsCurrency(products::CalcUnidadesFromCantidad(
            LinCampo(QStringLiteral("UnidadMedida"))->AsString().trimmed(), campo->AsCurrency(),
            LinCampo(QStringLiteral("Cantidad"))->AsCurrency(), LinCampo(QStringLiteral("CantPorUnidadMedida"))->AsCurrency()));
        // The limit check is active in this cascade, so CantAEnviar has to hold its new value
        // before this one is written.
        LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(cantAEnviar->AsCurrency());
        LinCampo(QStringLiteral("EnvasesAEnviar"))
            ->SetAsFloat(products::CalcEnvasesFromCantidad(campo->AsCurrency(), LinCampo(QStringLiteral("Envases"))->AsFloat(),
                                                           LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat()));
    } else {
        CalcularFacturacionPorMedida(campo);
    }
    m_lin->CalcImporteRecargo(m_cab);
    CantidadesIntrastatLinea();
}

void TpcEdicionDocumentosVentas::CambioEnvasesLinea()
{
    // The packages that the quantity or the units rule derives change
    // nothing back.
    if (m_cambiandoCantidad || m_cambiandoUnidades) return;
    // Borrowing the quantity flag silences the rules of Unidades and CantAEnviar and the limit on
    // CantAFacturar. The rule of Cantidad does not test it, so that one still runs.
    TGuardaAnidada guarda(m_cambiandoCantidad);
    TField* unidades = LinCampo(QStringLiteral("Unidades"));
    TField* cantidad = LinCampo(QStringLiteral("Cantidad"));
    unidades->SetAsCurrency(products::CalcCantidadFromEnvases(unidades->AsCurrency(),
                                                              LinCampo(QStringLiteral("Envases"))->AsFloat(),
                                                              LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat()));
    // Starts CambioCantidadLinea, which derives the units and packages again from this quantity.
    // Its writes to Envases do not return here, as the nested guard leaves the flag set.
    cantidad->SetAsCurrency(unidades->AsCurrency());
    if (AutoRellenarCantEnviar()) {
        LinCampo(QStringLiteral("CantAEnviar"))->SetAsCurrency(cantidad->AsCurrency());
        LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(cantidad->AsCurrency());
    }
}

void TpcEdicionDocumentosVentas::CambioEnvasesAEnviarLinea()
{
    // Likewise for the packages the rules of what is sent derive.
    if (m_cambiandoCantidad || m_cambiandoCantAEnviar || m_cambiandoUnidades || m_cambiandoUnidadesAEnviar) return;
    // The same scheme with the flag of the quantity to send: the rule of UnidadesAEnviar stays
    // quiet, while writing CantAEnviar runs its own rule and completes the chain.
    TGuardaAnidada guarda(m_cambiandoCantAEnviar);
    TField* unidadesAEnviar = LinCampo(QStringLiteral("UnidadesAEnviar"));
    TField* cantAEnviar = LinCampo(QStringLiteral("CantAEnviar"));
    unidadesAEnviar->SetAsCurrency(products::CalcCantidadFromEnvases(
        unidadesAEnviar->AsCurrency(), LinCampo(QStringLiteral("EnvasesAEnviar"))->AsFloat(),
        LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat()));
    cantAEnviar->SetAsCurrency(unidadesAEnviar->AsCurrency());
    LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(cantAEnviar->AsCurrency());
}

// Only an upper limit: with 8 to send, 8 is accepted and 9 stops the entry. The check is left out
// while the quantity, package or to-send rules are writing both fields, when the pair may be half
// updated.
void TpcEdicionDocumentosVentas::ValidarCantAFacturar(TField* campo)
{
    if (m_cambiandoCantidad || m_cambiandoCantAEnviar) return;
    TField* cantAEnviar = LinCampo(QStringLiteral("CantAEnviar"));
    if (campo->AsCurrency() > cantAEnviar->AsCurrency())
        RaiseStop(QStringLiteral("La ") + campo->DisplayLabel() + QStringLiteral(" no puede ser superior a ") +
                  cantAEnviar->DisplayLabel() + QStringLiteral(": ") + cantAEnviar->AsString() + QStringLiteral("."));
}

void TpcEdicionDocumentosVentas::CantidadesIntrastatLinea()
{
    // The copies come from what is to be sent and not from what is ordered, so the rules that
    // change either amount call this once their own writes are done.
    edicion::CantidadesIntrastat(*m_lin, "CantAEnviar", "UnidadesAEnviar");
}

// ------------------------------------------------------------ the batch

void TpcEdicionDocumentosVentas::SeleccionarLote()
{
    QString lote;
    QDate caducidad;
    // The chooser is an optional hook. Without one, or when it returns false, the line keeps its
    // batch and expiry date.
    if (!ElegirLote || !ElegirLote(LinCampo(QStringLiteral("Producto"))->AsString(),
                                   LinCampo(QStringLiteral("Almacen"))->AsString(), lote, caducidad))
        return;
    edicion::AsignarLote(*m_lin, lote, caducidad);
}

} // namespace sales
