#include "sales/puCopiarPedido.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/dmContadores.h"
#include "masters/spAuxiliares.h"
#include "sales/dmClientes.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/dmTPV.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "sales/qmVentasBuscarPrecio.h"
#include "sales/qzVentasBuscarComision.h"
#include "sales/qzVentasBuscarIVA.h"
#include "sales/salesEdicionPrecios_p.h"
#include "sales/salesOptions.h"
#include "stock/qzStock.h"
#include "stock/spStock.h"

#include <QHash>

namespace sales {

namespace {

constexpr int kCpPasoLinea = 10000;
constexpr uint8_t kCpContadorPresupuesto = 7;
constexpr uint8_t kCpContadorPedido = 8;

const QString kCpCreando = QStringLiteral("Creando Documento: ");

TField* CpF(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }
QString CpS(const TkxDataComponent* dc, const char* campo) { return CpF(dc, campo)->AsString(); }
Money CpM(const TkxDataComponent* dc, const char* campo) { return CpF(dc, campo)->AsCurrency(); }
void CpSetM(TkxDataComponent* dc, const char* campo, Money valor) { CpF(dc, campo)->SetAsCurrency(valor); }

Variant CpClave(int tipo, const QString& numero) { return Variant(VariantList{Variant(tipo), Variant(numero)}); }

// The lines of a quote or order, in Linea order.
void CpSeleccionarLineas(TkxDataComponent* lineas, int tipo, const QString& numero)
{
    lineas->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), CpClave(tipo, numero),
                        Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
}

// The status text of the run, shown while the step's own status lives.
// The hook puts up the hourglass with the text (true) and takes one down
// (false): both, so that the text stays and no hourglass is left behind.
void CpEstado(const QString& texto)
{
    if (const auto& mostrar = BusyStatusHook()) {
        mostrar(texto, true);
        mostrar(texto, false);
    }
}

} // namespace

struct TpuCopiarPedido::TPrivado {
    TdcClientes* Clientes = nullptr;
    TdcClientesDirEnvio* DirEnvio = nullptr;
    TdcDocumentosVentasCab* Destino = nullptr;
    TdcDocumentosVentasCab* Origen = nullptr;
    TdcDocumentosVentasLin* DestinoLin = nullptr;
    TdcDocumentosVentasLin* OrigenLin = nullptr;
    masters::TdcContadores* Contadores = nullptr;
    TTPVUnidadesVendidasCliente* ConsultaVendidas = nullptr;
    TTPVUnidadesDevueltasCliente* ConsultaDevueltas = nullptr;
    TTPVUnidadesDevueltasAlmacen* ConsultaDevueltasAlmacen = nullptr;
    TTPVEncargosCliente* ConsultaEncargos = nullptr;
    TqzVentasBuscarComision* Comision = nullptr;
    TqzVentasBuscarPrecioYDtos* Precio = nullptr;
    TqzVentasBuscarIVA* IVA = nullptr;
    masters::TspGetCotizacionMoneda* Cotizacion = nullptr; // made on first use

    // What a run finds once and uses for every line that asks again: the
    // VAT and surcharge of a regime and VAT type, the sale cost of a
    // product in a warehouse (a copy moves no stock).
    struct TImpuestos {
        Money IVA, RE;
    };
    QHash<QString, TImpuestos> Impuestos;
    QHash<QString, Money> Costes;
    // The point-of-sale figures, read once a run: per customer and day,
    // every product's units sold, returned and specially ordered (one
    // grouped statement each), and the units back into a warehouse per
    // product and day. A copy writes no delivery note and no movement; the
    // special orders change only when a line is copied into one, which
    // forgets the special orders read.
    QHash<QString, QHash<QString, Money>> Vendidas, Devueltas, Encargos;
    QHash<QString, Money> DevueltasAlmacen;
    // The target lines of a run, kept as they are posted and written
    // together at the end of each step (none while a customer's script
    // runs on the lines' events: it may read them back).
    std::unique_ptr<TkxBatchedInserts> Lineas;
    void Olvidar()
    {
        Impuestos.clear();
        Costes.clear();
        Vendidas.clear();
        Devueltas.clear();
        Encargos.clear();
        DevueltasAlmacen.clear();
    }

    // What every line of one step reads of its headers and customer.
    struct TPaso {
        QString Numero;          // the target's
        QDateTime FechaDestino;  // the target header's date
        QDate FechaOrigen;       // the source header's: the point-of-sale figures' day
        int Cliente = 0;         // the target's customer
        int RegimenIVA = 0;      // the target's
        QString AlmacenTPV;      // empty: the customer has no point-of-sale warehouse
        QString AlmacenDestino;  // the target's point-of-sale destination warehouse
        int Linea = 0;           // the last line number given
        bool EsEncargo = false;  // the target is an order of periodicity "Especial" or "Extra"
    } Paso;
};

