#include "masters/puLimpiezaDatos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliaresBancos.h"
#include "masters/dmContadores.h"
#include "portfolio/kxCCC.h"

namespace masters {

namespace {

const QString kCleaningLeyendo = QStringLiteral("Leyendo...");
const QString kCleaningCodigo = QStringLiteral("Codigo");

QString CleaningText(TkxDataComponent* dc, const QString& name)
{
    return dc->FieldByName(name)->AsString();
}

} // namespace

// ------------------------------------------------------------ shared

TpuLimpiezaDatos::TpuLimpiezaDatos(QObject* owner, TkxConnection* connection) : TkxProcessUnit(owner)
{
    if (connection) {
        ProcessConnection = connection;
    } else {
        // Owned by the unit (its parent).
        ProcessConnection = CreateFormsConnection(this).release();
    }
}

void TpuLimpiezaDatos::Phase(const QString& task, const QString& phase, int steps)
{
    if (OnPhase) OnPhase(task, phase, steps);
}

TkxDataComponent* TpuLimpiezaDatos::Component(const QString& className)
{
    if (TkxDataComponent* dc = m_components.value(className)) return dc;
    TkxDataComponent* dc = CreateDataComponentByName(className, this, ProcessConnection);
    if (!dc) throw EkxException(QStringLiteral("No existe la clase ") + className);
    m_components.insert(className, dc);
    return dc;
}

void TpuLimpiezaDatos::Changed(const QString& table, const QString& key, const QString& before, const QString& after)
{
    m_changes << table + u' ' + key + QStringLiteral(": ") + before + QStringLiteral(" -> ") + after;
}

// ------------------------------------------------------------ tax identifiers

TpuLimpiarNIF::TpuLimpiarNIF(QObject* owner, TkxConnection* connection) : TpuLimpiezaDatos(owner, connection)
{
    ProcessName = QStringLiteral("Limpiar NIF");
}

void TpuLimpiarNIF::ProcessStep()
{
    const struct {
        const char* table;
        const char* component;
        const char* key;
    } tables[] = {
        {"Clientes", "TdcClientes", "Codigo"},
        {"Proveedores", "TdcProveedores", "Codigo"},
        {"ZEVCuentas", "TdcZEVCuentas", "Cuenta"},
    };
    const QString nif = QStringLiteral("NIF");
    for (const auto& t : tables) {
        const QString table = QString::fromLatin1(t.table);
        const QString key = QString::fromLatin1(t.key);
        TkxDataComponent* dc = Component(QString::fromLatin1(t.component));
        Phase(table, kCleaningLeyendo);
        dc->SelectAll(key);
        Phase(table, QStringLiteral("Limpiando NIF..."), dc->DataSet()->RecordCount());
        for (dc->First(); !dc->Eof(); dc->Next()) {
            const QString before = CleaningText(dc, nif);
            const QString after = portfolio::StripToAlphanumeric(before);
            if (after != before) {
                dc->Edit();
                dc->FieldByName(nif)->SetAsString(after);
                dc->Post();
                Changed(table, CleaningText(dc, key), before, after);
            }
            DoProgress();
        }
    }
}

// ------------------------------------------------------------ SEPA

TpuConversionSEPA::TpuConversionSEPA(QObject* owner, TkxConnection* connection) : TpuLimpiezaDatos(owner, connection)
{
    ProcessName = QStringLiteral("Conversión a SEPA");
}

QString TpuConversionSEPA::IBANDeCCC(const QString& account, bool* qualifies)
{
    const QString a = account.trimmed();
    const bool q = !a.isEmpty() && a.size() <= 20;
    if (qualifies) *qualifies = q;
    if (!q || !portfolio::IsValidCCC(a)) return QString();
    try {
        return portfolio::CalcularDigitosIBAN(QStringLiteral("ES"), a) + a;
    } catch (const std::exception&) {
        return QString();
    }
}

TpuConversionSEPA::TCuenta TpuConversionSEPA::Convertir(const QString& account)
{
    TCuenta c;
    bool qualifies = false;
    c.IBAN = IBANDeCCC(account, &qualifies);
    if (!qualifies) return c;
    if (c.IBAN.isEmpty()) {
        c.Resultado = TResultado::Incorrecta;
        return c;
    }
    c.Resultado = TResultado::Convertida;
    c.Banco = c.IBAN.mid(4, 4);
    c.BIC = BICDeBanco(c.Banco);
    return c;
}

QString TpuConversionSEPA::BICDeBanco(const QString& bank)
{
    const auto found = m_bicCache.constFind(bank);
    if (found != m_bicCache.constEnd()) return *found;
    if (!m_bic) m_bic = CreateDataComponent<TdcBancosBIC>(this, ProcessConnection);
    QString bic;
    if (m_bic->SelectWhere({QStringLiteral("CodigoEntidadEs")}, 1, QStringLiteral("CodigoBIC"), Variant(bank),
                           Variant(QStringLiteral("="))) &&
        !m_bic->DataSet()->IsEmpty())
        bic = CleaningText(m_bic, QStringLiteral("CodigoBIC"));
    m_bicCache.insert(bank, bic);
    return bic;
}

void TpuConversionSEPA::Incidencia(const QString& kind, const QString& key, const QString& message)
{
    Incidences().Add(kind + QStringLiteral(" - ") + key + QStringLiteral(" - ") + message, kxIncidenceWarning);
}

bool TpuConversionSEPA::ConvertirConBIC(TkxDataComponent* dc, const QString& column, const QString& kind, const QString& key)
{
    const QString before = CleaningText(dc, column);
    const TCuenta c = Convertir(before);
    if (c.Resultado == TResultado::Omitida) return false;
    if (c.Resultado == TResultado::Incorrecta) {
        Incidencia(kind, key, QStringLiteral("Cuenta Bancaria Incorrecta: ") + before + QStringLiteral(". No se ha convertido"));
        return false;
    }
    if (c.BIC.isEmpty()) {
        Incidencia(kind, key, QStringLiteral("Código Banco No Reconocido: ") + c.Banco + QStringLiteral(". No se ha convertido"));
        return false;
    }
    dc->Edit();
    dc->FieldByName(column)->SetAsString(c.IBAN);
    dc->FieldByName(QStringLiteral("Swift"))->SetAsString(c.BIC);
    Changed(dc->TableName(), key, before, c.IBAN + u' ' + c.BIC);
    return true;
}

void TpuConversionSEPA::ProcessStep()
{
    m_bicCache.clear();
    Clientes();
    Proveedores();
    Bancos();
    CuentasContables();
    Efectos();
}

void TpuConversionSEPA::Clientes()
{
    const QString table = QStringLiteral("Clientes");
    TkxDataComponent* clientes = Component(QStringLiteral("TdcClientes"));
    TkxDataComponent* cuentas = Component(QStringLiteral("TdcClientesCtaPago"));
    Phase(table, kCleaningLeyendo);
    clientes->SelectWhere({QStringLiteral("Estatus")}, 0, kCleaningCodigo, Variant(0), Variant(QStringLiteral("=")));
    Phase(table, QStringLiteral("Clientes..."), clientes->DataSet()->RecordCount());
    const QString numero = QStringLiteral("NumeroCuenta");
    for (clientes->First(); !clientes->Eof(); clientes->Next()) {
        const Variant cliente = clientes->FieldByName(kCleaningCodigo)->Value();
        const QString key = cliente.ToString();
        cuentas->SelectWhere({QStringLiteral("Cliente")}, 0, kCleaningCodigo, cliente, Variant(QStringLiteral("=")));
        for (cuentas->First(); !cuentas->Eof(); cuentas->Next()) {
            const QString before = CleaningText(cuentas, numero);
            const TCuenta c = Convertir(before);
            if (c.Resultado == TResultado::Omitida) continue;
            if (c.Resultado == TResultado::Incorrecta) {
                Incidencia(QStringLiteral("Cliente"), key,
                           QStringLiteral("Cuenta Bancaria Incorrecta: ") + before + QStringLiteral(". No se ha convertido"));
                continue;
            }
            cuentas->Edit();
            cuentas->FieldByName(numero)->SetAsString(c.IBAN);
            QString change = c.IBAN;
            if (Mandato) {
                if (!m_contadores) m_contadores = CreateDataComponent<TdcContadores>(this, ProcessConnection);
                const QString referencia =
                    m_contadores->GetNextNumber(kContadorMandatosSEPA, 0, CurrentDate(), false, QStringLiteral("00000000"));
                cuentas->FieldByName(QStringLiteral("SEPA_ReferenciaMandato"))->SetAsString(referencia);
                cuentas->FieldByName(QStringLiteral("SEPA_FechaFirmaMandato"))->SetAsDateTime(QDateTime(FechaMandato, QTime(0, 0)));
                cuentas->FieldByName(QStringLiteral("SEPA_TipoPago"))->SetAsInteger(0);
                cuentas->FieldByName(QStringLiteral("SEPA_TipoMandato"))->SetAsInteger(0);
                change += QStringLiteral(" mandato ") + referencia;
            }
            if (!c.BIC.isEmpty()) {
                cuentas->FieldByName(QStringLiteral("Swift"))->SetAsString(c.BIC);
                change += u' ' + c.BIC;
            } else {
                Incidencia(QStringLiteral("Cliente"), key,
                           QStringLiteral("No se ha podido calcular el BIC para el Código de Banco: ") + c.Banco);
            }
            cuentas->Post();
            Changed(QStringLiteral("ClientesCtaPago"), key, before, change);
        }
        DoProgress();
    }
}

void TpuConversionSEPA::Proveedores()
{
    const QString table = QStringLiteral("Proveedores");
    TkxDataComponent* proveedores = Component(QStringLiteral("TdcProveedores"));
    TkxDataComponent* cuentas = Component(QStringLiteral("TdcProveedoresCtaPago"));
    Phase(table, kCleaningLeyendo);
    proveedores->SelectWhere({QStringLiteral("Estatus")}, 0, kCleaningCodigo, Variant(0), Variant(QStringLiteral("=")));
    Phase(table, QStringLiteral("Proveedores..."), proveedores->DataSet()->RecordCount());
    for (proveedores->First(); !proveedores->Eof(); proveedores->Next()) {
        const Variant proveedor = proveedores->FieldByName(kCleaningCodigo)->Value();
        cuentas->SelectWhere({QStringLiteral("Proveedor")}, 0, kCleaningCodigo, proveedor, Variant(QStringLiteral("=")));
        for (cuentas->First(); !cuentas->Eof(); cuentas->Next())
            if (ConvertirConBIC(cuentas, QStringLiteral("NumeroCuenta"), QStringLiteral("Proveedor"), proveedor.ToString()))
                cuentas->Post();
        DoProgress();
    }
}

void TpuConversionSEPA::Bancos()
{
    const QString table = QStringLiteral("Bancos");
    TkxDataComponent* bancos = Component(QStringLiteral("TdcBancos"));
    Phase(table, kCleaningLeyendo);
    bancos->SelectAll(kCleaningCodigo);
    Phase(table, QStringLiteral("Bancos..."), bancos->DataSet()->RecordCount());
    for (bancos->First(); !bancos->Eof(); bancos->Next()) {
        if (ConvertirConBIC(bancos, QStringLiteral("CCC"), QStringLiteral("Banco"), CleaningText(bancos, kCleaningCodigo))) bancos->Post();
        DoProgress();
    }
}

void TpuConversionSEPA::CuentasContables()
{
    const QString table = QStringLiteral("ZEVCuentas");
    const QString cuenta = QStringLiteral("Cuenta");
    TkxDataComponent* cuentas = Component(QStringLiteral("TdcZEVCuentas"));
    Phase(table, kCleaningLeyendo);
    cuentas->SelectAll(cuenta);
    Phase(table, QStringLiteral("Cuentas Contables..."), cuentas->DataSet()->RecordCount());
    for (cuentas->First(); !cuentas->Eof(); cuentas->Next()) {
        if (ConvertirConBIC(cuentas, QStringLiteral("CuentaBanco"), QStringLiteral("Cuenta Contable"), CleaningText(cuentas, cuenta)))
            cuentas->Post();
        DoProgress();
    }
}

void TpuConversionSEPA::Efectos()
{
    const QString table = QStringLiteral("Efectos");
    const QString numero = QStringLiteral("Numero");
    TkxDataComponent* efectos = Component(QStringLiteral("TdcEfectos"));
    TkxDataComponent* mandatos = Component(QStringLiteral("TdcClientesCtaPago"));
    Phase(table, kCleaningLeyendo);
    efectos->SelectWhere({QStringLiteral("Cancelado")}, 0, numero, Variant(0), Variant(QStringLiteral("=")));
    Phase(table, QStringLiteral("Efectos..."), efectos->DataSet()->RecordCount());
    for (efectos->First(); !efectos->Eof(); efectos->Next()) {
        const QString key = CleaningText(efectos, QStringLiteral("Documento")) + u'/' + CleaningText(efectos, QStringLiteral("NumeroVto"));
        if (ConvertirConBIC(efectos, QStringLiteral("CCC"), QStringLiteral("Efecto"), key)) {
            if (efectos->FieldByName(QStringLiteral("Cartera"))->AsInteger() == 0) {
                const QString iban = CleaningText(efectos, QStringLiteral("CCC"));
                // The customer's account of that IBAN gives the mandate.
                if (mandatos->SelectWhere({QStringLiteral("NumeroCuenta")}, 1, QStringLiteral("Cliente, Codigo"), Variant(iban),
                                          Variant(QStringLiteral("="))) &&
                    !mandatos->DataSet()->IsEmpty()) {
                    for (const char* name : {"SEPA_FechaFirmaMandato", "SEPA_TipoPago", "SEPA_TipoMandato", "SEPA_ReferenciaMandato"})
                        efectos->FieldByName(QString::fromLatin1(name))
                            ->SetValue(mandatos->FieldByName(QString::fromLatin1(name))->Value());
                    efectos->FieldByName(QStringLiteral("SEPA_TipoAdeudo"))->SetAsString(QStringLiteral("RCUR"));
                } else {
                    Incidencia(QStringLiteral("Efecto"), key,
                               QStringLiteral("No se ha encontrado en clientes la cuenta IBAN: ") + iban +
                                   QStringLiteral(" para buscar la referencia del mandato."));
                }
            }
            efectos->Post();
        }
        DoProgress();
    }
}

} // namespace masters
