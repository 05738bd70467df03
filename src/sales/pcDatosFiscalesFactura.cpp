/*
 * Carries an invoice's buyer data from the record to an editable struct and back, with checks in
 * between. The values start in DatosFiscalesDe, pass through ValidarDatosFiscales, which also
 * rewrites the tax number in place, and end in Guardar, which validates none of them itself and so
 * must come last. The command object keeps its four components between runs and each save reloads
 * them by the invoice's number. They work on the constructor's connection while the transaction
 * runs on the invoice's, so both must be the same one for a rollback to cover everything.
 */
#include "sales/pcDatosFiscalesFactura.h"

#include "accounting/qzAsiento.h"
#include "accounting/qzDiagnosisAsiento.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmFacturasVentas.h"

#include <utility>

namespace sales {

const QString kDFNombreFiscal = QStringLiteral("Nombre Fiscal");
const QString kDFDireccion = QStringLiteral("Dirección");
const QString kDFDireccion2 = QStringLiteral("Dirección (Cont.)");
const QString kDFCPostal = QStringLiteral("Cód. Postal");
const QString kDFPoblacion = QStringLiteral("Población");
const QString kDFProvincia = QStringLiteral("Provincía");
const QString kDFPais = QStringLiteral("País");
const QString kDFTipoId = QStringLiteral("Tipo Id");
const QString kDFNIF = QStringLiteral("NIF");
const QString kDFSinRellenar = QStringLiteral("No puede quedarse sin rellenar.");
const QString kDFNoReconocido = QStringLiteral("no reconocido");
const QString kDFSoloContado = QStringLiteral("Solo es posible intoducir los datos fiscales para los clientes de Contado (con el código: ");

namespace {

TField* DfF(const TkxDataComponent& dc, const char* campo) { return dc.FieldByName(QString::fromLatin1(campo)); }
QString DfS(const TkxDataComponent& dc, const char* campo) { return DfF(dc, campo)->AsString(); }

void DfSet(const TkxDataComponent& dc, const char* campo, const QString& valor) { DfF(dc, campo)->SetAsString(valor); }

// The values of one field compared by "=", for SelectWhere.
std::pair<Variant, Variant> DfIguales(const VariantList& valores)
{
    // SelectWhere reads values and operators by position, so the lists need equal lengths: the
    // values (0, number) get the operators ("=", "=").
    VariantList operadores;
    for (qsizetype i = 0; i < valores.size(); ++i) operadores << Variant(QStringLiteral("="));
    return {Variant(valores), Variant(operadores)};
}

} // namespace

TDatosFiscalesFactura DatosFiscalesDe(const TkxDataComponent& factura)
{
    TDatosFiscalesFactura d;
    d.NombreFiscal = DfS(factura, "NombreFiscal");
    // A save empties NombreFiscal and stores the name in Nombre, so a second visit to the same
    // invoice comes through this fallback.
    if (d.NombreFiscal.isEmpty()) d.NombreFiscal = DfS(factura, "Nombre");
    d.Direccion = DfS(factura, "Direc1");
    d.Direccion2 = DfS(factura, "Direc2");
    d.CPostal = DfS(factura, "CPostal");
    d.Poblacion = DfS(factura, "Poblacion");
    d.Provincia = DfS(factura, "ClienteEstado");
    d.Pais = DfS(factura, "Pais");
    d.TipoNIF = DfF(factura, "TipoNIF")->AsInteger();
    d.NIF = DfS(factura, "NIF");
    return d;
}

QString FilaObligatoriaSinRellenar(const TDatosFiscalesFactura& datos)
{
    // The array order decides which message is given: with both "Dirección" and "NIF" blank, the
    // one about "Dirección" comes back. The pointers avoid copying the strings, and they stay
    // valid because `datos` outlives the loop.
    const std::pair<const QString*, const QString*> obligatorias[] = {
        {&kDFNombreFiscal, &datos.NombreFiscal}, {&kDFDireccion, &datos.Direccion}, {&kDFCPostal, &datos.CPostal},
        {&kDFPoblacion, &datos.Poblacion},       {&kDFNIF, &datos.NIF},
    };
    for (const auto& [titulo, valor] : obligatorias)
        if (valor->trimmed().isEmpty()) return *titulo + QStringLiteral(": ") + kDFSinRellenar;
    return QString();
}

// Receives the number as typed, punctuation included, because normalising comes later in
// ValidarDatosFiscales.
bool PreguntarNIFNoReconocido(const TDatosFiscalesFactura& datos) { return !ValidarNIFPais(datos.TipoNIF, datos.Pais, datos.NIF); }

bool IgnorarNIFNoReconocido()
{
    // Cancel is the first button of the set and the box's default.
    return ShowMessageDlgEx(kDFNIF + QStringLiteral(": ") + kDFNoReconocido, QString(), TMsgDlgType::mtConfirmation,
                            mbCancelIgnore, 1, false, 0) == mrIgnore;
}

QString NormalizarNIF(const QString& nif) { return StripToAlphanumeric(nif); }

void ValidarDatosFiscales(TDatosFiscalesFactura& datos, const std::function<bool()>& ignorar)
{
    const QString sinRellenar = FilaObligatoriaSinRellenar(datos);
    if (!sinRellenar.isEmpty()) throw EStop(sinRellenar);
    // An empty `ignorar` counts as a refusal: the inner && stops before calling it, since calling
    // an empty std::function throws.
    if (PreguntarNIFNoReconocido(datos) && !(ignorar && ignorar())) throw EAbort(QString());
    // Done last, so that either exception above leaves the typed number unchanged for the dialog
    // that stays open.
    datos.NIF = NormalizarNIF(datos.NIF);
}

// ------------------------------------------------------------ the command

TpcDatosFiscalesFactura::TpcDatosFiscalesFactura(QObject* owner, TkxConnection* connection) : QObject(owner)
{
    // `this` is passed as owner of the four components, so the class keeps plain pointers and its
    // destructor has nothing to delete.
    m_asiento = new accounting::TqzModificarDatosFiscalesAsiento(this, connection);
    m_efectos = CreateDataComponent<portfolio::TdcEfectos>(this, connection);
    m_albaranes = CreateDataComponent<TdcAlbaranesVentasCab>(this, connection);
    m_facturaAlbaranes = CreateDataComponent<TdcFacturasVentasAlba>(this, connection);
}

TpcDatosFiscalesFactura::~TpcDatosFiscalesFactura() = default;

bool TpcDatosFiscalesFactura::Comprobar(const TkxDataComponent& factura)
{
    const int estado = DfF(factura, "Estado")->AsInteger();
    // The state is tested before the customer, so an invoice in another state ends silently even
    // when it belongs to a customer who would be refused with a message.
    if (estado < 1 || estado > 3) return false;
    const int contado = masters::RegistroEmpresaActiva().TPVClienteContado;
    if (DfF(factura, "Cliente")->AsInteger() != contado) throw EStop(kDFSoloContado + QString::number(contado) + u')');
    // 0 means that the invoice has no journal entry, and then there is nothing more to check.
    const int asiento = DfF(factura, "AsientoNumero")->AsInteger();
    if (asiento == 0) return true;
    return m_asiento->Comprobar(accounting::GetEmpresaContable(DfF(factura, "Serie")->AsInteger()),
                                DfF(factura, "AsientoEjercicio")->AsInteger(), DfS(factura, "Numero"), asiento);
}

void TpcDatosFiscalesFactura::Guardar(TdcFacturasVentas& factura, const TDatosFiscalesFactura& datos,
                                      const std::function<void(bool)>& edicionInterna)
{
    // Copied before any edit, because the later steps and the catch block still need the key once
    // the component has been posted or has failed.
    const QString numero = DfS(factura, "Numero");
    try {
        RunInTransaction(*factura.Connection(), [&] {
            GuardarFactura(factura, datos, edicionInterna);
            const int asiento = DfF(factura, "AsientoNumero")->AsInteger();
            // Without a journal entry the && skips Modificar. A false answer is turned into an
            // exception because only a throw out of this lambda makes the transaction roll back; a
            // plain return would commit the invoice without its entry.
            if (asiento != 0 &&
                !m_asiento->Modificar(accounting::GetEmpresaContable(DfF(factura, "Serie")->AsInteger()),
                                      DfF(factura, "AsientoEjercicio")->AsInteger(), datos.TipoNIF, datos.NIF, datos.Pais,
                                      datos.NombreFiscal, numero, asiento))
                throw EAbort(QString());
            GuardarEfectos(numero, datos.NombreFiscal);
            GuardarAlbaranes(numero, datos);
        });
    } catch (...) {
        // Both components serve the next run too, so an edit left open by a failed Post is dropped
        // here. GetActive is asked because an error in the invoice or entry step can come before
        // either was ever opened. m_facturaAlbaranes is only read and needs no Cancel.
        for (TkxDataComponent* dc : {static_cast<TkxDataComponent*>(m_efectos), static_cast<TkxDataComponent*>(m_albaranes)})
            if (dc->GetActive()) dc->Cancel();
        // The invoice as stored again, when the rollback undid its post.
        if (!factura.Connection()->InTransaction()) factura.SelectByPK(Variant(numero));
        throw;
    }
}

// The guard object is declared outside the try, so it outlives the catch block: the window's flag
// is still up while Cancel runs and goes down only as the function is left, by return or by
// exception.
void TpcDatosFiscalesFactura::GuardarFactura(TdcFacturasVentas& factura, const TDatosFiscalesFactura& datos,
                                             const std::function<void(bool)>& edicionInterna)
{
    // The window's flag is down again on every path out of the edit.
    struct TEdicion {
        // A reference to the caller's function, which outlives this local object. It may be empty,
        // hence the test before each call.
        const std::function<void(bool)>& aviso;
        explicit TEdicion(const std::function<void(bool)>& a) : aviso(a)
        {
            if (aviso) aviso(true);
        }
        ~TEdicion()
        {
            if (aviso) aviso(false);
        }
        // A copy would lower the flag in its own destructor, while the edit is still running.
        TEdicion(const TEdicion&) = delete;
        TEdicion& operator=(const TEdicion&) = delete;
    } edicion(edicionInterna);
    try {
        factura.Edit();
        DfSet(factura, "Nombre", datos.NombreFiscal);
        // DatosFiscalesDe prefers NombreFiscal, so an old value left here would hide the name just
        // written to Nombre.
        DfSet(factura, "NombreFiscal", QString());
        DfSet(factura, "Direc1", datos.Direccion);
        DfSet(factura, "Direc2", datos.Direccion2);
        DfSet(factura, "CPostal", datos.CPostal);
        DfSet(factura, "ClienteEstado", datos.Provincia);
        DfSet(factura, "Poblacion", datos.Poblacion);
        DfSet(factura, "Pais", datos.Pais);
        DfF(factura, "TipoNIF")->SetAsInteger(datos.TipoNIF);
        DfSet(factura, "NIF", datos.NIF);
        factura.Post();
    } catch (...) {
        // When Edit itself is refused the component is still browsing, and there is no edit to
        // cancel.
        if (factura.GetState() != TDataSetState::Browse) factura.Cancel();
        throw;
    }
}

void TpcDatosFiscalesFactura::GuardarEfectos(const QString& numero, const QString& nombre)
{
    const auto [valores, operadores] = DfIguales({Variant(0), Variant(numero)});
    m_efectos->SelectWhere({QStringLiteral("Cartera"), QStringLiteral("Factura")}, 0, QStringLiteral("FechaVto"), valores, operadores);
    // The loop writes only Nombre, which is neither filtered nor sorted on, so a Post does not
    // move the row within the set being walked.
    for (m_efectos->First(); !m_efectos->Eof(); m_efectos->Next()) {
        m_efectos->Edit();
        DfSet(*m_efectos, "Nombre", nombre);
        m_efectos->Post();
    }
}

void TpcDatosFiscalesFactura::GuardarAlbaranes(const QString& numero, const TDatosFiscalesFactura& datos)
{
    const auto [valores, operadores] = DfIguales({Variant(numero)});
    m_facturaAlbaranes->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("NumAlbaran"), valores, operadores);
    // The numbers are gathered first and the notes then loaded one by one by key. An invoice
    // without delivery notes gives an empty list, and nothing is written.
    QStringList notas;
    for (m_facturaAlbaranes->First(); !m_facturaAlbaranes->Eof(); m_facturaAlbaranes->Next())
        notas << DfS(*m_facturaAlbaranes, "NumAlbaran");
    for (const QString& nota : notas) {
        // A linked note that cannot be found raises, which undoes the invoice, the entry and the
        // receivables already written in this transaction.
        m_albaranes->SelectByPKOrRaise(Variant(nota));
        m_albaranes->Edit();
        DfSet(*m_albaranes, "VenNombre", datos.NombreFiscal);
        DfSet(*m_albaranes, "VenDirec1", datos.Direccion);
        DfSet(*m_albaranes, "VenDirec2", datos.Direccion2);
        DfSet(*m_albaranes, "VenCPostal", datos.CPostal);
        DfSet(*m_albaranes, "VenEstado", datos.Provincia);
        DfSet(*m_albaranes, "VenPoblacion", datos.Poblacion);
        DfSet(*m_albaranes, "VenPais", datos.Pais);
        DfF(*m_albaranes, "TipoNIF")->SetAsInteger(datos.TipoNIF);
        DfSet(*m_albaranes, "NIF", datos.NIF);
        m_albaranes->Post();
    }
}

} // namespace sales
