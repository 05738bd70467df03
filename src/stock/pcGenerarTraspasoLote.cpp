/*
 * Writes a warehouse transfer of one product batch as a header with a single line, all in one
 * transaction. GenerarTraspasoLote refuses a zero quantity, opens the transaction and lets
 * Escribir do the work; the number it returns belongs to a transfer already committed. Escribir
 * posts the header first, fills the line from the product record and the request, and posts the
 * line only when the stock check has left no message. Any exception on the way undoes the header
 * too and reaches the caller.
 */
#include "stock/pcGenerarTraspasoLote.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmContadores.h"
#include "products/dmProductos.h"
#include "stock/dmTraspasos.h"
#include "stock/pcEdicionTraspasos.h"
#include "stock/qzStock.h"

#include <QObject>

namespace stock {

const QString kTraspasoLoteSinCantidad = QStringLiteral("Debe rellenar el campo Cantidad");

namespace {

TField* F(const TkxDataComponent* dc, const char* nombre) { return dc->FieldByName(QString::fromLatin1(nombre)); }

// Must run inside a transaction opened by the caller, since the header is posted before the stock
// check can refuse the line. The local owner object frees every component on return or on an
// exception.
QString Escribir(TkxConnection& conexion, const TTraspasoLote& d)
{
    QObject dueno;
    auto* productos = CreateDataComponent<products::TdcProductos>(&dueno, &conexion);
    productos->SelectByPKOrRaise(Variant(d.Producto));
    auto* centros = CreateDataComponent<masters::TdcCentros>(&dueno, &conexion);
    const QString centro = Session().CurrentCentre.trimmed();
    if (centro.isEmpty()) RaiseStop(QStringLiteral("El usuario no tiene un centro asignado."));
    centros->SelectByPKOrRaise(Variant(centro));
    const int propia = F(centros, "Serie")->AsInteger();
    // A centre whose Serie is 0 uses series 1, for the counter as well as for the header.
    const int serie = propia != 0 ? propia : 1;
    const QDateTime fecha(d.Fecha.isValid() ? d.Fecha : QDate::currentDate(), QTime(0, 0));

    auto* contadores = new masters::TdcContadores(&dueno, &conexion);
    auto* cab = CreateDataComponent<TdcTraspasosProductosCab>(&dueno, &conexion);
    cab->AppendRecord();
    F(cab, "Centro")->SetAsString(centro);
    F(cab, "Serie")->SetAsInteger(serie);
    F(cab, "Fecha")->SetAsDateTime(fecha);
    F(cab, "AlmacenOrigen")->SetAsString(d.AlmacenOrigen);
    F(cab, "AlmacenDestino")->SetAsString(d.AlmacenDestino);
    // Drawn only after the product and the centre have been found, so a failed lookup takes no
    // number.
    const QString numero = contadores->GetNextNumber(static_cast<uint8_t>(kContadorTraspasos), serie, fecha.date());
    F(cab, "Numero")->SetAsString(numero);
    cab->Post();

    auto* lin = CreateDataComponent<TdcTraspasosProductosLin>(&dueno, &conexion);
    lin->AppendRecord();
    F(lin, "Numero")->SetAsString(numero);
    F(lin, "Linea")->SetAsInteger(10000);
    F(lin, "Producto")->SetAsString(d.Producto);
    F(lin, "Descripcion")->SetAsString(F(productos, "Nombre")->AsString());
    for (const char* a : {"Atributo1", "Atributo2", "Atributo3", "Atributo4"}) F(lin, a)->SetAsString(F(productos, a)->AsString());
    F(lin, "UnidadMedida")->SetAsString(F(productos, "UnidadMedidaBase")->AsString());
    F(lin, "AlmacenOrigen")->SetAsString(d.AlmacenOrigen);
    F(lin, "AlmacenDestino")->SetAsString(d.AlmacenDestino);
    F(lin, "Unidades")->SetAsCurrency(d.Cantidad);
    F(lin, "Cantidad")->SetAsCurrency(d.Cantidad);
    F(lin, "NumeroSerie")->SetAsString(d.Lote);
    // An invalid date means no expiry date, and the field is then left unset.
    if (d.FechaCaducidad.isValid()) F(lin, "FechaCaducidad")->SetAsDateTime(d.FechaCaducidad);
    TqzStock comprobar(&dueno, &conexion);
    F(lin, "Precio")->SetAsCurrency(comprobar.GetCosteMovimiento(d.Producto, d.AlmacenOrigen, d.Lote, d.FechaCaducidad));
    // Called once quantity and price are both on the line, as the amount depends on them.
    lin->CalcImporte();

    TMovimientoStock mov;
    mov.Producto = d.Producto;
    mov.Almacen = d.AlmacenOrigen;
    mov.Lote = d.Lote;
    // The attributes are read back from the line, so the check looks at the same variant that will
    // be saved. Each pair ties a field name to the member it fills.
    for (auto [campo, destino] : {std::pair{"Atributo1", &mov.Atributo1}, std::pair{"Atributo2", &mov.Atributo2},
                                  std::pair{"Atributo3", &mov.Atributo3}})
        *destino = F(lin, campo)->AsString();
    mov.FechaCaducidad = d.FechaCaducidad;
    mov.Unidades = d.Cantidad;
    mov.Fecha = fecha;
    mov.ComprobarStock = true;
    if (!comprobar.CheckMovimiento(mov)) {
        F(lin, "Unidades")->SetAsCurrency(Money());
        F(lin, "Cantidad")->SetAsCurrency(Money());
        F(lin, "Precio")->SetAsCurrency(Money());
    }
    // A refusal or a warning stops the whole transfer.
    if (!comprobar.Mensajes().trimmed().isEmpty()) RaiseStop(comprobar.Mensajes());
    lin->Post();
    return numero;
}

} // namespace

QString GenerarTraspasoLote(TkxConnection& conexion, const TTraspasoLote& datos)
{
    // Tested before BeginTrans, so this refusal has nothing to roll back.
    if (datos.Cantidad.IsZero()) RaiseStop(kTraspasoLoteSinCantidad);
    conexion.BeginTrans();
    try {
        const QString numero = Escribir(conexion, datos);
        conexion.CommitTrans();
        return numero;
    } catch (...) {
        // The failure may already have ended the transaction, hence the test before rolling back.
        // The bare throw keeps the exception's type, so a stop raised in Escribir reaches the
        // caller as a stop.
        if (conexion.InTransaction()) conexion.RollbackTrans();
        throw;
    }
}

} // namespace stock
