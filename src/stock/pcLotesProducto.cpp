/*
 * Drives two windows over the batches of one product from an in-memory record that holds the
 * product code and a flag. A change of either field calls Cambiada, which TpcCostesLotes and
 * TpcBloqueoLotes point at their own Seleccionar, so the record is the one source of the filter
 * and of the product given to new rows. A code is validated before its name is read and the list
 * selected again. The block window also ties Fecha and Motivo to changes of Bloqueado; its history
 * is read only when SeleccionarHistorial is called.
 */
#include "stock/pcLotesProducto.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxClock.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "stock/dmLotesCostes.h"

namespace stock {

namespace {

const QString kProductoSel = QStringLiteral("Texto1");
const QString kMarcaSel = QStringLiteral("Entero1");
const QString kNombreSel = QStringLiteral("Texto2");

// Defines the fields of the selection record: the code, the name shown beside it and the flag. The
// flag's caption differs by window, so it comes in through the constructor and is kept for
// DefineFields.
class TRegistroLotes : public TkxMemoryDataComponent {
public:
    TRegistroLotes(QObject* owner, const QString& name, QString rotulo)
        : TkxMemoryDataComponent(owner, name), m_rotulo(std::move(rotulo))
    {
    }

protected:
    void DefineFields() override
    {
        TField* producto = AddStringField(kProductoSel, 30);
        producto->SetDisplayLabel(QStringLiteral("Producto"));
        producto->SetDisplayWidth(15);
        TkxFieldAnnex* annex = GetFieldAnnex(producto);
        annex->SetIsCode(true);
        annex->LookupModule = QStringLiteral("TqzPR010");
        TField* nombre = AddStringField(kNombreSel, 60);
        nombre->SetDisplayLabel(QStringLiteral("Nombre"));
        GetFieldAnnex(nombre)->InputKind = 1;
        TField* marca = AddIntegerField(kMarcaSel);
        marca->SetDisplayLabel(m_rotulo);
        GetFieldAnnex(marca)->SetIsBoolean(true);
    }

private:
    QString m_rotulo;
};

} // namespace

TSeleccionLotesProducto::TSeleccionLotesProducto(QObject* owner, TkxConnection* connection, const QString& rotuloMarca,
                                                 int marcaInicial)
    : QObject(owner), m_marcaInicial(marcaInicial)
{
    TkxConnection* conn = connection ? connection : MainConnection();
    m_registro = CreateMemoryDataComponent<TRegistroLotes>(this, QStringLiteral("ZEVTemporal"), rotuloMarca);
    m_productos = CreateDataComponent<products::TdcProductos>(this, conn);
    TkxMemoryDataSet* ds = m_registro->DataSet();
    // A code that is not in the master is refused with the not-found message.
    ds->FieldByName(kProductoSel)->OnValidate = [this](TField* f) {
        // An empty code passes unchecked, so the selection can be cleared.
        const QString codigo = f->AsString().trimmed();
        if (!codigo.isEmpty()) m_productos->SelectByPKOrRaise(Variant(codigo));
    };
    // The product's name beside its code.
    ds->FieldByName(kProductoSel)->OnChange = [this](TField* f) {
        const QString codigo = f->AsString().trimmed();
        // OnValidate has already refused unknown codes; the read is repeated here to bring the
        // name, and an empty code skips it and clears the name.
        const bool leido = !codigo.isEmpty() && m_productos->SelectByPK(Variant(codigo));
        DataSet()->FieldByName(kNombreSel)->SetAsString(leido ? m_productos->FieldByName(QStringLiteral("Nombre"))->AsString()
                                                               : QString());
        // Called last, when the name is already in place.
        if (Cambiada) Cambiada();
    };
    ds->FieldByName(kMarcaSel)->OnChange = [this](TField*) {
        if (Cambiada) Cambiada();
    };
    ds->Open();
    // The record stays in this append and is not posted here; its fields are written and read
    // while it is pending.
    ds->Append();
    // Cambiada is still unset at this point, so the initial flag selects nothing; the owning
    // window runs Seleccionar itself after assigning it.
    ds->FieldByName(kMarcaSel)->SetAsInteger(m_marcaInicial);
}

TSeleccionLotesProducto::~TSeleccionLotesProducto() = default;

TkxMemoryDataSet* TSeleccionLotesProducto::DataSet() const { return m_registro->DataSet(); }

QString TSeleccionLotesProducto::Producto() const { return DataSet()->FieldByName(kProductoSel)->AsString().trimmed(); }

bool TSeleccionLotesProducto::Marcado() const { return DataSet()->FieldByName(kMarcaSel)->AsInteger() == 1; }

void TSeleccionLotesProducto::SetProducto(const QString& codigo) { DataSet()->FieldByName(kProductoSel)->SetAsString(codigo); }

void TSeleccionLotesProducto::SetMarca(bool on) { DataSet()->FieldByName(kMarcaSel)->SetAsInteger(on ? 1 : 0); }

void TSeleccionLotesProducto::Refrescar() { SetProducto(Producto()); }

// ------------------------------------------------------------ manual costs

TpcCostesLotes::TpcCostesLotes(QObject* owner, TkxConnection* connection) : QObject(owner)
{
    TkxConnection* conn = connection ? connection : MainConnection();
    m_seleccion = new TSeleccionLotesProducto(this, conn, QStringLiteral("Solo Activos"), 1);
    m_costes = CreateDataComponent<TdcProductosLotesCostesManuales>(this, conn);
    m_costes->OnNewRecordHandler = [this](TkxDataComponent* dc) {
        // The product is read from the record each time a row is started, so a new row follows the
        // current selection.
        dc->FieldByName(QStringLiteral("Producto"))->SetAsString(m_seleccion->Producto());
    };
    m_seleccion->Cambiada = [this] { Seleccionar(); };
    Seleccionar();
}

TpcCostesLotes::~TpcCostesLotes() = default;

void TpcCostesLotes::Seleccionar()
{
    const QString producto = m_seleccion->Producto();
    const QString orden = QStringLiteral("Lote, FechaCaducidad");
    if (producto.isEmpty()) {
        // No product: no product has the code 1 as a rule, the grid is empty.
        m_costes->SelectWhere({QStringLiteral("Producto")}, 0, orden, Variant(QStringLiteral("1")), Variant(QStringLiteral("=")));
    } else if (m_seleccion->Marcado()) {
        // Values and operators pair up with the field list by position: Producto = the code,
        // Activo = 1.
        m_costes->SelectWhere({QStringLiteral("Producto"), QStringLiteral("Activo")}, 0, orden,
                              Variant(VariantList{Variant(producto), Variant(1)}),
                              Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    } else {
        m_costes->SelectWhere({QStringLiteral("Producto")}, 0, orden, Variant(producto), Variant(QStringLiteral("=")));
    }
}

// ------------------------------------------------------------ batch blocks

namespace {

TField* CampoLote(const TkxDataComponent& dc, const char* nombre) { return dc.FieldByName(QString::fromLatin1(nombre)); }

} // namespace

TpcBloqueoLotes::TpcBloqueoLotes(QObject* owner, TkxConnection* connection) : QObject(owner)
{
    TkxConnection* conn = connection ? connection : MainConnection();
    m_seleccion = new TSeleccionLotesProducto(this, conn, QStringLiteral("Solo Bloqueados"), 0);
    m_lotes = CreateDataComponent<products::TdcProductosLotes>(this, conn);
    m_historial = CreateDataComponent<products::TdcProductosLotesMotivosBloqueo>(this, conn);
    TField* motivo = CampoLote(*m_lotes, "Motivo");
    motivo->SetReadOnly(true);
    // A change of the block: stamped now, its reason to be typed anew.
    CampoLote(*m_lotes, "Bloqueado")->OnChange = [this, motivo](TField*) {
        // Fecha is written on the row being changed; Motivo is unlocked before it is cleared
        // because it is read-only until then.
        CampoLote(*m_lotes, "Fecha")->SetAsDateTime(CurrentDateTime());
        motivo->SetReadOnly(false);
        motivo->Clear();
    };
    // Locks the reason at the start of each insert or edit, so an unlock left from an earlier
    // change does not carry over to the next row.
    const auto soloLectura = [motivo](TDataSet*) { motivo->SetReadOnly(true); };
    m_lotes->DataSet()->BeforeInsert = soloLectura;
    m_lotes->DataSet()->BeforeEdit = soloLectura;
    m_lotes->OnNewRecordHandler = [this](TkxDataComponent* dc) {
        CampoLote(*dc, "Producto")->SetAsString(m_seleccion->Producto());
        // Goes through the OnChange above, so a new batch gets its Fecha and an open, empty Motivo
        // without a separate step; BeforeInsert has locked the field earlier in the same insert.
        CampoLote(*dc, "Bloqueado")->SetAsInteger(1);
    };
    m_seleccion->Cambiada = [this] { Seleccionar(); };
    Seleccionar();
}

TpcBloqueoLotes::~TpcBloqueoLotes() = default;

void TpcBloqueoLotes::Seleccionar()
{
    const QString producto = m_seleccion->Producto();
    const QString orden = QStringLiteral("FechaCaducidad DESC , Lote");
    if (producto.isEmpty()) {
        m_lotes->SelectWhere({QStringLiteral("Producto")}, 0, orden, Variant(QStringLiteral("1")), Variant(QStringLiteral("=")));
    } else if (m_seleccion->Marcado()) {
        m_lotes->SelectWhere({QStringLiteral("Producto"), QStringLiteral("Bloqueado")}, 0, orden,
                             Variant(VariantList{Variant(producto), Variant(1)}),
                             Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    } else {
        m_lotes->SelectWhere({QStringLiteral("Producto")}, 0, orden, Variant(producto), Variant(QStringLiteral("=")));
    }
}

bool TpcBloqueoLotes::LoteElegido(const QString& lote, const QDateTime& caducidad)
{
    // A row that already names a batch is left alone, so a pick cannot overwrite it.
    if (!m_lotes->GetActive() || !CampoLote(*m_lotes, "Lote")->AsString().trimmed().isEmpty()) return false;
    // A row already in insert or edit goes straight on. A browsed row is put in edit first, which
    // locks Motivo through BeforeEdit; with no rows there is nothing to edit.
    if (m_lotes->GetState() == TDataSetState::Browse) {
        if (m_lotes->IsEmpty()) return false;
        m_lotes->Edit();
    }
    CampoLote(*m_lotes, "Lote")->SetAsString(lote);
    TField* fecha = CampoLote(*m_lotes, "FechaCaducidad");
    // An invalid date, or one of 30 December 1899 or earlier, counts as no expiry: 30/12/1899
    // clears the field, 31/12/1899 is kept.
    if (caducidad.isValid() && caducidad.date() > QDate(1899, 12, 30)) fecha->SetAsDateTime(caducidad);
    else fecha->Clear();
    return true;
}

void TpcBloqueoLotes::SeleccionarHistorial()
{
    // While the row is being inserted or edited its key may still change, so the history is
    // emptied until the row is back in browse.
    const bool conLote = m_lotes->GetActive() && !m_lotes->IsEmpty() && m_lotes->GetState() == TDataSetState::Browse;
    const QStringList clave{QStringLiteral("Producto"), QStringLiteral("Lote"), QStringLiteral("FechaCaducidad")};
    const Variant iguales(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
    if (!conLote) {
        m_historial->SelectWhere(clave, 0, QStringLiteral("Fecha"),
                                 Variant(VariantList{Variant(QStringLiteral("1")), Variant(QString()), Variant(QDateTime())}), iguales);
        return;
    }
    m_historial->SelectWhere(clave, 0, QStringLiteral("Fecha"),
                             Variant(VariantList{CampoLote(*m_lotes, "Producto")->Value(), CampoLote(*m_lotes, "Lote")->Value(),
                                                 CampoLote(*m_lotes, "FechaCaducidad")->Value()}),
                             iguales);
    // The rows come in order of Fecha, so the last is the newest.
    m_historial->Last();
}

} // namespace stock
