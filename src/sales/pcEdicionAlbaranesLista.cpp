// The line list of a delivery note: numbering in steps of 10000, a line
// inserted between two, moving a line up or down, and adding many lines at
// once (several products, a customer's consumption, a paste, a reader).
#include "sales/pcEdicionAlbaranesVentas.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/salesEdicionControl_p.h"

#include <QRegularExpression>
#include <algorithm>

namespace sales {

namespace {

// Fills the lines of a delivery note from several sources and moves or inserts single lines. The
// bulk entries get their input from callbacks such as ElegirConsumo, PegarFilas and LeerLector,
// and do nothing when the callback is not set or returns false. They then settle any line still
// open, go to the last one, append, and write the fields one by one through LinCampo. Those writes
// run the rules installed on the fields, so the order of the assignments matters. m_lin is the
// shared state: its current record is the line being filled.
constexpr int kAlblisPaso = 10000;

// The window whose user variables keep the paste's columns.
const QString kAlblisClaseVentana = QStringLiteral("TqzVE302");
const QString kAlblisColumnasExcel = QStringLiteral("ExcelColumns");
// The columns a paste may fill.
const QStringList& alblisColumnasPegado()
{
    static const QStringList columnas{QStringLiteral("Producto"), QStringLiteral("Descripcion"),
                                      QStringLiteral("Cantidad"), QStringLiteral("PrecioVenta"),
                                      QStringLiteral("DtoLinea1")};
    return columnas;
}

// Keeps the controls of a dataset still for a scope.
class TAlblisSinControles {
public:
    // Controls are enabled again in the destructor, so a Post that throws halfway through an
    // import cannot leave them disabled. Copying is deleted because a copy would enable them a
    // second time.
    explicit TAlblisSinControles(TDataSet* ds) : m_ds(ds) { m_ds->DisableControls(); }
    ~TAlblisSinControles() { m_ds->EnableControls(); }
    TAlblisSinControles(const TAlblisSinControles&) = delete;
    TAlblisSinControles& operator=(const TAlblisSinControles&) = delete;

private:
    TDataSet* m_ds;
};

// A number typed in a cell or read from the reader ("1.234,5", "12.5").
std::optional<Money> alblisNumero(QString texto)
{
    texto = texto.trimmed();
    if (texto.isEmpty()) return std::nullopt;
    // A comma marks the decimals, so the dots before it are taken as thousands and dropped:
    // "1.234,5" becomes "1234.5". Without a comma the dot is the decimal point, and "12.5" stays
    // 12.5. Empty or unreadable text gives no value, which each caller handles in its own way.
    if (texto.contains(u',')) {
        texto.remove(u'.');
        texto.replace(u',', u'.');
    }
    bool ok = false;
    const double valor = texto.toDouble(&ok);
    if (!ok) return std::nullopt;
    return Money::FromDouble(valor);
}

QDate alblisFecha(const QString& texto)
{
    const QString t = texto.trimmed();
    // The first format that yields a valid date wins. Empty or unmatched text gives an invalid
    // QDate, so the caller must test isValid before storing it.
    for (const char* formato : {"dd/MM/yyyy", "yyyy-MM-dd", "dd-MM-yyyy", "dd/MM/yy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(formato));
        if (d.isValid()) return d;
    }
    return QDate();
}

} // namespace

// Line BeforeInsert: the number the new line gets. A line started anywhere
// takes the last number + 10000 (a number between two lines is only given
// by InsertarLinea, which sets its own).
void TpcEdicionAlbaranesVentas::LinBeforeInsert() { NumerarLineaNueva(); }

void TpcEdicionAlbaranesVentas::SeleccionarLineas()
{
    m_lin->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), CabCampo(QStringLiteral("Numero"))->Value(),
                       Variant(QStringLiteral("=")));
}

void TpcEdicionAlbaranesVentas::InsertarLinea()
{
    // The note is stored before the insertion, and the refresh is handed over as a callback for
    // InsertarLineaEntre to run.
    Guardar();
    InsertarLineaEntre([this] { Refrescar(); });
}

// Swaps the current line with the one before (subir) or after it; the lines
// are stored without their checks.
void TpcEdicionAlbaranesVentas::SubirLinea() { MoverLinea(true, m_recalculandoLineas); }
// The flag handed over is the one LinAfterPost tests: while it is set, a stored line still updates
// the totals but asks nothing about series or tariff.
void TpcEdicionAlbaranesVentas::BajarLinea() { MoverLinea(false, m_recalculandoLineas); }

