/*
 * Opens product links by kind, seeds the initial product types and manufacturing phases, and ties
 * code fields to their masters. A web link passes through DireccionWebVinculo, whose empty result
 * makes AbrirVinculoProducto stop before opening anything. Both seeding functions select first,
 * append only when nothing is found, then select again, with the component's controls off
 * throughout.
 */
#include "products/pcProductosDetalle.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxStop.h"
#include "products/dmProductosDescriptivos.h"

#include <QRegularExpression>
#include <QUrl>

namespace products {

namespace {

// Serves both as the field name of the code and as the sort order of the product types.
const QString kCodigoMaestro = QStringLiteral("Codigo");

// Restores the controls of a dataset however the block is left.
struct TControlesApagados {
    // Keeps a reference, so the component must outlive this object.
    explicit TControlesApagados(TkxDataComponent& dc) : m_dc(dc) { m_dc.DisableControls(); }
    ~TControlesApagados() { m_dc.EnableControls(); }
    TkxDataComponent& m_dc;
};

bool EsEsquemaWeb(const QString& scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString WebLinkRefusal(const QString& vinculo)
{
    return QStringLiteral("Sólo se pueden abrir direcciones web http o https: ") + vinculo.trimmed();
}

QString DireccionWebVinculo(const QString& vinculo)
{
    const QString a = vinculo.trimmed();
    if (a.isEmpty()) return QString();
    // A scheme is the text before the first ":" when no digit follows it
    // (a digit makes it a host's port).
    static const QRegularExpression schemePrefix(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"));
    const QRegularExpressionMatch m = schemePrefix.match(a);
    if (m.hasMatch() && !EsEsquemaWeb(m.captured(1))) return QString();
    const QString target = WebAddressOf(a);
    const QUrl url(target, QUrl::StrictMode);
    // The completed address is checked as well, since a text without a scheme skips the earlier
    // refusal.
    if (!url.isValid() || !EsEsquemaWeb(url.scheme()) || url.host().isEmpty()) return QString();
    return target;
}

void AbrirVinculoProducto(int tipo, const QString& vinculo)
{
    if (vinculo.trimmed().isEmpty()) return;
    switch (static_cast<TkxLinkKind>(tipo)) {
    case TkxLinkKind::lkDocument:
    case TkxLinkKind::lkEMail: ExecuteLink(tipo, vinculo.trimmed()); break;
    case TkxLinkKind::lkWeb: {
        const QString target = DireccionWebVinculo(vinculo);
        // The refusal shows the link as stored, because target is empty here.
        if (target.isEmpty()) RaiseStop(WebLinkRefusal(vinculo));
        OpenWebAddress(target);
        break;
    }
    default: break;
    }
}

QString InicioAdjuntarDocumento(const QString& vinculo)
{
    const QString v = vinculo.trimmed();
    return v.isEmpty() ? LinkedFilesRoot() : v;
}

const QStringList& TiposProductosIniciales()
{
    static const QStringList tipos{QStringLiteral("Acabado"), QStringLiteral("MateriaPrima"), QStringLiteral("Envase"),
                                   QStringLiteral("Intermedio"), QStringLiteral("Recurso")};
    return tipos;
}

int CrearTiposProductosIniciales(TdcProductosTipos& dc)
{
    TControlesApagados off(dc);
    // Any existing type ends the seeding, so a company with only some of the five does not get the
    // rest.
    if (dc.SelectAll(kCodigoMaestro)) return 0;
    for (const QString& tipo : TiposProductosIniciales()) {
        dc.Append();
        dc.FieldByName(kCodigoMaestro)->SetAsString(tipo);
        dc.FieldByName(QStringLiteral("Descripcion"))->SetAsString(tipo);
        dc.Post();
    }
    // The rows were appended in list order; selecting again sorts them, so Envase, third in the
    // list, comes before MateriaPrima.
    dc.SelectAll(kCodigoMaestro);
    return int(TiposProductosIniciales().size());
}

const QList<TFaseInicial>& FasesFabricacionIniciales()
{
    static const QList<TFaseInicial> fases{
        {10, QStringLiteral("PREPARACION"), QStringLiteral("Preparación"), QStringLiteral("MateriaPrima|Intermedio")},
        {20, QStringLiteral("ELABORACION"), QStringLiteral("Elaboración"), QStringLiteral("MateriaPrima|Intermedio")},
        {30, QStringLiteral("ENVASADO"), QStringLiteral("Envasado"), QStringLiteral("Acabado|Envase")},
        {40, QStringLiteral("ALMACENAJE"), QStringLiteral("Almacenaje"), QStringLiteral("Acabado")},
    };
    return fases;
}

int CargarFasesFabricacion(TdcProductosFasesFabricacion& dc, const QString& producto)
{
    TControlesApagados off(dc);
    const QStringList key{QStringLiteral("Producto")};
    const QString orden = QStringLiteral("Orden");
    // The select runs before the empty test, so even an empty product replaces the component's
    // previous selection, and no phases are written without a product code.
    if (dc.SelectWhere(key, 0, orden, Variant(producto), QStringLiteral("=")) || producto.isEmpty()) return 0;
    for (const TFaseInicial& f : FasesFabricacionIniciales()) {
        dc.Append();
        dc.FieldByName(QStringLiteral("Producto"))->SetAsString(producto);
        dc.FieldByName(orden)->SetAsInteger(f.Orden);
        dc.FieldByName(kCodigoMaestro)->SetAsString(f.Codigo);
        dc.FieldByName(QStringLiteral("Nombre"))->SetAsString(f.Nombre);
        dc.FieldByName(QStringLiteral("TipoProductos"))->SetAsString(f.TipoProductos);
        dc.Post();
    }
    dc.SelectWhere(key, 0, orden, Variant(producto), QStringLiteral("="));
    dc.First();
    return int(FasesFabricacionIniciales().size());
}

// Wraps the validator the field has at this moment, so one assigned later replaces the check.
// Calling it twice chains both checks.
void ExigirCodigoEnMaestro(TField* field, TkxDataComponent* maestro)
{
    auto previous = field->OnValidate;
    // The old validator is captured by value, but the master as a bare pointer: it must live as
    // long as the field can validate.
    field->OnValidate = [previous, maestro](TField* f) {
        if (previous) previous(f);
        const QString code = f->AsString().trimmed();
        if (!code.isEmpty()) maestro->SelectByPKOrRaise(Variant(code));
    };
}

} // namespace products
