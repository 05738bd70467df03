#include "portfolio/qzCaja.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/dmContadores.h"
#include "portfolio/dmBancos.h"
#include "portfolio/dmCajas.h"

#include <QDateTime>

namespace portfolio {

namespace {

constexpr uint8_t kContadorCaja = 48;
constexpr int kDigitosMovimiento = 9;
constexpr int kPasoLinea = 10000;

const QString kImporteNoCorresponde = QStringLiteral(
    "Error al Registrar el Cobro en Caja: El Importe pendiente del efecto no corresponde al total de caja");
const QString kEfectoCancelado = QStringLiteral(
    "El efecto ha sido cancelado por otro usuario. Borre este movimiento de caja y intente volverlo a crear");

TField* F(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }

Money Abs(Money m) { return m < Money() ? -m : m; }

// One payment method of the collection with what it hands over.
struct TPagoCaja {
    QString FormaPago;
    TTipoFormaPagoCaja Tipo = TTipoFormaPagoCaja::Otro;
    QString Cuenta;
    Money Importe;
};

// Cancels a pending edit of the component, whatever failed.
void CancelarEdicion(TkxDataComponent& dc)
{
    if (dc.GetActive() && (dc.GetState() == TDataSetState::Edit || dc.GetState() == TDataSetState::Insert)) dc.Cancel();
}

} // namespace

struct TqzCaja::TPrivate {
    TkxConnection* Connection = nullptr;
    std::unique_ptr<TdcCajas> Cajas;
    std::unique_ptr<TdcCajasFormasPago> FormasPago;
    std::unique_ptr<TdcCajasMovimientos> Movimientos;
    std::unique_ptr<TdcCajasMovimientosDocumentos> Documentos;
    std::unique_ptr<TdcCajasMovimientosFormasPago> Pagos;
    std::unique_ptr<masters::TdcContadores> Contadores;
    std::unique_ptr<TdcEfectos> Efectos;

