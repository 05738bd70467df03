// The line rules that delivery notes, quotes and orders share.
#include "sales/salesEdicionControl_p.h"

#include "documents/kxTotalesFra.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "products/dmProductosVariantes.h"
#include "products/kxPrecios.h"
#include "products/pcProductoAsociado.h"
#include "products/productsOptions.h"
#include "sales/pcCreditoClientes.h"
#include "sales/salesOptions.h"

#include <algorithm>

namespace sales {

namespace {

// Shorthand used throughout these rules to reach a field by its Latin-1 literal name.
TField* campoDe(TkxDataComponent& dc, const char* nombre) { return dc.FieldByName(QString::fromLatin1(nombre)); }

} // namespace

void QuitarDtoClienteSinImporte(TkxDataComponent& lin)
{
    // All three tests must hold before the discount goes: a line with Cantidad 0 and PrecioVenta
    // 12 keeps it. A discount already at zero is not written again, so the line sees no needless
    // change.
    TField* dto = campoDe(lin, "DtoCliente");
    if (!dto->AsCurrency().IsZero() && campoDe(lin, "Cantidad")->AsCurrency().IsZero() &&
        campoDe(lin, "PrecioVenta")->AsCurrency().IsZero())
        dto->SetAsCurrency(Money());
}

void ExigirCampoLinea(TkxDataComponent& lin, const char* campo)
{
    TField* f = campoDe(lin, campo);
    // Blanks alone count as unfilled. The third argument gives the error the line's Producto, so
    // the user can tell which line failed.
    if (f->AsString().trimmed().isEmpty())
        RaiseFieldError(f, QStringLiteral("No puede quedarse sin rellenar."), campoDe(lin, "Producto"));
}

void ExigirTipoIVALinea(TkxDataComponent& lin, int regimen)
{
    // The price is looked at first, so a line at price 0 may go without a VAT type under every
    // regime.
    if (campoDe(lin, "PrecioVenta")->AsCurrency().IsZero() || regimen == 2 || regimen == 4 || regimen == 5 || regimen == 6)
        return;
    ExigirCampoLinea(lin, "TipoIVA");
}

Money CrecimientoImporteLinea(TkxDataComponent& lin)
{
    TField* importe = campoDe(lin, "ImporteConIVA");
    const Variant anterior = importe->OldValue();
    // A stored line counts only by its difference: 100 stored and 130 now gives 30, while lowering
    // it to 80 gives -20. Callers must therefore accept a negative amount. An edited line whose
    // old value is empty counts whole, like a new one.
    if (lin.GetState() == TDataSetState::Insert || anterior.IsEmpty()) return importe->AsCurrency();
    return importe->AsCurrency() - anterior.ToMoney();
}

void ComprobarMargenMinimo(TkxDataComponent& lin, bool lineaProducto, Money margen, bool costeManualLibre)
{
    const TSalesOptions& opciones = SalesOptions();
    // With the warning switched off the zero-cost check is skipped too, not just the margin one.
    if (!opciones.AvisaMargenMinimo || campoDe(lin, "PrecioVenta")->AsCurrency().IsZero()) return;
    if (!opciones.PermiteVentaACosteZero) {
        TField* coste = campoDe(lin, lineaProducto ? "PrecioCosteDL" : "PrecioCosteManualDL");
        // Negative costs are refused along with 0. The costeManualLibre exemption reaches only
        // lines without product; a product line at cost 0 is stopped whatever its value.
        if (coste->AsCurrency() <= Money() && (lineaProducto || !costeManualLibre))
            RaiseFieldError(coste, QStringLiteral("No puede ser 0"), campoDe(lin, "Linea"));
    }
    // The comparison is strict, so with a minimum of 15 a margin of 15 passes and 14.99 does not.
    if (margen < opciones.MargenMinimo) {
        const QString texto = QStringLiteral("El Margen de Venta es inferior al Permitido");
        if (!opciones.PermiteMargenMinimo) throw EStop(texto);
        // Any answer other than Yes, closing the dialog included, aborts with an empty text
        // because the user has already seen the message.
        if (ShowMessageDlgEx(texto + QStringLiteral("\r\n") + QString::fromUtf8("¿Confirma?"), QString(),
                             TMsgDlgType::mtWarning, mbYesNo, 2, false, 0) != mrYes)
            throw EAbort(QString());
    }
}

void ComprobarVarianteLinea(TkxDataComponent& lin, products::TqzExisteVariante*& existe, QObject* owner,
                            TkxConnection* connection)
{
    const int dimVariantes = campoDe(lin, "DimVariantes")->AsInteger();
    if (dimVariantes <= 0) return;
    TField* producto = campoDe(lin, "Producto");
    const QString a1 = campoDe(lin, "Atributo1")->AsString(), a2 = campoDe(lin, "Atributo2")->AsString(),
                  a3 = campoDe(lin, "Atributo3")->AsString();
    const QString codigo = producto->AsString();
    // One filled attribute is enough to get past this test; whether the combination is complete
    // and real is left to Execute below.
    if ((a1 + a2 + a3).trimmed().isEmpty())
        RaiseFieldError(producto,
                        Format(QStringLiteral("%s es un producto con variantes. Debe rellenar algún atributo o haga "
                                              "clic en el botón del campo cantidad "),
                               {Variant(codigo)}),
                        campoDe(lin, "Linea"));
    // The pointer is the caller's own variable, so the checker made here serves its later lines as
    // well. It is created with the given owner, and only once a line with variants gets this far.
    if (!existe) existe = new products::TqzExisteVariante(owner, connection);
    if (!existe->Execute(codigo, a1, a2, a3, dimVariantes))
        RaiseFieldError(producto,
                        Format(QStringLiteral("%s no existe con la variante: %s. Asegurese que ha rellenado todos los "
                                              "atributos de este producto"),
                               {Variant(codigo), Variant((a1 + u' ' + a2 + u' ' + a3).trimmed())}),
                        campoDe(lin, "Linea"));
}

bool OfrecerProductoAlternativo()
{
    TkxApplicationRegistry installation(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"));
    // A missing registry value reads as 0, which leaves the offer off.
    return installation.ReadInteger(QStringLiteral("OfrecerProductoAlternativo"), 0) != 0;
}

QDate FechaUltimaVentaProductoCliente(TkxConnection* connection, const QString& producto, int cliente)
{
    TkxQuery q;
    q.SetConnection(connection);
    // The join is needed because product and customer sit in different tables: the lines hold
    // Producto, the header holds VenCliente and Fecha.
    q.SetSQLText(QStringLiteral("SELECT MAX(c.Fecha) FROM AlbaranesVentasLin l INNER JOIN AlbaranesVentasCab c "
                                "ON c.Empresa = l.Empresa AND c.Numero = l.Numero "
                                "WHERE l.Empresa = :Empresa AND l.Producto = :Producto AND c.VenCliente = :Cliente"));
    q.ParamByName(QStringLiteral("Empresa")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("Producto")).SetAsString(producto);
    q.ParamByName(QStringLiteral("Cliente")).SetAsInteger(cliente);
    q.Open();
    // MAX without matching rows still returns one row holding null, so the null test is the one
    // that detects a product never sold to this customer.
    if (q.Eof() || q.Fields()[0]->IsNull()) return QDate();
    return q.Fields()[0]->AsDateTime().date();
}

QString ProductoAlternativoOfrecido(TkxDataComponent& productos, TkxConnection* connection, int cliente)
{
    const QString alternativo = campoDe(productos, "ProdAlternativo")->AsString().trimmed();
    // Leaving here spares the sales query for products that have no alternative.
    if (alternativo.isEmpty()) return QString();
    const QDate ultimaVenta = FechaUltimaVentaProductoCliente(connection, campoDe(productos, "Codigo")->AsString(), cliente);
    TField* fecha2 = campoDe(productos, "LibreFecha2");
    // The dates are compared by day and strictly. With a last sale on 10 March, a LibreFecha2 of
    // 11 March offers the alternative and one of 10 March does not. A null LibreFecha2 offers it
    // only when there was no sale.
    if (!ultimaVenta.isValid() || (!fecha2->IsNull() && fecha2->AsDateTime().date() > ultimaVenta)) return alternativo;
    return QString();
}

void OfrecerProductoAsociado(TkxDataComponent& lin, TkxConnection* connection, QString& pendiente,
                             const QList<std::pair<const char*, double>>& cantidades)
{
    if (pendiente.isEmpty()) return;
    // pendiente belongs to the caller and is cleared further down; the copy keeps the code steady
    // for the query and the line.
    const QString producto = pendiente;
    TkxQuery q;
    q.SetConnection(connection);
    q.SetSQLText(QStringLiteral("SELECT Nombre FROM Productos WHERE Empresa = :Empresa AND Codigo = :Codigo"));
    q.ParamByName(QStringLiteral("Empresa")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("Codigo")).SetAsString(producto);
    q.Open();
    // If the product row is not found, the question shows the code instead of the name.
    const int respuesta = products::AskAddProductoAsociado(q.Eof() ? producto : q.Fields()[0]->AsString());
    if (respuesta != products::raMismasUnidades && respuesta != products::raUnaUnidad) return;
    campoDe(lin, "Producto")->SetAsString(producto);
    // The quantities are written after Producto, so they prevail over anything that the change of
    // product may put in the same fields. For a pair holding 6, "same quantities" writes 6 and
    // "one unit" writes 1.
    for (const auto& [campo, cantidad] : cantidades)
        campoDe(lin, campo)->SetAsCurrency(respuesta == products::raMismasUnidades ? Money::FromDouble(cantidad)
                                                                                  : Money::FromInt(1));
    // Clearing comes before Post and Append so that code reacting to either finds nothing pending
    // and does not offer the same product again. If Post fails, the offer is already spent.
    pendiente.clear();
    lin.Post();
    lin.Append();
}

bool CargarProductoLinea(TkxDataComponent& lin, TkxDataComponent& productos)
{
    const QString producto = campoDe(lin, "Producto")->AsString().trimmed();
    if (producto.isEmpty()) return false;
    // The loaded row is reused when its code matches without regard to case, which avoids a read
    // for each call on the same line. Otherwise the lookup moves `productos` to another row, which
    // the caller must expect.
    if (productos.GetActive() && !productos.IsEmpty() &&
        campoDe(productos, "Codigo")->AsString().compare(producto, Qt::CaseInsensitive) == 0)
        return true;
    return productos.SelectByPK(Variant(producto));
}

bool LineaTieneComponentes(TkxDataComponent& lin, const std::function<TkxDataComponent*()>& componentes,
                           const QStringList& claves, bool& sinComponentes)
{
    // Once a read has failed, the flag answers for every later line without touching the component
    // set again.
    if (sinComponentes) return false;
    try {
        // The set is obtained inside the try, so a failure to create or open it is treated just
        // like a failed read.
        TkxDataComponent* dc = componentes();
        VariantList valores, operadores;
        // Values and operators are built in step with `claves`: each key gets one value from the
        // line and one "=", and the three lists must stay the same length.
        for (const QString& clave : claves) {
            valores << lin.FieldByName(clave)->Value();
            operadores << Variant(QStringLiteral("="));
        }
        return dc->SelectWhere(claves, 0, QStringLiteral("LineaComponente"), valores, operadores);
    } catch (const EAbort&) {
        // An abort is passed on and leaves the flag alone, since it cancels the operation and says
        // nothing about whether components can be read. This handler has to stay ahead of the
        // general one.
        throw;
    } catch (const std::exception&) {
        sinComponentes = true;
        return false;
    }
}

void ConfirmarBorradoConComponentes()
{
    if (!ConfirmYesNo(QString::fromUtf8("Esta Línea tiene Componentes. ¿Confirma el borrado?"), QString(), 2))
        throw EAbort(QString());
}

void AcumularCredito(TcCreditoDisponibleCliente& credito, bool& conocido, int& clienteConocido, Money& libre,
                     int cliente, Money importe)
{
    // The quick path needs the same customer, a non-zero amount and enough credit left. With 500
    // left, 120 passes and leaves 380; a following 400 would give -20 and so goes to the full
    // check. A negative amount gives credit back.
    if (conocido && clienteConocido == cliente && !importe.IsZero() && libre - importe >= Money()) {
        libre -= importe;
        return;
    }
    // The flag drops before the check, so if ComprobarCredito throws, the next call cannot rely on
    // the old figure.
    conocido = false;
    credito.ComprobarCredito(cliente, importe);
    const Money disponible = credito.GetCreditoDisponible(cliente);
    clienteConocido = cliente;
    // The amount is taken off here, so `libre` can end below zero: 100 available and 150 accepted
    // leaves -50. The next positive amount then fails the quick test and is checked in full.
    libre = disponible - importe;
    conocido = disponible > Money();
}

void CalcularTotalesDocumento(TkxDataComponent& cab, TTotalesFra& totales,
                              const std::function<void(const QString& numero)>& desglosar, const QString& nombreTotal,
                              const std::function<void(const QString& nombre, Money valor)>& asignar)
{
    // Clearing first matters because the totals object is reused: without a numbered header
    // nothing is added, and the assignments below then write the cleared sums.
    totales.Clear();
    TDataSet* ds = cab.DataSet();
    TField* numero = campoDe(cab, "Numero");
    // A rate of 1 stands in when there is no header row or its Cotizacion is null, so amounts pass
    // through unconverted.
    Money cotizacion = Money::FromInt(1);
    if (ds->Active() && !ds->IsEmpty() && !numero->IsNull()) {
        totales.SetDecimales(campoDe(cab, "MonedaDecimales")->AsInteger());
        TField* campoCotizacion = campoDe(cab, "Cotizacion");
        if (!campoCotizacion->IsNull()) cotizacion = campoCotizacion->AsCurrency();
        totales.Cotizacion = cotizacion.ToDouble();
        totales.PreciosConIVAIncluido = campoDe(cab, "PreciosConIVAIncluido")->AsInteger() != 0;
        // Decimals, rate and the VAT-inclusive switch are set before this call because the groups
        // it adds are to be totalled under them.
        desglosar(numero->AsString());
    }
    asignar(QStringLiteral("SumaImportes"), totales.Importe);
    asignar(QStringLiteral("SumaSuplidos"), totales.Suplidos);
    asignar(QStringLiteral("ImporteIVA"), totales.GetTotalCuotas());
    asignar(nombreTotal, totales.GetTotal());
    asignar(QStringLiteral("CosteTotal"), totales.Coste);
    // The document's amount is converted but Coste is used as it stands, so it has to be in the
    // company's currency already. An Importe of 200 at rate 1.1 gives a base of 220; with a Coste
    // of 150 the profit is 70.
    const Money base = totales.Importe * cotizacion;
    asignar(QStringLiteral("MargenTotal"),
            products::CalcMargenPct(products::ProductsOptions().TipoCalculoMArgen, totales.Coste, base));
    asignar(QStringLiteral("BeneficioTotal"), base - totales.Coste);
}

} // namespace sales
