// The SII record sets: the files the program and the tax-agency library
// exchange, one record set per call (invoices, cash receipts, payments and
// collections), with the operations both sides use on them. Defined once,
// here; the program and the library link this library.
#pragma once

#include "framework/data/kxClientDataSet.h"
#include "framework/data/kxMoney.h"
#include "taxlib/records/siiConversions.h"

#include <QDate>
#include <QString>
#include <functional>

class TField;

namespace taxlib {

enum TClaseFacturaEmitida {
    cfeDesconocida,
    cfeComun,
    cfeExportacion,
    cfeIntracomunitaria,
    cfeInversionSujetoPasivo,
    cfeAgenciasViaje,
    cfeExenta,
    cfeCriterioCaja
};

enum TClaseFacturaRecibida {
    cfrDesconocida,
    cfrComun,
    cfrImportacionAduana,
    cfrIntracomunitaria,
    cfrInversionSujetoPasivo,
    cfrImportacionProveedor,
    cfrAgenciasViaje,
    cfrCriterioCaja
};

// The agency's state of its record, as SII_EstadoRegistroSII holds it.
enum TSII_EstadoHacienda { ssehVacio, ssehAceptada, ssehAceptadaConErrores, ssehAnulada };

// The state of one record in a submission's answer (SII_EstadoRegistro).
enum EstadoRegistroType { Correcto = 0, AceptadoConErrores = 1, Incorrecto = 2 };

// The names the ClaseFactura column holds ("cfeComun", "cfrComun", ...).
QString ClaseFacturaEmitidaName(TClaseFacturaEmitida value);
QString ClaseFacturaRecibidaName(TClaseFacturaRecibida value);

// "Base1", "CuotaServicios4", ...: the field of a VAT slot (a part of the
// goods' or the services' slots, 1 to 4). The names are made once: the same
// name given out again shares its characters, which a field lookup by name
// recognises at once.
QString SlotFieldName(const char* part, int n);

// The fields common to every SII record set.
class TdmSII : public TkxClientDataSet {
public:
    using TkxClientDataSet::TkxClientDataSet;

    // The field of that name (raises when there is none).
    TField* Field(const QString& name) const;

    // Opens the record set as an empty table of its fields.
    void OpenEmpty();

    // Empties the answer fields of every record (SII_EstadoCuadre and the
    // data stay) and leaves the cursor on the first record.
    void ClearSIIFields();
    bool LocateByNIF(const QString& value);
    bool LocateByOtroID(const QString& pais, const QString& id, const QString& tipoID);
    // A Spanish counterpart, identified by its NIF: no country, no other id.
    bool EsNacional() const;
    // Broken down by kind of operation: a NIF beginning with N, or a foreign counterpart.
    bool DesglosarOperacion() const;
    bool TieneNIF_O_OtroID_EnContraparte() const;
    EstadoRegistroType GetEstadoRegistro() const;
    // Raises "<label>= \"<value>\": Valor no previsto" outside 0 to 2.
    TSII_EstadoHacienda GetEstadoHacienda() const;

protected:
    void DefineFields() override;
    // Moves to the first record, in record order, that the test accepts;
    // the cursor stays where it was when none does.
    bool LocateWhere(const std::function<bool()>& test);
    // Text of a field for comparisons (a null text is the empty one).
    QString Text(const QString& field) const;
    bool SameText(const QString& field, const QString& value) const;
    bool SameDate(const QString& field, const QDate& value) const;
    // " {Clave:<ClaveOrigen>}", with the display text of the key.
    QString ClaveText() const;
};

// Invoice records (issued and received).
class TdmFrasSII : public TdmSII {
public:
    using TdmSII::TdmSII;

    // n from 1 to 4; raises "Solo se permiten 4 bases<NumFra> (<Nombre>)" otherwise.
    bool BaseEntregaIsEmpty(int numeroBase) const;
    bool BaseServiciosIsEmpty(int numeroBase) const;
    int CalcularBasesEntrega() const;
    int CalcularBasesServicios() const;
    int CalcularBases() const;
    Money GetSumaBases() const;
    Money GetSumaCuotas() const;
    TEstadoCuadre GetEstadoCuadre() const;
    bool LocateByFra(const QString& numero, const QString& fechaSII);
    bool LocateByFra(const QString& numero, const QDate& fechaFra);
    bool LocateByNIFFra(const QString& nif, const QString& numero, const QString& fechaSII);
    bool LocateByOtroIDFra(const QString& pais, const QString& id, const QString& numero, const QString& fechaSII,
                           const QString& tipoID);

    // The class written by the program on a plain invoice record set, by book.
    void SetClaseFacturaEmitida(TClaseFacturaEmitida value);
    void SetClaseFacturaRecibida(TClaseFacturaRecibida value);
    TClaseFacturaEmitida GetClaseFacturaEmitida() const;
    TClaseFacturaRecibida GetClaseFacturaRecibida() const;

protected:
    void DefineFields() override;
    // Refuses two records with the same key (all records compared, the key's
    // parts joined with a separator no text holds): "Factura Duplicada en
    // remesa de envio: " + the later record's identification.
    void CheckDuplicateKeys(const std::function<QString()>& key, const std::function<QString()>& message);
};

class TdmFrasEmitidasSII : public TdmFrasSII {
public:
    using TdmFrasSII::TdmFrasSII;

    TClaseFacturaEmitida ClaseFactura() const { return GetClaseFacturaEmitida(); }
    void SetClaseFactura(TClaseFacturaEmitida value) { SetClaseFacturaEmitida(value); }
    void ActualizarCampoClaseFactura(TClaseFacturaEmitida value);
    // " <NumFra> (<ContraParteNombre>) {Clave:<ClaveOrigen>}"
    QString GetCurrentFraID() const;
    void CheckForDuplicates();
};

class TdmFrasRecibidaSII : public TdmFrasSII {
public:
    using TdmFrasSII::TdmFrasSII;

    TClaseFacturaRecibida ClaseFactura() const { return GetClaseFacturaRecibida(); }
    void SetClaseFactura(TClaseFacturaRecibida value) { SetClaseFacturaRecibida(value); }
    void ActualizarCampoClaseFactura(TClaseFacturaRecibida value);
    // " <NIF | Pais - OtroID> - <NumFra> (<ContraParteNombre>) {Clave:<ClaveOrigen>}"
    QString GetCurrentFraID() const;
    void CheckForDuplicates();
};

// Cash receipts: one record per counterpart and year.
class TdmCobrosSII : public TdmSII {
public:
    using TdmSII::TdmSII;

    QString GetDisplayID() const;
};

// Payments and collections under the cash criterion, one record each.
class TdmPagosCobrosSII : public TdmSII {
public:
    using TdmSII::TdmSII;

    // As the invoice locators, among the records not yet confirmed
    // (RecepcionConfirmada empty or 0).
    bool LocateByFra(const QString& numero, const QString& fechaSII);
    bool LocateByNIFFra(const QString& nif, const QString& numero, const QString& fechaSII);
    bool LocateByOtroIDFra(const QString& pais, const QString& id, const QString& numero, const QString& fechaSII,
                           const QString& tipoID);
    // " <OtroID NumFra, trimmed> (<FechaExpedicion>) {Clave:<ClaveOrigen>}"
    QString GetCurrentFraID() const;

protected:
    void DefineFields() override;

private:
    bool NotConfirmed() const;
};

} // namespace taxlib
