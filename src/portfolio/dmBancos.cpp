#include "portfolio/dmBancos.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "masters/mastersCampos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"

#include <QDateTime>

namespace portfolio {

namespace {
TAnularIVACajaEfecto& AnuladorIVACaja()
{
    static TAnularIVACajaEfecto anular;
    return anular;
}
} // namespace

void RegisterAnularIVACajaEfecto(TAnularIVACajaEfecto anular) { AnuladorIVACaja() = std::move(anular); }
const TAnularIVACajaEfecto& AnularIVACajaEfecto() { return AnuladorIVACaja(); }

void TdcBancos::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("Bancos"));
}

void TdcBancos::DefineFields()
{
    SetCaption(QStringLiteral("Bancos"));
    Decorate(QStringLiteral("Codigo"), QStringLiteral("Código"));
    Decorate(QStringLiteral("Descripcion"), QStringLiteral("Descripción"));
    Decorate(QStringLiteral("CCC"), QStringLiteral("Cuenta Bancaria"));
    Decorate(QStringLiteral("Swift"), QStringLiteral("Swift"));
    // The ledger accounts, with accounting's sub-account finder (by class name).
    const QString finder = QStringLiteral("TqzZEV512C");
    GetFieldAnnex(Decorate(QStringLiteral("CuentaContable"), QStringLiteral("Cta. Contable")))->LookupModule = finder;
    GetFieldAnnex(Decorate(QStringLiteral("CuentaEfecDescontados"), QStringLiteral("Cta. Efectos Descontados")))->LookupModule = finder;
    GetFieldAnnex(Decorate(QStringLiteral("CuentaDeudasPorEfectos"), QStringLiteral("Cta. Deudas por Efectos Descontados")))
        ->LookupModule = finder;
}

void TdcEfectos::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("Efectos"));
}

