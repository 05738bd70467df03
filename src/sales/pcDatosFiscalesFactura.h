// The fiscal data of an invoice of the point of sale's cash customer
// (company parameter TPVClienteContado), typed when the buyer later asks
// for an invoice in his name ("Modificar Datos Fiscales... " of the invoice
// window): the rules of the dialog "Modificar Datos Fiscales" as plain
// functions over its nine rows, the checks before the dialog opens, and the
// save that carries the data into everything that repeats it: the invoice,
// the VAT-book invoice of its journal entry when it is posted, its
// receivables and its delivery notes, in one transaction.
//
// How the invoice window uses it:
//   TpcDatosFiscalesFactura& df = ...;           // made once, on the shared connection
//   if (!df.Comprobar(*factura)) return;         // silent end; EStop travels on
//   TDatosFiscalesFactura datos = DatosFiscalesDe(*factura);
//   ... the dialog shows `datos`; its OK runs ValidarDatosFiscales(datos) ...
//   df.Guardar(*factura, datos, [this](bool on) { EdicionInterna = on; });
// The authorisation of the restricted area comes first and is the window's.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class TkxConnection;
class TkxDataComponent;

namespace accounting {
class TqzModificarDatosFiscalesAsiento;
}
namespace portfolio {
class TdcEfectos;
}

namespace sales {

class TdcAlbaranesVentasCab;
class TdcFacturasVentas;
class TdcFacturasVentasAlba;

// The captions of the dialog's rows, in its order; the messages name them.
extern const QString kDFNombreFiscal; // "Nombre Fiscal"
extern const QString kDFDireccion;    // "Dirección"
extern const QString kDFDireccion2;   // "Dirección (Cont.)"
extern const QString kDFCPostal;      // "Cód. Postal"
extern const QString kDFPoblacion;    // "Población"
extern const QString kDFProvincia;    // "Provincía"
extern const QString kDFPais;         // "País"
extern const QString kDFTipoId;       // "Tipo Id"
extern const QString kDFNIF;          // "NIF"
// After a required row's caption and ": ".
extern const QString kDFSinRellenar; // "No puede quedarse sin rellenar."
// After "NIF: " in the question about a tax number not recognised.
extern const QString kDFNoReconocido; // "no reconocido"
// Before the cash customer's code and ")" in the refusal of another customer.
extern const QString kDFSoloContado; // "Solo es posible intoducir los datos fiscales para los clientes de Contado (con el código: "

// The nine rows of the dialog, each with the invoice field it is written to.
struct TDatosFiscalesFactura {
    QString NombreFiscal; // "Nombre Fiscal", required: Nombre (NombreFiscal emptied)
    QString Direccion;    // "Dirección", required: Direc1
    QString Direccion2;   // "Dirección (Cont.)": Direc2
    QString CPostal;      // "Cód. Postal", required: CPostal
    QString Poblacion;    // "Población", required: Poblacion
    QString Provincia;    // "Provincía": ClienteEstado
    QString Pais;         // "País": Pais
    int TipoNIF = 0;      // "Tipo Id" (the item index: 0 empty, 1 "NIF" ... 7 "No Censado"): TipoNIF
    QString NIF;          // "NIF", required: NIF
};

// The rows prefilled from the invoice's current record: "Nombre Fiscal"
// takes NombreFiscal when it is not empty, else Nombre.
TDatosFiscalesFactura DatosFiscalesDe(const TkxDataComponent& factura);

// The refusal of the first required row that is blank after trimming, in
// the order "Nombre Fiscal", "Dirección", "Cód. Postal", "Población",
// "NIF": its caption, ": " and kDFSinRellenar; empty when all are filled.
QString FilaObligatoriaSinRellenar(const TDatosFiscalesFactura& datos);

// Whether the national check of the tax number (ValidarNIFPais with "Tipo
// Id", "País" and "NIF") refuses it, so that "NIF: no reconocido" must be
// asked.
bool PreguntarNIFNoReconocido(const TDatosFiscalesFactura& datos);

// The question "NIF: no reconocido" through the message presenter, with
// the buttons Cancel and Ignore, Cancel the default; true on Ignore.
bool IgnorarNIFNoReconocido();

// The tax number as it is stored: upper case, only 0-9 and A-Z.
QString NormalizarNIF(const QString& nif);

// What OK of the dialog runs: a blank required row stops with EStop
// (FilaObligatoriaSinRellenar); a tax number the national check refuses is
// put to `ignorar` (by default the question above), and any answer but
// true is a silent EAbort; then NIF is normalised. The dialog stays open
// on either exception.
void ValidarDatosFiscales(TDatosFiscalesFactura& datos, const std::function<bool()>& ignorar = IgnorarNIFNoReconocido);

class TpcDatosFiscalesFactura : public QObject {
public:
    // The components live on the connection (the program's shared one for
    // the invoice window) as long as the owner, and serve every run.
    TpcDatosFiscalesFactura(QObject* owner, TkxConnection* connection);
    ~TpcDatosFiscalesFactura() override;

    // The checks before the dialog, on the invoice's current record: false
    // (nothing said) for an invoice not in Estado 1, 2 or 3, or when the
    // check of its journal entry (when AsientoNumero is not 0) answers
    // false; EStop for a customer other than the cash customer
    // (kDFSoloContado + code + ")") and the entry check's own refusals (an
    // entry of another document, without VAT record, or whose invoice was
    // sent to the SII).
    bool Comprobar(const TkxDataComponent& factura);

    // Writes the data, in one transaction on the invoice component's
    // connection: the invoice's current record (edited and posted through
    // `factura` itself: Nombre, NombreFiscal emptied, Direc1, Direc2,
    // CPostal, ClienteEstado, Poblacion, Pais, TipoNIF, NIF; the component
    // stamps its post), the VAT-book invoice of its entry when AsientoNumero
    // is not 0 (a false answer of the entry component is a silent EAbort),
    // the Nombre of its receivables (Cartera 0, Factura = its number, in
    // due-date order) and, on each of its delivery notes, VenNombre,
    // VenDirec1, VenDirec2, VenCPostal, VenEstado, VenPoblacion, VenPais,
    // TipoNIF and NIF.
    //
    // `edicionInterna` is called with true right before the invoice's edit
    // and with false right after its post (or its failure), so that the
    // invoice window lets its protected record be written only then.
    //
    // Any error rolls the whole transaction back, reads the invoice again
    // as stored, and goes on to the caller.
    void Guardar(TdcFacturasVentas& factura, const TDatosFiscalesFactura& datos,
                 const std::function<void(bool enEdicion)>& edicionInterna = {});

private:
    void GuardarFactura(TdcFacturasVentas& factura, const TDatosFiscalesFactura& datos,
                        const std::function<void(bool)>& edicionInterna);
    void GuardarEfectos(const QString& numero, const QString& nombre);
    void GuardarAlbaranes(const QString& numero, const TDatosFiscalesFactura& datos);

    accounting::TqzModificarDatosFiscalesAsiento* m_asiento = nullptr;
    portfolio::TdcEfectos* m_efectos = nullptr;
    TdcAlbaranesVentasCab* m_albaranes = nullptr;
    TdcFacturasVentasAlba* m_facturaAlbaranes = nullptr;
};

} // namespace sales
