// The lines of purchase delivery notes: a new line's defaults, the product
// typed by code, barcode, the reader's prefix, a weight barcode or the
// supplier's reference, the product's data and the supplier's tariff, the
// chain between quantity, units, packages and what is invoiced, freight,
// the quality discounts (humidity and impurities, acidity), the checks and
// the stock entry check before a line is stored, the running sum and the
// purchasing data after, the sale tariffs after a deleted line, and the
// associated product offered after a new line.
#include "purchases/pcEdicionAlbaranesCompras.h"

#include "documents/kxEdicionLineas.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliares.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/pcProductoAsociado.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/pcComunDocumentosCompras.h"
#include "purchases/puServirDocumentosCompras.h"
#include "stock/dmMovimientos.h"
#include "stock/qzStock.h"

namespace purchases {

namespace edicion = documents::edicion;

namespace {

// One text for the required-field refusals of LinBeforePost: VAT type, accounting group,
// warehouse, batch and expiry date.
const QString kAlbcSinRellenar = QStringLiteral("No puede quedarse sin rellenar.");

// Insert counts as well as Edit, so GuardarCabecera also stores a brand-new header before its
// first line.
bool albcLinEditando(const TkxDataComponent& dc)
{
    const TDataSetState st = dc.GetState();
    return st == TDataSetState::Edit || st == TDataSetState::Insert;
}

// To four decimals, 0 when not positive.
double albcPositivo4(double valor)
{
    // Rounding comes before the comparison, so a difference that vanishes at four decimals gives
    // 0, and a reading under its tolerance gives 0 instead of a negative discount.
    const double r = Money::FromDouble(valor).ToDouble();
    return r > 0 ? r : 0;
}

} // namespace

// ------------------------------------------------------------ the dataset's events

void TpcEdicionAlbaranesCompras::InstalarEventosLineas()
{
    TDataSet* ds = m_lin->DataSet();
    ds->BeforeInsert = [this](TDataSet*) {
        // The number is taken while the dataset still stands on the existing lines; the new-record
        // handler below then writes it into Linea.
        m_siguienteLinea = documents::SiguienteNumeroLinea(*m_lin);
        GuardarCabecera();
    };
    ds->AfterInsert = [this](TDataSet*) { LinAfterInsert(); };
    ds->BeforeEdit = [this](TDataSet*) { GuardarCabecera(); };
    ds->AfterEdit = [this](TDataSet*) { LinAfterEdit(); };
    ds->BeforePost = [this](TDataSet*) { LinBeforePost(); };
    ds->AfterPost = [this](TDataSet*) { LinAfterPost(); };
    ds->BeforeDelete = [this](TDataSet*) { LinBeforeDelete(); };
    ds->AfterDelete = [this](TDataSet*) { LinAfterDelete(); };
    // Back in browse, the product and stock rows of the last line are let go.
    ds->AddListener([this](TDataChange cambio, TField*) {
        // The listener hears other changes too, and only the passage to Browse lets the rows go:
        // while a line is in edit, its checks still read the product from m_productos.
        if (cambio != TDataChange::StateChanged || m_lin->GetState() != TDataSetState::Browse) return;
        if (m_productos) m_productos->SelectByPK(Variant(QString()));
        m_stocks->SelectByPK(VariantList{Variant(QString()), Variant(QString())});
    });
    m_lin->OnNewRecordHandler = [this](TkxDataComponent*) {
        const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
        LinCampo(QStringLiteral("Linea"))->SetAsInteger(SiguienteLinea());
        // In a regime without VAT type the field stays empty, and LinBeforePost excuses the same
        // regimes from its VAT check. The two conditions must stay alike, or new lines would be
        // refused for a value nobody gave them.
        if (!RegimenSinTipoIVA(CabCampo(QStringLiteral("RegimenIVA"))->AsInteger()))
            LinCampo(QStringLiteral("TipoIVA"))->SetAsString(empresa.TipoIVA);
        LinCampo(QStringLiteral("GrupoContable"))->SetAsString(empresa.GrupoContableProd);
        LinCampo(QStringLiteral("Almacen"))->SetAsString(CabCampo(QStringLiteral("Almacen"))->AsString());
        LinCampo(QStringLiteral("Proyecto"))->SetValue(CabCampo(QStringLiteral("Proyecto"))->Value());
        // The discount is copied under this guard because its change handler would otherwise run
        // CalcularLinea on a line that has no product, quantity or price yet.
        TGuardaDocumento guarda(m_copiandoDtoCabecera);
        LinCampo(QStringLiteral("DtoProveedor"))->SetAsCurrency(CabCampo(QStringLiteral("DtoProveedor"))->AsCurrency());
    };
}

// First clears what belonged to the line edited before, then offers the associated product that
// LinBeforePost remembered from the last new line. A refusal leaves the empty line for typing. On
// acceptance the line is filled and stored here, and the closing Append comes back into this
// method, so an associated product that has its own association is offered in turn.
void TpcEdicionAlbaranesCompras::LinAfterInsert()
{
    m_productoAnterior.clear();
    m_importeAntes = Money();
    // A new line has no stored units, so nothing may be counted back in its stock check.
    m_stock->ClearLineaAnterior();
    if (m_productoAsociado.isEmpty()) return;
    const QString asociado = m_productoAsociado;
    const int respuesta = products::AskAddProductoAsociado(asociado);
    if (respuesta == products::raNoAnadir) return;
    // Forgotten before the product is written: validating it may cancel this line and append
    // another (ValidarProducto), and that insert would ask the same question again.
    m_productoAsociado.clear();
    // The product goes before the quantity, because loading it sets the unit factors and the price
    // that the quantity's change handler then works with. After a line of 12 Unidades,
    // raMismasUnidades writes a Cantidad of 12; the other accepted answer writes 1.
    LinCampo(QStringLiteral("Producto"))->SetAsString(asociado);
    LinCampo(QStringLiteral("Cantidad"))
        ->SetAsCurrency(respuesta == products::raMismasUnidades ? m_unidadesAsociado : Money::FromInt(1));
    m_lin->Post();
    m_lin->Append();
}

// Takes the picture of the line as stored, before anything is typed: its product, its amount and
// its stock units. CargarDatosProducto, LinAfterPost and the stock check later compare against
// these three.
void TpcEdicionAlbaranesCompras::LinAfterEdit()
{
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    // A header change applied to every line needs the product (its VAT
    // types), not the stock row the edited line shows.
    if (m_recalculando) {
        if (!producto.trimmed().isEmpty()) GetProductos()->SelectByPKOrRaise(Variant(producto.trimmed()));
    } else if (!producto.trimmed().isEmpty()) {
        CargarProductoYStock(producto, LinCampo(QStringLiteral("Almacen"))->AsString());
    }
    // With the stored product remembered, a reload for the same code, after a change of unit for
    // instance, does not copy the product's data over what the line already holds.
    m_productoAnterior = producto;
    // The part of SumaImportes that this line already accounts for; LinAfterPost takes it out
    // before adding the new amount.
    m_importeAntes = LinCampo(QStringLiteral("Importe"))->AsCurrency();
    // The line as stored counts back in the stock check: an entry.
    stock::TStrucStockPartida anterior = stock::PartidaDeLinea(*m_lin);
    anterior.Unidades = -anterior.Unidades;
    m_stock->SetLineaAnterior(anterior);
}

// Reached before a line is inserted, edited or deleted, so the lines work against a stored header
// in the three cases.
void TpcEdicionAlbaranesCompras::GuardarCabecera()
{
    // A header being typed is stored before its lines. A stored one is not
    // written again: another user typing lines of the same note would find
    // it changed under him.
    if (albcLinEditando(*m_cab)) m_cab->Post();
}

// Product and amount are kept here because after the delete the dataset no longer stands on this
// line, and LinAfterDelete needs both.
void TpcEdicionAlbaranesCompras::LinBeforeDelete()
{
    GuardarCabecera();
    m_productoBorrado = LinCampo(QStringLiteral("Producto"))->AsString().trimmed();
    m_importeAntes = LinCampo(QStringLiteral("Importe"))->AsCurrency();
}

void TpcEdicionAlbaranesCompras::LinAfterDelete()
{
    // The sum is corrected by the difference instead of being read again: with 150 in
    // SumaImportes, deleting a line of 40 leaves 110.
    SetVariable(QStringLiteral("SumaImportes"), Variable(QStringLiteral("SumaImportes")) - m_importeAntes);
    m_importeAntes = Money();
    const QString producto = m_productoBorrado;
    m_productoBorrado.clear();
    // A product priced on its last cost has its sale tariffs reviewed.
    if (producto.isEmpty() || !GetProductos()->SelectByPK(Variant(producto))) return;
    if (m_productos->GetBaseCalculo() != 3) return;
    m_productos->RecalcTarifaVenta(true, true);
    m_productos->RecalcTarifasEspeciales(true);
}

// An exception thrown here keeps the line from being stored. The steps that write to the line or
// read the old cost come first, then the checks, and the associated product is noted last, once
// the line has passed them. The numbering and the discount rule also apply while a header change
// is being written to the lines; the checks do not.
void TpcEdicionAlbaranesCompras::LinBeforePost()
{
    auto cur = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre))->AsCurrency(); };
    // A field holding just blanks counts as empty, so spaces do not satisfy a required field.
    auto vacio = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre))->AsString().trimmed().isEmpty(); };
    const bool conProducto = !vacio("Producto");
    // 0. A new last line is numbered after the note's last stored line,
    // another user's too.
    if (m_lin->GetState() == TDataSetState::Insert) NumerarTrasLaUltima();
    // 1. The cost before this line, for the purchasing data after it (a
    // header change applied to every line updates no purchasing data).
    m_ultimoCoste = Money();
    // The cost has to be read now, since LinAfterPost hands it over as the earlier one when the
    // purchasing data are updated. An unknown product leaves it at zero. The selection also puts
    // m_productos on this line's product, from which steps 7 and 10 read.
    if (conProducto && !m_recalculando && GetProductos()->SelectByPK(LinCampo(QStringLiteral("Producto"))->Value()))
        m_ultimoCoste = m_productos->FieldByName(QStringLiteral("UltimoCoste"))->AsCurrency();
    // 2. No supplier discount on a line without quantity nor price.
    if (!cur("DtoProveedor").IsZero() && cur("Cantidad").IsZero() && cur("PrecioCompra").IsZero())
        LinCampo(QStringLiteral("DtoProveedor"))->SetAsCurrency(Money());
    // 3. A header change applied to every line stores them as they are.
    if (m_recalculando) return;
    TField* claveProducto = LinCampo(QStringLiteral("Producto"));
    // A line with a price of zero, such as a text line, needs neither VAT type nor group; the
    // warehouse depends on the product instead.
    const bool conPrecio = !cur("PrecioCompra").IsZero();
    // 4.-6. A priced line needs its VAT type (but in the regimes without
    // one) and its group; a product line its warehouse.
    if (conPrecio && !RegimenSinTipoIVA(CabCampo(QStringLiteral("RegimenIVA"))->AsInteger()) && vacio("TipoIVA"))
        RaiseFieldError(LinCampo(QStringLiteral("TipoIVA")), kAlbcSinRellenar, claveProducto);
    if (conPrecio && vacio("GrupoContable")) RaiseFieldError(LinCampo(QStringLiteral("GrupoContable")), kAlbcSinRellenar, claveProducto);
    if (conProducto && vacio("Almacen")) RaiseFieldError(LinCampo(QStringLiteral("Almacen")), kAlbcSinRellenar, claveProducto);
    // 7. The batch and expiry date of a traced product.
    if (conProducto && !cur("Cantidad").IsZero() && m_productos &&
        m_productos->FieldByName(QStringLiteral("Trazabilidad"))->AsInteger() == 1) {
        if (vacio("NumeroSerie")) RaiseFieldError(LinCampo(QStringLiteral("NumeroSerie")), kAlbcSinRellenar, claveProducto);
        TField* caducidad = LinCampo(QStringLiteral("FechaCaducidad"));
        // A date of 0 is treated like a null one, so a field that was merely initialised does not
        // pass as an expiry date.
        if (caducidad->IsNull() || caducidad->AsFloat() == 0) RaiseFieldError(caducidad, kAlbcSinRellenar, claveProducto);
    }
    // 8. Variants.
    ComprobarVariante();
    // 9. The stock entry.
    if (conProducto) {
        stock::TMovimientoStock movimiento = stock::MovimientoDeLinea(*m_lin);
        // The sign is turned round just as LinAfterEdit does with the stored line, so both sides
        // of the check speak the same way: a movement of 10 units is checked as -10. Changing one
        // of the two without the other would add the old units where they should cancel out.
        movimiento.Unidades = -movimiento.Unidades;
        // The movement carries the note's date, taken from the header.
        movimiento.Fecha = CabCampo(QStringLiteral("Fecha"))->AsDateTime();
        movimiento.Informar = true;
        movimiento.ComprobarStock = true;
        // The refusal carries the messages gathered by m_stock, and the line stays in edit to be
        // corrected.
        if (!m_stock->CheckMovimiento(movimiento)) throw EStop(m_stock->Mensajes());
    }
    // 10. The product associated with a new line is offered next.
    m_productoAsociado.clear();
    // Asked here because the Insert state is gone once the line is stored. An edited line leaves
    // the association empty, so changing an old line offers nothing afterwards.
    if (m_lin->GetState() == TDataSetState::Insert && conProducto && m_productos) {
        m_productoAsociado = m_productos->FieldByName(QStringLiteral("EnlazarCon"))->AsString().trimmed();
        m_unidadesAsociado = cur("Unidades");
    }
}