TpuCopiarPedido::TpuCopiarPedido(QObject* owner, TkxConnection* como) : TkxProcessUnit(owner), d(new TPrivado)
{
    TkxConnection* modelo = como ? como : MainConnection();
    if (!modelo) throw EkxException(kxProcessConnectionNilText);
    ProcessConnection = NewConnectionLike(*modelo, this);
    ProcessName = QStringLiteral("Copiando...");
    Fecha = CurrentDate();
    TkxConnection* c = ProcessConnection;
    d->Clientes = CreateDataComponent<TdcClientes>(this, c);
    d->DirEnvio = CreateDataComponent<TdcClientesDirEnvio>(this, c);
    d->Destino = CreateDataComponent<TdcDocumentosVentasCab>(this, c);
    d->Destino->SetTipoDoc(kTipoDocPedido);
    d->Origen = CreateDataComponent<TdcDocumentosVentasCab>(this, c);
    d->Origen->SetTipoDoc(kTipoDocPedido);
    d->DestinoLin = CreateDataComponent<TdcDocumentosVentasLin>(this, c);
    d->OrigenLin = CreateDataComponent<TdcDocumentosVentasLin>(this, c);
    d->Contadores = CreateDataComponent<masters::TdcContadores>(this, c);
    d->ConsultaVendidas = new TTPVUnidadesVendidasCliente(this, c);
    d->ConsultaDevueltas = new TTPVUnidadesDevueltasCliente(this, c);
    d->ConsultaDevueltasAlmacen = new TTPVUnidadesDevueltasAlmacen(this, c);
    d->ConsultaEncargos = new TTPVEncargosCliente(this, c);
    d->Comision = new TqzVentasBuscarComision(this, c);
    d->Precio = new TqzVentasBuscarPrecioYDtos(this, c);
    d->IVA = new TqzVentasBuscarIVA(this, c);
}

TpuCopiarPedido::~TpuCopiarPedido() { delete d; }

void TpuCopiarPedido::BeforeProcess()
{
    d->Olvidar();
    d->Lineas.reset();
    if (!d->DestinoLin->HasCustomEvents()) d->Lineas = std::make_unique<TkxBatchedInserts>(*d->DestinoLin->Query());
}

void TpuCopiarPedido::BeforeCommit() { EscribirLineas(); }

void TpuCopiarPedido::AfterProcess()
{
    d->Lineas.reset();
    d->Precio->OlvidarLectura();
}

void TpuCopiarPedido::EscribirLineas()
{
    if (d->Lineas && d->Lineas->Pending() > 0) d->Lineas->Flush();
}

namespace {

// A product's units from the figures of a customer and day, read with
// `leer` on the first need.
template <class Leer>
Money CpUnidades(QHash<QString, QHash<QString, Money>>& cache, int cliente, const QDate& fecha, const QString& producto,
                 const Leer& leer)
{
    const QString clave = QString::number(cliente) + u'|' + fecha.toString(Qt::ISODate);
    auto it = cache.find(clave);
    if (it == cache.end()) it = cache.insert(clave, leer());
    return it->value(producto);
}

} // namespace

