// The VAT books as the SII road reads them: the book invoices, their bases
// and their cash-basis movements of a period that are pending for the
// agency, the translation of a book invoice into the agency's keys, the list
// of pending invoices the sending window shows, and the shared checks and
// choice lists of the sending windows.
//
// SII_Estado of a book invoice: 0 "Pendiente Alta en SII", 1 "Pendiente
// Modificar en SII", 2 "Pendiente Anular en SII", 3 "Registrado en SII", 4
// "No es necesario Registrar al SII". Issued invoices of kinds 2 and 6 (the
// self-charged side of purchases) are never sent.
#pragma once

#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxMemData.h"
#include "taxlib/records/dmSII.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class TkxConnection;

namespace tax {

// The filters of the selections (indexes of the choice lists below):
// libro 0 both books, 1 received, 2 issued; tipoComunicacion 0 every state
// below 3, 1 register (0), 2 modify (1), 3 cancel (2); estadoHacienda 0 any,
// 1 accepted with errors (2), 2 any other (null included). The dates bound
// Fecha from the start of desde to the end of hasta.
struct TFiltroSII {
    quint8 Libro = 0;
    quint8 TipoComunicacion = 0;
    quint8 EstadoHacienda = 0;
    QDate Desde;
    QDate Hasta;
};

class TdcZEVFacturasCabSII : public accounting::TdcZEVFacturasCab {
public:
    using accounting::TdcZEVFacturasCab::TdcZEVFacturasCab;

    // The pending invoices of the filter, ordered by Libro, Fecha, Documento.
    bool SelectPendientes(quint8 libro, quint8 tipoComunicacion, quint8 estadoHacienda, const QDate& desde,
                          const QDate& hasta);
    // The invoices of the period and book, whatever their SII state (the
    // self-charged issued kinds 2 and 6 left out here too: they never reach
    // the agency).
    bool SelectPeriodo(quint8 libro, const QDate& desde, const QDate& hasta);

    // The kind the agency knows the current invoice by: "R1" rectifying;
    // issued without counterpart "F4" (a summary, HastaDocumento set) or
    // "F2"; a received import (kind 3) "F5" from Spain, else "F6"; else "F1".
    QString GetTipoFacturaSII() const;
    // The invoice's class by its kind (RaiseFacturaError when the book is the
    // other one or the kind is not sent).
    taxlib::TClaseFacturaEmitida GetClaseFacturaEmitida() const;
    taxlib::TClaseFacturaRecibida GetClaseFacturaRecibida() const;
    // Raises EkxException: mensaje + "\r\n" + " Documento: " + Documento +
    // " - " + Nombre + " {Clave:" + Ejercicio|Libro|Numero + "}".
    [[noreturn]] void RaiseFacturaError(const QString& mensaje) const;
    // "Ejercicio|Libro|Numero" of the current invoice.
    QString ClaveOrigen() const;
};

class TdcZEVFacturasIVASII : public accounting::TdcZEVFacturasIVA {
public:
    using accounting::TdcZEVFacturasIVA::TdcZEVFacturasIVA;

    // The base lines of the invoices the same selection of the book returns,
    // ordered by Ejercicio, Libro, Numero, Lin; a per-invoice filter is
    // removed first.
    bool SelectPendientes(quint8 libro, quint8 tipoComunicacion, quint8 estadoHacienda, const QDate& desde,
                          const QDate& hasta);
    bool SelectPeriodo(quint8 libro, const QDate& desde, const QDate& hasta);
    // Restricts the opened lines to one invoice: positions on its first line
    // (true when it has lines); EnFactura then tells whether the current line
    // is still one of it, so that its lines are walked with
    //   for (bool l = FiltrarFactura(e, b, n); l && EnFactura(); Next()) ...
    bool FiltrarFactura(int ejercicio, int libro, int numero);
    bool EnFactura() const;

private:
    void Abrir(const QString& sql, const TFiltroSII& filtro, bool pendientes);

    QHash<QString, int> m_primeras; // "Ejercicio|Libro|Numero" -> first line's RecNo
    int m_indexadas = -1;           // the lines counted when m_primeras was built
    QString m_factura;              // the invoice FiltrarFactura restricted to
};

class TdcZEVFacturasIVACajaSII : public accounting::TdcZEVFacturasIVACaja {
public:
    using accounting::TdcZEVFacturasIVACaja::TdcZEVFacturasIVACaja;

    // The movements not registered (SII_Estado below 3) of invoices already
    // sent (their SII_Estado above 0) of the book and period, ordered by
    // Ejercicio, Libro, Fecha, Lin.
    bool SelectPendientes(quint8 libro, const QDate& desde, const QDate& hasta);

protected:
    // The columns of the invoice the selection adds (none here).
    virtual QString ColumnasFactura() const { return QString(); }
};

// The same movements with the invoice's FechaEmision ("Fecha Emisión"),
// Documento and Nombre, read only.
class TdcZEVFacturasIVACajaSIIConsulta : public TdcZEVFacturasIVACajaSII {
public:
    using TdcZEVFacturasIVACajaSII::TdcZEVFacturasIVACajaSII;

protected:
    void DefineFields() override;
    QString ColumnasFactura() const override;
};

// The pending invoices the sending window lists, with the incident of each.
class TdcFacturasPendientesEnvioSII : public TkxMemoryDataComponent {
public:
    TdcFacturasPendientesEnvioSII(QObject* owner, TkxConnection* connection);
    ~TdcFacturasPendientesEnvioSII() override;

    // Empties the list and fills it with the pending invoices of the filter,
    // ordered by Ejercicio, Libro, Fecha, Documento, Numero.
    void Cargar(quint8 libro, quint8 tipoComunicacion, quint8 estadoHacienda, const QDate& desde, const QDate& hasta);
    // Positions on the row of the key "Ejercicio|Libro|Numero"; true when found.
    bool Localizar(const QString& clave);
    // Reads the current row's invoice again: copied when it exists, else the
    // row is deleted.
    void Refrescar();

    TkxConnection* Connection() const { return m_connection; }

protected:
    void DefineFields() override;

private:
    void CopiarFactura(const TdcZEVFacturasCabSII& cab);

    TkxConnection* m_connection;
    TdcZEVFacturasCabSII* m_cab = nullptr; // owned by this component
};

// Refuses (EStop) a company not enrolled in the SII or without its start date.
void ComprobarInscripcionSII();

// The dates of a "Fecha Registro" text: a date choice (from the SII start
// date to today minus n days), one date, or a range "desde..hasta" with
// either side empty. Defaults: no date (null) to 31/12/9999.
void ParseFechaRegistro(const QString& texto, QDate& desde, QDate& hasta);

// The agency's identification kind of a TipoNIF: 2-7 give "02"-"07",
// anything else the empty text; and back (0 for any other text).
QString TipoIDSII(int tipoNIF);
int TipoNIFDeTipoIDSII(const QString& texto);

// The choice lists of the sending windows; the index is the filter value.
QStringList OpcionesFechaRegistroSII();
QStringList OpcionesLibroSII();
QStringList OpcionesTipoComunicacionSII();
QStringList OpcionesEstadoHaciendaSII();

// The texts of SII_Estado 0-4.
QStringList TextosEstadoSII();

} // namespace tax
