/*
 * Defines the data components for the headers and lines of customs deposits, and the queries that
 * read a batch's stock and first entry. The components take their tables from the customs schema,
 * then set captions, options, defaults and checks for their fields. A header stamps its dates and
 * operator at each post, while a line checks its units against quantity and unit factor through
 * CalcUnidades. Stock is not kept as a balance: it is summed from the lines at each call, which
 * relies on exits being stored with negative units. RegisterDepositoAlmacen makes both components
 * known to the framework.
 */
#include "customs/dmDepositoAlmacen.h"

#include "customs/customsSchema.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/mastersCampos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "stock/dmDocumentosStock.h"

namespace customs {

namespace {

// Field names are plain ASCII, so Latin-1 is enough here; the option texts in Textos carry accents
// and are read as UTF-8.
TField* DF(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }

QStringList Textos(std::initializer_list<const char*> textos)
{
    QStringList lista;
    for (const char* t : textos) lista << QString::fromUtf8(t);
    return lista;
}

// Null stands for the main connection, which must then exist because it is dereferenced at once.
// The batch readers resolve it at each Execute, not when they are constructed.
TkxConnection& Conexion(TkxConnection* connection) { return connection ? *connection : *MainConnection(); }

// The units of the lines of a customer's batch of a product, in one
// warehouse when one is given.
Money StockPartida(TkxConnection& connection, int empresa, int cliente, const QString& partida, const QString* almacen,
                   const QString& producto)
{
    // A blank product has no stock, so the query is spared.
    if (producto.trimmed().isEmpty()) return Money();
    // The customer is found only in the header, hence the join; the condition on VenCliente also
    // drops a line without a header. An entry of 100 units and an exit of -30 in the same batch
    // give 70.
    QString sql = QStringLiteral("SELECT %1 FROM DepositoAlmacenLin "
                                 "LEFT JOIN DepositoAlmacenCab ON DepositoAlmacenCab.Empresa = DepositoAlmacenLin.Empresa AND "
                                 "DepositoAlmacenCab.Numero = DepositoAlmacenLin.Numero "
                                 "WHERE DepositoAlmacenLin.Empresa = :EMPRESA AND DepositoAlmacenLin.Producto = :PRODUCTO AND "
                                 "DepositoAlmacenCab.VenCliente = :CLIENTE AND DepositoAlmacenLin.Partida = :PARTIDA")
                      .arg(connection.Dialect().SumMoney(QStringLiteral("DepositoAlmacenLin.Unidades")));
    QHash<QString, Variant> params{{QStringLiteral("EMPRESA"), Variant(empresa)},
                                   {QStringLiteral("PRODUCTO"), Variant(producto)},
                                   {QStringLiteral("CLIENTE"), Variant(cliente)},
                                   {QStringLiteral("PARTIDA"), Variant(partida)}};
    // Only a null pointer means all warehouses. An empty text still adds the condition and looks
    // for lines whose Almacen is empty.
    if (almacen) {
        sql += QStringLiteral(" AND DepositoAlmacenLin.Almacen = :ALMACEN");
        params.insert(QStringLiteral("ALMACEN"), Variant(*almacen));
    }
    const QList<VariantList> filas = KxPreparedRows(connection, sql, params);
    // A sum over no lines comes back as one row holding NULL, not as an empty result, so both
    // cases are turned into zero.
    if (filas.isEmpty() || filas.first().isEmpty() || filas.first().first().IsNull()) return Money();
    return filas.first().first().ToMoney();
}

} // namespace

// The order is part of the data: the positions are the numbers stored in Situacion, from 0 for
// blank to 3 for "Revisado". Validate relies on 0 being the blank one, so new states go at the
// end.
QStringList SituacionOptions() { return Textos({"", "Pdte. Revisar", "Cuarentena", "Revisado"}); }

// ------------------------------------------------------------ header

void TdcDepositoAlmacenCab::GetParams(TkxDCParams& params)
{
    params.Table = &customs::Table(QStringLiteral("DepositoAlmacenCab"));
}

void TdcDepositoAlmacenCab::DefineFields()
{
    using namespace masters;
    SetCaption(QStringLiteral("Depositos Almacen Cab."));
    AuditFieldNames = QStringLiteral("Fecha;VenCliente");
    AplicarCampos(*this, {
        {"Numero", "Número", 0, 10, nullptr, "TqzPR610"},
        {"Serie", "Serie", kRequerido, 3},
        {"Fecha", "Fecha", kRequerido},
        {"Estado", "Estado", kSoloLectura},
        {"Centro", "Centro", kRequerido | kCodigo | kNuloSiVacio, -1, "TluCentros"},
        {"VenCliente", "Cliente", kRequerido, -1, nullptr, "TqzVE010"},
        {"VenNombre", "Nombre", 0, 35},
        {"VenDirec1", "Dirección 1"},
        {"VenDirec2", "Dirección 1"},
        {"VenPoblacion", "Población"},
        {"VenCPostal", "C. Postal", 0, -1, nullptr, "TqzGN039B"},
        {"VenEstado", "Provincia"},
        {"VenPais", "Pais", kCodigo | kNuloSiVacio, -1, "TluPaises"},
        {"VenResponsable", "Responsable"},
        {"VenTelefono", "Télefono"},
        {"NIF", "NIF"},
        {"SuReferencia", "Su Referencia"},
        {"FraCliente", "Facturar a Cliente", kRequerido, -1, nullptr, "TqzVE010"},
        {"FormaPago", "Forma Pago", kRequerido | kCodigo | kNuloSiVacio, -1, "TluFormasPago"},
        {"CtaPago", "Cód. Domiciliación", kNuloSiVacio},
        {"RegimenIVA", "Régimen IVA", kIzquierda},
        {"TipoFra", "Tipo Fra.", kIzquierda},
        {"AgrupaAlbaranes", "Agrupar Albaranes", kIzquierda},
        {"Almacen", "Almacén", kRequerido | kCodigo | kNuloSiVacio, -1, "TluAlmacenes"},
        {"Agente", "Agente", kCodigo | kNuloSiVacio, -1, "TluVendedores"},
        {"Moneda", "Moneda", kCodigo | kNuloSiVacio, -1, "TluMonedas"},
        {"Cotizacion", "Cotización", kRequerido},
        {"MonedaDecimales", "Decimales Moneda"},
        {"PrecioAlmacenajeDia", "Precio Almacenaje Dia", 0, -1, nullptr, nullptr, "FmtMoneda"},
        {"PrecioDesposito", "Precio Desposito", 0, -1, nullptr, nullptr, "FmtMoneda"},
        {"Comentario", "Comentario"},
        {"FechaCreado", "Fecha Creado", kSoloLectura},
        {"FechaActualizado", "Fecha Actualizado", kSoloLectura},
        {"Operador", "Operador", kSoloLectura},
        {"LibreClave1", "Libre Clave 1", kNuloSiVacio, -1, "TluCTC_Cliente1"},
        {"LibreClave2", "Libre Clave 2", kNuloSiVacio, -1, "TluCTC_Cliente2"},
        {"LibreTexto1", "Libre Texto 1"},
        {"LibreTexto2", "Libre Texto 2"},
        {"LibreFecha1", "Libre Fecha 1"},
        {"LibreEntero1", "Libre Entero 1"},
        {"LibreNumerico1", "Libre Numérico 1"},
    });
    stock::OpcionesCampo(DF(*this, "Serie"), stock::SeriesOptions());
    // The position is the stored number, as in the schema: 0 is "Abierto" and 1 is "Cerrado".
    // Reordering any of these lists would change the meaning of existing records.
    stock::OpcionesCampo(DF(*this, "Estado"), Textos({"Abierto", "Cerrado"}));
    stock::OpcionesCampo(DF(*this, "RegimenIVA"),
                         Textos({"Normal", "Con Recargo", "Exento", "Especial", "Intracomunitario", "Importación",
                                 "Inv. Sujeto Pasivo", "Criterio de Caja", "Agencias de Viaje"}));
    stock::OpcionesCampo(DF(*this, "TipoFra"),
                         Textos({"Albaran-Factura", "Diaria", "Semanal", "Quinzenal", "Mensual", "Trimestral"}));
    stock::OpcionesCampo(DF(*this, "AgrupaAlbaranes"), Textos({"Si", "No", "por Dirección Envio"}));
}

void TdcDepositoAlmacenCab::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // Read once, so that a new header starts with exactly equal creation and update times.
    const QDateTime ahora = CurrentDateTime();
    DF(*this, "Serie")->SetAsInteger(1);
    DF(*this, "Estado")->SetAsInteger(kDepositoAbierto);
    // The deposit's date is a day without time: a header created at 15:42 gets midnight of that
    // day here, while FechaCreado keeps 15:42.
    DF(*this, "Fecha")->SetAsDateTime(QDateTime(ahora.date(), QTime(0, 0)));
    DF(*this, "FechaCreado")->SetAsDateTime(ahora);
    DF(*this, "FechaActualizado")->SetAsDateTime(ahora);
    DF(*this, "Cotizacion")->SetAsFloat(1);
    // The active company's decimals take the place of the column's fixed default of 2.
    DF(*this, "MonedaDecimales")->SetAsInteger(masters::RegistroEmpresaActiva().Decimales);
}