void TdcEfectos::DefineFields()
{
    SetCaption(QStringLiteral("Efectos"));
    Decorate(QStringLiteral("Numero"), QStringLiteral("Número"));
    TField* cartera = Decorate(QStringLiteral("Cartera"), QStringLiteral("Cartera"));
    cartera->SetDisplayFormat(JoinOptions({QStringLiteral("Cobro"), QStringLiteral("Pago")}));
    Decorate(QStringLiteral("CCC"), QStringLiteral("Cuenta Bancaria"));
    GetFieldAnnex(Decorate(QStringLiteral("Cuenta"), QStringLiteral("Cuenta")))->LookupModule = QStringLiteral("TqzZEV512C");
    Decorate(QStringLiteral("ClienteProveedor"), QStringLiteral("Cliente/Proveedor"));
    TField* situacion = Decorate(QStringLiteral("Situacion"), QStringLiteral("Situación"));
    situacion->SetDisplayFormat(JoinOptions({QStringLiteral(" "), QStringLiteral("Impagado"), QStringLiteral("Abono"),
                                             QStringLiteral("A Cuenta"), QStringLiteral("Borrador"),
                                             QStringLiteral("Procesada")}));
    Decorate(QStringLiteral("ImportePdte"), QStringLiteral("Importe Pendiente"))
        ->SetDisplayFormat(QStringLiteral("#,##0.00##;;"));
    Decorate(QStringLiteral("Remesa"), QStringLiteral("Remesa"));
    Decorate(QStringLiteral("FechaVto"), QStringLiteral("Fecha Vto."));
    Decorate(QStringLiteral("FechaFra"), QStringLiteral("Fecha Factura"));
    Decorate(QStringLiteral("Documento"), QStringLiteral("Documento"));
    Decorate(QStringLiteral("Factura"), QStringLiteral("Factura"));
    Decorate(QStringLiteral("NumeroVto"), QStringLiteral("Número Vto."));
    TField* estado = Decorate(QStringLiteral("Estado"), QStringLiteral("Estado"));
    estado->SetDisplayFormat(JoinOptions({QStringLiteral("Pdte. Imprimir"), QStringLiteral("Impreso"),
                                          QStringLiteral("Remesado"), QStringLiteral("Contabilizado")}));
    Decorate(QStringLiteral("Serie"), QStringLiteral("Serie"));
    Decorate(QStringLiteral("Banco"), QStringLiteral("Banco"));
    Decorate(QStringLiteral("Nombre"), QStringLiteral("Nombre"));
    Decorate(QStringLiteral("Moneda"), QStringLiteral("Moneda"));
    Decorate(QStringLiteral("Cotizacion"), QStringLiteral("Cotización"));
    Decorate(QStringLiteral("ImporteInicial"), QStringLiteral("Importe Inicial"))
        ->SetDisplayFormat(QStringLiteral("#,##0.00##;;"));
    Decorate(QStringLiteral("TipoEfecto"), QStringLiteral("Tipo Efecto"));
    Decorate(QStringLiteral("VendedorComprador"), QStringLiteral("Vendedor/Comprador"));
    Decorate(QStringLiteral("FormaPago"), QStringLiteral("Forma Pago"));
    Decorate(QStringLiteral("IBAN"), QStringLiteral("IBAN"));
    Decorate(QStringLiteral("Swift"), QStringLiteral("Swift"));
    GetFieldAnnex(Decorate(QStringLiteral("Conforme"), QStringLiteral("Conforme")))->SetIsBoolean(true);
    TField* cancelado = Decorate(QStringLiteral("Cancelado"), QStringLiteral("Cancelado"));
    GetFieldAnnex(cancelado)->SetIsBoolean(true);
    Decorate(QStringLiteral("FechaCancel"), QStringLiteral("Fecha Cancelación"));
    Decorate(QStringLiteral("Comentario"), QStringLiteral("Comentario"));
    Decorate(QStringLiteral("FechaCobroPago"), QStringLiteral("Fecha Cobro/Pago"));
    Decorate(QStringLiteral("FechaImpago"), QStringLiteral("Fecha Impago"));
    TField* medio = Decorate(QStringLiteral("MedioCobroPago"), QStringLiteral("Medio Cobro/Pago"));
    medio->SetDisplayFormat(
        JoinOptions({QStringLiteral("Cta. Bancaria"), QStringLiteral("Cheque"), QStringLiteral("Otros")}));
    GetFieldAnnex(medio)->NullIfBlank = true;
    Decorate(QStringLiteral("ImpagoAsientoEjercicio"), QStringLiteral("Impago Asiento Ejercicio"));
    Decorate(QStringLiteral("ImpagoAsientoNumero"), QStringLiteral("Impago Asiento Número"));
    Decorate(QStringLiteral("FraContableEjercicio"), QStringLiteral("Fra. Contable Ejercicio"));
    Decorate(QStringLiteral("FraContableLibro"), QStringLiteral("Fra. Contable Libro"));
    Decorate(QStringLiteral("FraContableNumero"), QStringLiteral("Fra. Contable Número"));
    Decorate(QStringLiteral("FraContableIVACajaLinea"), QStringLiteral("Fra. Contable IVA Caja Línea"));
    using namespace masters;
    AplicarCampos(*this, {{"SEPA_Sufijo", "SEPA Sufijo"},
                          {"FechaCreado", "Fecha Creado", kSoloLectura},
                          {"FechaActualizado", "Fecha Actualizado", kSoloLectura},
                          {"Operador", "Operador", kSoloLectura, -1, "TluUsuarios"}});
    TField* calEstado = AddField(QStringLiteral("CALEstado"), TFieldType::String, 50);
    calEstado->SetDisplayLabel(QStringLiteral("Estado Efecto"));
    calEstado->SetDisplayWidth(15);
}