void TpuCopiarPedido::ProcessStep()
{
    NumCreado.clear();
    for (TdcDocumentosVentasCab* cab : {d->Destino, d->Origen})
        if (cab->TipoDoc() != TipoDoc) cab->SetTipoDoc(TipoDoc);
    TdcDocumentosVentasCab* origen = d->Origen;
    TdcDocumentosVentasCab* destino = d->Destino;
    TdcDocumentosVentasLin* origenLin = d->OrigenLin;
    TdcDocumentosVentasLin* lin = d->DestinoLin;

    // The source, approved and with lines.
    if (!origen->SelectByPK(CpClave(TipoDoc, NumOrigen))) {
        Incidences().Add(NumOrigen + QString::fromUtf8(": Número de Documento Inexistente"), kxIncidenceError);
        return;
    }
    if (CpF(origen, "Conforme")->AsInteger() != 1) {
        Incidences().Add(NumOrigen + QStringLiteral(": Documento no Conforme"), kxIncidenceWarning);
        return;
    }
    CpSeleccionarLineas(origenLin, TipoDoc, NumOrigen);
    if (origenLin->IsEmpty()) {
        Incidences().Add(NumOrigen + QStringLiteral(" Documento sin Lineas"), kxIncidenceWarning);
        return;
    }

    // Its customer: blocked or inactive only warn.
    const Variant cliente = CpF(origen, "VenCliente")->Value();
    if (!d->Clientes->SelectByPK(cliente)) {
        Incidences().Add(cliente.ToString() + QStringLiteral(": Cliente Inexistente."), kxIncidenceError);
        return;
    }
    const QString codigoNombre = cliente.ToString() + QStringLiteral(" - ") + CpS(d->Clientes, "Nombre");
    if (CpF(d->Clientes, "Bloqueado")->AsInteger() == 1)
        Incidences().Add(QStringLiteral("Cliente BLOQUEADO: ") + codigoNombre, kxIncidenceWarning);
    if (CpF(d->Clientes, "Estatus")->AsInteger() == 1)
        Incidences().Add(QStringLiteral("Cliente NO ACTIVO: ") + codigoNombre, kxIncidenceWarning);

    TkxBusyStatus estado(kCpCreando);
    TPrivado::TPaso& paso = d->Paso;
    paso = TPrivado::TPaso();
    if (!NumDestino.isEmpty()) {
        // Onto the end of an existing document, its header untouched.
        if (!destino->SelectByPK(CpClave(TipoDoc, NumDestino))) {
            Incidences().Add(NumDestino + QStringLiteral(": Documento Destino Inexistente."), kxIncidenceError);
            return;
        }
        CpSeleccionarLineas(lin, TipoDoc, NumDestino);
        if (!lin->IsEmpty()) {
            lin->Last();
            paso.Linea = CpF(lin, "Linea")->AsInteger();
        }
    } else {
        CrearCabecera();
        // A target emptied before the lines it takes.
        lin->SelectByPK(Variant());
    }
    paso.Numero = CpS(destino, "Numero");
    paso.FechaDestino = CpF(destino, "Fecha")->AsDateTime();
    paso.FechaOrigen = CpF(origen, "Fecha")->AsDateTime().date();
    paso.Cliente = CpF(destino, "VenCliente")->AsInteger();
    paso.RegimenIVA = CpF(destino, "RegimenIVA")->AsInteger();
    paso.AlmacenTPV = CpS(d->Clientes, "AlmacenTPV").trimmed();
    paso.AlmacenDestino = CpS(destino, "AlmacenDestinoTPV");
    const QString periodicidad = CpS(destino, "Periodicidad").trimmed();
    paso.EsEncargo = periodicidad.compare(QStringLiteral("Especial"), Qt::CaseInsensitive) == 0 ||
                     periodicidad.compare(QStringLiteral("Extra"), Qt::CaseInsensitive) == 0;

    const QString orden = OrdenarLineas.trimmed();
    if (!orden.isEmpty()) {
        try {
            origenLin->DataSet()->SortBy(orden);
        } catch (const std::exception& e) {
            throw EStop(QString::fromUtf8("Error Ordenando las Líneas por \"") + orden + QStringLiteral("\". \r\n") +
                        KxExceptionMessage(e));
        }
    }
    LeerDeUnaVez();
    for (origenLin->First(); !origenLin->Eof(); origenLin->Next()) CopiarLinea();
    EscribirLineas();
    d->Precio->OlvidarLectura();

    NumCreado = paso.Numero;
    NombreCliente = CpS(destino, "VenNombre");
    DoProgress();
}

// What the lines of the step read per product, read for all of them at
// once: the prices when repricing, and the sale costs of the products not
// read before in the run (a line whose warehouse is another reads its own).
void TpuCopiarPedido::LeerDeUnaVez()
{
    TdcDocumentosVentasLin* origenLin = d->OrigenLin;
    QStringList productos;
    QHash<QString, QStringList> sinCoste; // by warehouse
    for (origenLin->First(); !origenLin->Eof(); origenLin->Next()) {
        const QString producto = CpS(origenLin, "Producto");
        if (producto.isEmpty()) continue;
        productos << producto;
        const QString almacen = CpS(origenLin, "Almacen");
        QStringList& lista = sinCoste[almacen];
        if (!d->Costes.contains(producto + u'\t' + almacen) && !lista.contains(producto)) lista << producto;
    }
    for (auto it = sinCoste.constBegin(); it != sinCoste.constEnd(); ++it) {
        if (it->isEmpty()) continue;
        const QHash<QString, Money> costes = stock::CostesVenta(*ProcessConnection, CurrentCompany(), *it, it.key());
        for (const QString& producto : *it) d->Costes.insert(producto + u'\t' + it.key(), costes.value(producto.left(20)));
    }
    if (ActualizarTarifas) d->Precio->LeerDeUnaVez(d->Paso.Cliente, productos);
}