void TdcDepositoAlmacenCab::BeforePost()
{
    TkxDataComponent::BeforePost();
    const QDateTime ahora = CurrentDateTime();
    // Overwritten at each post, so a value set by a caller does not survive.
    DF(*this, "FechaActualizado")->SetAsDateTime(ahora);
    // Covers records that reach the post without a creation time; one already set is kept.
    if (DF(*this, "FechaCreado")->IsNull()) DF(*this, "FechaCreado")->SetAsDateTime(ahora);
    // Holds whoever saved the header last, not whoever created it.
    DF(*this, "Operador")->SetAsInteger(CurrentUserNumber());
}

bool TdcDepositoAlmacenCab::DoNavigate(int direction) { return NavigateByKey(direction); }

// ------------------------------------------------------------ lines

void TdcDepositoAlmacenLin::GetParams(TkxDCParams& params)
{
    params.Table = &customs::Table(QStringLiteral("DepositoAlmacenLin"));
}

void TdcDepositoAlmacenLin::DefineFields()
{
    using namespace masters;
    SetCaption(QStringLiteral("Depositos Almacen Lin."));
    AuditFieldNames = QStringLiteral("Producto;Partida");
    stock::DecorarAtributosVariante(*this);
    // Partida is marked as required but Producto is not: lines without a product exist, and
    // TipoLinea tells them apart.
    AplicarCampos(*this, {
        {"Numero", "Número", kRequerido, 10},
        {"Linea", "Línea", kRequerido},
        {"TipoMov", "Tipo Mov.", kRequerido | kIzquierda},
        {"Fecha", "Fecha", kRequerido},
        {"DUA", "DUA"},
        {"Producto", "Producto", kCodigo | kNuloSiVacio, 10, "TluProductos", "TqzPR010"},
        {"Descripcion", "Descripción", 0, 35},
        {"UnidadMedida", "Und. Medida", kNuloSiVacio, -1, "TluProductosUnidadesMed"},
        {"Almacen", "Almacén", kCodigo | kNuloSiVacio, -1, "TluAlmacenes"},
        {"Partida", "Partida", kRequerido},
        {"FechaCaducidad", "Fecha Caducidad"},
        {"Ubicacion", "Ubicación"},
        {"TipoIVA", "Tipo IVA", kCodigo | kNuloSiVacio, -1, "TluTiposIVA"},
        {"Unidades", "Unidades", 0, -1, nullptr, nullptr, "FmtCantidad"},
        {"Cantidad", "Cantidad", 0, -1, nullptr, nullptr, "FmtCantidad"},
        {"CantidadDUA", "Cantidad DUA", 0, -1, nullptr, nullptr, "FmtCantidad"},
        {"Precio", "Precio", 0, -1, nullptr, nullptr, "FmtPrecioVenta"},
        {"Importe", "Importe", 0, -1, nullptr, nullptr, "FmtMoneda"},
        {"IVA", "% IVA", 0, 6},
        {"RE", "% RE", 0, 6},
        {"Situacion", "Situación", kIzquierda},
        {"Regimen", "Regimen"},
        {"Albaran", "Albarán", kNuloSiVacio, -1, nullptr, "TqzVE302"},
        {"Destinatario", "Destinatario", 0, -1, nullptr, "TqzPV010"},
        {"Comentario", "Comentario"},
        {"CantPorUnidadMedida", "Cant. por Und. Medida"},
        {"LibreClave1", "Libre Clave 1", kNuloSiVacio, -1, "TluCTC_Producto1"},
        {"LibreClave2", "Libre Clave 2", kNuloSiVacio, -1, "TluCTC_Producto2"},
        {"LibreTexto1", "Libre Texto 1"},
        {"LibreNumerico1", "Libre Numérico 1"},
        {"LibreEntero1", "Libre Entero 1"},
        {"LibreFecha1", "Libre Fecha 1"},
    });
    stock::OpcionesCampo(DF(*this, "TipoMov"), Textos({"Entrada", "Salida"}));
    stock::OpcionesCampo(DF(*this, "Situacion"), SituacionOptions());
}

