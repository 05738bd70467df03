/*
 * Applies the product card's rules through free functions and one small class, mostly on a product
 * component passed in by the caller and on that component's connection. A refusal leaves as an
 * exception from RaiseStop or RaiseFieldError and a declined question as EAbort, while a rule that
 * does not apply gives false, an empty text or a plain return. Only TNumeracionProductos keeps
 * state between calls, the number drawn for an insert: Asignar comes first, then Guardado or
 * Cancelado settles it. The kit cost and the copy of a product post records themselves; the price
 * rule only sets a field and leaves the post to the caller.
 */
#include "stock/pcFichaProducto.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "products/dmProductos.h"
#include "products/dmProductosTarifas.h"
#include "products/dmProductosVariantes.h"
#include "products/kxEAN.h"
#include "products/kxPrecios.h"
#include "products/pcVentasProducto.h"
#include "products/productsOptions.h"
#include "products/puGenerarEAN.h"
#include "stock/qmStock.h"
#include "stock/spProductos.h"

namespace stock {

namespace {
const QString kFichaCodigo = QStringLiteral("Codigo");
const QString kFichaInicial = QStringLiteral("00000");
} // namespace

// ------------------------------------------------------------ automatic codes

TNumeracionProductos::TNumeracionProductos(QObject* owner, TkxConnection* connection)
    : m_contadores(CreateDataComponent<masters::TdcContadores>(owner, connection)),
      m_existe(new TqzExisteProducto(owner, connection))
{
}

QString TNumeracionProductos::Asignar()
{
    // Without this, a second call with no save or cancel in between would overwrite m_tomado, and
    // the earlier number could no longer be given back.
    Devolver();
    const QString numero = m_contadores->GetNextNumber(kContadorProductos, 0, QDate::currentDate(), false, kFichaInicial);
    if (numero.isEmpty()) return QString();
    // Kept before the existence check because Devolver works from m_tomado: on a hit it returns
    // this number and empties the member, so Tomado() is empty as well.
    m_tomado = numero;
    if (m_existe->Execute(numero)) {
        // A product has it already: the number goes back at once.
        Devolver();
        return QString();
    }
    return numero;
}

// The clear makes a second call harmless: with m_tomado empty nothing goes to the counter, so one
// drawn number is not returned twice.
void TNumeracionProductos::Devolver()
{
    if (!m_tomado.isEmpty()) m_contadores->ReturnNumber(kContadorProductos, 0, QDate::currentDate(), m_tomado);
    m_tomado.clear();
}

void TNumeracionProductos::Cancelado() { Devolver(); }

// With "00012" drawn, a save under "00012 " counts as used and the number is only forgotten, so a
// later Cancelado returns nothing; a save under "A7" sends "00012" back.
void TNumeracionProductos::Guardado(const QString& codigo)
{
    if (!m_tomado.isEmpty() && codigo.trimmed() != m_tomado) Devolver();
    m_tomado.clear();
}

// ------------------------------------------------------------ small rules

QString CodigoLectorOptico(const QString& texto, const QString& prefijo)
{
    // Only the first character of the prefix counts, and both empty tests must come before at(0).
    // With prefix "#", the text "#8412345678905" gives "8412345678905".
    if (prefijo.isEmpty() || texto.isEmpty() || texto.at(0) != prefijo.at(0)) return QString();
    return texto.mid(1, 20);
}

QString AlmacenFicha(TkxConnection* connection)
{
    QString almacen = products::ProductsOptions().AlmacenCentral;
    const QString centro = Session().CurrentCentre.trimmed();
    if (centro.isEmpty()) return almacen;
    std::unique_ptr<masters::TdcCentros> centros(CreateDataComponent<masters::TdcCentros>(nullptr, connection));
    // A centre that is found decides the result with its Almacen as stored, even a blank one; only
    // a missing centre leaves the central warehouse standing.
    if (centros->SelectByPK(centro)) almacen = centros->FieldByName(QStringLiteral("Almacen"))->AsString();
    return almacen;
}

// With nobody logged in the answer is false, whatever right the session holds.
bool ProductosSoloLectura() { return Session().UserLoggedIn && Session().UserProductsRight != 0; }

bool NombrePorMedidas()
{
    const TkxApplicationRegistry installation(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"));
    return installation.ReadInteger(QStringLiteral("NombrePorMedidas"), 0) == 1;
}

QString NombreDeMedidas(const QString& textoMedidas)
{
    // ">=10x20" gives "10x20"; a text without the prefix comes back unchanged.
    return textoMedidas.startsWith(QStringLiteral(">=")) ? textoMedidas.mid(2) : textoMedidas;
}

bool AplicarPrecioConIVA(products::TdcProductos& producto, const QString& texto)
{
    const std::optional<Money> conIVA = Money::Parse(texto);
    if (!conIVA) return false;
    // At 21 % VAT a typed "12,10" gives a net price of 10,00. The two empty amounts stand for the
    // surcharge and the per-unit tax.
    const Money neto = products::CalcBaseFromPrecioConIVA(*conIVA, producto.GetPctIVA(), Money(), Money());
    // The field is set without Edit or Post, so the record must already be in an editing state and
    // the caller saves it.
    producto.FieldByName(QStringLiteral("TVTarifaVenta"))->SetAsCurrency(neto);
    return true;
}

QString SiguienteCodigoEAN(TkxConnection* connection)
{
    const QString fabricante =
        masters::GetParametroEmpresa(connection, CurrentCompany(), products::kParametroEANFabricante).trimmed();
    if (fabricante.isEmpty())
        RaiseStop(QStringLiteral("Debe Asginar el \"Número EAN Fabricante\" en los parámetros de la empresa"));
    // A manufacturer number that cannot lead a code stops before a number is drawn.
    products::CodigoEAN13(fabricante, 0, static_cast<int>(fabricante.size()));
    std::unique_ptr<masters::TdcContadores> contadores(CreateDataComponent<masters::TdcContadores>(nullptr, connection));
    const QString numero = contadores->GetNextNumber(products::kContadorEAN, 0, QDate::currentDate());
    // The counter's text becomes an integer, so its leading zeros are dropped here ("00042" is
    // passed as 42); the manufacturer's length goes along because its own leading zeros are lost
    // in the same way.
    return products::CodigoEAN13(fabricante, numero.trimmed().toLongLong(), static_cast<int>(fabricante.size()));
}

// A normal return means the switch may go ahead. Both refusals are exceptions, so callers have no
// result to test but must let them through.
void ValidarTrazabilidad(products::TdcProductos& producto, bool activar)
{
    if (producto.GetState() == TDataSetState::Insert) return;
    TqzTieneMovimientos movimientos(nullptr, producto.Connection());
    if (!movimientos.Execute(CurrentCompany(), producto.FieldByName(kFichaCodigo)->AsString())) return;
    if (!activar) RaiseStop(kNoDesactivarTrazabilidad);
    if (!ConfirmYesNo(kActivarTrazabilidad, QString(), 0)) throw EAbort(QString());
}

// The register number is checked before the classes and the first blank field raises, so one call
// reports one field. Spaces alone count as blank.
void ComprobarFitosanitario(products::TdcProductos& producto, bool clasificacion)
{
    if (producto.FieldByName(QStringLiteral("Fitosanitario"))->AsInteger() != 1) return;
    TField* codigo = producto.FieldByName(kFichaCodigo);
    TField* registro = producto.FieldByName(QStringLiteral("NumRegistroFitosanitario"));
    if (registro->AsString().trimmed().isEmpty()) RaiseFieldError(registro, kNoPuedeQuedarSinRellenar, codigo);
    if (!clasificacion) return;
    TField* clases = producto.FieldByName(QStringLiteral("CALClasificacionFitosanitario"));
    if (clases->AsString().trimmed().isEmpty()) RaiseFieldError(clases, kNoPuedeQuedarSinRellenar, codigo);
}

QString TextoInfoBar(const products::TdcProductos& producto)
{
    // A closed or empty product set has no current record whose fields could be read.
    if (!producto.GetActive() || producto.IsEmpty()) return QString();
    QString texto;
    // The parts are joined in a fixed order: a discontinued and blocked product with the warning
    // "Consultar" gives "BAJA BLOQUEADO Consultar". Without a warning the trailing space stays.
    if (producto.FieldByName(QStringLiteral("Estatus"))->AsInteger() == 1) texto += QStringLiteral("Baja").toUpper() + u' ';
    if (producto.FieldByName(QStringLiteral("Bloqueado"))->AsInteger() == 1) texto += QStringLiteral("BLOQUEADO ");
    const QString aviso = producto.FieldByName(QStringLiteral("MensajeAviso"))->AsString();
    if (!aviso.trimmed().isEmpty()) texto += aviso;
    return texto;
}

// ------------------------------------------------------------ kit cost

int PreguntarCalcularCoste(const QString& codigo, const QString& nombre)
{
    TkxOptionsRequest request;
    request.caption = QStringLiteral("Calcular Coste");
    request.message = QStringLiteral("¿Calcular Coste de ") + codigo + u' ' + nombre + u'?';
    request.kind = TMsgDlgType::mtConfirmation;
    request.options = {QStringLiteral("&Solo de este"), QStringLiteral("&De este y de todos los Conjuntos en que participe")};
    request.optionIndex = 0;
    return AskOptions(request);
}

bool CalcularCoste(products::TdcProductos& producto, int opcion)
{
    // Closing the question is no choice: nothing is written.
    if (opcion != 0 && opcion != 1) return false;
    if (!producto.GetActive() || producto.IsEmpty()) return false;
    const QString codigo = producto.FieldByName(kFichaCodigo)->AsString();
    TkxConnection* connection = producto.Connection();
    bool especiales = false;
    // A product that is not a kit has no cost of its own to work out here, but option 1 below
    // still applies to it as an element of kits.
    if (producto.IsConjunto()) {
        TspGetCosteActualConjunto coste(nullptr, connection);
        coste.Empresa = CurrentCompany();
        coste.Conjunto = codigo;
        coste.Execute();
        // A record already being edited or inserted is left in that state, and the Post below then
        // saves its other pending changes together with the cost.
        if (producto.GetState() == TDataSetState::Browse) producto.Edit();
        producto.FieldByName(QStringLiteral("TCCosteEstandard"))->SetAsCurrency(Money::FromDouble(coste.Coste));
        producto.Post();
        // The tariffs are recalculated after the Post, so they start from the saved cost.
        producto.RecalcTarifaVenta(true, true);
        especiales = producto.RecalcTarifasEspeciales(true);
    }
    // This runs last, when a kit's own new cost is already posted, so the kits that contain it are
    // not costed ahead of it.
    if (opcion == 1) {
        TspRecalcularCosteConjuntosDelElemento todos(nullptr, connection);
        todos.Empresa = CurrentCompany();
        todos.Elemento = codigo;
        todos.Execute();
    }
    // False does not mean failure: it is also the result for a product that is not a kit, even
    // when option 1 has recalculated other kits.
    return especiales;
}

// ------------------------------------------------------------ copy of another product

namespace {

// Appends to `destino` a copy of each row of `origen` (already selected),
// the fields left out, with `campo` = `codigo`.
void CopiarFilas(TkxDataComponent& origen, TkxDataComponent& destino, const QStringList& excluidos,
                 const QString& campo, const QString& codigo)
{
    for (origen.First(); !origen.Eof(); origen.Next()) {
        destino.Append();
        CopyRecordFields(origen.DataSet(), destino.DataSet(), excluidos, true);
        // Set after the copy on purpose: the variants are copied with no field left out, so the
        // row arrives with the source's code and this line replaces it.
        destino.FieldByName(campo)->SetAsString(codigo);
        destino.Post();
    }
}

} // namespace

bool CopiarDeProducto(products::TdcProductos& destino, const QString& origen)
{
    if (destino.GetState() != TDataSetState::Insert || origen.trimmed().isEmpty()) return false;
    TkxConnection* connection = destino.Connection();
    std::unique_ptr<products::TdcProductos> fuente(CreateDataComponent<products::TdcProductos>(nullptr, connection));
    if (!fuente->SelectByPK(origen)) return false;
    // The fields are filled before tariffs and variants are looked up, so a false result further
    // down can still leave the insert filled in and unsaved.
    CopyRecordFields(fuente->DataSet(), destino.DataSet(),
                     {kFichaCodigo, QStringLiteral("TCActualizada"), QStringLiteral("TVActualizada"), QStringLiteral("FechaAlta"),
                      QStringLiteral("Actualizado"), QStringLiteral("Operador"), QStringLiteral("CodBarras")},
                     true);
    std::unique_ptr<products::TdcProductosTarifas> tarifas(
        CreateDataComponent<products::TdcProductosTarifas>(nullptr, connection));
    std::unique_ptr<products::TdcProductosVariantes> variantes(
        CreateDataComponent<products::TdcProductosVariantes>(nullptr, connection));
    const bool hayTarifas = tarifas->SelectOfProduct(origen);
    const bool hayVariantes = variantes->SelectWhere({QStringLiteral("CodProducto")}, 0, QStringLiteral("NumVariante, Atributo"),
                                                     Variant(origen), Variant(QStringLiteral("=")));
    // With no dependent rows there is nothing to save together, so the insert stays open for the
    // user to complete and post.
    if (!hayTarifas && !hayVariantes) return false;
    // The product and its rows are saved together or not at all.
    const QString codigo = destino.FieldByName(kFichaCodigo)->AsString();
    // The copies go through components of their own because the source components are being walked
    // row by row while the new rows are appended.
    std::unique_ptr<products::TdcProductosTarifas> nuevasTarifas(
        CreateDataComponent<products::TdcProductosTarifas>(nullptr, connection));
    std::unique_ptr<products::TdcProductosVariantes> nuevasVariantes(
        CreateDataComponent<products::TdcProductosVariantes>(nullptr, connection));
    try {
        RunInTransaction(*connection, [&] {
            destino.Post();
            // Read again after the Post so that the dependent rows carry the code as it was saved.
            const QString nuevo = destino.FieldByName(kFichaCodigo)->AsString();
            if (hayTarifas) {
                // CopiarFilas appends to its target without opening it, so the component is
                // selected with an empty key first.
                nuevasTarifas->SelectByPK(Variant());
                CopiarFilas(*tarifas, *nuevasTarifas,
                            {QStringLiteral("Producto"), QStringLiteral("Contador"), QStringLiteral("Actualizado"),
                             QStringLiteral("Operador")},
                            QStringLiteral("Producto"), nuevo);
            }
            if (hayVariantes) {
                nuevasVariantes->SelectByPK(Variant());
                CopiarFilas(*variantes, *nuevasVariantes, {}, QStringLiteral("CodProducto"), nuevo);
            }
        });
    } catch (const EAbort&) {
        // Passed on untouched, so a silent stop does not turn into the error message built below.
        throw;
    } catch (const std::exception& e) {
        // A row whose Post failed can still be pending in its component, so it is cancelled before
        // the error is raised.
        for (TkxDataComponent* dc : {static_cast<TkxDataComponent*>(nuevasTarifas.get()),
                                     static_cast<TkxDataComponent*>(nuevasVariantes.get())})
            if (dc->GetActive() && dc->GetState() != TDataSetState::Browse) dc->Cancel();
        RaiseStop(QStringLiteral("No se ha podido copiar el producto ") + origen + QStringLiteral(" en ") + codigo +
                  QStringLiteral(": ") + KxExceptionMessage(e));
    }
    return true;
}

// ------------------------------------------------------------ statistics

TEstadisticasProducto LeerEstadisticasProducto(TkxConnection* connection, int empresa, const QString& producto, QDate hoy)
{
    TEstadisticasProducto e;
    e.Anyo = hoy.year();
    if (producto.trimmed().isEmpty()) return e;
    // With no reader installed the months keep their default amounts, and so do the totals; the
    // dates below are read all the same.
    if (const auto& reader = products::UnidadesVendidasPorMes()) {
        e.Actual = reader(connection, empresa, producto, e.Anyo);
        e.Anterior = reader(connection, empresa, producto, e.Anyo - 1);
    }
    for (const Money& m : e.Actual) e.TotalActual += m;
    for (const Money& m : e.Anterior) e.TotalAnterior += m;
    TkxQuery q;
    q.SetConnection(connection ? connection : MainConnection());
    // One row per origin lets a single query give all three dates. With 3 March for origin 4, 10
    // May for origin 5 and 2 June for another origin, the last purchase is 3 March, the last sale
    // 10 May and the last movement 2 June.
    q.SetSQL({QStringLiteral("SELECT Origen, Max(Fecha) From Movimientos WHERE Empresa = :PARAM_EMPRESA AND Producto = "
                             ":PARAM_PRODUCTO GROUP BY Origen")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const int origen = q.Fields()[0]->AsInteger();
        const QDate fecha = q.Fields()[1]->AsDateTime().date();
        if (!fecha.isValid()) continue;
        // The latest date needs a comparison across origins, whereas origins 4 and 5 each come in
        // one row at most and are assigned directly.
        if (!e.UltimoMovimiento.isValid() || fecha > e.UltimoMovimiento) e.UltimoMovimiento = fecha;
        if (origen == 4) e.UltimaCompra = fecha;
        if (origen == 5) e.UltimaVenta = fecha;
    }
    return e;
}

} // namespace stock
