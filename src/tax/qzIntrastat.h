// The checks of the Intrastat data of a delivery note that is to be
// declared, run when it is invoiced: its header (delivery terms, nature of
// the transaction, transport mode) and each line (origin, statistical
// regime, and the net mass, supplementary unit and invoiced amount against
// the line's quantity, units and amount).
#pragma once

#include "framework/data/kxMemData.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TkxConnection;
class TField;

namespace tax {

// Raises EkxDCError "<caption>: No puede quedarse sin rellenar." for the
// first of incoterms ("Incoterms (Intrastat)"), nature ("Intrastat -
// Naturaleza Transacción") and transport mode ("Intrastat - Modo
// Transporte") that is blank; the port is not checked.
void CheckIntrastatCabecera(const QString& incoterms, const QString& naturaleza, const QString& modoTransporte,
                            const QString& puerto);

// Nothing is checked for a line without commodity code. Otherwise raises
// EkxDCError "<caption>: <message>" for the first fault, in this order: a
// blank origin country ("Intrastat - País Origen") or regime 0 ("Intrastat -
// Rég. Estadís."): "No puede quedarse sin rellenar."; then the net mass
// ("Intrastat - Masa Neta") against the quantity, the supplementary unit
// ("Intrastat - Und. Suplementaria") against the units (needed only when
// quantity and units differ) and the invoiced amount ("Intrastat - Imp.
// Facturado") against the amount: where the reference asks for a value it
// must not be 0 ("No puede ser 0") nor of the other sign ("Valor
// Incorrecto"); where it does not, it must be 0 ("El valor debe ser 0").
// The statistical value is not checked.
void CheckIntrastatLinea(const QString& codigoNC, const QString& paisOrigen, int regimenEstadistico, Money unidades,
                         Money cantidad, Money importe, Money unidadSuplementaria, Money masaNeta, Money importeFacturado,
                         Money valorEstadistico);

// The flows of the declaration: arrivals (purchases) and dispatches (sales).
enum class TFlujoIntrastat : int { Introduccion = 0, Expedicion = 1 };
QString NombreFlujoIntrastat(int flujo);

// One line of an intra-community delivery note as the declaration reads it.
struct TLineaIntrastat {
    QString Numero; // the delivery note's
    int Estado = 0; // 0 "Edición": not invoiced yet
    int Declarar = 0;
    QString EstadoMiembro, Incoterms, Naturaleza, ModoTransporte, Puerto;
    QString CodigoNC, PaisOrigen, Descripcion;
    int RegimenEstadistico = 0;
    Money MasaNeta, UnidadSuplementaria, ImporteFacturado, ValorEstadistico;
};

// The lines of one flow in a period (the date-filter text; blank: any
// date) by delivery-note or invoice date, in the order they are declared:
// the library of that flow's delivery notes registers it (sales the
// dispatches, purchases the arrivals), since it knows their tables. A flow
// without a reader is refused when calculated.
using TLectorIntrastat =
    std::function<QList<TLineaIntrastat>(TkxConnection& connection, const QString& periodo, bool porFechaAlbaran)>;
void RegisterLectorIntrastat(TFlujoIntrastat flujo, TLectorIntrastat lector);
const TLectorIntrastat& LectorIntrastat(TFlujoIntrastat flujo);

// The declaration's rows ("DSIntrastat").
class TDSIntrastat : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override;
};

// The declaration of a flow and period: the lines of the delivery notes
// grouped, consecutive lines of one key summed into one row, and the file
// the tax agency's program imports.
class TqzIntrastat : public QObject {
public:
    explicit TqzIntrastat(QObject* owner, TkxConnection* connection);
    ~TqzIntrastat() override;

    // Flujo 1 dispatches (sales), else arrivals. Rebuilds the rows; the
    // province is the company's postcode's first two characters (a warning
    // when blank, the rows then without it). True when every delivery note
    // read has left state 0; the others are in Pendientes().
    bool Calcular(int flujo, const QString& periodo, bool porFechaAlbaran);
    // One line into the rows: appended when its key differs from the last
    // line's, else summed into the last row with its note appended to
    // Albaranes.
    void AcumularLinea(const TLineaIntrastat& linea);
    // The rows marked Declarar, one line each, 13 fields separated by ";",
    // numbers with a decimal comma, CRLF, Windows-1252; an existing file is
    // replaced only after its question.
    void GenerarFichero(const QString& fichero);

    TDSIntrastat* Tabla() const { return m_tabla; }
    const QStringList& Pendientes() const { return m_pendientes; }
    QString Provincia;

private:
    // The table's fields, found once (a year's lines go through them).
    struct TCamposTabla {
        TField *Declarar, *EstadoMiembro, *Provincia, *Condiciones, *Naturaleza, *Modo, *Puerto, *CodigoNC, *PaisOrigen,
            *Regimen, *MasaNeta, *UnidadSuplementaria, *ImporteFactura, *ValorEstadistico, *Albaranes, *Descripcion;
    };
    const TCamposTabla& Campos();

    TkxConnection* m_connection;
    TDSIntrastat* m_tabla;
    std::optional<TCamposTabla> m_campos;
    QStringList m_pendientes; // sorted, no repeats
    QString m_claveAnterior;
    bool m_primera = true;
};

// Before the file: a row to declare with a blank member state, province,
// delivery terms, nature, transport mode, commodity code or origin (in this
// order), or without statistical regime, raises the field error "No puede
// quedarse sin rellenar." on that field (the table left on the row); the
// number of rows not to declare otherwise.
int ComprobarDeclaracionIntrastat(TDSIntrastat& tabla);

// The number as the file writes it: up to `decimales` decimals, no
// thousands, a comma for the decimal point ("###0.###").
QString NumeroFicheroIntrastat(Money valor, int decimales);
// The name proposed for the file: "Intrastat " + flow + " - " + the
// period's dates, kept to the characters a file name may hold (no
// folder separators, no "..").
QString NombreFicheroIntrastat(int flujo, const QString& periodoComoFechas);

} // namespace tax