void TdcDepositoAlmacenLin::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // A new line starts as an entry. Situacion gets no value here, and Validate does not accept an
    // entry until one is chosen.
    DF(*this, "TipoMov")->SetAsInteger(kEntrada);
    DF(*this, "Fecha")->SetAsDateTime(QDateTime(CurrentDateTime().date(), QTime(0, 0)));
}

// Works out the units the line should have without writing them; Validate compares the result with
// Unidades. With Cantidad 5 and a factor of 12 it gives 60, and without a unit of measure it gives
// 5. The sign of Cantidad carries over, so an exit of -2 with the same factor gives -24.
Money TdcDepositoAlmacenLin::CalcUnidades() const
{
    const Money cantidad = DF(*this, "Cantidad")->AsCurrency();
    if (cantidad.IsZero()) return Money();
    if (DF(*this, "UnidadMedida")->AsString().trimmed().isEmpty()) return cantidad;
    const Money factor = DF(*this, "CantPorUnidadMedida")->AsCurrency();
    // A unit of measure without a factor cannot be converted, so the units already on the line are
    // returned. The comparison in Validate then holds for whatever was typed.
    return factor.IsZero() ? DF(*this, "Unidades")->AsCurrency() : cantidad * factor;
}

// The amount comes from CantidadDUA, not from Cantidad or Unidades. With 2 decimals, 7 at a price
// of 1.333 makes 9.331 and is stored as 9.33. Validate does not look at Importe, so this has to be
// called again after the quantity or the price changes.
void TdcDepositoAlmacenLin::CalcImporte(int decimales)
{
    DF(*this, "Importe")
        ->SetAsCurrency(RoundCurr(decimales, DF(*this, "CantidadDUA")->AsCurrency() * DF(*this, "Precio")->AsCurrency()));
}

