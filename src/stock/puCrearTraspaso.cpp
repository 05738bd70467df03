/*
 * Builds a warehouse transfer record by record and hands each one back unposted. NuevoTraspaso
 * must come first: AddLinea takes the transfer's number from the header component, which has to
 * stay on that record while lines are added. The same two components are returned on each call, so
 * the caller posts a record before asking for the next of its kind.
 */
#include "stock/puCrearTraspaso.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/dmContadores.h"
#include "products/dmProductos.h"
#include "stock/dmTraspasos.h"
#include "stock/pcEdicionTraspasos.h"
#include "stock/qzStock.h"

namespace stock {

namespace {

TField* CtCampo(const TkxDataComponent* dc, const char* nombre) { return dc->FieldByName(QString::fromLatin1(nombre)); }

// Lines go in steps of 10000.
constexpr int kCtPasoLinea = 10000;

} // namespace

TpuTraspaso::TpuTraspaso(QObject* owner, TkxConnection* connection)
    : QObject(owner)
    , m_connection(connection)
{
    m_cab = CreateDataComponent<TdcTraspasosProductosCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcTraspasosProductosLin>(this, m_connection);
    m_contadores = CreateDataComponent<masters::TdcContadores>(this, m_connection);
    m_productos = CreateDataComponent<products::TdcProductos>(this, m_connection);
    m_periodo = new TqzPeriodoProtegidoAlmacen2(this, m_connection);
}

TpuTraspaso::~TpuTraspaso() = default;

TdcTraspasosProductosCab* TpuTraspaso::NuevoTraspaso(int serie, const QString& almacenOrigen, const QString& almacenDestino,
                                                     const QDateTime& fecha)
{
    // Checked before a record is appended or a number taken, so a refused date leaves nothing
    // behind.
    m_periodo->CheckFecha(-1, fecha);
    // The first line of each transfer is thus 10000 and the second 20000.
    m_linea = 0;
    const QDateTime ahora = CurrentDateTime();
    m_cab->AppendRecord();
    CtCampo(m_cab, "Serie")->SetAsInteger(serie);
    CtCampo(m_cab, "Fecha")->SetAsDateTime(fecha);
    CtCampo(m_cab, "FechaCreado")->SetAsDateTime(ahora);
    CtCampo(m_cab, "FechaActualizado")->SetAsDateTime(ahora);
    CtCampo(m_cab, "Numero")->SetAsString(m_contadores->GetNextNumber(static_cast<uint8_t>(kContadorTraspasos), serie, fecha.date()));
    CtCampo(m_cab, "Centro")->SetAsString(Session().CurrentCentre);
    CtCampo(m_cab, "AlmacenOrigen")->SetAsString(almacenOrigen);
    CtCampo(m_cab, "AlmacenDestino")->SetAsString(almacenDestino);
    return m_cab;
}

// Here the destination warehouse comes before the origin, the reverse of NuevoTraspaso, and units
// before quantity; the compiler cannot tell a swap, as the types are the same.
TdcTraspasosProductosLin* TpuTraspaso::AddLinea(const QString& producto, const QString& descripcion, Money unidades, Money cantidad,
                                                const QString& almacenDestino, const QString& almacenOrigen)
{
    m_lin->AppendRecord();
    m_linea += kCtPasoLinea;
    CtCampo(m_lin, "Linea")->SetAsInteger(m_linea);
    CtCampo(m_lin, "Numero")->SetValue(CtCampo(m_cab, "Numero")->Value());
    CtCampo(m_lin, "AlmacenOrigen")->SetAsString(almacenOrigen);
    CtCampo(m_lin, "AlmacenDestino")->SetAsString(almacenDestino);
    // Only lines without a product keep this text; the product's name replaces it below.
    CtCampo(m_lin, "Descripcion")->SetAsString(descripcion);
    if (!producto.isEmpty()) {
        CtCampo(m_lin, "Producto")->SetAsString(producto);
        // Raises for an unknown product when the line is already appended and its number used, so
        // the caller must not post the line after the exception.
        m_productos->SelectByPKOrRaise(Variant(producto));
        // A product line always carries the product's name.
        CtCampo(m_lin, "Descripcion")->SetValue(CtCampo(m_productos, "Nombre")->Value());
        for (const char* atributo : {"Atributo1", "Atributo2", "Atributo3", "Atributo4"})
            CtCampo(m_lin, atributo)->SetValue(CtCampo(m_productos, atributo)->Value());
        CtCampo(m_lin, "UnidadMedida")->SetValue(CtCampo(m_productos, "UnidadMedidaBase")->Value());
        for (const char* libre : {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreFecha1", "LibreEntero1", "LibreNumerico1"}) {
            const TField* valor = CtCampo(m_productos, libre);
            // An empty free field of the product is skipped and leaves the line's field as the
            // append left it.
            if (!valor->IsNull()) CtCampo(m_lin, libre)->SetValue(valor->Value());
        }
    }
    CtCampo(m_lin, "Cantidad")->SetAsCurrency(cantidad);
    CtCampo(m_lin, "Unidades")->SetAsCurrency(unidades);
    return m_lin;
}

} // namespace stock
