#include "treasury/qzAsientoCartera.h"

#include "accounting/qzDiagnosisAsiento.h"
#include "accounting/qzIVACaja.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace treasury {

namespace {

// The customer or supplier of a ledger account, with what its account item
// carries (the same columns in both tables).
const QString kColumnasFicha = QStringLiteral(
    "SELECT Codigo, Nombre, NombreFiscal, Responsable, NIF, DirFiscal1, DirFiscal2, DireccionPostal, Poblacion, "
    "CPostal, Estado, Pais, Telefono1, Telefono2, Telefono3, Fax, EMail1, RegimenIVA");
const QString kSqlFicha = kColumnasFicha + QStringLiteral(" FROM %1 WHERE Empresa = :EMPRESA AND CuentaContable = :CUENTA ORDER BY Codigo");
enum {
    fCodigo, fNombre, fNombreFiscal, fResponsable, fNIF, fDirFiscal1, fDirFiscal2, fDireccionPostal, fPoblacion,
    fCPostal, fEstado, fPais, fTelefono1, fTelefono2, fTelefono3, fFax, fEMail1, fRegimenIVA, fCuentaContable
};

QString Texto(const Variant& v) { return v.IsNull() ? QString() : v.ToString(); }

// The unpaid-return entry numbers of bills, read by number in batches of a
// fixed size (the list padded with nulls, so one prepared statement serves
// every batch).
constexpr int kEfectosPorLectura = 500;
const QString kSqlImpagos = [] {
    QStringList numeros;
    for (int i = 0; i < kEfectosPorLectura; ++i) numeros << QStringLiteral(":N%1").arg(i);
    return QStringLiteral("SELECT Numero, ImpagoAsientoNumero FROM Efectos WHERE Empresa = :EMPRESA AND Numero IN (%1)")
        .arg(numeros.join(QStringLiteral(", ")));
}();

} // namespace

struct TAsientoCartera::TDatos {
    TkxConnection* Connection = nullptr;
    portfolio::TCartera Cartera{};
    std::unique_ptr<portfolio::TdcEfectos> Efectos;
    std::unique_ptr<portfolio::TdcBancos> Bancos;
    std::unique_ptr<accounting::TqzZEVRegistrarMovimientoIVACaja> IVACaja;
    accounting::TAsiento Asiento;
    std::unique_ptr<accounting::TNURAsiento> Motor;
    QString SqlFicha, SqlFichas;
    // Customers or suppliers read by account in this entry, and the
    // accounts already listed in it.
    QHash<QString, std::optional<VariantList>> Fichas;
    QSet<QString> Listadas;
    // The bills of a list read together: where each lies among the rows of
    // the bills' component.
    QHash<int, int> EfectosLeidos;

    // The bills efectos[desde, desde + kEfectosPorLectura) in one read,
    // then, for an entry, the customers or suppliers of their accounts not
    // yet read and the invoices of their cash-basis VAT, and for an undo
    // their last cash-basis movements.
    void LeerEfectos(const QStringList& efectos, qsizetype desde, bool paraAsiento);
};

