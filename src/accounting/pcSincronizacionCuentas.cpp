/*
 * Copies the names, address, tax data and payment terms of a customer or supplier onto its ledger
 * account. SincronizarFicha loads a record into the public member Cuenta and then calls
 * Sincronizar; a caller can also fill Cuenta itself and call Sincronizar directly. Sincronizar
 * looks the account up, decides between leaving, editing and appending it, and writes the copied
 * fields in a single Post. Both data components work on m_connection, which therefore has to
 * outlive them.
 */
#include "accounting/pcSincronizacionCuentas.h"

#include "accounting/dmZEVCuentas.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "masters/dmAuxiliares.h"

namespace accounting {

namespace {

// Equal without regard to case, through the locale's text comparison.
bool MismoTexto(const QString& a, const QString& b)
{
    return QString::localeAwareCompare(a.toLower(), b.toLower()) == 0;
}

} // namespace

TNURSincronizacionGestionConCuentas::TNURSincronizacionGestionConCuentas(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection)
{
    // A connection passed in is borrowed; only one created here is owned. This must be settled
    // before m_cuentas is created on it.
    if (!m_connection) {
        m_ownConnection = std::make_unique<TkxConnection>();
        m_connection = m_ownConnection.get();
    }
    m_cuentas = CreateDataComponent<TdcZEVCuentas>(this, m_connection);
}

// ~QObject deletes children only after the members, m_ownConnection included, are destroyed, so
// the components are deleted by hand. m_tiposIRPF was created without an owner and is freed
// nowhere else.
TNURSincronizacionGestionConCuentas::~TNURSincronizacionGestionConCuentas()
{
    // The components go before the connection they work on.
    delete m_tiposIRPF;
    delete m_cuentas;
}

int TNURSincronizacionGestionConCuentas::GrupoIRPF(const QString& tipo)
{
    // Created at the first type looked up, then kept for later calls.
    if (!m_tiposIRPF) m_tiposIRPF = CreateDataComponent<masters::TdcTiposIRPF>(nullptr, m_connection);
    if (!m_tiposIRPF->SelectByPK(Variant(tipo))) return -1;
    return m_tiposIRPF->FieldByName(QStringLiteral("Grupo"))->AsInteger();
}

void TNURSincronizacionGestionConCuentas::Sincronizar()
{
    const QString cuenta = Cuenta.Cuenta().trimmed();
    if (cuenta.isEmpty()) return;
    const TAsientoCuenta& c = Cuenta;
    const auto field = [this](const char* name) { return m_cuentas->FieldByName(QString::fromLatin1(name)); };
    // The copied values; numbers are compared as their text.
    const std::pair<const char*, QString> texts[] = {
        {"Titulo", c.Titulo},       {"NombreComercial", c.NombreComercial}, {"Responsable", c.Responsable},
        {"NIF", c.NIF},             {"DirFiscal1", c.DirFiscal1},           {"DirFiscal2", c.DirFiscal2},
        {"Poblacion", c.Poblacion}, {"CPostal", c.CPostal},                 {"Estado", c.Estado},
        {"Pais", c.Pais},           {"DireccionPostal", c.DireccionPostal}, {"Telefono1", c.Telefono1},
        {"Telefono2", c.Telefono2}, {"Telefono3", c.Telefono3},             {"Fax", c.Fax},
        {"EMail1", c.EMail1},       {"FormaPago", c.FormaPago},
    };
    const std::pair<const char*, int> numbers[] = {
        {"RegimenIVA", c.RegimenIVA}, {"DiaPago1", c.DiaPago1}, {"DiaPago2", c.DiaPago2},
        {"DiaPago3", c.DiaPago3},     {"TipoNIF", c.TipoNIF},
    };
    // A blank type and an unknown one both give -1; tipoIRPF itself tells them apart further down.
    const QString tipoIRPF = c.TipoIRPF.trimmed();
    const int grupo = tipoIRPF.isEmpty() ? -1 : GrupoIRPF(tipoIRPF);

    if (m_cuentas->SelectByPK(Variant(cuenta))) {
        bool cambiada = false;
        for (const auto& [name, value] : texts)
            if (!MismoTexto(field(name)->AsString(), value)) cambiada = true;
        for (const auto& [name, value] : numbers)
            if (!MismoTexto(field(name)->AsString(), QString::number(value))) cambiada = true;
        const int libre = field("LibreEntero1")->AsInteger();
        // With no type, any group other than 0 is a difference; with a known type of group 2, a
        // stored 1 is. A type that is not found gives -1 and never forces a rewrite by itself.
        if (tipoIRPF.isEmpty() ? libre != 0 : grupo >= 0 && libre != grupo) cambiada = true;
        if (!cambiada) return;
        m_cuentas->Edit();
    } else {
        m_cuentas->Append();
        field("Cuenta")->SetAsString(cuenta);
    }
    // These two are saved with the rest but not compared above, so a difference in them alone
    // writes nothing.
    field("GestionFicha")->SetAsInteger(c.GestionFicha);
    field("GestionCodigo")->SetAsInteger(c.GestionCodigo);
    // All texts are written, so one differing only in case is also updated once something else has
    // triggered the save.
    for (const auto& [name, value] : texts) field(name)->SetAsString(value);
    for (const auto& [name, value] : numbers) field(name)->SetAsInteger(value);
    field("LibreEntero1")->SetAsInteger(grupo >= 0 ? grupo : 0);
    m_cuentas->Post();
}

void TNURSincronizacionGestionConCuentas::SincronizarFicha(const TkxDataComponent& ficha, int gestionFicha)
{
    const auto t = [&ficha](const char* name) { return ficha.FieldByName(QString::fromLatin1(name))->AsString(); };
    const auto n = [&ficha](const char* name) { return ficha.FieldByName(QString::fromLatin1(name))->AsInteger(); };
    const QString cuenta = t("CuentaContable").trimmed();
    if (cuenta.isEmpty()) return;
    TAsientoCuenta& c = Cuenta;
    // A fresh value keeps data of the previous record out of members not filled below, such as
    // RegimenIVA.
    c = TAsientoCuenta();
    c.SetCuenta(cuenta);
    c.Titulo = t("NombreFiscal").trimmed().isEmpty() ? t("Nombre") : t("NombreFiscal");
    c.NombreComercial = t("Nombre").trimmed().isEmpty() ? t("NombreFiscal") : t("Nombre");
    c.GestionFicha = gestionFicha;
    c.GestionCodigo = n("Codigo");
    // A new text column needs an entry here and one in Sincronizar's texts. TipoIRPF is absent
    // there because it reaches the account as its group number.
    const std::pair<QString*, const char*> textos[] = {
        {&c.Responsable, "Responsable"}, {&c.DirFiscal1, "DirFiscal1"}, {&c.DirFiscal2, "DirFiscal2"},
        {&c.DireccionPostal, "DireccionPostal"}, {&c.Poblacion, "Poblacion"}, {&c.CPostal, "CPostal"},
        {&c.Estado, "Estado"}, {&c.Pais, "Pais"}, {&c.Telefono1, "Telefono1"}, {&c.Telefono2, "Telefono2"},
        {&c.Telefono3, "Telefono3"}, {&c.Fax, "Fax"}, {&c.NIF, "NIF"}, {&c.EMail1, "EMail1"},
        {&c.TipoIRPF, "TipoIRPF"}, {&c.FormaPago, "FormaPago"}};
    for (const auto& [to, name] : textos) *to = t(name);
    c.DiaPago1 = n("DiaPago1");
    c.DiaPago2 = n("DiaPago2");
    c.DiaPago3 = n("DiaPago3");
    c.TipoNIF = n("TipoNIF");
    Sincronizar();
}

} // namespace accounting