void TpcEdicionAlbaranesVentas::AnadirProductosMultiples(const QString& codigos)
{
    // The codes come in one string separated by "|", as AnadirConsumoCliente builds it. The focus
    // moves only if the helper reports success.
    if (AnadirProductosALineas(*m_lin, codigos) && EnfocarColumnaLinea) EnfocarColumnaLinea(QString());
}

void TpcEdicionAlbaranesVentas::AnadirConsumoCliente()
{
    QStringList productos;
    TCursorInspect lineas(m_lin->DataSet());
    TField* producto = LinCampo(QStringLiteral("Producto"));
    for (int i = 0; i < lineas.Count(); ++i) {
        const QString codigo = lineas.Value(i, producto).ToString().trimmed();
        if (!codigo.isEmpty()) productos << codigo;
    }
    // The list works in both directions: it goes in with the product codes already on the lines,
    // and whatever it holds on return is what gets added.
    if (!ElegirConsumo || !ElegirConsumo(CabCampo(QStringLiteral("VenCliente"))->AsInteger(), productos)) return;
    productos.removeAll(QString());
    if (productos.isEmpty()) return;
    TDataSet* ds = m_lin->DataSet();
    ds->CheckBrowseMode();
    m_lin->Last();
    m_lin->Append();
    // A single product is left in an open, unposted line with the focus on Cantidad, so that the
    // user can type the quantity. Several go on together, for example "A|B".
    if (productos.size() == 1) {
        producto->SetAsString(productos.first());
        if (EnfocarColumnaLinea) EnfocarColumnaLinea(QStringLiteral("Cantidad"));
        return;
    }
    AnadirProductosMultiples(productos.join(u'|'));
}

void TpcEdicionAlbaranesVentas::PegarDesdeExcel()
{
    // Only a note whose Estado is 0 accepts a paste.
    if (CabCampo(QStringLiteral("Estado"))->AsInteger() != 0) return;
    TdcFormsUser variables(m_connection);
    try {
        variables.Select(kAlblisClaseVentana, CurrentUserNumber());
    } catch (const std::exception&) {
        // No variables: no columns remembered.
    }
    QStringList campos = variables.ReadString(kAlblisColumnasExcel, QString()).split(u';', Qt::SkipEmptyParts);
    QList<QStringList> filas;
    // PegarFilas receives the remembered columns and may change them. The new choice is saved only
    // when there are rows to paste, so a cancelled paste keeps the old one.
    if (!PegarFilas || !PegarFilas(filas, campos) || filas.isEmpty()) return;
    variables.WriteString(kAlblisColumnasExcel, campos.join(u';'));

    // Prices and discounts are written only by whom may change them.
    const bool conPrecios = campos.contains(QStringLiteral("PrecioVenta"), Qt::CaseInsensitive) ||
                            campos.contains(QStringLiteral("DtoLinea1"), Qt::CaseInsensitive);
    // Checked before the first Append, so a user without the right gets no lines at all, not even
    // the columns that carry no price.
    if (conPrecios && !PuedeCambiarPrecios()) throw EStop(kSinPermisoAccion);

    TDataSet* ds = m_lin->DataSet();
    ds->CheckBrowseMode();
    for (const QStringList& fila : filas) {
        m_lin->Last();
        m_lin->Append();
        // The shorter of the two lists sets the limit: cells without a column and columns without
        // a cell are ignored. Skipping an unknown column keeps the index, so the remaining cells
        // still match their names.
        for (int i = 0; i < campos.size() && i < fila.size(); ++i) {
            const QString nombre = campos.at(i).trimmed();
            if (!alblisColumnasPegado().contains(nombre, Qt::CaseInsensitive)) continue;
            const QString celda = fila.at(i).trimmed();
            // An empty cell leaves whatever value the new line already has in that field.
            if (celda.isEmpty()) continue;
            TField* campo = LinCampo(nombre);
            if (nombre.compare(QStringLiteral("Producto"), Qt::CaseInsensitive) == 0 ||
                nombre.compare(QStringLiteral("Descripcion"), Qt::CaseInsensitive) == 0) {
                campo->SetAsString(celda);
            } else {
                const std::optional<Money> valor = alblisNumero(celda);
                // An unreadable number ends the paste here. Rows before this one are already
                // posted.
                if (!valor) throw EStop(QString::fromUtf8("\"%1\" no es un número válido").arg(celda));
                campo->SetAsCurrency(*valor);
            }
        }
        m_lin->Post();
    }
}

