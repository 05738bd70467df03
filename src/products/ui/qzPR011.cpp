/*
 * Turns six filter rows into a grid of lines, each with a code, a description and figures.
 * OpenData trims the rows, passes them to stock::ExplorarProducto and appends its lines to the
 * table; Pintar then picks a line's colour from its record, and OpenItem picks the detail window
 * from its code. Changing a filter detaches the grid from the table unless m_filling says that
 * OpenData itself is writing. The filters are kept in the user settings, and a key passed on
 * opening is written over them.
 */
#include "products/ui/qzPR011.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductosVariantes.h"
#include "stock/pcExplorarProducto.h"

#include <QPainter>

namespace products {

namespace {

// The order is that of the opening key, which AfterShowModule pairs with these names by position.
// The same names identify the rows and the stored user settings, so a renamed entry no longer
// finds its saved value.
const char* const kFiltrosPR011[] = {"Producto", "Almacen", "Lote", "VariantesAtributo1", "VariantesAtributo2", "VariantesAtributo3"};

} // namespace

void TqzPR011::mfOnCreate()
{
    SetTitle(QStringLiteral("Productos: Explorar"));
    TkxDataSheetNode* producto = OptionSheet->Add(QStringLiteral("Producto"), QStringLiteral("Producto"), ntString);
    producto->LookupModule = QStringLiteral("TqzPR010");
    OptionSheet->Add(QStringLiteral("Almacen"), QStringLiteral("Almacen"), ntString)->LookupListClass =
        [](QObject* owner) -> TkxLookUpList* { return new TluAlmacenes(owner); };
    OptionSheet->Add(QStringLiteral("Lote"), QStringLiteral("Lote"), ntString);
    TkxDataSheetNode* variantes = OptionSheet->Add(QStringLiteral("Variantes"), QStringLiteral("Variantes"), ntGroup);
    OptionSheet->AddChild(variantes, QStringLiteral("Atributo 1"), ntString, QStringLiteral("VariantesAtributo1"))->LookupListClass =
        [](QObject* owner) -> TkxLookUpList* { return new TluVariante1(owner); };
    OptionSheet->AddChild(variantes, QStringLiteral("Atributo 2"), ntString, QStringLiteral("VariantesAtributo2"))->LookupListClass =
        [](QObject* owner) -> TkxLookUpList* { return new TluVariante2(owner); };
    OptionSheet->AddChild(variantes, QStringLiteral("Atributo 3"), ntString, QStringLiteral("VariantesAtributo3"))->LookupListClass =
        [](QObject* owner) -> TkxLookUpList* { return new TluVariante3(owner); };
    variantes->Expand();
    // A changed filter hides the figures of the former ones until the next run.
    for (const char* name : kFiltrosPR011)
        OptionSheet->FindNode(QString::fromLatin1(name))->OnChange = [this](TkxDataSheetNode*) {
            // OpenData rewrites the rows with trimmed text; without this test such a write could
            // detach the grid in mid-run.
            if (!m_filling) SetGridDataSet(nullptr);
        };
    Table()->FieldByName(QStringLiteral("Unidades"))->SetVisible(true);
    // With the grid's default text off, the handler has to draw the text itself; Pintar sets the
    // pen and then calls DrawColumnText.
    gridQuery->DefaultCellText = false;
    gridQuery->OnDrawColumnText = [this](QPainter* p, const QRect& r, int col, TColumn* c) { Pintar(p, r, col, c); };
}

QString TqzPR011::Filtro(const QString& name) const
{
    const TkxDataSheetNode* node = OptionSheet->FindNode(name);
    return node ? node->GetText() : QString();
}

void TqzPR011::SetFiltro(const QString& name, const QString& value)
{
    if (TkxDataSheetNode* node = OptionSheet->FindNode(name)) node->SetValue(Variant(value));
}

void TqzPR011::SetProducto(const QString& producto)
{
    SetFiltro(QStringLiteral("Producto"), producto);
    for (const char* name : {"Lote", "VariantesAtributo1", "VariantesAtributo2", "VariantesAtributo3"})
        SetFiltro(QString::fromLatin1(name), QString());
}

void TqzPR011::SetAlmacen(const QString& almacen) { SetFiltro(QStringLiteral("Almacen"), almacen); }

void TqzPR011::SetNumeroSerie(const QString& lote) { SetFiltro(QStringLiteral("Lote"), lote); }

void TqzPR011::OpenData()
{
    m_filling = true;
    // Clears the flag on every way out of OpenData, also when ExplorarProducto throws; a flag left
    // true would stop later filter changes from hiding the old figures.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_filling};
    // Trimmed in the rows themselves, so the text searched for is also the text shown and later
    // saved: " A1 " becomes "A1".
    for (const char* name : kFiltrosPR011) SetFiltro(QString::fromLatin1(name), Filtro(QString::fromLatin1(name)).trimmed());
    stock::TFiltroExplorar filtro;
    filtro.Producto = Filtro(QStringLiteral("Producto"));
    filtro.Almacen = Filtro(QStringLiteral("Almacen"));
    filtro.Lote = Filtro(QStringLiteral("Lote"));
    filtro.Atributo1 = Filtro(QStringLiteral("VariantesAtributo1"));
    filtro.Atributo2 = Filtro(QStringLiteral("VariantesAtributo2"));
    filtro.Atributo3 = Filtro(QStringLiteral("VariantesAtributo3"));
    const stock::TResultadoExplorar r = stock::ExplorarProducto(*MainConnection(), CurrentCompany(), filtro);
    setWindowTitle(r.NombreProducto.isEmpty() ? Title() : r.NombreProducto);
    // A figure or date the line does not have goes in as an empty value, which keeps "no amount"
    // apart from an amount of 0.
    for (const stock::TLineaExplorar& l : r.Lineas)
        AppendLine(l.Codigo, l.Descripcion, l.Registros, l.ConImporte ? Variant(l.Importe) : Variant(),
                   l.Fecha.isValid() ? Variant(l.Fecha) : Variant(), l.ConUnidades ? Variant(l.Unidades) : Variant());
    for (const QString& aviso : r.Avisos) ShowWarning(aviso);
}

void TqzPR011::Pintar(QPainter* painter, const QRect& rect, int dataCol, TColumn* column)
{
    // The colour of the line drawn, read from its record.
    TDataSet* t = Table();
    const int row = gridQuery->rowAt(rect.center().y());
    if (t->Active() && row >= 0 && row < t->RecordCount()) {
        const int active = t->ActiveRecordIndex();
        // PeekRecord moves the table to the drawn row and returns where it stood; -2 marks that
        // the row was already active and nothing has to be put back.
        const int old = row != active ? t->PeekRecord(row) : -2;
        const auto money = [t](const char* name) {
            const TField* f = t->FieldByName(QString::fromLatin1(name));
            return f->IsNull() ? Money() : f->AsCurrency();
        };
        const stock::TColorExplorar color = stock::ColorLineaExplorar(
            t->FieldByName(QStringLiteral("Codigo"))->AsInteger(), t->FieldByName(QStringLiteral("Descripcion"))->AsString(),
            t->FieldByName(QStringLiteral("Registros"))->AsLargeInt(), money("Importe"), money("Unidades"));
        // Restored before the text is drawn, so reading the colour leaves the table's current
        // record as it was.
        if (old != -2) t->PeekRecord(old);
        switch (color) {
        case stock::TColorExplorar::Rojo: painter->setPen(Qt::red); break;
        case stock::TColorExplorar::Gris: painter->setPen(Qt::gray); break;
        case stock::TColorExplorar::Normal: painter->setPen(Qt::black); break;
        }
    }
    gridQuery->DrawColumnText(painter, rect, dataCol, column);
}

void TqzPR011::OpenItem()
{
    const int codigo = Table()->FieldByName(QStringLiteral("Codigo"))->AsInteger();
    QString window;
    // Codes 100 to 108 share the window of 11 and 99: 104 opens TqzPR002H, while 109 matches no
    // case and opens nothing.
    if (codigo == 11 || codigo == 99 || (codigo >= 100 && codigo <= 108)) window = QStringLiteral("TqzPR002H");
    else if (codigo == 14) window = QStringLiteral("TqzPR002R");
    else if (codigo == 13) window = QStringLiteral("TqzPR002P");
    else if (codigo == 12) window = QStringLiteral("TqzPR032");
    else if (codigo == 15) window = QStringLiteral("TqzPR581DD");
    else if (codigo == 16) window = QStringLiteral("TqzPR582DD");
    if (window.isEmpty()) return;
    TkxHourglass wait;
    TkxModuleForm* detail = CreateModule(window);
    // The key is the product in the filter row; the selected line supplies only the code that
    // chose the window.
    detail->Link().InputValue = Variant(Filtro(QStringLiteral("Producto")));
    detail->Link().SetInputKind(QStringLiteral("PK"));
    detail->ShowModule();
}

void TqzPR011::LoadUserSettings()
{
    TkxModuleNavigateForm::LoadUserSettings();
    for (const char* name : kFiltrosPR011)
        SetFiltro(QString::fromLatin1(name), ReadUserString(QString::fromLatin1(name), QString()));
}

void TqzPR011::SaveUserSettings()
{
    TkxModuleNavigateForm::SaveUserSettings();
    for (const char* name : kFiltrosPR011) WriteUserString(QString::fromLatin1(name), Filtro(QString::fromLatin1(name)));
}

void TqzPR011::AfterShowModule()
{
    TkxModuleNavigateForm::AfterShowModule();
    // Opened with a key: product, warehouse, lot and the three attributes.
    const Variant& key = Link().InputValue;
    if (key.IsEmpty()) return;
    const VariantList values = key.IsArray() ? key.ToArray() : VariantList{key};
    // A key shorter than six fills only the first rows: {"P1", "A2"} sets Producto and Almacen and
    // leaves the others as they were. Values past the sixth are ignored, and a single value is
    // taken as the product.
    for (int i = 0; i < values.size() && i < 6; ++i) SetFiltro(QString::fromLatin1(kFiltrosPR011[i]), values[i].ToString());
    RefreshData();
}

} // namespace products
