#include "accounting/qzIVACaja.h"

#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"

#include <optional>

namespace accounting {

namespace {

// The bases and quotas of an invoice, and what its movements took so far,
// with the last line given.
const QString kSqlBases = QStringLiteral(
    "SELECT Base, CuotaIVA, CuotaRE FROM ZEVFacturasIVA "
    "WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND Libro = :LIBRO AND Numero = :NUMERO");
const QString kSqlMovimientos = QStringLiteral(
    "SELECT Lin, Base, IVA FROM ZEVFacturasIVACaja "
    "WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND Libro = :LIBRO AND Numero = :NUMERO");

Money Importe(const Variant& v) { return v.IsNull() ? Money() : v.ToMoney(); }

// The key of the invoice a bill belongs to; none when the bill names none.
struct TClaveFactura {
    int Ejercicio = 0;
    int Libro = 0;
    int Numero = 0;
};
std::optional<TClaveFactura> FacturaDelEfecto(const portfolio::TdcEfectos& efectos)
{
    const TField* numero = efectos.FieldByName(QStringLiteral("FraContableNumero"));
    if (numero->IsNull() || numero->AsInteger() == 0) return std::nullopt;
    return TClaveFactura{efectos.FieldByName(QStringLiteral("FraContableEjercicio"))->AsInteger(),
                         efectos.FieldByName(QStringLiteral("FraContableLibro"))->AsInteger(), numero->AsInteger()};
}

QHash<QString, Variant> Parametros(const TClaveFactura& clave)
{
    return {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
            {QStringLiteral("EJERCICIO"), Variant(clave.Ejercicio)},
            {QStringLiteral("LIBRO"), Variant(clave.Libro)},
            {QStringLiteral("NUMERO"), Variant(clave.Numero)}};
}

Variant ClaveMovimiento(const TClaveFactura& clave, int lin)
{
    return Variant(VariantList{Variant(clave.Ejercicio), Variant(clave.Libro), Variant(clave.Numero), Variant(lin)});
}

} // namespace

struct TqzZEVRegistrarMovimientoIVACaja::TDatos {
    TkxConnection* Connection = nullptr;
    std::unique_ptr<TdcZEVFacturasCab> Facturas;
    std::unique_ptr<TdcZEVFacturasIVACaja> Movimientos;

