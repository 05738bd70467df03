/*
 * Works out what the printed account statement shows for a period and builds the table of
 * documents still open. The period functions pass the statement's column names to the framework's
 * ledger helpers and copy the result into the accounting type. The open items use two memory
 * tables: a sorted copy of the lines, filled by SetLineas, and the shown table, which SetSoloVivos
 * rebuilds from that copy. Grouping compares neighbouring rows, so it depends on the order
 * SetLineas gives the copy. SetOrden re-sorts the shown table and leaves the copy alone.
 */
#include "accounting/pcExtractoInforme.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExtractoPeriodo.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxVariant.h"

#include <QCollator>
#include <algorithm>
#include <numeric>
#include <vector>

namespace accounting {

namespace {

const QString kInfFecha = QStringLiteral("Fecha");
const QString kInfSaldo = QStringLiteral("Saldo");
const QString kInfDebe = QStringLiteral("Debe");
const QString kInfHaber = QStringLiteral("Haber");
const QString kInfDocumento = QStringLiteral("Documento");
const QString kInfPunteo = QStringLiteral("Punteo");

} // namespace

// ---------------------------------------------------------------------------
// The print's period

QString PeriodoPropuestoExtracto(const TDataSet* lineas) { return KxPeriodoPropuestoExtracto(lineas, kInfFecha); }

void FechasPeriodoExtracto(const QString& periodo, QDate& desde, QDate& hasta, QDate hoy)
{
    KxFechasPeriodoExtracto(periodo, desde, hasta, hoy);
}

TPeriodoExtracto CalcularPeriodoExtracto(const TDataSet* lineas, const QDate& desde, const QDate& hasta)
{
    const TkxPeriodoExtracto k = KxCalcularPeriodoExtracto(lineas, desde, hasta, ColumnasExtractoContable());
    TPeriodoExtracto p;
    p.Desde = k.Desde;
    p.Hasta = k.Hasta;
    p.SaldoAnterior = k.SaldoAnterior;
    p.Filas = k.Filas;
    p.TotalDebe = k.TotalDebe;
    p.TotalHaber = k.TotalHaber;
    return p;
}

// Resolves the text to two dates first and then takes the date variant, so a typed period and an
// explicit range select rows by the same rules.
TPeriodoExtracto CalcularPeriodoExtracto(const TDataSet* lineas, const QString& periodo, QDate hoy)
{
    QDate desde, hasta;
    FechasPeriodoExtracto(periodo, desde, hasta, hoy);
    return CalcularPeriodoExtracto(lineas, desde, hasta);
}

const TkxColumnasExtracto& ColumnasExtractoContable()
{
    // The initialisation is positional: date, balance, debit, credit. The static is built on the
    // first call, so the returned reference stays valid afterwards.
    static const TkxColumnasExtracto columnas{kInfFecha, kInfSaldo, kInfDebe, kInfHaber};
    return columnas;
}

bool FilaPunteada(const TDataSet* lineas, int fila)
{
    const Variant v = KxValorFila(lineas, kInfPunteo, fila);
    // An empty Punteo counts as not ticked.
    return !v.IsEmpty() && v.ToInt() > 0;
}

// ---------------------------------------------------------------------------
// The open items

namespace {

// A memory table with the data fields of another dataset: same names,
// types, sizes and display properties.
class TmdCopiaLineas : public TkxMemoryDataComponent {
public:
    TmdCopiaLineas(QObject* owner, const QString& name, const TDataSet* modelo)
        : TkxMemoryDataComponent(owner, name), m_modelo(modelo)
    {
    }

protected:
    void DefineFields() override
    {
        for (const TField* m : m_modelo->Fields()) {
            // SetLineas uses FieldNo - 1 as the index into a row's stored values, so a field
            // without a positive number has no value to copy.
            if (m->FieldNo() <= 0) continue;
            TField* f = AddFieldLike(*m);
            // A field that cannot be reproduced still gets a column of the same name, as text, so
            // that lookups by name keep working on the copy.
            if (!f) f = AddStringField(m->FieldName(), 255);
            // DvAnadir writes through SetValue, so a read-only mark taken over from the model has
            // to be lifted.
            f->SetReadOnly(false);
        }
    }

private:
    // Borrowed, not owned: it has to be alive when DefineFields reads it.
    const TDataSet* m_modelo;
};

// Appends a row of values (in field order) to the table.
void DvAnadir(TkxMemoryDataSet* tabla, const TRowValues& valores)
{
    tabla->Append();
    const QList<TField*>& campos = tabla->Fields();
    // Stops at the shorter of the two lists; an empty value is not written, so the field stays as
    // Append left it.
    for (int i = 0; i < campos.size() && static_cast<size_t>(i) < valores.size(); ++i)
        if (!valores[static_cast<size_t>(i)].IsEmpty()) campos[i]->SetValue(valores[static_cast<size_t>(i)]);
    tabla->Post();
}

} // namespace

struct TpcDocumentosVivos::Private {
    TmdCopiaLineas* origen = nullptr;
    TmdCopiaLineas* tabla = nullptr;
    bool soloVivos = true;
    int orden = TpcDocumentosVivos::Documento;
};

TpcDocumentosVivos::TpcDocumentosVivos(QObject* owner) : QObject(owner), d(std::make_unique<Private>()) {}

TpcDocumentosVivos::~TpcDocumentosVivos() = default;

TkxMemoryDataSet* TpcDocumentosVivos::Origen() const { return d->origen ? d->origen->DataSet() : nullptr; }

TkxMemoryDataSet* TpcDocumentosVivos::Tabla() const { return d->tabla ? d->tabla->DataSet() : nullptr; }

bool TpcDocumentosVivos::SoloVivos() const { return d->soloVivos; }

int TpcDocumentosVivos::Orden() const { return d->orden; }

void TpcDocumentosVivos::SetLineas(const TDataSet* lineas)
{
    if (d->tabla && d->tabla->DataSet()) d->tabla->DataSet()->Close();
    // Each call replaces both components, so pointers obtained earlier from Origen() or Tabla()
    // must be fetched again. The members are nulled because a null argument returns right after
    // this.
    delete d->origen;
    delete d->tabla;
    d->origen = nullptr;
    d->tabla = nullptr;
    if (!lineas) return;
    d->origen = CreateMemoryDataComponent<TmdCopiaLineas>(this, QStringLiteral("DocumentosVivosOrigen"), lineas);
    d->tabla = CreateMemoryDataComponent<TmdCopiaLineas>(this, QStringLiteral("DocumentosVivos"), lineas);
    TkxMemoryDataSet* origen = d->origen->DataSet();
    origen->Open();
    if (lineas->Active()) {
        // Documento then Fecha, descending; two documents that differ only
        // in letter case stay apart (they are different documents).
        const int filas = lineas->RecordCount();
        // The row numbers are sorted instead of the rows, with the keys read once beforehand, so
        // the caller's dataset is neither reordered nor read during comparisons.
        std::vector<int> orden(static_cast<size_t>(filas));
        std::iota(orden.begin(), orden.end(), 0);
        std::vector<QString> documentos(static_cast<size_t>(filas));
        std::vector<QDateTime> fechas(static_cast<size_t>(filas));
        for (int i = 0; i < filas; ++i) {
            documentos[static_cast<size_t>(i)] = KxValorFila(lineas, kInfDocumento, i).ToString();
            const Variant f = KxValorFila(lineas, kInfFecha, i);
            if (!f.IsEmpty()) fechas[static_cast<size_t>(i)] = f.ToDateTime();
        }
        const QCollator& collator = TextCollator();
        // The sort is stable: lines with the same document and date keep the order they had in the
        // statement.
        std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) {
            const QString& da = documentos[static_cast<size_t>(a)];
            const QString& db = documentos[static_cast<size_t>(b)];
            int c = collator.compare(da, db);
            // Texts the collator finds equal are separated by an exact comparison. Without it, two
            // such documents would mix by date, and SetSoloVivos would cut each into several
            // partial groups.
            if (c == 0) c = da.compare(db);
            if (c != 0) return c > 0;
            const QDateTime& fa = fechas[static_cast<size_t>(a)];
            const QDateTime& fb = fechas[static_cast<size_t>(b)];
            // Within one document text, rows with a date come before rows without one.
            if (fa.isValid() != fb.isValid()) return fa.isValid();
            return fa > fb;
        });
        // The values in the copy's field order.
        std::vector<int> indices;
        for (const TField* f : origen->Fields()) {
            const TField* m = lineas->FindField(f->FieldName());
            // FieldNo counts from 1 and the stored values from 0; -1 marks a column the source
            // does not have.
            indices.push_back(m ? m->FieldNo() - 1 : -1);
        }
        TDisableControlsScope quieto(origen);
        for (int fila : orden) {
            const TRowValues& v = lineas->RecordValues(fila);
            TRowValues valores(indices.size());
            for (size_t k = 0; k < indices.size(); ++k)
                if (indices[k] >= 0) valores[k] = v.at(static_cast<size_t>(indices[k]));
            DvAnadir(origen, valores);
        }
    }
    // New lines bring the view back to the open documents, whatever was chosen before, and the
    // order back to Documento.
    SetSoloVivos(true);
}

