// The stock journals' product input by barcode (the reader's prefix, a
// company weight barcode, any barcode found), the batch and variant
// pickers, the prices (one line's, the valuation of the whole journal) and
// the lines of what the barcode reader read.
#include "stock/pcEdicionDiariosMovProductos.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/dmContadores.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "stock/dmDiarios.h"
#include "stock/dmMovimientos.h"
#include "stock/qmStock.h"
#include "stock/qzStock.h"
#include "stock/stockLineas.h"

#include <algorithm>

namespace stock {

namespace {

// Marks a bulk operation for as long as it is in scope: the flag that silences the interactive
// steps is on and the line controls are frozen. Being a scope guard, it undoes both and closes the
// progress when an exception leaves the block.
class TMasivoDiario {
public:
    // The finishing function is held by reference, not copied, so callers must pass a named
    // std::function declared before the guard. A lambda written straight into the call would
    // become a temporary that is gone by the time the destructor runs it.
    TMasivoDiario(bool& masivo, TkxDataComponent& lin, const std::function<void()>& fin)
        : m_masivo(masivo), m_lin(lin), m_fin(fin)
    {
        m_masivo = true;
        m_lin.DisableControls();
    }
    ~TMasivoDiario()
    {
        // The flag is cleared, not restored, so guards must not be nested: the end of an inner one
        // would end the bulk mode of the outer.
        m_masivo = false;
        m_lin.EnableControls();
        // Destructors are noexcept by default, so an exception from this function would end the
        // program; the progress hook must not throw.
        if (m_fin) m_fin();
    }
    // A copy would end the bulk mode and enable the controls a second time.
    TMasivoDiario(const TMasivoDiario&) = delete;
    TMasivoDiario& operator=(const TMasivoDiario&) = delete;

private:
    bool& m_masivo;
    TkxDataComponent& m_lin;
    const std::function<void()>& m_fin;
};

} // namespace

// ------------------------------------------------------------ barcodes

void TpcEdicionDiariosMovProductos::TextoProducto(TField* campo, const QString& texto)
{
    // While a barcode is being filled in, the product code written by the fill must be stored as
    // it is and not searched as another barcode. When TextoProductoLinea returns true the barcode
    // has already filled the line, so the raw text is not stored.
    if (!m_rellenandoEAN &&
        TextoProductoLinea(texto, *BuscarEAN(), [this] { RellenarDesdeEAN(); },
                           [this](const QString& codigo) { RellenarDesdeEANPeso(codigo); }))
        return;
    campo->SetAsString(texto);
}

void TpcEdicionDiariosMovProductos::RellenarDesdeEAN()
{
    bool& guarda = m_rellenandoEAN;
    guarda = true;
    try {
        const TqzBuscarPorEAN& ean = *m_buscarEAN;
        // The product goes first so that the unit and attributes of the barcode are written over
        // whatever the product's own rules put on the line.
        LinCampo("Producto")->SetAsString(ean.Producto());
        // A barcode without a unit keeps the one the line already has.
        if (!ean.UnidadMedida().trimmed().isEmpty()) LinCampo("UnidadMedida")->SetAsString(ean.UnidadMedida());
        LinCampo("Atributo1")->SetAsString(ean.Atributo1());
        LinCampo("Atributo2")->SetAsString(ean.Atributo2());
        LinCampo("Atributo3")->SetAsString(ean.Atributo3());
        // One reading counts as one unit, but a quantity already typed is respected: 0 becomes 1,
        // and 5 stays 5.
        if (LinCampo("Cantidad")->AsCurrency().IsZero()) LinCampo("Cantidad")->SetAsCurrency(Money::FromInt(1));
    } catch (...) {
        // The guard has to be released on failure too, or later barcodes would be stored as plain
        // text.
        guarda = false;
        throw;
    }
    guarda = false;
}

// A weight barcode stores its line and starts the next one.
void TpcEdicionDiariosMovProductos::RellenarDesdeEANPeso(const QString& codigo)
{
    const TCodigoPeso leido = LeerCodigoPeso(codigo);
    m_rellenandoEAN = true;
    try {
        LinCampo("Producto")->SetAsString(leido.Producto);
        LinCampo("Unidades")->SetAsCurrency(Money::FromInt(1));
        // The weight is written last, so that setting Unidades to 1 cannot replace it.
        LinCampo("Cantidad")->SetAsCurrency(leido.Peso);
    } catch (...) {
        m_rellenandoEAN = false;
        throw;
    }
    // Released before the post, so the new line accepts barcodes again.
    m_rellenandoEAN = false;
    m_lin->Post();
    m_lin->Append();
    try {
        // Moving the focus is a convenience: the line is already stored, so a failure here is
        // ignored.
        if (EnfocarColumnaLinea) EnfocarColumnaLinea(QString());
    } catch (...) {
    }
    // The event that brought the barcode is still running and the current line is now the new one.
    // Leaving by EAbort keeps TextoProducto from writing the barcode's text into it.
    throw EAbort(QString());
}

// ------------------------------------------------------------ batches and variants

void TpcEdicionDiariosMovProductos::AssignLote()
{
    if (!LinCampo("NumeroSerie")->AsString().trimmed().isEmpty() &&
        !ConfirmYesNo(QString::fromUtf8("¿Desea sustituir el número actual?"), QString(), 2))
        return;
    // Editing starts before the number is drawn, so a refusal to edit, as on a finalised journal,
    // does not use up a batch number.
    if (!Editando(m_lin->DataSet())) m_lin->Edit();
    LinCampo("NumeroSerie")->SetAsString(Contadores()->GetNextNumber(
        static_cast<uint8_t>(kContadorLotes), CabCampo("Serie")->AsInteger(), CabCampo("Fecha")->AsDateTime().date()));
}

void TpcEdicionDiariosMovProductos::SelectLote()
{
    QString lote;
    QDateTime caducidad;
    if (!ElegirLote || !ElegirLote(LinCampo("Producto")->AsString(), LinCampo("Almacen")->AsString(), lote, caducidad))
        return;
    if (!Editando(m_lin->DataSet())) m_lin->Edit();
    LinCampo("NumeroSerie")->SetAsString(lote);
    if (caducidad.isValid()) LinCampo("FechaCaducidad")->SetAsDateTime(caducidad);
    else LinCampo("FechaCaducidad")->Clear();
}

void TpcEdicionDiariosMovProductos::SelectVariantes()
{
    const QString producto = LinCampo("Producto")->AsString();
    if (producto.trimmed().isEmpty()) return;
    // Loads m_productos, from which the next step reads the number of variant dimensions.
    CargarProducto(producto, LinCampo("Almacen")->AsString());
    if (m_productos->FieldByName(QStringLiteral("DimVariantes"))->AsInteger() < 1) {
        // A product without variants has nothing to pick, so the same window as the "Stocks..."
        // menu entry opens instead.
        Abrir(QStringLiteral("TqzPR032"), Variant(producto), true);
        return;
    }
    const bool nueva = m_lin->GetState() == TDataSetState::Insert;
    if (!nueva && LinCampo("Linea")->AsInteger() != UltimaLinea()) {
        ShowWarning(QString::fromUtf8("Solo es posible seleccionar Variantes si la línea es nueva o es la última de la lista"));
        return;
    }
    if (!Editando(m_lin->DataSet())) m_lin->Edit();
    QList<TVarianteDiario> variantes;
    if (!ElegirVariantes ||
        !ElegirVariantes(producto, LinCampo("Atributo1")->AsString(), LinCampo("Atributo2")->AsString(),
                         LinCampo("Atributo3")->AsString(), LinCampo("Cantidad")->AsCurrency(), variantes))
        return;
    // The quantity picked is a count on a regularisation and a movement on entries and exits,
    // hence the different field. With no variant written the focus stays where it is.
    if (EscribirVariantes(*m_lin, producto, variantes, m_diario == 1 ? "UnidStockFisico" : "Cantidad") == 0) return;
    if (EnfocarColumnaLinea) EnfocarColumnaLinea(QString());
}

// ------------------------------------------------------------ prices

void TpcEdicionDiariosMovProductos::ModificarPrecio()
{
    m_periodo->CheckFecha(CurrentCompany(), CabCampo("Fecha")->AsDateTime());
    TField* precio = LinCampo("Precio");
    QString texto = precio->Text();
    if (!PedirTexto || !PedirTexto(QStringLiteral("Modificar Precio"), QStringLiteral("Indique el nuevo Precio"), texto))
        return;
    // A point typed as the decimal mark is accepted whatever the user's settings: with a decimal
    // comma, "12.5" becomes "12,5". Points are therefore not read as thousands separators.
    const Money nuevo = TextToCurr(texto.replace(u'.', DecimalSeparator()));
    if (nuevo == precio->AsCurrency()) return;
    // Read before the edit, so the message can still name the line after the change is cancelled.
    const int linea = LinCampo("Linea")->AsInteger();
    const QString producto = LinCampo("Producto")->AsString();
    // There is no progress to close, but the guard keeps a reference, so the empty function needs
    // a name and a life longer than the guard's.
    const std::function<void()> nada;
    TMasivoDiario masivo(m_masivo, *m_lin, nada);
    try {
        if (!Editando(m_lin->DataSet())) m_lin->Edit();
        precio->SetAsCurrency(nuevo);
        m_lin->Post();
    } catch (const EkxBase& e) {
        // The line stays as it was, and the user is told which and why.
        if (Editando(m_lin->DataSet())) m_lin->Cancel();
        RaiseStop(QString::fromUtf8("No se ha podido cambiar el precio de la línea %1 (%2): %3")
                      .arg(linea)
                      .arg(producto, e.Message()));
    }
}

void TpcEdicionDiariosMovProductos::CambiarPrecioValoracion(int opcion)
{
    // Checked here because the bulk mode switches off the check in CabBeforeEdit.
    ComprobarNoFinalizado();
    PostPending();
    if (ProgresoInicio) ProgresoInicio(QStringLiteral("Cambiando el Precio"), m_lin->DataSet()->RecordCount());
    // Kept so that the journal can be found again after a failure; the line and product below are
    // declared outside the try for the same reason, to name the one that failed.
    const Variant clave = m_cab->GetPKValues();
    int linea = 0;
    QString producto;
    try {
        const std::function<void()> fin = [this] {
            if (ProgresoFin) ProgresoFin();
        };
        // Declared inside the try on purpose: on an error the guard is destroyed before the catch
        // block runs, so the journal is reopened with the progress closed and the controls
        // enabled.
        TMasivoDiario masivo(m_masivo, *m_lin, fin);
        // An exception from any line undoes the prices already written for the earlier ones.
        RunInTransaction(*m_connection, [&] {
            for (m_lin->First(); !m_lin->Eof(); m_lin->Next()) {
                linea = LinCampo("Linea")->AsInteger();
                producto = LinCampo("Producto")->AsString();
                if (ProgresoPaso) ProgresoPaso(producto);
                m_lin->Edit();
                if (!producto.isEmpty()) {
                    Productos()->SelectByPKOrRaise(Variant(producto));
                    Money ultimo = m_productos->FieldByName(QStringLiteral("UltimoCoste"))->AsCurrency();
                    Money neto = m_productos->FieldByName(QStringLiteral("CALCosteNeto"))->AsCurrency();
                    if (ultimo < Money()) ultimo = -ultimo;
                    if (neto < Money()) neto = -neto;
                    // The cost chosen gives way to the other when it is zero. With opcion 0, a
                    // last cost of 0 and a net cost of 4.20 give 4.20; if both are zero the price
                    // becomes 0.
                    Money valor = opcion == 0 ? (!ultimo.IsZero() ? ultimo : neto) : (!neto.IsZero() ? neto : ultimo);
                    const Money factor = LinCampo("CantPorUnidadMedida")->AsCurrency();
                    if (!factor.IsZero()) {
                        // The product's cost is per base unit and the line's price per unit of
                        // measure: a cost of 1.25 with 12 units to the box gives 15. A factor of
                        // zero leaves the cost unconverted.
                        valor = (valor * factor).Rounded(4);
                        if (valor < Money()) valor = -valor;
                    }
                    LinCampo("Precio")->SetAsCurrency(valor);
                }
                m_lin->Post();
            }
        });
    } catch (const EkxBase& e) {
        // Nothing was kept: the journal is shown as the database holds it.
        if (Editando(m_lin->DataSet())) m_lin->Cancel();
        if (Editando(m_cab->DataSet())) m_cab->Cancel();
        OpenDiario(clave);
        RaiseStop(QString::fromUtf8("No se ha cambiado ningún precio. Línea %1 (%2): %3")
                      .arg(linea)
                      .arg(producto, e.Message()));
    }
}

void TpcEdicionDiariosMovProductos::AgregarGrupoProductos(const QStringList& productos, const QString& almacen, bool todos)
{
    ComprobarNoFinalizado();
    PostPending();
    if (ProgresoInicio) ProgresoInicio(QString::fromUtf8("Creando líneas de los productos a Regularizar"), static_cast<int>(productos.size()));
    const std::function<void()> fin = [this] {
        if (ProgresoFin) ProgresoFin();
    };
    TMasivoDiario masivo(m_masivo, *m_lin, fin);
    // The last number is read once and counted on in memory. If the last line is 30000, the
    // products written get 40000, 50000 and so on.
    int linea = UltimaLinea();
    try {
        for (const QString& producto : productos) {
            if (ProgresoPaso) ProgresoPaso(producto);
            m_lin->Append();
            // Each change recomputes the line: the stock calculated is that
            // of the product in the warehouse up to the journal's date.
            LinCampo("Producto")->SetAsString(producto);
            LinCampo("Almacen")->SetAsString(almacen);
            // The stock is known only after product and warehouse are set, so the line is begun
            // first and dropped if it is zero. The number is raised after this test, so dropped
            // products leave no gap.
            if (!todos && LinCampo("UnidStockCalculadas")->AsCurrency().IsZero()) {
                m_lin->Cancel();
                continue;
            }
            linea += 10000;
            LinCampo("Linea")->SetAsInteger(linea);
            LinCampo("UnidStockFisico")->SetAsCurrency(Money());
            m_lin->Post();
        }
    } catch (...) {
        // The run stops at this product; the lines before it stay.
        if (Editando(m_lin->DataSet())) m_lin->Cancel();
        throw;
    }
}

void TpcEdicionDiariosMovProductos::ComprobarNoFinalizado()
{
    // Any state other than 0 counts as finalised.
    if (CabCampo("Estado")->AsInteger() == 0) return;
    Beep();
    Info(kDiarioFinalizado);
    throw EAbort(QString());
}

// ------------------------------------------------------------ the barcode reader

void TpcEdicionDiariosMovProductos::ImportLector()
{
    // Checked before the window opens, so the user does not prepare a reading for a date that will
    // be refused.
    m_periodo->CheckFecha(CurrentCompany(), CabCampo("Fecha")->AsDateTime());
    TLecturaLector lectura;
    lectura.AlmacenSalida = m_almacenDefecto;
    if (m_diario == 0) lectura.AlmacenEntrada = m_almacenDefecto;
    if (!LeerLector || !LeerLector(m_diario, m_almacenDefecto, lectura)) return;
    ImportLector(lectura);
}

void TpcEdicionDiariosMovProductos::ImportLector(const TLecturaLector& lectura)
{
    ComprobarNoFinalizado();
    // The header must be saved first, so that the key read next includes its number.
    m_lin->RepostMaster();
    const Variant clave = m_cab->GetPKValues();
    if (ProgresoInicio) ProgresoInicio(QStringLiteral("Importando datos del Lector"), static_cast<int>(lectura.Filas.size()));
    const std::function<void()> fin = [this] {
        if (ProgresoFin) ProgresoFin();
    };
    const QString ubicacion = lectura.NuevaUbicacion.trimmed();
    try {
        TMasivoDiario masivo(m_masivo, *m_lin, fin);
        // The first line leaves a wider gap after the existing ones: after 30000 the lines read
        // start at 50000 and go on to 60000.
        int siguiente = UltimaLinea() + 20000;
        // Leaves the new line unposted; the caller sets the quantity field that suits the
        // journal's kind and posts it.
        auto nuevaLinea = [&](const TFilaLector& fila, int tipo, const QString& almacen) {
            m_lin->Append();
            LinCampo("Tipo")->SetAsInteger(tipo);
            LinCampo("Producto")->SetAsString(fila.Producto);
            // Setting the product just before has loaded it, so its name can be read here without
            // another search.
            LinCampo("Descripcion")->SetAsString(Productos()->FieldByName(QStringLiteral("Nombre"))->AsString());
            LinCampo("Almacen")->SetAsString(almacen);
            if (!fila.Lote.isEmpty()) LinCampo("NumeroSerie")->SetAsString(fila.Lote);
            if (fila.FechaCaducidad.isValid()) LinCampo("FechaCaducidad")->SetAsDateTime(fila.FechaCaducidad);
            LinCampo("Linea")->SetAsInteger(siguiente);
            siguiente += 10000;
        };
        // Every line read, or none: a refused row leaves the journal (and
        // the reader's file) as they were.
        RunInTransaction(*m_connection, [&] {
            for (const TFilaLector& fila : lectura.Filas) {
                if (ProgresoPaso) ProgresoPaso(fila.Producto);
                if (fila.Producto.isEmpty()) continue;
                if (m_diario == 1) {
                    nuevaLinea(fila, 0, lectura.AlmacenSalida);
                    // The quantity read in is taken as the count. Unlike entries and exits, a row
                    // with 0 still gets its line, because a count of nothing is a valid result.
                    LinCampo("UnidStockFisico")->SetAsCurrency(fila.CantidadEntrada);
                    m_lin->Post();
                    if (ubicacion.isEmpty()) continue;
                    TdcProductosStocks* stocks = Stocks();
                    // The location belongs to the stock row of the product in that warehouse,
                    // which is created when there is none yet. It is written in the same
                    // transaction as the lines, so it is undone with them.
                    if (stocks->SelectByPK(VarArrayOf({Variant(fila.Producto), Variant(lectura.AlmacenSalida)}))) {
                        stocks->Edit();
                    } else {
                        stocks->Append();
                        stocks->FieldByName(QStringLiteral("Producto"))->SetAsString(fila.Producto);
                        stocks->FieldByName(QStringLiteral("Almacen"))->SetAsString(lectura.AlmacenSalida);
                    }
                    stocks->FieldByName(QStringLiteral("Ubicacion"))->SetAsString(ubicacion);
                    stocks->Post();
                    continue;
                }
                // One row can give two lines: 5 read in and 2 read out make an entry of 5 in the
                // entry warehouse and an exit of 2 in the exit warehouse. A quantity of zero gives
                // no line.
                if (!fila.CantidadEntrada.IsZero()) {
                    nuevaLinea(fila, 0, lectura.AlmacenEntrada);
                    LinCampo("Cantidad")->SetAsCurrency(fila.CantidadEntrada);
                    m_lin->Post();
                }
                if (!fila.CantidadSalida.IsZero()) {
                    nuevaLinea(fila, 1, lectura.AlmacenSalida);
                    LinCampo("Cantidad")->SetAsCurrency(fila.CantidadSalida);
                    m_lin->Post();
                }
            }
        });
    } catch (...) {
        // Nothing was kept: the journal is shown as the database holds it.
        if (Editando(m_lin->DataSet())) m_lin->Cancel();
        if (Editando(m_cab->DataSet())) m_cab->Cancel();
        OpenDiario(clave);
        throw;
    }
    // Outside the try and after the transaction: it runs once the lines are stored, and an error
    // in it does not undo them.
    if (lectura.AlGrabar) lectura.AlGrabar();
}

} // namespace stock
