// The working parts of TpuFacturar shared by its files: the rows it reads
// (by column name), the caches of one run, and the invoice being made.
#pragma once

#include "sales/puFacturar.h"

#include "documents/kxFilasLeidas.h"
#include "documents/kxTotalesFra.h"
#include "framework/data/kxAuditBatch.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class TkxBulkInserter;
class TkxBulkUpdater;

namespace masters {
class TdcContadores;
}
namespace portfolio {
class TqzCaja;
}
namespace products {
class TCalculadoraIVALotes;
}

namespace sales {

class TdcFacturasVentas;
class TpuAsiento;

namespace facturar {

// The rows the run reads, by column name (documents/kxFilasLeidas.h).
using documents::TIndices;
using documents::TLector;

// The values of a row to write: the columns set since it was last
// emptied, in the order the record's columns were first set.
class TRegistro {
public:
    void Set(const char* columna, const Variant& valor);
    const Variant& Get(const char* columna) const;
    const QStringList& Columnas() const;
    const VariantList& Valores() const;
    // Empties the record; the places of its columns stay for the next one.
    void Clear();

private:
    void Filtrar() const;

    QStringList m_columnas; // every column the record has held
    VariantList m_valores;
    std::vector<char> m_puestas; // which of them the record holds now
    int m_cuantas = 0;
    TIndices m_indices;
    // Columns and values of the ones held, when not all are.
    mutable QStringList m_columnasPuestas;
    mutable VariantList m_valoresPuestos;
    mutable bool m_filtrado = false;
};

// A delivery note and its lines, in line order.
struct TNota {
    TFila Cab;
    QList<TFila> Lineas;
};

// The credit compensated by the invoice.
struct TAbono {
    Money Importe; // the credit receivable's pending amount (negative)
    QString Documento;
};

// The debit account and mandate data of the current receivable.
struct TMandato {
    QString NumeroCuenta;
    QString Swift;
    QDate FechaFirma;
    int TipoPago = 0;
    int TipoMandato = 0;
    QString Referencia;
    QString Sufijo;
    bool PrimerUso = false;
};

// The columns of a receivable the invoicing writes, in order.
const QStringList& ColumnasEfecto();

// The rows of the invoices made and not yet written, table by table, in
// the order the invoices were made.
struct TPendientes {
    QStringList Facturas;
    QStringList ColumnasCabecera; // Empresa, FechaCreado, CopiasImpresas, then the header's own
    QList<VariantList> Cabeceras, IVA, Comisiones, Albaranes, Efectos;
    QList<std::pair<QString, QString>> Marcas; // each note taken and its invoice
};

// A customer's debit account as the run leaves it.
struct TCuentaPago {
    TFila Fila; // as read
    int Cliente = 0;
    QString Codigo;
    int Usos = 0;
    int Cancelada = 0;
    QDate Caducidad;
    bool Cambiada = false; // to be written
};

} // namespace facturar

struct TpuFacturar::Private {
    explicit Private(TkxConnection* conexion);
    ~Private();

    TkxConnection* c;
    documents::TTotalesFra totales;
    masters::TdcContadores* contadores = nullptr;
    TdcFacturasVentas* facturas = nullptr;
    std::unique_ptr<products::TCalculadoraIVALotes> lotes;
    std::unique_ptr<TpuAsiento> asiento;
    bool asientoEnLote = false; // the run posts its invoices as one posting run
    QStringList porAsentar;     // its invoices made and not posted yet, in order
    std::optional<QDate> liquidado; // the company's VAT settlement date, read once per run
    std::unique_ptr<portfolio::TqzCaja> caja;

    // Caches of one run.
    QHash<int, facturar::TFila> clientes;
    QHash<QString, facturar::TFila> formasPago; // by upper-cased code
    QHash<QString, facturar::TFila> tiposIRPF;
    QHash<QString, facturar::TFila> proyectos;
    std::optional<QHash<QString, bool>> retencionTipos; // VAT types subject to withholding
    std::optional<int> ultimoEfecto; // the highest receivable number of the company
    bool abortado = false;           // a silent stop ends the run
    std::optional<TkxBusyStatus> estado; // "Creando Factura: " while the invoice is made

    // The invoice being made.
    facturar::TRegistro cabecera;
    bool reutilizada = false; // a reversed invoice's row is reused
    QString numero;
    QDate fecha; // the invoice's date (a reused row keeps its own)
    int serie = 0;
    int cliente = 0;
    facturar::TFila clienteFila;
    QString formaPago;  // the first note's, trimmed
    QString tipoEfecto; // of that payment method
    bool pasarPorCaja = false;
    bool compensarAbonos = false;
    QString vendedor;
    QString proyecto;
    QStringList descripciones;
    QStringList albaranes; // the notes taken, in order
    facturar::TAbono abono;
    facturar::TMandato mandato;
    QList<int> efectos; // the receivables made
    QList<VariantList> efectosPendientes; // their rows, written once the invoice's are all made
    QHash<QString, facturar::TCuentaPago> cuentas; // debit accounts used in the run, by customer and code

    // The writes of the run a batch of invoices at a time.
    facturar::TPendientes pendientes;
    std::map<QString, std::unique_ptr<TkxBulkInserter>> insertadores; // of the run, by table and columns
    std::unique_ptr<TkxBulkUpdater> marcarAlbaranes; // the notes marked invoiced, by key
    QHash<QString, QString> tomados; // the notes the run's invoices took, with their invoice
    // The notes read ahead (AlbaranesDelProceso) and not taken yet, and
    // the place in that list of each note, and up to where it was read.
    QHash<QString, facturar::TNota> leidos;
    QHash<QString, qsizetype> posiciones;
    qsizetype leidosHasta = 0;

    // With data changes audited, the trail is written on the run's own
    // connection while it runs, and the rows the run writes by its own
    // statements get the rows of these components, by table (made on first
    // need).
    TkxAuditOnConnection auditoria;
    std::map<QString, TkxDataComponent*> auditadas;
};

} // namespace sales