// The tests run in order of precedence: a product gives 0 whatever else is filled in, a quantity
// without a product gives 2, a description alone gives 1, and a line with none of them gives 3. A
// line with both quantity and description but no product is therefore 2, not 1.
int TdcDepositoAlmacenLin::TipoLinea() const
{
    if (!DF(*this, "Producto")->AsString().trimmed().isEmpty()) return 0;
    if (!DF(*this, "Cantidad")->AsCurrency().IsZero()) return 2;
    if (!DF(*this, "Descripcion")->AsString().trimmed().isEmpty()) return 1;
    return 3;
}

void TdcDepositoAlmacenLin::Validate()
{
    TkxDataComponent::Validate();
    // NoValidar skips only the checks below; the inherited ones have already run.
    if (NoValidar) return;
    const TField* key = DF(*this, "Producto");
    const TField* precio = DF(*this, "Precio");
    const TField* cantidad = DF(*this, "Cantidad");
    const TField* unidades = DF(*this, "Unidades");
    const TField* situacion = DF(*this, "Situacion");
    // The price stays positive on exits too: their negative amount comes from the quantity.
    if (precio->AsCurrency() < Money()) RaiseFieldError(precio, QStringLiteral("No puede ser Negativo"), key);
    const Money c = cantidad->AsCurrency(), u = unidades->AsCurrency();
    // Quantity and units must both be zero, as on a line of text alone, or both be filled in and
    // agree exactly. With Cantidad 5 and a factor of 12, 60 units pass and 50 do not; 10 units
    // with no quantity fail as well.
    if ((!c.IsZero() || !u.IsZero()) && (c.IsZero() || u.IsZero() || u != CalcUnidades()))
        RaiseFieldError(unidades, QStringLiteral("Valor Incorrecto"), key);
    // A line of text may leave both at zero, but a price needs a quantity to apply to.
    if (!precio->AsCurrency().IsZero() && c.IsZero()) RaiseFieldError(cantidad, QStringLiteral("No puede ser 0"), key);
    const int tipo = DF(*this, "TipoMov")->AsInteger();
    // The inspection state belongs to the goods coming in: an entry needs one of the states 1 to
    // 3, while an exit must stay at 0.
    if (tipo == kEntrada && situacion->AsInteger() == 0)
        RaiseFieldError(situacion, QStringLiteral("Esta sin rellenar"), key);
    if (tipo == kSalida && situacion->AsInteger() != 0)
        RaiseFieldError(situacion, QStringLiteral("En las salidas este campo debe dejarse en blanco"), key);
}