void TAsientoCartera::TDatos::LeerEfectos(const QStringList& efectos, qsizetype desde, bool paraAsiento)
{
    EfectosLeidos.clear();
    IVACaja->Olvidar();
    // A customer's script on the bills sees each one read on its own.
    if (Efectos->HasCustomEvents()) return;
    QStringList numeros;
    for (qsizetype i = desde; i < std::min(efectos.size(), desde + kEfectosPorLectura); ++i)
        numeros << QString::number(efectos[i].toInt());
    // The company and numbers are integers of the program, written into the text.
    Efectos->SelectSQL(QStringLiteral("Select * From Efectos Where Empresa = %1 AND Numero IN (%2) Order By Numero")
                           .arg(CurrentCompany())
                           .arg(numeros.join(u',')));
    TDataSet* ds = Efectos->DataSet();
    const TField* numero = Efectos->FieldByName(QStringLiteral("Numero"));
    const TField* cuenta = Efectos->FieldByName(QStringLiteral("Cuenta"));
    QStringList cuentas;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        EfectosLeidos.insert(numero->AsInteger(), ds->RecNo());
        const QString c = cuenta->AsString().trimmed();
        if (paraAsiento && !c.isEmpty() && !Fichas.contains(c) && !cuentas.contains(c)) cuentas << c;
    }
    if (!paraAsiento) {
        IVACaja->PrepararAnulacion(*Efectos);
        return;
    }
    // The first customer or supplier of each account by code, as the read
    // of one account takes it; an account found under no code exactly as
    // the bill names it is left to that read.
    if (!cuentas.isEmpty()) {
        const QSet<QString> buscadas(cuentas.cbegin(), cuentas.cend());
        for (VariantList& fila :
             KxPreparedRows(*Connection, SqlFichas,
                            {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
                             {QStringLiteral("CUENTAS"), Variant(Connection->Dialect().TextListValue(cuentas))}})) {
            const QString c = fila[fCuentaContable].ToString();
            if (!buscadas.contains(c) || Fichas.contains(c)) continue;
            fila.removeLast();
            Fichas.insert(c, std::optional<VariantList>(std::move(fila)));
        }
    }
    IVACaja->Preparar(*Efectos);
}

TAsientoCartera::TAsientoCartera(QObject* owner, TkxConnection* connection, portfolio::TCartera cartera)
    : QObject(owner), Fecha(CurrentDateTime().date()), d(std::make_unique<TDatos>())
{
    d->Connection = connection;
    d->Cartera = cartera;
    d->Efectos.reset(CreateDataComponent<portfolio::TdcEfectos>(nullptr, connection));
    d->Efectos->SetTipoCartera(cartera);
    d->Efectos->DisableControls();
    d->Bancos.reset(CreateDataComponent<portfolio::TdcBancos>(nullptr, connection));
    d->Bancos->DisableControls();
    d->IVACaja = std::make_unique<accounting::TqzZEVRegistrarMovimientoIVACaja>(nullptr, connection);
    d->Motor = std::make_unique<accounting::TNURAsiento>(nullptr, connection);
    const QString tabla = cartera == portfolio::TCartera::Cobro ? QStringLiteral("Clientes") : QStringLiteral("Proveedores");
    d->SqlFicha = kSqlFicha.arg(tabla);
    d->SqlFichas = kColumnasFicha + QStringLiteral(", CuentaContable FROM %1 WHERE Empresa = :EMPRESA AND %2 ORDER BY Codigo")
                                        .arg(tabla, connection->Dialect().InTextList(QStringLiteral("CuentaContable"),
                                                                                     QStringLiteral(":CUENTAS")));
}

TAsientoCartera::~TAsientoCartera() = default;

accounting::TAsiento& TAsientoCartera::Asiento() { return d->Asiento; }
portfolio::TdcEfectos& TAsientoCartera::DcEfectos() { return *d->Efectos; }
portfolio::TdcBancos& TAsientoCartera::DcBancos() { return *d->Bancos; }
accounting::TqzZEVRegistrarMovimientoIVACaja& TAsientoCartera::IVACaja() { return *d->IVACaja; }
accounting::TNURAsiento& TAsientoCartera::Motor() { return *d->Motor; }

void TAsientoCartera::Empezar()
{
    d->Asiento.Clear();
    d->Asiento.SetFecha(Fecha);
    d->Fichas.clear();
    d->Listadas.clear();
    OlvidarEfectos();
}

void TAsientoCartera::SeleccionarBanco() { d->Bancos->SelectByPKOrRaise(Variant(Banco)); }

void TAsientoCartera::SeleccionarEfecto(int numero)
{
    const auto leido = d->EfectosLeidos.constFind(numero);
    if (leido != d->EfectosLeidos.cend() && d->Efectos->GetActive()) {
        TDataSet* ds = d->Efectos->DataSet();
        ds->SetRecNo(*leido);
        if (ds->RecNo() == *leido && d->Efectos->FieldByName(QStringLiteral("Numero"))->AsInteger() == numero) return;
    }
    // A read of its own replaces the bills read together.
    d->EfectosLeidos.clear();
    d->Efectos->SelectByPKOrRaise(Variant(numero));
}

