// The line list of a quote or order: the number of a new line, a line
// inserted between two, moving a line up or down, adding several products or
// variants at once, a line from the manufacturers' catalogue and the paste
// from a spreadsheet.
#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "products/kxPrecios.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/salesEdicionControl_p.h"

namespace sales {

namespace {

// The columns the paste offers first.
const QString kDoclisColumnasDefecto = QStringLiteral("Producto;Descripcion;Cantidad;PrecioVenta;DtoLinea1");

// An inserted line counts as being edited too; calling Edit or Append on it would disturb the
// entry in progress.
bool doclisEditando(TkxDataComponent* dc)
{
    const TDataSetState estado = dc->GetState();
    return estado == TDataSetState::Edit || estado == TDataSetState::Insert;
}

// The line put in edit unless it already is (an empty list begins one).
void doclisEditar(TkxDataComponent* dc)
{
    if (doclisEditando(dc)) return;
    if (dc->IsEmpty())
        dc->Append();
    else
        dc->Edit();
}

} // namespace

// Connects the edit buttons of the line's cells. The quantity cells share the variant chooser, and
// the serial number and expiry date share the batch chooser, since each group is filled by a
// single choice.
void TpcEdicionDocumentosVentas::InstalarReglasLista()
{
    GetFieldAnnex(LinCampo(QStringLiteral("Producto")))->OnEditButton = [this](TkxFieldAnnex*) { BuscarProducto(); };
    for (const char* campo : {"Cantidad", "CantAEnviar", "Unidades", "UnidadesAEnviar"})
        GetFieldAnnex(LinCampo(QString::fromLatin1(campo)))->OnEditButton = [this](TkxFieldAnnex*) {
            SeleccionarVariantes();
        };
    for (const char* campo : {"NumeroSerie", "FechaCaducidad"})
        GetFieldAnnex(LinCampo(QString::fromLatin1(campo)))->OnEditButton = [this](TkxFieldAnnex*) { SeleccionarLote(); };
}

// Line BeforeInsert: the number the new line gets. A line started anywhere
// takes the last number + 10000 (a number between two lines is only given by
// InsertarLinea, which sets its own).
void TpcEdicionDocumentosVentas::LinBeforeInsert() { NumerarLineaNueva(); }

void TpcEdicionDocumentosVentas::SeleccionarLineas()
{
    // Loads the lines of this document only, matched by type and number. Ordering by Linea is what
    // shows a line numbered between two others in its place.
    m_lin->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                       VariantList{CabCampo(QStringLiteral("TipoDoc"))->Value(), CabCampo(QStringLiteral("Numero"))->Value()},
                       VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
}

void TpcEdicionDocumentosVentas::InsertarLinea()
{
    // The reload is handed over as a callback, so the helper decides when the list is read again.
    InsertarLineaEntre([this] { SeleccionarLineas(); });
}

// Both directions pass m_sinComprobarLineas, the same flag that silences the warehouse rule of the
// lines.
void TpcEdicionDocumentosVentas::SubirLinea() { MoverLinea(true, m_sinComprobarLineas); }
void TpcEdicionDocumentosVentas::BajarLinea() { MoverLinea(false, m_sinComprobarLineas); }

void TpcEdicionDocumentosVentas::PegarDesdeExcel()
{
    // Outside state 0 the paste ends without a message, before permissions are looked at.
    if (CabCampo(QStringLiteral("Estado"))->AsInteger() != 0) return;
    // A paste writes prices and discounts: only whom may change them.
    if (!PuedeCambiarPrecios()) RaiseStop(kSinPermisoAccion);
    // Starts with the columns remembered from last time, if there is a hook to read them. The
    // dialog may change them, and they are saved only if it is accepted.
    QString columnas = LeerColumnasExcel ? LeerColumnasExcel() : QString();
    if (!PegarDesdeExcelDialogo || !PegarDesdeExcelDialogo(kDoclisColumnasDefecto, columnas)) return;
    if (GuardarColumnasExcel) GuardarColumnasExcel(columnas);
}

// One chooser serves three results: a catalogue row, several products at once, or a single code.
// The first is handled before the rest because it fills the line without a product of its own.
void TpcEdicionDocumentosVentas::BuscarProducto()
{
    TProductosElegidos elegidos;
    if (!ElegirProductos || !ElegirProductos(LinCampo(QStringLiteral("Producto"))->AsString(), elegidos)) return;
    if (elegidos.Modo == QStringLiteral("PRICOL")) {
        // A catalogue row brings its prices: only whom may change them.
        if (!PuedeCambiarPrecios()) RaiseStop(kSinPermisoAccion);
        const TLineaCatalogo& c = elegidos.Catalogo;
        doclisEditar(m_lin);
        // Cleared first, so that a product left from before does not stay beside the catalogue's
        // description and prices.
        LinCampo(QStringLiteral("Producto"))->Clear();
        LinCampo(QStringLiteral("LibreTexto1"))->SetAsString(c.Referencia);
        LinCampo(QStringLiteral("Descripcion"))->SetAsString(c.Descripcion);
        LinCampo(QStringLiteral("PrecioVenta"))->SetAsCurrency(c.PVP);
        LinCampo(QStringLiteral("TipoIVA"))->SetAsString(c.TipoIVA);
        LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(Money::FromInt(1));
        // The cost comes from the catalogue's list price with its two discounts, not from the sale
        // price written above.
        LinCampo(QStringLiteral("PrecioCosteManualDL"))->SetAsCurrency(products::ApplyDescuentos({c.Dto1, c.Dto2}, c.Tarifa));
        if (EnfocarColumnaLinea) EnfocarColumnaLinea(QStringLiteral("+"));
        return;
    }
    doclisEditar(m_lin);
    if (elegidos.Modo == QStringLiteral("MS")) {
        AnadirProductos(elegidos.Codigos.join(u'|'));
        return;
    }
    // An empty selection gives an empty code here instead of failing. The value still goes through
    // the product's validation, but not through the lookup of typed text.
    LinCampo(QStringLiteral("Producto"))->SetAsString(elegidos.Codigos.value(0));
    if (EnfocarColumnaLinea) EnfocarColumnaLinea(QStringLiteral("+"));
}

void TpcEdicionDocumentosVentas::AnadirProductos(const QString& lista)
{
    // The focus moves only when the helper reports success; otherwise the user stays in the same
    // cell.
    if (AnadirProductosALineas(*m_lin, lista) && EnfocarColumnaLinea) EnfocarColumnaLinea(QString());
}

void TpcEdicionDocumentosVentas::SeleccionarVariantes()
{
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString().trimmed();
    if (producto.isEmpty()) return;
    // A product without variant dimensions has nothing to choose, so the button opens another
    // window for that product instead.
    if (LinCampo(QStringLiteral("DimVariantes"))->AsInteger() < 1) {
        Abrir(QStringLiteral("TqzPR032"), Variant(producto), true);
        return;
    }
    TDataSet* ds = m_lin->DataSet();
    const bool ultima = ds->RecNo() >= ds->RecordCount();
    if (m_lin->GetState() != TDataSetState::Insert && !ultima) {
        ShowWarning(QStringLiteral("Solo es posible seleccionar Variantes si la línea es nueva o es la última de la lista"));
        return;
    }
    doclisEditar(m_lin);
    QList<TVarianteElegida> variantes;
    if (!ElegirVariantes ||
        !ElegirVariantes(producto, LinCampo(QStringLiteral("Atributo1"))->AsString(),
                         LinCampo(QStringLiteral("Atributo2"))->AsString(), LinCampo(QStringLiteral("Cantidad"))->AsFloat(),
                         LinCampo(QStringLiteral("Atributo3"))->AsString(), variantes))
        return;
    bool anadidas = false;
    for (const TVarianteElegida& v : variantes) {
        if (v.Cantidad == 0) continue;
        // The first variant uses the line already in edit. For the next ones a line is begun only
        // if posting the previous one has not left one open.
        if (!doclisEditando(m_lin)) m_lin->Append();
        TField* campoProducto = LinCampo(QStringLiteral("Producto"));
        // Writing the code again would run the product rules over the line once more, so it is
        // written only when it differs beyond upper and lower case, as on a newly begun line.
        if (campoProducto->AsString().compare(producto, Qt::CaseInsensitive) != 0) campoProducto->SetAsString(producto);
        LinCampo(QStringLiteral("Atributo1"))->SetAsString(v.Atributo1);
        LinCampo(QStringLiteral("Atributo2"))->SetAsString(v.Atributo2);
        LinCampo(QStringLiteral("Atributo3"))->SetAsString(v.Atributo3);
        // Written after the product and attributes, so that the quantity rule works on a line that
        // already identifies its variant.
        LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(Money::FromDouble(v.Cantidad));
        m_lin->AppendRecord();
        anadidas = true;
    }
    if (anadidas && EnfocarColumnaLinea) EnfocarColumnaLinea(QString());
}

// Finds the current company's VAT type for a percentage. If two types share the same one, the
// first by name is taken; if there is none, the result is an empty string.
QString TpcEdicionDocumentosVentas::TipoIVADePorcentaje(Money porcentaje)
{
    TkxQuery q;
    q.SetConnection(m_connection);
    q.SetSQLText(QStringLiteral("SELECT Nombre FROM TiposIVA WHERE Empresa = :Empresa AND IVA = :IVA ORDER BY Nombre"));
    q.ParamByName(QStringLiteral("Empresa")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("IVA")).SetValue(Variant(porcentaje));
    q.Open();
    return q.Eof() ? QString() : q.Fields()[0]->AsString();
}

// Unlike the catalogue branch of BuscarProducto, this one leaves Producto as it was, stores the
// brand and receives the VAT as a percentage. Permission is checked before the chooser opens, so
// no choice is made in vain.
void TpcEdicionDocumentosVentas::ImportarLineaPricol()
{
    // A catalogue line brings its prices: only whom may change them.
    if (!PuedeCambiarPrecios()) RaiseStop(kSinPermisoAccion);
    TLineaCatalogo c;
    if (!ElegirCatalogo || !ElegirCatalogo(c)) return;
    doclisEditar(m_lin);
    LinCampo(QStringLiteral("Descripcion"))->SetAsString(c.Descripcion);
    LinCampo(QStringLiteral("PrecioVenta"))->SetAsCurrency(c.PVP);
    // The line stores the name of a VAT type, not a rate, so the percentage is translated first;
    // an unknown one leaves the field blank.
    LinCampo(QStringLiteral("TipoIVA"))->SetAsString(TipoIVADePorcentaje(c.PorcIVA));
    LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(Money::FromInt(1));
    LinCampo(QStringLiteral("PrecioCosteManualDL"))->SetAsCurrency(products::ApplyDescuentos({c.Dto1, c.Dto2}, c.Tarifa));
    LinCampo(QStringLiteral("LibreTexto1"))->SetAsString(c.Referencia);
    LinCampo(QStringLiteral("LibreClave1"))->SetAsString(c.Marca);
}

} // namespace sales