    // Facturas() on the invoice; false when it does not exist.
    bool Seleccionar(const TClaveFactura& clave)
    {
        const TField* ej = Facturas->FieldByName(QStringLiteral("Ejercicio"));
        if (Facturas->GetActive() && !Facturas->IsEmpty() && ej->AsInteger() == clave.Ejercicio &&
            Facturas->FieldByName(QStringLiteral("Libro"))->AsInteger() == clave.Libro &&
            Facturas->FieldByName(QStringLiteral("Numero"))->AsInteger() == clave.Numero)
            return true;
        return Facturas->SelectByPK(
            Variant(VariantList{Variant(clave.Ejercicio), Variant(clave.Libro), Variant(clave.Numero)}));
    }
    TClaveFactura ClaveActual() const
    {
        return {Facturas->FieldByName(QStringLiteral("Ejercicio"))->AsInteger(),
                Facturas->FieldByName(QStringLiteral("Libro"))->AsInteger(),
                Facturas->FieldByName(QStringLiteral("Numero"))->AsInteger()};
    }
    int UltimaLinea(const TClaveFactura& clave) const
    {
        int lin = 0;
        for (const VariantList& r : KxPreparedRows(*Connection, kSqlMovimientos, Parametros(clave)))
            lin = std::max(lin, r[0].ToInt());
        return lin;
    }
    // Appends a movement of the invoice and returns its line; a collection
    // or payment has its date checked first. A refused movement is not
    // left pending in the component.
    int Anadir(const TClaveFactura& clave, const QDate& fecha, Money importe, const TProporcionIVACaja& parte, int medio,
               const portfolio::TdcEfectos& efectos, const QString& comentario, bool comprobarFecha)
    {
        const int lin = UltimaLinea(clave) + 1;
        TdcZEVFacturasIVACaja& m = *Movimientos;
        m.AppendRecord();
        m.FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(clave.Ejercicio);
        m.FieldByName(QStringLiteral("Libro"))->SetAsInteger(clave.Libro);
        m.FieldByName(QStringLiteral("Numero"))->SetAsInteger(clave.Numero);
        m.FieldByName(QStringLiteral("Lin"))->SetAsInteger(lin);
        m.FieldByName(QStringLiteral("Fecha"))->SetValue(fecha.isValid() ? Variant(QDateTime(fecha, QTime()))
                                                                         : Variant::Null());
        m.FieldByName(QStringLiteral("Importe"))->SetAsCurrency(importe);
        m.FieldByName(QStringLiteral("Base"))->SetAsCurrency(parte.Base);
        m.FieldByName(QStringLiteral("IVA"))->SetAsCurrency(parte.IVA);
        m.FieldByName(QStringLiteral("Medio"))->SetAsInteger(medio);
        m.FieldByName(QStringLiteral("IBAN"))->SetValue(efectos.FieldByName(QStringLiteral("CCC"))->Value());
        m.FieldByName(QStringLiteral("Efecto"))->SetAsInteger(efectos.FieldByName(QStringLiteral("Numero"))->AsInteger());
        if (!comentario.isEmpty()) m.FieldByName(QStringLiteral("Comentario"))->SetAsString(comentario);
        try {
            if (comprobarFecha) ComprobarFecha(fecha);
            m.Post();
        } catch (...) {
            m.Cancel();
            throw;
        }
        return lin;
    }
    // The movement's date against the invoice's issue date: not before it,
    // nor after the end of the year that follows it.
    void ComprobarFecha(const QDate& fecha) const
    {
        const QDate emision = Facturas->FieldByName(QStringLiteral("FechaEmision"))->AsDateTime().date();
        if (!fecha.isValid() || !emision.isValid()) return;
        const TField* campo = Movimientos->FieldByName(QStringLiteral("Fecha"));
        const TField* documento = Facturas->FieldByName(QStringLiteral("Documento"));
        const QDate limite(emision.year() + 1, 12, 31);
        if (fecha > limite)
            RaiseFieldError(campo,
                            QStringLiteral("La Fecha del registro del IVA de Caja no puede ser superior a ") +
                                limite.toString(QStringLiteral("dd/MM/yyyy")),
                            documento);
        if (fecha < emision)
            RaiseFieldError(campo,
                            QStringLiteral("La Fecha del registro del IVA de Caja no puede ser inferior a la Fecha de "
                                           "Emisión"),
                            documento);
    }
    // The bill's last movement; false when it has none.
    bool Movimiento(const TClaveFactura& clave, const portfolio::TdcEfectos& efectos)
    {
        const TField* linea = efectos.FieldByName(QStringLiteral("FraContableIVACajaLinea"));
        if (linea->IsNull()) return false;
        return Movimientos->SelectByPK(ClaveMovimiento(clave, linea->AsInteger()));
    }
    static void Enlazar(portfolio::TdcEfectos& efectos, const Variant& linea)
    {
        efectos.Edit();
        efectos.FieldByName(QStringLiteral("FraContableIVACajaLinea"))->SetValue(linea);
        efectos.Post();
    }
};

TqzZEVRegistrarMovimientoIVACaja::TqzZEVRegistrarMovimientoIVACaja(QObject* owner, TkxConnection* connection)
    : QObject(owner), d(std::make_unique<TDatos>())
{
    d->Connection = connection;
    d->Facturas.reset(CreateDataComponent<TdcZEVFacturasCab>(nullptr, connection));
    d->Movimientos.reset(CreateDataComponent<TdcZEVFacturasIVACaja>(nullptr, connection));
    d->Facturas->DisableControls();
    d->Movimientos->DisableControls();
}

TqzZEVRegistrarMovimientoIVACaja::~TqzZEVRegistrarMovimientoIVACaja() = default;

TdcZEVFacturasCab& TqzZEVRegistrarMovimientoIVACaja::Facturas() { return *d->Facturas; }
TdcZEVFacturasIVACaja& TqzZEVRegistrarMovimientoIVACaja::Movimientos() { return *d->Movimientos; }

void TqzZEVRegistrarMovimientoIVACaja::CalcularProporcion(TProporcionIVACaja& proporcion, Money importe)
{
    proporcion = {};
    const Money importeFactura = d->Facturas->FieldByName(QStringLiteral("ImporteFactura"))->AsCurrency();
    if (importe.IsZero() || importeFactura.IsZero()) return;
    const TClaveFactura clave = d->ClaveActual();
    const auto params = Parametros(clave);
    Money totalBase, totalCuota, sumaBase, sumaIVA;
    for (const VariantList& r : KxPreparedRows(*d->Connection, kSqlBases, params)) {
        totalBase += Importe(r[0]);
        totalCuota += Importe(r[1]) + Importe(r[2]);
    }
    for (const VariantList& r : KxPreparedRows(*d->Connection, kSqlMovimientos, params)) {
        sumaBase += Importe(r[1]);
        sumaIVA += Importe(r[2]);
    }
    const Money pendienteIVA = totalCuota - sumaIVA;
    if (pendienteIVA.IsZero()) return;
    const int decimales = masters::RegistroEmpresaActiva().Decimales;
    const Money cien = Money::FromInt(100);
    const Money p = importe * cien / importeFactura;
    const auto abs = [](Money m) { return m < Money() ? -m : m; };
    proporcion.Base = RoundCurr(decimales, totalBase * p / cien);
    if (abs(proporcion.Base) > abs(totalBase - sumaBase)) proporcion.Base = totalBase - sumaBase;
    proporcion.IVA = RoundCurr(decimales, totalCuota * p / cien);
    if (abs(proporcion.IVA) > abs(pendienteIVA)) proporcion.IVA = pendienteIVA;
}

Money TqzZEVRegistrarMovimientoIVACaja::Registrar(portfolio::TdcEfectos& efectos)
{
    const auto clave = FacturaDelEfecto(efectos);
    if (!clave || !d->Seleccionar(*clave) || !d->Facturas->EsCriterioCaja()) return Money();
    const Money importe = efectos.FieldByName(QStringLiteral("ImportePdte"))->AsCurrency();
    TProporcionIVACaja parte;
    CalcularProporcion(parte, importe);
    if (parte.IVA.IsZero()) return Money();

    int medio = 0;
    const TField* medioEfecto = efectos.FieldByName(QStringLiteral("MedioCobroPago"));
    if (!medioEfecto->IsNull()) {
        medio = medioEfecto->AsInteger();
    } else {
        TkxOptionsRequest pregunta;
        pregunta.message = QStringLiteral("¿Medio de Pago o Cobro?");
        pregunta.caption = QStringLiteral("Medio Pago/Cobro Factura");
        pregunta.options = {QStringLiteral("Cuenta Bancaria"), QStringLiteral("Cheque"), QStringLiteral("Otros")};
        pregunta.optionIndex = 0;
        medio = AskOptions(pregunta);
        if (medio < 0) throw EAbort(QString());
    }

    const QDate fecha = efectos.FieldByName(QStringLiteral("FechaCobroPago"))->AsDateTime().date();
    const int lin = d->Anadir(*clave, fecha, importe, parte, medio, efectos, QString(), true);
    TDatos::Enlazar(efectos, Variant(lin));
    return parte.IVA;
}

Money TqzZEVRegistrarMovimientoIVACaja::Impagar(portfolio::TdcEfectos& efectos)
{
    const auto clave = FacturaDelEfecto(efectos);
    if (!clave || !d->Movimiento(*clave, efectos)) return Money();
    if (!d->Seleccionar(*clave))
        throw EkxDCRecordNotFound(QStringLiteral("La clave \"%1\" no existe en la tabla \"%2\".")
                                      .arg(QStringLiteral("%1;%2;%3").arg(clave->Ejercicio).arg(clave->Libro).arg(clave->Numero),
                                           QStringLiteral("ZEVFacturasCab")));
    const TdcZEVFacturasIVACaja& m = *d->Movimientos;
    const Money importe = -m.FieldByName(QStringLiteral("Importe"))->AsCurrency();
    const TProporcionIVACaja parte{-m.FieldByName(QStringLiteral("Base"))->AsCurrency(),
                                   -m.FieldByName(QStringLiteral("IVA"))->AsCurrency()};
    const QDate fecha = efectos.FieldByName(QStringLiteral("FechaImpago"))->AsDateTime().date();
    const int lin = d->Anadir(*clave, fecha, importe, parte, static_cast<int>(TMedioCobroPago::Otros), efectos,
                              QStringLiteral("Impagado"), false);
    TDatos::Enlazar(efectos, Variant(lin));
    return parte.IVA;
}

void TqzZEVRegistrarMovimientoIVACaja::Anular(portfolio::TdcEfectos& efectos)
{
    std::optional<QDate> liquidacion;
    Anular(efectos, liquidacion);
}

void TqzZEVRegistrarMovimientoIVACaja::Anular(portfolio::TdcEfectos& efectos, std::optional<QDate>& leida)
{
    const auto clave = FacturaDelEfecto(efectos);
    if (!clave || !d->Movimiento(*clave, efectos)) return;
    if (!leida) leida = masters::GetLiquidacionIVAHastaFecha(d->Connection, CurrentCompany()).date();
    const QDate liquidacion = *leida;
    const QDate fecha = d->Movimientos->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
    if (liquidacion.isValid() && fecha.isValid() && fecha <= liquidacion) throw EStop(MensajePeriodoCerrado(liquidacion));
    d->Movimientos->Delete();
    TDatos::Enlazar(efectos, Variant::Null());
}

} // namespace accounting