void TAsientoCartera::SeleccionarEfectoDeLista(const QStringList& efectos, qsizetype i)
{
    if (i % kEfectosPorLectura == 0) d->LeerEfectos(efectos, i, true);
    SeleccionarEfecto(efectos[i].toInt());
}

void TAsientoCartera::OlvidarEfectos()
{
    d->EfectosLeidos.clear();
    d->IVACaja->Olvidar();
}

QString TAsientoCartera::DelEfecto(const char* campo) const
{
    return d->Efectos->FieldByName(QString::fromLatin1(campo))->AsString();
}

QString TAsientoCartera::DelBanco(const char* campo) const
{
    return d->Bancos->FieldByName(QString::fromLatin1(campo))->AsString();
}

Money TAsientoCartera::ImportePdte() const
{
    return d->Efectos->FieldByName(QStringLiteral("ImportePdte"))->AsCurrency();
}

QString TAsientoCartera::Vencimiento() const
{
    return d->Efectos->FieldByName(QStringLiteral("FechaVto"))->AsDateTime().date().toString(QStringLiteral("dd-MM-yy"));
}

void TAsientoCartera::AnadirCuentaDelEfecto()
{
    const QString cuenta = DelEfecto("Cuenta").trimmed();
    if (cuenta.isEmpty()) return;
    auto leida = d->Fichas.constFind(cuenta);
    if (leida == d->Fichas.cend()) {
        const QList<VariantList> filas =
            KxPreparedRows(*d->Connection, d->SqlFicha,
                           {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("CUENTA"), Variant(cuenta)}});
        leida = d->Fichas.insert(cuenta, filas.isEmpty() ? std::nullopt : std::optional<VariantList>(filas.first()));
    }
    if (!*leida) return;
    // The same account twice in one entry carries the same data: the
    // engine would compare it again for nothing.
    if (d->Listadas.contains(cuenta)) return;
    d->Listadas.insert(cuenta);
    const VariantList& f = **leida;
    accounting::TAsientoCuenta* item = d->Asiento.GetCuentas()->Add();
    item->SetCuenta(cuenta);
    const QString nombre = Texto(f[fNombre]);
    const QString fiscal = Texto(f[fNombreFiscal]);
    item->Titulo = fiscal.trimmed().isEmpty() ? nombre : fiscal;
    item->NombreComercial = nombre.trimmed().isEmpty() ? fiscal : nombre;
    item->GestionFicha = d->Cartera == portfolio::TCartera::Cobro ? 1 : 2;
    item->GestionCodigo = f[fCodigo].ToInt();
    item->Responsable = Texto(f[fResponsable]);
    item->NIF = Texto(f[fNIF]);
    item->DirFiscal1 = Texto(f[fDirFiscal1]);
    item->DirFiscal2 = Texto(f[fDirFiscal2]);
    item->DireccionPostal = Texto(f[fDireccionPostal]);
    item->Poblacion = Texto(f[fPoblacion]);
    item->CPostal = Texto(f[fCPostal]);
    item->Estado = Texto(f[fEstado]);
    item->Pais = Texto(f[fPais]);
    item->Telefono1 = Texto(f[fTelefono1]);
    item->Telefono2 = Texto(f[fTelefono2]);
    item->Telefono3 = Texto(f[fTelefono3]);
    item->Fax = Texto(f[fFax]);
    item->EMail1 = Texto(f[fEMail1]);
    item->RegimenIVA = f[fRegimenIVA].IsNull() ? 0 : f[fRegimenIVA].ToInt();
}