    QList<TPagoCaja> LeerPagos(const TcxRegistroCaja& registro);
    QString SiguienteNumero(const QDate& fecha);
    void RegistrarMovimiento();
};

TqzCaja::TqzCaja(QObject* owner, TkxConnection* connection) : QObject(owner), d(std::make_unique<TPrivate>())
{
    d->Connection = connection ? connection : MainConnection();
    const auto crear = [this](auto& component) {
        using T = typename std::remove_reference_t<decltype(component)>::element_type;
        component.reset(CreateDataComponent<T>(nullptr, d->Connection));
        component->DisableControls();
    };
    crear(d->Cajas);
    crear(d->FormasPago);
    crear(d->Movimientos);
    crear(d->Documentos);
    crear(d->Pagos);
    crear(d->Contadores);
    crear(d->Efectos);
    d->Efectos->SetTipoCartera(TCartera::Cobro);
}

TqzCaja::~TqzCaja() = default;

// The lines of the record by payment method (lines of one method added
// up), each with the method's kind and account; cash beyond the total is
// the change and is left out.
QList<TPagoCaja> TqzCaja::TPrivate::LeerPagos(const TcxRegistroCaja& registro)
{
    QList<TPagoCaja> pagos;
    for (const TcxRegistroCajaPago& linea : registro.Pagos) {
        if (linea.FormaPago.trimmed().isEmpty() || linea.Importe.IsZero()) continue;
        auto it = std::find_if(pagos.begin(), pagos.end(), [&](const TPagoCaja& p) {
            return p.FormaPago.compare(linea.FormaPago, Qt::CaseInsensitive) == 0;
        });
        if (it == pagos.end()) {
            FormasPago->SelectByPKOrRaise(Variant(linea.FormaPago));
            TPagoCaja pago;
            pago.FormaPago = F(*FormasPago, "Codigo")->AsString();
            pago.Tipo = static_cast<TTipoFormaPagoCaja>(F(*FormasPago, "Tipo")->AsInteger());
            pago.Cuenta = F(*FormasPago, "Cuenta")->AsString().trimmed();
            pagos << pago;
            it = std::prev(pagos.end());
        }
        it->Importe += linea.Importe;
    }
    for (TPagoCaja& pago : pagos)
        if (pago.Tipo == TTipoFormaPagoCaja::Efectivo && Abs(pago.Importe) > Abs(registro.Total)) pago.Importe = registro.Total;
    return pagos;
}

QString TqzCaja::TPrivate::SiguienteNumero(const QDate& fecha)
{
    const QString numero = Contadores->GetNextNumber(kContadorCaja, 0, fecha);
    if (numero.isEmpty())
        throw EkxException(QStringLiteral("No hay contador de ") + masters::CounterDescription(kContadorCaja, 0));
    return masters::ComposeCounterNumber(QString(), masters::SplitCounterNumber(numero).Number, kDigitosMovimiento);
}

QString TqzCaja::Registrar(const TcxRegistroCaja& registro)
{
    try {
        const QList<TPagoCaja> pagos = d->LeerPagos(registro);
        Money credito;
        Money entregado;
        for (const TPagoCaja& pago : pagos) (pago.Tipo == TTipoFormaPagoCaja::Credito ? credito : entregado) += pago.Importe;

        d->Cajas->SelectByPKOrRaise(Variant(registro.Caja));
        const QString cuentaCaja = F(*d->Cajas, "CuentaCaja")->AsString();
        TdcEfectos& efecto = *d->Efectos;
        efecto.SelectByPKOrRaise(Variant(registro.Efecto));
        const Money pendiente = F(efecto, "ImportePdte")->AsCurrency();
        if (pendiente != credito + entregado) throw EStop(kImporteNoCorresponde);

        TdcCajasMovimientos& movimiento = *d->Movimientos;
        const QString numero = d->SiguienteNumero(QDate::currentDate());
        movimiento.AppendRecord();
        F(movimiento, "Numero")->SetAsString(numero);
        F(movimiento, "Caja")->SetAsString(F(*d->Cajas, "Codigo")->AsString());
        if (!registro.Centro.trimmed().isEmpty()) F(movimiento, "Centro")->SetAsString(registro.Centro);
        F(movimiento, "CuentaCaja")->SetAsString(cuentaCaja);
        if (!registro.Vendedor.trimmed().isEmpty()) F(movimiento, "Vendedor")->SetAsString(registro.Vendedor);
        movimiento.Post();

        TdcCajasMovimientosDocumentos& documento = *d->Documentos;
        documento.SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(numero), Variant(QStringLiteral("=")));
        documento.Append();
        F(documento, "Numero")->SetAsString(numero);
        F(documento, "Linea")->SetAsInteger(kPasoLinea);
        F(documento, "TipoMovimiento")->SetAsInteger(static_cast<int>(TTipoMovimientoCaja::Cobro));
        F(documento, "TipoDocumento")->SetAsInteger(static_cast<int>(TTipoDocumentoCaja::Factura));
        F(documento, "Efecto")->SetAsInteger(F(efecto, "Numero")->AsInteger());
        F(documento, "Documento")->SetAsString(F(efecto, "Documento")->AsString());
        F(documento, "Cuenta")->SetAsString(F(efecto, "Cuenta")->AsString());
        F(documento, "Nombre")->SetAsString(F(efecto, "Nombre")->AsString());
        F(documento, "Serie")->SetValue(F(efecto, "Serie")->Value());
        F(documento, "ImportePdte")->SetAsCurrency(pendiente);
        F(documento, "ImporteALiquidar")->SetAsCurrency(entregado);
        documento.Post();

        TdcCajasMovimientosFormasPago& dinero = *d->Pagos;
        dinero.SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("FormaPago"), Variant(numero),
                           Variant(QStringLiteral("=")));
        for (const TPagoCaja& pago : pagos) {
            if (pago.Importe.IsZero() || pago.Tipo == TTipoFormaPagoCaja::Credito) continue;
            dinero.Append();
            F(dinero, "Numero")->SetAsString(numero);
            F(dinero, "FormaPago")->SetAsString(pago.FormaPago);
            F(dinero, "Importe")->SetAsCurrency(pago.Importe);
            F(dinero, "Cuenta")->SetAsString(pago.Cuenta.isEmpty() ? cuentaCaja : pago.Cuenta);
            F(dinero, "TipoOperacion")->SetAsInteger(0);
            dinero.Post();
        }

        d->RegistrarMovimiento();
        return numero;
    } catch (...) {
        for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{
                 d->Movimientos.get(), d->Documentos.get(), d->Pagos.get(), d->Efectos.get()})
            CancelarEdicion(*dc);
        throw;
    }
}