// The new header: the source's customer filled in anew, some of the
// source's own data, the date of the copy and a number of its counter.
void TpuCopiarPedido::CrearCabecera()
{
    TdcDocumentosVentasCab* origen = d->Origen;
    TdcDocumentosVentasCab* destino = d->Destino;
    destino->SelectByPK(Variant());
    destino->AppendRecord();
    CpF(destino, "Centro")->SetValue(CpF(origen, "Centro")->Value());
    const QDateTime fecha(Fecha, QTime(0, 0));
    CpF(destino, "Fecha")->SetAsDateTime(fecha);
    CpF(destino, "FechaEntrega")->SetAsDateTime(fecha);
    const QDateTime ahora = CurrentDateTime();
    CpF(destino, "FechaCreado")->SetAsDateTime(ahora);
    CpF(destino, "FechaActualizado")->SetAsDateTime(ahora);
    CpF(destino, "VenCliente")->SetValue(CpF(origen, "VenCliente")->Value());
    FillDocumentoVentaCabFromCliente(*destino, *d->Clientes);
    for (const char* campo : {"GrupoContable", "Almacen", "Periodicidad", "EnvCodigo", "Vendedor", "GrupoComision",
                              "ModalidadComision", "SuReferencia", "Comentario"})
        CpF(destino, campo)->SetValue(CpF(origen, campo)->Value());
    const QString envio = CpS(destino, "EnvCodigo");
    if (!envio.isEmpty()) {
        d->DirEnvio->SelectByPKOrRaise(CpClave(CpF(destino, "VenCliente")->AsInteger(), envio));
        FillDocumentoVentaEnvioFromDirEnvio(*destino, *d->Clientes, *d->DirEnvio);
    }
    if (ComoAbono) CpF(destino, "EsAbono")->SetAsInteger(1);
    const QString moneda = CpS(destino, "Moneda");
    if (!moneda.isEmpty()) {
        if (!d->Cotizacion) d->Cotizacion = new masters::TspGetCotizacionMoneda(this, ProcessConnection);
        d->Cotizacion->Moneda = moneda;
        d->Cotizacion->Fecha = Fecha;
        d->Cotizacion->Execute();
        if (d->Cotizacion->Cotizacion != 0) CpF(destino, "Cotizacion")->SetAsFloat(d->Cotizacion->Cotizacion);
    }
    const int serieAbonos = SalesOptions().SerieAbonos;
    const int serie = ComoAbono && serieAbonos != 0 ? serieAbonos : CpF(origen, "Serie")->AsInteger();
    CpF(destino, "Serie")->SetAsInteger(serie);
    const uint8_t contador = TipoDoc == kTipoDocPresupuesto ? kCpContadorPresupuesto : kCpContadorPedido;
    CpF(destino, "Numero")->SetAsString(d->Contadores->GetNextNumber(contador, serie, Fecha));
    destino->Post();
}