accounting::TLineaAsiento* TAsientoCartera::Linea(const QString& cuenta, QChar signo, Money importe,
                                                  const QString& concepto, const QString& documento, int efecto)
{
    accounting::TLineaAsiento* l = d->Asiento.AddLinea();
    l->Cuenta = cuenta;
    l->Signo = signo;
    l->Importe = importe;
    l->Concepto = concepto;
    l->Documento = documento;
    l->Efecto = efecto;
    return l;
}

void TAsientoCartera::Publicar(int empresa, uint8_t origen, const QString& origenDocumento)
{
    // The entry goes through the engine's run: its accounts are read and
    // written together (those of another company each by its posting), the
    // check reads the lines' accounts together, and the balance sums its
    // lines move are applied once per account and period. A failure drops
    // what the run gathered; the caller's transaction goes back.
    accounting::TNURAsiento& motor = *d->Motor;
    struct TFinLote {
        accounting::TNURAsiento& motor;
        bool terminado = false;
        ~TFinLote()
        {
            if (terminado) return;
            try {
                motor.TerminarLote(false);
            } catch (const std::exception&) {
            }
        }
    } fin{motor};
    motor.EmpezarLote();
    std::vector<accounting::TAsientoCuenta> cuentas;
    const accounting::TAsientoCuentas& lista = *d->Asiento.GetCuentas();
    cuentas.reserve(static_cast<size_t>(lista.Count()));
    for (int i = 0; i < lista.Count(); ++i) cuentas.push_back(*lista.GetCuenta(i));
    if (!cuentas.empty()) motor.PrepararCuentas(empresa, {d->Asiento.Fecha().date()}, cuentas);
    if (masters::RegistroEmpresaActiva().ContableAnaliticaActivada)
        motor.ContabilizarEnEmpresa(empresa, d->Asiento, origen, origenDocumento, Resultado);
    else
        motor.ContabilizarYDiagnosticar(empresa, d->Asiento, origen, origenDocumento, Resultado);
    motor.TerminarLote();
    fin.terminado = true;
}

void TAsientoCartera::AnularAsiento(const QStringList& efectos, int empresa, int ejercicio, int numero,
                                    bool impagados)
{
    // A bill returned unpaid refuses the undo before anything is touched.
    // The bills' unpaid entries are read together; a bill not read so is
    // selected as any bill is (its missing-key error).
    OlvidarEfectos();
    if (impagados) {
        QHash<int, Variant> leidos;
        for (qsizetype desde = 0; desde < efectos.size(); desde += kEfectosPorLectura) {
            QHash<QString, Variant> params{{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}};
            for (qsizetype i = desde; i < std::min(efectos.size(), desde + kEfectosPorLectura); ++i)
                params.insert(QStringLiteral("N%1").arg(i - desde), Variant(efectos[i].toInt()));
            for (const VariantList& fila : KxPreparedRows(*d->Connection, kSqlImpagos, params))
                leidos.insert(fila[0].ToInt(), fila[1]);
        }
        for (const QString& efecto : efectos) {
            auto leido = leidos.constFind(efecto.toInt());
            if (leido == leidos.cend()) {
                SeleccionarEfecto(efecto.toInt());
                leido = leidos.insert(efecto.toInt(), d->Efectos->FieldByName(QStringLiteral("ImpagoAsientoNumero"))->Value());
            }
            if (!leido->IsNull() && leido->ToInt() != 0)
                throw EStop(QStringLiteral("Error: Apunte con efecto relacionado con un Impagado en el Asiento: ") +
                            leido->ToString());
        }
    }
    // The settlement date of the VAT is read once, for the first bill that
    // has a movement to delete.
    std::optional<QDate> liquidacion;
    for (qsizetype i = 0; i < efectos.size(); ++i) {
        if (i % kEfectosPorLectura == 0) d->LeerEfectos(efectos, i, false);
        SeleccionarEfecto(efectos[i].toInt());
        d->IVACaja->Anular(*d->Efectos, liquidacion);
    }
    OlvidarEfectos();
    accounting::TqzBorrarAsiento(nullptr, d->Connection).Borrar(empresa, ejercicio, QString(), numero);
}

} // namespace treasury