void TdcEfectos::OnCalcFields()
{
    QString estado;
    if (FieldByName(QStringLiteral("Cancelado"))->AsInteger() == 1) {
        estado = QStringLiteral("Cancelado");
    } else {
        switch (static_cast<TSituacionEfecto>(FieldByName(QStringLiteral("Situacion"))->AsInteger())) {
        case TSituacionEfecto::Impagado: estado = QStringLiteral("IMPAGADO Pendiente"); break;
        case TSituacionEfecto::Abono: estado = QStringLiteral("ABONO Pendiente"); break;
        case TSituacionEfecto::ACuenta: estado = QStringLiteral("A CUENTA"); break;
        default: break;
        }
    }
    FieldByName(QStringLiteral("CALEstado"))->SetAsString(estado);
}

void TdcEfectos::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    const auto f = [this](const char* name) { return FieldByName(QString::fromLatin1(name)); };
    f("Cartera")->SetAsInteger(static_cast<int>(m_cartera));
    f("Cotizacion")->SetAsFloat(1.0);
    const QDateTime now = QDateTime::currentDateTime();
    f("FechaCreado")->SetAsDateTime(now);
    f("FechaActualizado")->SetAsDateTime(now);
    f("Conforme")->SetAsInteger(1);
    f("SEPA_TipoMandato")->SetAsInteger(0);
    f("SEPA_TipoPago")->SetAsInteger(0);
    f("SEPA_Sufijo")->SetAsString(masters::RegistroEmpresaActiva().SEPA_Sufijo);
    f("SEPA_TipoAdeudo")->SetAsString(QStringLiteral("RCUR"));
}

void TdcEfectos::BeforePost()
{
    FieldByName(QStringLiteral("FechaActualizado"))->SetAsDateTime(QDateTime::currentDateTime());
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
    TField* fechaCancel = FieldByName(QStringLiteral("FechaCancel"));
    if (FieldByName(QStringLiteral("Cancelado"))->AsInteger() == 1) {
        if (fechaCancel->IsNull()) fechaCancel->SetAsDateTime(QDateTime::currentDateTime());
    } else if (!fechaCancel->IsNull()) {
        fechaCancel->Clear();
    }

    // Numbered as it is stored (AfterCreate's insert bracket).
    TField* numero = FieldByName(QStringLiteral("Numero"));
    if (numero->IsNull()) numero->SetAsInteger(0);
}

void TdcEfectos::AfterCreate()
{
    TkxDataComponent::AfterCreate();
    Query()->InsertBracket = [this](TRowValues& values, const std::function<void()>& insert) {
        const int indiceNumero = FieldByName(QStringLiteral("Numero"))->Index();
        const TField* empresa = GetCompanyField();
        const int indiceEmpresa = empresa ? empresa->Index() : -1;
        RunInTransaction(*Connection(), [&] {
            if (values[indiceNumero].IsEmpty() || values[indiceNumero].ToInt() == 0) {
                const int compania = indiceEmpresa >= 0 && !values[indiceEmpresa].IsEmpty() ? values[indiceEmpresa].ToInt() : CurrentCompany();
                values[indiceNumero] = Variant(SiguienteNumeroEfecto(*Connection(), compania));
            }
            insert();
        });
    };
}

int SiguienteNumeroEfecto(TkxConnection& connection, int empresa)
{
    // The lock of PostgreSQL's transaction: a class of its own and the
    // company of this database's schema. Advisory locks hold for the whole
    // server database, so the schema is part of the key: the companies of
    // other schemas (other profiles on the same server) number on unhindered.
    constexpr int kNumeracionEfectos = 0x45464543;
    if (connection.Backend() == TkxBackend::PostgreSQL)
        KxPreparedRows(connection,
                       QStringLiteral("SELECT COUNT(*) FROM (SELECT pg_advisory_xact_lock(CAST(:CLASE AS INTEGER), "
                                      "hashtext(current_schema() || '/' || CAST(CAST(:EMPRESA AS INTEGER) AS TEXT)))) l"),
                       {{QStringLiteral("CLASE"), Variant(kNumeracionEfectos)}, {QStringLiteral("EMPRESA"), Variant(empresa)}});
    const QList<VariantList> filas = KxPreparedRows(
        connection, QStringLiteral("SELECT MAX(Numero) FROM Efectos WHERE Empresa = :EMPRESA"), {{QStringLiteral("EMPRESA"), Variant(empresa)}});
    const bool hay = !filas.isEmpty() && !filas.first().isEmpty() && !filas.first().first().IsNull();
    return hay ? filas.first().first().ToInt() + 1 : 1;
}

