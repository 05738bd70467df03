/*
 * Helper functions that let document windows open other windows by class name, hand them a start
 * value through their link, read back what was chosen, and turn a component's item list into
 * menus. Windows shown modally are released by TLiberarModuloDocumento when the function ends,
 * while one shown with ShowModule is left open and not freed here. The functions keep no state
 * between calls. Those that fill reference parameters write them only when the user accepts, so a
 * caller's values survive a cancel.
 */
#include "documents/ui/documentsVentana.h"

#include "documents/pcEdicionDocumentos.h"

#include "framework/data/kxDBComponent.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDlgGoto.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "products/ui/qzPR002F.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>

namespace documents {

TLiberarModuloDocumento::~TLiberarModuloDocumento() { FreeModule(w); }

QString TextoClaveDocumento(const Variant& v)
{
    if (v.IsArray()) {
        const VariantList l = v.Elements();
        // An array [1, 250] gives "250"; an empty array gives an empty string, the same answer as
        // an empty value.
        return l.isEmpty() ? QString() : l.last().ToString();
    }
    return v.IsEmpty() ? QString() : v.ToString();
}

QStringList CodigosElegidosDocumento(const TkxModuleForm& w)
{
    QStringList codigos;
    if (w.Link().ResultKind() == QLatin1String("MS")) {
        // "1\t250|1\t251" gives 250 and 251. A row without a tab is taken whole, and empty rows
        // are skipped.
        for (const QString& fila : w.Link().ResultValue.ToString().split(u'|', Qt::SkipEmptyParts)) codigos << fila.section(u'\t', -1);
    } else if (const QString codigo = TextoClaveDocumento(w.Link().ResultValue); !codigo.isEmpty()) {
        codigos << codigo;
    }
    return codigos;
}

void AbrirModuloDocumento(QObject* caller, const QString& clase, const Variant& valor, bool modal,
                       const std::function<void(TkxModuleForm*)>& preparar)
{
    TkxModuleForm* w = CreateModule(clase, caller);
    // Runs before the value and kind are set, so an InputValue that preparar puts in the link is
    // overwritten by valor.
    if (preparar) preparar(w);
    w->Link().InputValue = valor;
    w->Link().SetInputKind(QStringLiteral("PK"));
    if (modal) {
        // Frees the window on return and also when ShowModuleModal throws.
        TLiberarModuloDocumento liberar{w};
        w->ShowModuleModal();
        return;
    }
    w->ShowModule();
}

Variant ClaveInicialDocumento(const Variant& entrada, const Variant& guardada, int tipo)
{
    if (!entrada.IsEmpty()) return entrada;
    const VariantList clave = guardada.IsArray() ? guardada.Elements() : VariantList{};
    // The type comes from tipo, never from the remembered key: [2, 1500] with tipo 5 gives [5,
    // 1500]. Without a usable array the number stays empty.
    return VarArrayOf({Variant(tipo), clave.isEmpty() ? Variant() : clave.last()});
}

bool ElegirLoteDocumento(QObject* caller, const QString& producto, const QString& almacen, QString& lote, QDate& caducidad)
{
    auto* w = dynamic_cast<products::TqzPR002F*>(CreateModule(QStringLiteral("TqzPR002F"), caller));
    if (!w) return false;
    TLiberarModuloDocumento liberar{w};
    w->SetProducto(producto);
    w->SetAlmacen(almacen);
    if (w->ShowModuleModal() != mrOk) return false;
    // Read while w still exists, since liberar frees it on return.
    lote = w->Lote();
    caducidad = w->FechaCaducidad();
    return true;
}

bool EditarTextoDocumento(QWidget* parent, const QString& titulo, QString& texto)
{
    bool ok = false;
    const QString nuevo = QInputDialog::getMultiLineText(parent, titulo, QString(), texto, &ok);
    // A cancelled dialog returns an empty string, so without this test a cancel would erase the
    // text. Accepting an emptied editor does clear it.
    if (ok) texto = nuevo;
    return ok;
}

bool PedirCodigoIrADocumento(QObject* caller, const QString& actual, QString& codigo)
{
    auto* w = dynamic_cast<TkxFormGotoRecord*>(CreateModule(QStringLiteral("TkxFormGotoRecord"), caller));
    if (!w) return false;
    TLiberarModuloDocumento liberar{w};
    w->SetRecordID(actual);
    // Accepting with an empty code counts as a cancel.
    if (w->ShowModuleModal() != mrOk || w->GetRecordID().isEmpty()) return false;
    codigo = w->GetRecordID();
    return true;
}

void EnfocarColumnaDocumento(TkxDBGrid* g, const TkxDataComponent& lineas, const QString& campo)
{
    if (!g) return;
    g->setFocus();
    if (campo == QLatin1String("+")) {
        g->TabToNextColumn();
        return;
    }
    TField* f = campo.isEmpty() ? nullptr : lineas.FindField(campo);
    // Falls back to the first column's field; when that is missing too, the grid has the focus but
    // its selected column stays.
    if (!f && g->Columns().Count() > 0) f = lineas.FindField(g->Columns()[0]->FieldName());
    if (f) g->SetSelectedField(f);
}

bool EditaCampoEnfocado(const QWidget* ventana, const TField* campo)
{
    // Climbs from the focused widget because the focus may lie on a child of the edit; the nearest
    // TkxMaskDBEdit decides the answer.
    for (QWidget* w = ventana->focusWidget(); w && w != ventana; w = w->parentWidget())
        if (auto* edit = dynamic_cast<TkxMaskDBEdit*>(w)) return edit->Field() == campo;
    return false;
}

void CopiarItemsDocumento(TkxModuleForm* ventana, QMenu* menu, const QList<TItemMenuDocumento>& items, const QString& prefijo)
{
    int n = 0;
    for (const TItemMenuDocumento& item : items) {
        if (item.Texto.isEmpty() || item.Texto == QLatin1String("-")) {
            ventana->AddMenuSeparator(menu);
            continue;
        }
        const std::function<void()> accion = item.Accion;
        // Separators take no number: items "A", "-", "B" with prefijo "mi" become mi1 and mi2. The
        // handler is copied into the lambda, so items need not outlive this call.
        ventana->AddAction(item.Texto, menu, 0, prefijo + QString::number(++n), QString(), [accion] {
            if (accion) accion();
        });
    }
}

QMenu* MenuEmergenteDocumento(QWidget* parent, const QList<TItemMenuDocumento>& items)
{
    if (items.isEmpty()) return nullptr;
    auto* menu = new QMenu(parent);
    for (const TItemMenuDocumento& item : items) {
        if (item.Texto.isEmpty() || item.Texto == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(item.Texto);
        // Shown in the pop-up, never a shortcut of the window.
        if (!item.Atajo.isEmpty()) a->setShortcut(QKeySequence(item.Atajo));
        a->setShortcutContext(Qt::WidgetShortcut);
        const std::function<void()> accion = item.Accion;
        QObject::connect(a, &QAction::triggered, menu, [accion] {
            if (accion) accion();
        });
        // The first marked item wins; later marks are ignored.
        if (item.PorDefecto && !menu->defaultAction()) menu->setDefaultAction(a);
    }
    return menu;
}

} // namespace documents
