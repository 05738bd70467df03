// What the document windows of both sides (delivery notes, quotes, orders
// of sales and purchases) answer alike for their editing components: the
// windows opened by class name with a start value, the key a find window
// gives back, the text editor, the go-to dialog, and the component's menu
// entries as a window's menu or a field's pop-up menu.
#pragma once

#include "framework/data/kxVariant.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QWidget;
class TField;
class TkxDataComponent;
class TkxDBGrid;
class TkxModuleForm;

namespace documents {

struct TItemMenuDocumento;

// Frees a window created here when it goes out of scope.
struct TLiberarModuloDocumento {
    TkxModuleForm* w;
    ~TLiberarModuloDocumento();
};

// The text of a result key: the last element of an array (the number after
// the company), or the value itself.
QString TextoClaveDocumento(const Variant& v);

// The codes a find window gave back: several rows ("MS": rows joined by
// "|", the key's last field after a tab) or one key.
QStringList CodigosElegidosDocumento(const TkxModuleForm& w);

// Opens a window by class name with a start value ("PK"), its link
// component the caller given; modally (freed after) or as a child window.
// The factory's class-not-found error when the class does not exist;
// preparar, when given, sets the window up before it shows.
void AbrirModuloDocumento(QObject* caller, const QString& clase, const Variant& valor, bool modal,
                          const std::function<void(TkxModuleForm*)>& preparar = {});
// The key a document window of the kind opens on: the link's value when it
// has one, else [tipo, the number the remembered key ends with (none: no
// document)].
Variant ClaveInicialDocumento(const Variant& entrada, const Variant& guardada, int tipo);
// The batch picker "Stocks por Lotes" (TqzPR002F) of a product in a
// warehouse, modally: true and the batch and expiry date of the row chosen.
bool ElegirLoteDocumento(QObject* caller, const QString& producto, const QString& almacen, QString& lote, QDate& caducidad);
// A text edited in a memo editor: true when accepted.
bool EditarTextoDocumento(QWidget* parent, const QString& titulo, QString& texto);
// The go-to-record dialog ("Ir al Registro") preset with the current code:
// true and the code typed.
bool PedirCodigoIrADocumento(QObject* caller, const QString& actual, QString& codigo);

// The lines' grid (none: nothing) focused on the column of a field of the
// lines (empty or unknown: the grid's first column; "+": the next one).
void EnfocarColumnaDocumento(TkxDBGrid* grid, const TkxDataComponent& lineas, const QString& campo);
// Whether the window's focused control is the data-aware edit of the field.
bool EditaCampoEnfocado(const QWidget* ventana, const TField* campo);

// The component's items as entries of a window's menu: same captions and
// handlers, no shortcuts, an empty or "-" caption a separator line; the
// actions named prefijo + their number.
void CopiarItemsDocumento(TkxModuleForm* ventana, QMenu* menu, const QList<TItemMenuDocumento>& items, const QString& prefijo);
// The component's items as a field's pop-up menu (owned by parent), their
// shortcuts shown and the first item marked default the menu's default
// action; nullptr when there are none.
QMenu* MenuEmergenteDocumento(QWidget* parent, const QList<TItemMenuDocumento>& items);

} // namespace documents