void TdcEfectos::DejarPendiente()
{
    const TField* impago = FieldByName(QStringLiteral("ImpagoAsientoNumero"));
    if (!impago->IsNull() && impago->AsInteger() != 0)
        throw EStop(QStringLiteral("Error: Apunte con efecto relacionado con un Impagado en el Asiento: ") +
                    QString::number(impago->AsInteger()));
    const TField* remesa = FieldByName(QStringLiteral("Remesa"));
    if (!remesa->IsNull() && remesa->AsInteger() != 0)
        throw EStop(QStringLiteral("No es posible borrar este apunte porque esa relacionado con la Remesa: ") +
                    QString::number(remesa->AsInteger()));
    if (!ConfirmYesNo(QStringLiteral("¿Confirma que desea dejar como pendiente el efecto relacionado con este apunte?")))
        throw EAbort(QString());
    if (const TAnularIVACajaEfecto& anular = AnularIVACajaEfecto()) anular(*this);
    Edit();
    FieldByName(QStringLiteral("Cancelado"))->SetAsInteger(0);
    FieldByName(QStringLiteral("Estado"))->SetAsInteger(static_cast<int>(TEstadoEfecto::PdteImprimir));
    FieldByName(QStringLiteral("FechaCobroPago"))->Clear();
    FieldByName(QStringLiteral("MedioCobroPago"))->Clear();
    Post();
}

bool DescancelarEfecto(TdcEfectos& efectos)
{
    const bool cancelado = efectos.FieldByName(QStringLiteral("Cancelado"))->AsInteger() == 1;
    const bool aCuenta =
        efectos.FieldByName(QStringLiteral("Situacion"))->AsInteger() == static_cast<int>(TSituacionEfecto::ACuenta);
    if (!cancelado && !aCuenta) return false;
    TkxOptionsRequest pregunta;
    pregunta.message = QStringLiteral("¿Desea volverlo ha dejar como Pendiente?");
    pregunta.caption = QStringLiteral("Efecto : ") + efectos.FieldByName(QStringLiteral("Documento"))->AsString();
    pregunta.options = {QStringLiteral("No"), QStringLiteral("Si")};
    pregunta.optionIndex = 0;
    if (AskOptions(pregunta) != 1) return false;
    efectos.Edit();
    efectos.FieldByName(QStringLiteral("Cancelado"))->SetAsInteger(0);
    efectos.FieldByName(QStringLiteral("FechaCancel"))->Clear();
    efectos.FieldByName(QStringLiteral("Remesa"))->Clear();
    efectos.FieldByName(QStringLiteral("Estado"))->SetAsInteger(static_cast<int>(TEstadoEfecto::Impreso));
    efectos.Post();
    return true;
}

void TdcRemesasCobros::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("RemesasCobros"));
}

void TdcRemesasCobros::DefineFields()
{
    SetCaption(QStringLiteral("Remesas de Cobro"));
    Decorate(QStringLiteral("Numero"), QStringLiteral("Número"));
    TField* estado = Decorate(QStringLiteral("Estado"), QStringLiteral("Estado"));
    estado->SetDisplayFormat(
        JoinOptions({QStringLiteral("Borrador"), QStringLiteral("Procesada"), QStringLiteral("Contabilizada")}));
    Decorate(QStringLiteral("FechaDescuento"), QStringLiteral("Fecha Descuento"));
}

} // namespace portfolio
