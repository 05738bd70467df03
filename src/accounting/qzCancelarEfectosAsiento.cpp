#include "accounting/qzCancelarEfectosAsiento.h"

#include "accounting/dmZEVAsientos.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSession.h"
#include "portfolio/dmBancos.h"

namespace accounting {

namespace {
const QString kSqlUltimaLineaCancelar = QStringLiteral(
    "SELECT MAX(Linea) FROM ZEVAsientosLin WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND Numero = :NUMERO");
constexpr int kPasoLineaCancelar = 10000;
} // namespace

struct TpuCancelarEfectosAsiento::TDatos {
    TkxConnection* Connection = nullptr;
    std::unique_ptr<TdcZEVAsientosCab> Cab;
    std::unique_ptr<TdcZEVAsientosLin> Lin;
    std::unique_ptr<portfolio::TdcEfectos> Efectos;
    int Ejercicio = 0;
    int Numero = 0;
    int Linea = 0;

    int UltimaLinea() const
    {
        const QList<VariantList> filas =
            KxPreparedRows(*Connection, kSqlUltimaLineaCancelar,
                           {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
                            {QStringLiteral("EJERCICIO"), Variant(Ejercicio)},
                            {QStringLiteral("NUMERO"), Variant(Numero)}});
        if (filas.isEmpty() || filas.first().isEmpty() || filas.first().first().IsNull()) return 0;
        return filas.first().first().ToInt();
    }
    // Appends the next line of the entry; no account when `cuenta` is empty.
    void Linea_(const QString& cuenta, const QString& signo, Money importe, const QString& concepto,
                const QString& documento, int efecto)
    {
        Linea += kPasoLineaCancelar;
        Lin->AppendRecord();
        Lin->FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(Ejercicio);
        Lin->FieldByName(QStringLiteral("Numero"))->SetAsInteger(Numero);
        Lin->FieldByName(QStringLiteral("Linea"))->SetAsInteger(Linea);
        if (!cuenta.isEmpty()) Lin->FieldByName(QStringLiteral("Cuenta"))->SetAsString(cuenta);
        Lin->FieldByName(QStringLiteral("Signo"))->SetAsString(signo);
        Lin->FieldByName(QStringLiteral("Importe"))->SetAsCurrency(importe);
        Lin->FieldByName(QStringLiteral("Concepto"))->SetAsString(concepto);
        Lin->FieldByName(QStringLiteral("Documento"))->SetAsString(documento);
        if (efecto != 0) Lin->FieldByName(QStringLiteral("Efecto"))->SetAsInteger(efecto);
        Lin->Post();
    }
};

TpuCancelarEfectosAsiento::TpuCancelarEfectosAsiento(QObject* owner, TkxConnection* connection)
    : QObject(owner), d(std::make_unique<TDatos>())
{
    d->Connection = connection;
    d->Cab.reset(CreateDataComponent<TdcZEVAsientosCab>(nullptr, connection));
    d->Lin.reset(CreateDataComponent<TdcZEVAsientosLin>(nullptr, connection));
    d->Efectos.reset(CreateDataComponent<portfolio::TdcEfectos>(nullptr, connection));
    for (TkxDataComponent* c : {static_cast<TkxDataComponent*>(d->Cab.get()), static_cast<TkxDataComponent*>(d->Lin.get()),
                                static_cast<TkxDataComponent*>(d->Efectos.get())})
        c->DisableControls();
}

TpuCancelarEfectosAsiento::~TpuCancelarEfectosAsiento() = default;

void TpuCancelarEfectosAsiento::Ejecutar(int ejercicio, int numero, const QList<int>& efectos)
{
    RunInTransaction(*d->Connection, [&] {
        d->Ejercicio = ejercicio;
        d->Numero = numero;
        d->Cab->SelectByPKOrRaise(Variant(VariantList{Variant(ejercicio), Variant(numero)}));
        d->Cab->Edit();
        d->Cab->Post();
        const QDateTime fecha = d->Cab->FieldByName(QStringLiteral("Fecha"))->AsDateTime();
        d->Linea = d->UltimaLinea();

        Money cobrado, pagado;
        bool cobros = false, pagos = false;
        QString nombre, documento;
        portfolio::TdcEfectos& e = *d->Efectos;
        for (int efecto : efectos) {
            e.SelectByPKOrRaise(Variant(efecto));
            e.Edit();
            e.FieldByName(QStringLiteral("Cancelado"))->SetAsInteger(1);
            e.FieldByName(QStringLiteral("FechaCancel"))->SetAsDateTime(CurrentDateTime());
            e.FieldByName(QStringLiteral("FechaCobroPago"))->SetAsDateTime(fecha);
            e.FieldByName(QStringLiteral("Estado"))->SetAsInteger(static_cast<int>(portfolio::TEstadoEfecto::Contabilizado));
            e.Post();

            const bool cobro = e.FieldByName(QStringLiteral("Cartera"))->AsInteger() == static_cast<int>(portfolio::TCartera::Cobro);
            const Money importe = e.FieldByName(QStringLiteral("ImportePdte"))->AsCurrency();
            const QString vto = e.FieldByName(QStringLiteral("FechaVto"))->AsDateTime().date().toString(QStringLiteral("dd-MM-yy"));
            documento = e.FieldByName(QStringLiteral("Documento"))->AsString();
            nombre = e.FieldByName(QStringLiteral("Nombre"))->AsString();
            if (cobro) {
                cobros = true;
                cobrado += importe;
            } else {
                pagos = true;
                pagado += importe;
            }
            d->Linea_(e.FieldByName(QStringLiteral("Cuenta"))->AsString(), cobro ? QStringLiteral("H") : QStringLiteral("D"),
                      importe, (cobro ? QStringLiteral("COBRO FACTURA VTO: ") : QStringLiteral("PAGO FACTURA VTO: ")) + vto,
                      documento, efecto);
            if (OnEfectoCancelado) OnEfectoCancelado(efecto);
        }
        if (efectos.size() != 1) documento = QStringLiteral("VARIOS");
        if (cobros) d->Linea_(QString(), QStringLiteral("D"), cobrado, nombre, documento, 0);
        if (pagos) d->Linea_(QString(), QStringLiteral("H"), pagado, nombre, documento, 0);
    });
}

} // namespace accounting