void TpcEdicionAlbaranesCompras::NumerarTrasLaUltima()
{
    TField* linea = LinCampo(QStringLiteral("Linea"));
    // A number equal to the one proposed at the start of the insert marks a line added at the end;
    // only that kind is renumbered.
    if (linea->AsInteger() != SiguienteLinea()) return; // a line inserted between two keeps its number
    TkxQuery q;
    q.SetConnection(m_connection);
    // Asks the database and not the loaded lines, which do not show what another user has stored
    // since they were read.
    q.SetSQL({QStringLiteral("SELECT MAX(Linea) FROM AlbaranesComprasLin WHERE Empresa = :PARAM_EMPRESA AND Numero = :PARAM_NUMERO")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_NUMERO")).SetAsString(CabCampo(QStringLiteral("Numero"))->AsString());
    q.Open();
    const int ultima = q.IsEmpty() ? 0 : q.Fields().at(0)->AsInteger();
    q.Close();
    // If the line was to be 30000 and someone has stored a 30000 meanwhile, it becomes 40000; if
    // the last stored one is 20000, it keeps 30000. The step of 10000 leaves room to number lines
    // inserted between two.
    if (ultima >= linea->AsInteger()) linea->SetAsInteger(ultima + 10000);
}

void TpcEdicionAlbaranesCompras::LinAfterPost()
{
    // Old amount out, new amount in: with a sum of 100, a line going from 30 to 45 leaves 115. For
    // a new line the old amount is the zero set by LinAfterInsert.
    SetVariable(QStringLiteral("SumaImportes"),
                Variable(QStringLiteral("SumaImportes")) - m_importeAntes + LinCampo(QStringLiteral("Importe"))->AsCurrency());
    // The stored amount becomes the old one, so it is not added a second time if the line is
    // stored again.
    m_importeAntes = LinCampo(QStringLiteral("Importe"))->AsCurrency();
    // SumaImportes is already up to date at this point; what is skipped for text lines and for
    // header changes is the purchasing data.
    if (m_recalculando || LinCampo(QStringLiteral("Producto"))->AsString().trimmed().isEmpty()) return;
    TLineaCompraGuardada linea = LineaGuardada();
    linea.UltimoCosteAnterior = m_ultimoCoste;
    // The line is stored: a failure here is told, not undone.
    try {
        // An EAbort ends quietly and another EkxBase is shown as a message; in both cases the post
        // counts as done and the caller goes on.
        m_comun->ActualizarDatosCompra(linea);
    } catch (const EAbort&) {
    } catch (const EkxBase& e) {
        ShowError(e.Message());
    }
}

// ------------------------------------------------------------ the rules of the fields

void TpcEdicionAlbaranesCompras::InstalarReglasLineas()
{
    // The common purchase rules go in first, so a handler assigned below replaces the common one
    // where both concern the same field.
    InstalarReglasLineasCompra();
    TField* producto = LinCampo(QStringLiteral("Producto"));
    producto->OnSetText = [this](TField* f, const QString& texto) { TextoProductoLinea(f, texto); };
    // A typed product also looks for pending orders, hence the true; the rule further down passes
    // false and checks just the product. With m_anadiendoPorCodigo set, ValidarProducto is putting
    // back a code it has already checked.
    producto->OnValidate = [this](TField* f) {
        if (m_validandoProducto || m_anadiendoPorCodigo) return;
        if (!f->AsString().trimmed().isEmpty()) ValidarProducto(f->AsString(), true);
    };
    // The guard and the previous product are handed over by address, so the shared rules and the
    // methods of this class see the same values. Both are members and outlive the handlers.
    edicion::InstalarReglasProducto(*m_lin, {[this] { CargarDatosProducto(); },
                                             [this](const QString& codigo) {
                                                 if (!m_buscandoPrecio) ValidarProducto(codigo, false);
                                             },
                                             &m_aplicandoProducto, &m_productoAnterior});
    LinCampo(QStringLiteral("UnidadMedida"))->OnChange = [this](TField*) { CambioUnidadMedida([this] { CargarDatosProducto(); }); };
    LinCampo(QStringLiteral("Cantidad"))->OnChange = [this](TField*) { CambioCantidad(); };
    LinCampo(QStringLiteral("Unidades"))->OnChange = [this](TField*) { CambioUnidades(); };
    LinCampo(QStringLiteral("Envases"))->OnChange = [this](TField*) { CambioEnvases(); };
    // While the product's data are being copied, a new package size must not recalculate the units
    // and the quantity of the line.
    LinCampo(QStringLiteral("CantPorEnvase"))->OnChange = [this](TField*) {
        if (!m_aplicandoProducto) CambioEnvases();
    };
    LinCampo(QStringLiteral("CantAFacturar"))->OnChange = [this](TField*) { CalcularLinea(); };
    // During a product load or a price lookup these changes stay silent, because
    // CargarDatosProducto and CambioCantidad finish with their own CalcularLinea. Calculating at
    // each field would work with a new price and old discounts.
    for (const char* precio : {"PrecioCompra", "PorcRendimientoFS"})
        LinCampo(QString::fromLatin1(precio))->OnChange = [this](TField*) {
            if (!m_aplicandoProducto && !m_buscandoPrecio) CalcularLinea();
        };
    for (const char* dto : {"DtoLinea1", "DtoLinea2"})
        LinCampo(QString::fromLatin1(dto))->OnChange = [this](TField*) {
            if (!m_copiandoDtoCabecera && !m_buscandoPrecio) CalcularLinea();
        };
    for (const char* dto : {"DtoCantidad", "DtoProveedor"})
        LinCampo(QString::fromLatin1(dto))->OnChange = [this](TField*) {
            if (!m_copiandoDtoCabecera) CalcularLinea();
        };
    // These go straight to CalcularLinea, whose guard makes the call return at once when the
    // change comes from inside the calculation itself.
    for (const char* importe : {"IVA", "RE", "IPV", "ImporteRecargo", "PrecioPortes"})
        LinCampo(QString::fromLatin1(importe))->OnChange = [this](TField*) { CalcularLinea(); };
    // A typed freight cost is turned back into a price per unit: 30 over a Cantidad of 120 gives
    // 0.25. Without quantity there is nothing to divide by. The m_calculandoImportes test ends the
    // circle, since CalcularLinea writes this same field from the price.
    LinCampo(QStringLiteral("CostePortes"))->OnChange = [this](TField* f) {
        const Money cantidad = LinCampo(QStringLiteral("Cantidad"))->AsCurrency();
        if (cantidad.IsZero() || m_calculandoImportes) return;
        LinCampo(QStringLiteral("PrecioPortes"))->SetAsFloat(f->AsCurrency().ToDouble() / cantidad.ToDouble());
    };
    // The line's detail (its analyses) where the lines show it.
    if (TField* detalle = m_lin->FindField(QStringLiteral("CALDetalle")))
        GetFieldAnnex(detalle)->OnEditButton = [this](TkxFieldAnnex*) { EditarLinea(); };
    for (const char* lote : {"NumeroSerie", "FechaCaducidad"})
        GetFieldAnnex(LinCampo(QString::fromLatin1(lote)))->OnEditButton = [this](TkxFieldAnnex*) {
            Abrir(QStringLiteral("TqzPR002F"), ValorLinea(QStringLiteral("Producto")), false);
        };
    GetFieldAnnex(LinCampo(QStringLiteral("PrecioPortes")))->OnEditButton = [this](TkxFieldAnnex*) {
        // The freight rate of the carrier to the supplier's postcode.
        double precio = 0;
        if (!ElegirPrecioPortes ||
            !ElegirPrecioPortes(CabCampo(QStringLiteral("Transportista"))->AsString(), CabCampo(QStringLiteral("ComCPostal"))->AsString(),
                                precio))
            return;
        // The line goes into edit only after a rate has been chosen, so cancelling the picker
        // leaves it untouched. Writing the price then recalculates the freight cost and the
        // amounts.
        if (m_lin->GetState() == TDataSetState::Browse) m_lin->Edit();
        LinCampo(QStringLiteral("PrecioPortes"))->SetAsFloat(precio);
    };
}

// Links the quality fields in a chain of change handlers: readings give a percentage, the
// percentage a quantity to discount, the two discounted quantities give CantAFacturar, and its
// handler recalculates the amounts. Each link writes just the next field, so a percentage or a
// discounted quantity typed by hand enters the chain at its own step.
void TpcEdicionAlbaranesCompras::InstalarReglasAnalisis()
{
    auto humedad = [this](TField*) {
        if (m_calculandoAnalisis) return;
        // The tolerance is taken once from the sum of both readings: 12 of Humeded plus 3 of
        // Impurezas with a tolerance of 10 discount 5 %; with a tolerance of 20 they discount 0.
        const double total = LinCampo(QStringLiteral("Humeded"))->AsFloat() + LinCampo(QStringLiteral("Impurezas"))->AsFloat();
        LinCampo(QStringLiteral("PorcDtoHumedImpur"))
            ->SetAsFloat(albcPositivo4(total - LinCampo(QStringLiteral("ToleranciaHumedImpur"))->AsFloat()));
    };
    for (const char* c : {"Humeded", "Impurezas", "ToleranciaHumedImpur"}) LinCampo(QString::fromLatin1(c))->OnChange = humedad;
    auto acidez = [this](TField*) {
        if (m_calculandoAnalisis) return;
        // Works like the rule above with a single reading: an Acidez of 1.5 with a tolerance of 1
        // discounts 0.5 %.
        LinCampo(QStringLiteral("PorcDtoAcidez"))
            ->SetAsFloat(albcPositivo4(LinCampo(QStringLiteral("Acidez"))->AsFloat() - LinCampo(QStringLiteral("ToleranciaAcidez"))->AsFloat()));
    };
    for (const char* c : {"Acidez", "ToleranciaAcidez"}) LinCampo(QString::fromLatin1(c))->OnChange = acidez;
    const auto cantidadDescontada = [this](const char* porc, const char* cant) {
        // The field name is captured as a pointer; it points to a string literal, so it is still
        // valid when the handler runs later. A temporary string passed here would not be.
        LinCampo(QString::fromLatin1(porc))->OnChange = [this, cant](TField* f) {
            const Money cantidad = LinCampo(QStringLiteral("Cantidad"))->AsCurrency();
            // With a Cantidad of 2000, 5 % gives 100 and 0.5 % gives 10.
            LinCampo(QString::fromLatin1(cant))->SetAsFloat((Money::FromDouble(f->AsFloat()) * cantidad / Money::FromInt(100)).ToDouble());
        };
    };
    cantidadDescontada("PorcDtoHumedImpur", "CantDtoPorHumedImpur");
    cantidadDescontada("PorcDtoAcidez", "CantDtoPorAcidez");
    auto aFacturar = [this](TField*) {
        // Both discounts are taken from the full Cantidad and not one after the other: 2000 less
        // 100 and less 10 leaves 1890 to invoice.
        const Money descontado = Money::FromDouble(LinCampo(QStringLiteral("CantDtoPorHumedImpur"))->AsFloat()) +
                                 Money::FromDouble(LinCampo(QStringLiteral("CantDtoPorAcidez"))->AsFloat());
        LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(LinCampo(QStringLiteral("Cantidad"))->AsCurrency() - descontado);
    };
    for (const char* c : {"CantDtoPorHumedImpur", "CantDtoPorAcidez"}) LinCampo(QString::fromLatin1(c))->OnChange = aFacturar;
}

// ------------------------------------------------------------ the product

void TpcEdicionAlbaranesCompras::TextoProductoLinea(TField* campo, const QString& texto)
{
    // For a weight barcode: one unit whose quantity is the weight read. Unidades is written first
    // because its change handler can recompute Cantidad, and the weight would be lost if it were
    // already there.
    TextoProductoCompra(campo, texto, [this](const QString&, Money peso) {
        LinCampo(QStringLiteral("Unidades"))->SetAsCurrency(Money::FromInt(1));
        LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(peso);
        LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(peso);
    });
}

// Loads and checks the product before it is accepted on the line. With pendientes, and the hook
// set, it may hand the entry over to the window of pending orders; the line being typed is then
// given up and the method ends with EAbort.
void TpcEdicionAlbaranesCompras::ValidarProducto(const QString& codigo, bool pendientes)
{
    if (m_validandoProducto || m_aplicandoProducto || codigo.trimmed().isEmpty()) return;
    TkxBusyStatus busy{QString()};
    TGuardaDocumento guarda(m_validandoProducto);
    const QString almacen = LinCampo(QStringLiteral("Almacen"))->AsString();
    CargarProductoYStock(codigo, almacen);
    m_productos->ConfirmProductoWarnings();
    const int proveedor = CabCampo(QStringLiteral("ComProveedor"))->AsInteger();
    if (pendientes && RecibirPendientes && m_pendientes->Execute(CurrentCompany(), codigo, proveedor, almacen)) {
        // The order lines pending of this product are received instead.
        const int linea = LinCampo(QStringLiteral("Linea"))->AsInteger();
        // The line must be out of edit before the window opens, since that window stores lines of
        // the same note and the note is read again afterwards.
        m_lin->Cancel();
        const bool aceptado = RecibirPendientes(CabCampo(QStringLiteral("Numero"))->AsString(), proveedor, almacen, codigo);
        if (RefrescarVentana) RefrescarVentana();
        else RecargarAlbaran();
        if (aceptado) {
            LocalizarLinea(linea);
        } else {
            // Closed without accepting, the user gets back what he had: a new line with the same
            // product and the earlier number.
            m_lin->Append();
            {
                // Without this guard, writing the code back would start the product's validation
                // again from inside the validation.
                TGuardaDocumento sinValidar(m_anadiendoPorCodigo);
                LinCampo(QStringLiteral("Producto"))->SetAsString(codigo);
            }
            // Append has just proposed a number of its own, so the earlier one is written after
            // it.
            LinCampo(QStringLiteral("Linea"))->SetAsInteger(linea);
        }
        // Thrown in both cases: the value under validation belonged to a cancelled line, and its
        // assignment must not go on over the row that is now current.
        throw EAbort(QString());
    }
    edicion::ComprobarUnidadProducto(*m_lin, *m_productos, *GetProductosUnidadesMed(), codigo, m_productoAnterior,
                                     "UnidadMedidaCompra");
}

void TpcEdicionAlbaranesCompras::CargarDatosProducto()
{
    // The fields written below have handlers that can ask for this load again; the guard makes
    // those calls return.
    if (m_aplicandoProducto) return;
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    if (producto.trimmed().isEmpty()) return;
    TkxBusyStatus busy{QString()};
    TGuardaDocumento guarda(m_aplicandoProducto);
    edicion::Finally(
        [&] {
            CargarProductoYStock(producto, LinCampo(QStringLiteral("Almacen"))->AsString());
            // The same product loaded again, as after a change of unit, gets new factors and
            // prices but keeps the data already on the line.
            if (producto != m_productoAnterior) CopiarDatosProducto();
            // The factors come before the tariff, so the price is looked up with the line's unit
            // already settled.
            edicion::AsignarFactoresUnidad(*m_lin, *m_productos, *GetProductosUnidadesMed());
            AplicarTarifaCompra(false);
        },
        [this] {
            {
                // The header's discount is put back after the tariff step, silently, and the
                // single CalcularLinea that follows covers everything written so far.
                TGuardaDocumento copia(m_copiandoDtoCabecera);
                LinCampo(QStringLiteral("DtoProveedor"))->SetAsCurrency(CabCampo(QStringLiteral("DtoProveedor"))->AsCurrency());
            }
            CalcularLinea();
        });
}

void TpcEdicionAlbaranesCompras::AplicarTarifaCompra(bool soloCantidad)
{
    if (LinCampo(QStringLiteral("Producto"))->AsString().trimmed().isEmpty()) return;
    // A whole load passes true to the lookup; a mere change of quantity passes false.
    BuscarPrecio(!soloCantidad);
}

// ------------------------------------------------------------ quantities

void TpcEdicionAlbaranesCompras::CambioCantidad()
{
    // The guard is shared by the three quantity handlers: whichever field is typed leads, and the
    // others it writes do not answer back. Without it Cantidad and Unidades would keep rewriting
    // each other.
    if (m_cambiandoCantidad) return;
    TGuardaDocumento guarda(m_cambiandoCantidad);
    TField* unidades = LinCampo(QStringLiteral("Unidades"));
    unidades->SetAsCurrency(m_lin->GetUnidadesCalculadas());
    LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(LinCampo(QStringLiteral("Cantidad"))->AsCurrency());
    const double porEnvase = LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat();
    // With 24 Unidades and 6 per package this gives 4 Envases; without a package size the packages
    // are left alone.
    if (porEnvase > 0) LinCampo(QStringLiteral("Envases"))->SetAsFloat(unidades->AsCurrency().ToDouble() / porEnvase);
    // During a product load the price is not looked up here, as CargarDatosProducto does it
    // itself. A typed quantity does look it up, and the CalcularLinea at the end takes in the
    // price found.
    if (!m_aplicandoProducto) AplicarTarifaCompra(true);
    CantidadesIntrastat();
    CalcularLinea();
}

void TpcEdicionAlbaranesCompras::CambioUnidades()
{
    if (m_cambiandoCantidad) return;
    TGuardaDocumento guarda(m_cambiandoCantidad);
    LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(m_lin->GetCantidadCalculada());
    LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(LinCampo(QStringLiteral("Cantidad"))->AsCurrency());
    const double porEnvase = LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat();
    if (porEnvase > 0)
        LinCampo(QStringLiteral("Envases"))->SetAsFloat(LinCampo(QStringLiteral("Unidades"))->AsCurrency().ToDouble() / porEnvase);
    CantidadesIntrastat();
    CalcularLinea();
}

void TpcEdicionAlbaranesCompras::CambioEnvases()
{
    if (m_cambiandoCantidad) return;
    const double porEnvase = LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat();
    // Without a package size the number of packages says nothing about the units, so the
    // quantities typed stay as they are.
    if (porEnvase <= 0) return;
    TGuardaDocumento guarda(m_cambiandoCantidad);
    // 3 Envases of 12 give 36 Unidades; the shared guard keeps CambioUnidades from dividing them
    // back into packages.
    LinCampo(QStringLiteral("Unidades"))->SetAsCurrency(Money::FromDouble(porEnvase * LinCampo(QStringLiteral("Envases"))->AsFloat()));
    LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(LinCampo(QStringLiteral("Unidades"))->AsCurrency());
    LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(LinCampo(QStringLiteral("Cantidad"))->AsCurrency());
    CalcularLinea();
}

void TpcEdicionAlbaranesCompras::CantidadesIntrastat() { edicion::CantidadesIntrastat(*m_lin, "Cantidad", "Unidades"); }

void TpcEdicionAlbaranesCompras::CalcularLinea()
{
    // The calculation writes fields whose handlers lead back here, CostePortes among them, which
    // would derive the price again from a rounded cost.
    if (m_calculandoImportes) return;
    TGuardaDocumento guarda(m_calculandoImportes);
    const double portes = LinCampo(QStringLiteral("PrecioPortes"))->AsFloat();
    // The freight cost is brought up to date before the amounts: 0.25 by a Cantidad of 120 gives
    // 30. The price per unit leads, so the cost follows when the quantity changes.
    LinCampo(QStringLiteral("CostePortes"))->SetAsCurrency(Money::FromDouble(portes) * LinCampo(QStringLiteral("Cantidad"))->AsCurrency());
    m_lin->CalcularImportes(m_cab);
}

} // namespace purchases