// The registration of the movement the component stands on: each document
// settles its bill, the movement takes today's date and time and the
// summary of its documents, and is registered (Estado 1).
void TqzCaja::TPrivate::RegistrarMovimiento()
{
    TdcCajasMovimientos& movimiento = *Movimientos;
    const QDate fechaCobro = F(movimiento, "Fecha")->AsDateTime().date();
    const QString numero = F(movimiento, "Numero")->AsString();
    Documentos->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Documento"), Variant(numero),
                            Variant(QStringLiteral("=")));

    movimiento.Edit();
    const QDateTime ahora = QDateTime::currentDateTime();
    F(movimiento, "Fecha")->SetAsDateTime(QDateTime(ahora.date(), QTime(0, 0)));
    F(movimiento, "Hora")->SetAsDateTime(ahora);

    QString cuenta;
    QString nombre;
    QString lista;
    bool primero = true;
    for (Documentos->First(); !Documentos->Eof(); Documentos->Next()) {
        const TkxDataComponent& documento = *Documentos;
        const int efecto = F(documento, "Efecto")->AsInteger();
        if (efecto != 0) {
            Efectos->SelectByPKOrRaise(Variant(efecto));
            const Money pendiente = F(*Efectos, "ImportePdte")->AsCurrency();
            if (F(*Efectos, "Cancelado")->AsInteger() == 1 || pendiente != F(documento, "ImportePdte")->AsCurrency())
                throw EStop(kEfectoCancelado);
            const Money liquidar = F(documento, "ImporteALiquidar")->AsCurrency();
            Efectos->Edit();
            if (pendiente <= liquidar) {
                F(*Efectos, "Cancelado")->SetAsInteger(1);
                F(*Efectos, "Estado")->SetAsInteger(static_cast<int>(TEstadoEfecto::Contabilizado));
            } else {
                if (F(*Efectos, "ImporteInicial")->AsCurrency().IsZero())
                    F(*Efectos, "ImporteInicial")->SetAsCurrency(pendiente);
                F(*Efectos, "ImportePdte")->SetAsCurrency(pendiente - liquidar);
            }
            F(*Efectos, "MedioCobroPago")->SetAsInteger(2);
            F(*Efectos, "FechaCobroPago")->SetAsDateTime(QDateTime(fechaCobro, QTime(0, 0)));
            Efectos->Post();
        }
        const QString docCuenta = F(documento, "Cuenta")->AsString();
        const QString docNombre = F(documento, "Nombre")->AsString();
        const QString docNumero = F(documento, "Documento")->AsString();
        if (primero) {
            cuenta = docCuenta;
            nombre = docNombre;
            lista = docNumero;
            primero = false;
        } else {
            if (docCuenta != cuenta) cuenta = QStringLiteral("VARIAS");
            if (docNombre != nombre) nombre = QStringLiteral("VARIOS");
            if (docNumero != lista) lista += u'/' + docNumero;
        }
    }

    F(movimiento, "Estado")->SetAsInteger(1);
    F(movimiento, "CuentaContrapartida")->SetAsString(cuenta);
    F(movimiento, "DescripcionOperacion")->SetAsString(nombre);
    F(movimiento, "Documento")->SetAsString(lista);
    movimiento.Post();
}

// ------------------------------------------------------------ users of a desk

TqzUsuarioConPermisoParaCaja::TqzUsuarioConPermisoParaCaja(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : MainConnection())
{
}

void TqzUsuarioConPermisoParaCaja::Execute(int empresa, const QString& caja, int usuario)
{
    if (caja.trimmed().isEmpty()) return;
    const QList<VariantList> filas =
        KxPreparedRows(*m_connection,
                       QStringLiteral("SELECT Usuario FROM CajasUsuarios WHERE Empresa = :PARAM_EMPRESA AND Caja = :PARAM_CAJA"),
                       {{QStringLiteral("PARAM_EMPRESA"), Variant(empresa)}, {QStringLiteral("PARAM_CAJA"), Variant(caja)}});
    if (filas.isEmpty()) return;
    for (const VariantList& fila : filas)
        if (!fila.isEmpty() && fila.first().ToInt() == usuario) return;
    throw EStop(QStringLiteral("El Usuario: ") + CurrentUserLogin() + QStringLiteral(" no tiene permiso para operar con la caja: ") +
                caja);
}

} // namespace portfolio