void TpcDocumentosVivos::SetSoloVivos(bool soloVivos)
{
    d->soloVivos = soloVivos;
    if (!d->origen || !d->tabla) return;
    TkxMemoryDataSet* origen = d->origen->DataSet();
    TkxMemoryDataSet* tabla = d->tabla->DataSet();
    tabla->Close();
    tabla->Open();
    {
        TDisableControlsScope quieto(tabla);
        const int filas = origen->RecordCount();
        if (!soloVivos) {
            for (int i = 0; i < filas; ++i) DvAnadir(tabla, origen->RecordValues(i));
        } else {
            // Consecutive rows of exactly the same document text form a
            // group; a group whose Debe - Haber is not zero is kept whole.
            int inicio = -1;
            QString documento;
            Money suma;
            const auto cerrar = [&](int fin) {
                // With Debe 100 and Haber 60 the sum is 40 and both rows are kept; with Debe 100
                // and Haber 100 it is 0 and neither is. The row fin is excluded, as it belongs to
                // what follows.
                if (inicio >= 0 && suma != Money())
                    for (int i = inicio; i < fin; ++i) DvAnadir(tabla, origen->RecordValues(i));
            };
            for (int i = 0; i < filas; ++i) {
                if (!KxFechaFila(origen, kInfFecha, i).isValid()) {
                    // A marker row is no document's: it ends the group.
                    cerrar(i);
                    inicio = -1;
                    continue;
                }
                const QString doc = KxValorFila(origen, kInfDocumento, i).ToString();
                // Dated rows with an empty document text are compared like the others, so
                // neighbouring ones form one group.
                if (inicio < 0 || doc != documento) {
                    cerrar(i);
                    inicio = i;
                    documento = doc;
                    suma = Money();
                }
                suma += KxImporteFila(origen, kInfDebe, i) - KxImporteFila(origen, kInfHaber, i);
            }
            // The last group has no following row to close it.
            cerrar(filas);
        }
        if (DecorarCampos) DecorarCampos(tabla);
        d->orden = Documento;
        tabla->SortBy(TextoOrden(Documento));
    }
    tabla->First();
}

QString TpcDocumentosVivos::TextoOrden(int orden)
{
    // The default covers Documento and also a number outside the enumeration.
    switch (orden) {
    case Importe: return QStringLiteral("Importe;Fecha");
    case Fecha: return QStringLiteral("Fecha;Linea");
    case Concepto: return QStringLiteral("Concepto;Fecha");
    case Signo: return QStringLiteral("Signo;Fecha");
    default: return QStringLiteral("Documento;Fecha");
    }
}

void TpcDocumentosVivos::SetOrden(int orden)
{
    if (orden < Documento || orden > Signo) return;
    // Remembered even while no table is open; the next rebuild in SetSoloVivos sets it back to
    // Documento.
    d->orden = orden;
    TkxMemoryDataSet* tabla = Tabla();
    if (!tabla || !tabla->Active()) return;
    tabla->SortBy(TextoOrden(orden));
    tabla->First();
}

} // namespace accounting