// ------------------------------------------------------------ batch readings

TqzGetStockPartidaAlmacen::TqzGetStockPartidaAlmacen(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection)
{
}

Money TqzGetStockPartidaAlmacen::Execute(int empresa, int cliente, const QString& partida, const QString& almacen,
                                         const QString& producto)
{
    // The address is passed even for an empty almacen, so an empty text never widens the search to
    // all warehouses; TqzGetStockPartida serves for that.
    return StockPartida(Conexion(m_connection), empresa, cliente, partida, &almacen, producto);
}

TqzGetStockPartida::TqzGetStockPartida(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection)
{
}

Money TqzGetStockPartida::Execute(int empresa, int cliente, const QString& partida, const QString& producto)
{
    // The null pointer leaves the warehouse condition out, so the batch is summed across all of
    // them.
    return StockPartida(Conexion(m_connection), empresa, cliente, partida, nullptr, producto);
}

TqzGetPrimeraEntradaPartida::TqzGetPrimeraEntradaPartida(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection)
{
}

bool TqzGetPrimeraEntradaPartida::Execute(int empresa, int cliente, const QString& producto, const QString& partida,
                                          TPrimeraEntrada& entrada)
{
    // Reset before anything else, so that after false the caller finds default values and not
    // those of an earlier search.
    entrada = TPrimeraEntrada();
    if (producto.trimmed().isEmpty()) return false;
    // TipoMov 0 keeps exits out. The oldest date comes first, with number and line settling
    // entries of the same day so that the answer does not vary between calls; Numero is a text
    // column and sorts as text. The rows are read by position below, so the order of the selected
    // columns must match.
    const QList<VariantList> filas = KxPreparedRows(
        Conexion(m_connection),
        QStringLiteral("SELECT DepositoAlmacenLin.Fecha, DepositoAlmacenLin.Cantidad, DepositoAlmacenLin.Albaran, "
                       "DepositoAlmacenLin.Numero, DepositoAlmacenLin.Linea FROM DepositoAlmacenCab "
                       "INNER JOIN DepositoAlmacenLin ON DepositoAlmacenCab.Empresa = DepositoAlmacenLin.Empresa AND "
                       "DepositoAlmacenCab.Numero = DepositoAlmacenLin.Numero "
                       "WHERE DepositoAlmacenCab.Empresa = :EMPRESA AND DepositoAlmacenCab.VenCliente = :CLIENTE AND "
                       "DepositoAlmacenLin.Producto = :PRODUCTO AND DepositoAlmacenLin.Partida = :PARTIDA AND "
                       "DepositoAlmacenLin.TipoMov = 0 "
                       "ORDER BY DepositoAlmacenLin.Fecha, DepositoAlmacenLin.Numero, DepositoAlmacenLin.Linea"),
        {{QStringLiteral("EMPRESA"), Variant(empresa)},
         {QStringLiteral("CLIENTE"), Variant(cliente)},
         {QStringLiteral("PRODUCTO"), Variant(producto)},
         {QStringLiteral("PARTIDA"), Variant(partida)}});
    // No entry for this customer, product and batch; entrada keeps its defaults.
    if (filas.isEmpty()) return false;
    const VariantList& f = filas.first();
    entrada.Fecha = f.value(0).ToDateTime();
    // A missing quantity or delivery note is not an error: they become zero and an empty text, and
    // the entry still counts as found.
    entrada.Cantidad = f.value(1).IsNull() ? Money() : f.value(1).ToMoney();
    entrada.Albaran = f.value(2).IsNull() ? QString() : f.value(2).ToString();
    entrada.Numero = f.value(3).ToString();
    entrada.Linea = f.value(4).ToInt();
    return true;
}

// The customs library hands this function over as its registration step, so a further component of
// this area has to be added here.
void RegisterDepositoAlmacen()
{
    RegisterDataComponentClass<TdcDepositoAlmacenCab>();
    RegisterDataComponentClass<TdcDepositoAlmacenLin>();
}

} // namespace customs