void TpcEdicionAlbaranesVentas::ImportarDeLector()
{
    QString texto;
    if (!LeerLector || !LeerLector(texto)) return;
    const QString almacen = CabCampo(QStringLiteral("Almacen"))->AsString();
    TDataSet* ds = m_lin->DataSet();
    TAlblisSinControles sinControles(ds);
    ds->CheckBrowseMode();
    m_lin->Last();
    TField* linea = LinCampo(QStringLiteral("Linea"));
    int numero = linea->AsInteger() + kAlblisPaso;
    static const QRegularExpression separador(QStringLiteral("[;\\t]"));
    // A run of line breaks counts as one separator, so CR LF gives no empty rows.
    for (const QString& fila : texto.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts)) {
        const QStringList celdas = fila.split(separador);
        const QString producto = celdas.value(0).trimmed();
        if (producto.isEmpty()) continue;
        // The cells are product, quantity, lot and expiry date. value() returns an empty string
        // for a missing cell, so a row with just "P1" is one unit of P1, while
        // "P1;2;L7;31/12/2026" fills all four. A quantity that cannot be read also counts as 1.
        const Money cantidad = alblisNumero(celdas.value(1)).value_or(Money::FromInt(1));
        m_lin->Append();
        LinCampo(QStringLiteral("Producto"))->SetAsString(producto);
        // Written after the product, so the warehouse of the header stands even if the product's
        // rules have filled in another.
        LinCampo(QStringLiteral("Almacen"))->SetAsString(almacen);
        const QString lote = celdas.value(2).trimmed();
        if (!lote.isEmpty()) LinCampo(QStringLiteral("NumeroSerie"))->SetAsString(lote);
        const QDate caducidad = alblisFecha(celdas.value(3));
        if (caducidad.isValid()) LinCampo(QStringLiteral("FechaCaducidad"))->SetAsDateTime(caducidad.startOfDay());
        numero += kAlblisPaso;
        // The number comes from a running counter and replaces the one given on insert. Rows
        // without a product do not advance it.
        linea->SetAsInteger(numero);
        LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(cantidad);
        LinCampo(QStringLiteral("Unidades"))->SetAsCurrency(cantidad);
        m_lin->Post();
    }
}

void TpcEdicionAlbaranesVentas::AnadirProductoTPV(const QString& producto, double unidades)
{
    TDataSet* ds = m_lin->DataSet();
    if (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert) {
        // Text still in a control must reach the record before Modified is read, or a value just
        // typed would count as no change. A changed line is posted; an untouched one, such as the
        // blank line appended below by the previous call, is cancelled.
        ds->UpdateRecord();
        if (ds->Modified())
            m_lin->Post();
        else
            m_lin->Cancel();
    }
    m_lin->Last();
    const Money suma = Money::FromDouble(unidades);
    // Only the last line is compared. The same product read again adds to its units, so 2 and then
    // 1 give 3 on one line; another product, or zero units, starts a new line.
    if (unidades != 0 && !m_lin->IsEmpty() &&
        LinCampo(QStringLiteral("Producto"))->AsString().compare(producto, Qt::CaseInsensitive) == 0) {
        m_lin->Edit();
        TField* campo = LinCampo(QStringLiteral("Unidades"));
        campo->SetAsCurrency(campo->AsCurrency() + suma);
    } else {
        m_lin->Append();
        LinCampo(QStringLiteral("Producto"))->SetAsString(producto);
        LinCampo(QStringLiteral("Unidades"))->SetAsCurrency(suma);
    }
    // A line with a quantity is complete: it is posted and a blank one is opened for the next
    // product. With Cantidad at zero it stays open and the focus goes to that column.
    if (!LinCampo(QStringLiteral("Cantidad"))->AsCurrency().IsZero()) {
        m_lin->Post();
        m_lin->Append();
        // A failure to move the focus is ignored, since the line is already stored by then.
        try {
            if (EnfocarColumnaLinea) EnfocarColumnaLinea(QString());
        } catch (const std::exception&) {
        }
    } else {
        try {
            if (EnfocarColumnaLinea) EnfocarColumnaLinea(QStringLiteral("Cantidad"));
        } catch (const std::exception&) {
        }
    }
}

} // namespace sales