// The current source line appended to the target.
void TpuCopiarPedido::CopiarLinea()
{
    const TPrivado::TPaso& paso = d->Paso;
    TdcDocumentosVentasCab* destino = d->Destino;
    TdcDocumentosVentasLin* origen = d->OrigenLin;
    TdcDocumentosVentasLin* lin = d->DestinoLin;

    lin->AppendRecord();
    CopyRecordFields(origen->DataSet(), lin->DataSet(), {QStringLiteral("Numero"), QStringLiteral("Linea")}, true);
    // The line's own data that its fields show read-only, which the copy
    // above leaves; its amounts, taxes and costs are worked out below.
    for (const char* campo : {"CantPorUnidadMedida", "DimVariantes", "Fitosanitario"})
        CpF(lin, campo)->SetValue(CpF(origen, campo)->Value());
    CpF(lin, "Numero")->SetAsString(paso.Numero);
    d->Paso.Linea += kCpPasoLinea;
    CpF(lin, "Linea")->SetAsInteger(paso.Linea);
    CpF(lin, "FechaEntrega")->SetAsDateTime(paso.FechaDestino);

    if (ComoAbono)
        for (const char* campo : {"Cantidad", "Unidades", "Envases", "CantAEnviar", "UnidadesAEnviar", "UnidadesAEnviar2Viaje",
                                  "EnvasesAEnviar"})
            CpSetM(lin, campo, Money());
    CpSetM(lin, "UnidadesAEnviar", CpM(lin, "Unidades"));
    CpSetM(lin, "CantAEnviar", CpM(lin, "Cantidad"));
    CpSetM(lin, "CantAFacturar", CpM(lin, "Cantidad"));
    CpF(lin, "EnvasesAEnviar")->SetValue(CpF(lin, "Envases")->Value());

    // Nothing served yet, and the point-of-sale figures of the source's day.
    for (const char* campo : {"CantEnviada", "UnidadesEnviadas", "EnvasesEnviados", "TPVUniVendidas", "TPVUniTraspasos",
                              "TPVUniDevueltas", "TPVUniEncargosEsp"})
        CpSetM(lin, campo, Money());
    for (const char* campo : {"NumeroOP", "PedidoCompraNumero", "CodPromocion"}) CpF(lin, campo)->SetValue(Variant());
    const QString producto = CpS(lin, "Producto");
    if (!producto.isEmpty()) {
        const int cliente = paso.Cliente;
        const QDate dia = paso.FechaOrigen;
        CpSetM(lin, "TPVUniVendidas",
               CpUnidades(d->Vendidas, cliente, dia, producto, [&] { return d->ConsultaVendidas->PorProducto(cliente, dia); }));
        // The special orders count the lines copied into one before.
        CpSetM(lin, "TPVUniEncargosEsp", CpUnidades(d->Encargos, cliente, dia, producto, [&] {
                   EscribirLineas();
                   return d->ConsultaEncargos->PorProducto(cliente, dia);
               }));
        Money devueltas;
        if (!paso.AlmacenTPV.isEmpty()) {
            const QString clave = paso.AlmacenDestino + u'\t' + producto + u'\t' + dia.toString(Qt::ISODate);
            auto it = d->DevueltasAlmacen.constFind(clave);
            if (it == d->DevueltasAlmacen.constEnd())
                it = d->DevueltasAlmacen.insert(clave, d->ConsultaDevueltasAlmacen->Execute(paso.AlmacenDestino, producto, dia));
            devueltas = *it;
        } else {
            devueltas = CpUnidades(d->Devueltas, cliente, dia, producto, [&] { return d->ConsultaDevueltas->PorProducto(cliente, dia); });
        }
        CpSetM(lin, "TPVUniDevueltas", devueltas);
    }

    const QString tipoIVA = CpS(lin, "TipoIVA");
    const QString claveIVA = QString::number(paso.RegimenIVA) + u'|' + tipoIVA;
    auto impuestos = d->Impuestos.constFind(claveIVA);
    if (impuestos == d->Impuestos.constEnd()) {
        TPrivado::TImpuestos t;
        d->IVA->Execute(paso.RegimenIVA, tipoIVA, t.IVA, t.RE);
        impuestos = d->Impuestos.insert(claveIVA, t);
    }
    CpSetM(lin, "IVA", impuestos->IVA);
    CpSetM(lin, "RE", impuestos->RE);

    if (ActualizarTarifas) {
        TBuscarPrecioLinea argumentos = precios::ArgumentosBuscarPrecio(*destino, *lin);
        argumentos.PermitePromociones = false;
        argumentos.PromocionLinea.clear();
        const TqzPrecioYDtos precio = d->Precio->Execute(argumentos);
        lin->SetPrecioVenta(destino, precio.PrecioVenta);
        CpSetM(lin, "DtoLinea1", precio.Dto1);
        CpSetM(lin, "DtoLinea2", precio.Dto2);
        precios::AsignarComisionLinea(*destino, *lin, [this]() -> TqzVentasBuscarComision& { return *d->Comision; });
        CpSetM(lin, "DtoCantidad", Money());
    }

    if (!producto.isEmpty()) {
        CpSetM(lin, "PrecioCosteManualDL", Money());
        const QString almacen = CpS(lin, "Almacen");
        const QString claveCoste = producto + u'\t' + almacen;
        auto coste = d->Costes.constFind(claveCoste);
        if (coste == d->Costes.constEnd())
            coste = d->Costes.insert(claveCoste, stock::GetCosteVenta(ProcessConnection, CurrentCompany(), producto, almacen));
        CpSetM(lin, "PrecioCosteDL", *coste);
    } else {
        const Money manual = CpM(origen, "PrecioCosteManualDL");
        CpSetM(lin, "PrecioCosteManualDL", manual);
        CpSetM(lin, "PrecioCosteDL", manual);
    }
    lin->CalcularImportes(destino);
    try {
        lin->Post();
    } catch (const EDBEngineError&) {
        throw;
    } catch (...) {
        // A database error of a line kept before comes first, as when each
        // line was written at once.
        EscribirLineas();
        throw;
    }
    if (paso.EsEncargo) d->Encargos.clear();
    CpEstado(kCpCreando + paso.Numero + QStringLiteral(" - ") + CpS(origen, "Producto"));
}

} // namespace sales
