// The promotions of "Ventas > Promociones" as a new user meets them, with
// F12, keys and clicks only: on a new database "Entrar" (VE081) takes a new
// promotion, typed field by field, which "Buscar" (VE080) finds; its
// customers (VE082, from "Seleccionar Clientes" of the window's menu
// "Acciones") are picked several at once with clicks in the customer search
// (VE010), its products in the product search (PR010) from the button of
// the "Producto" cell of the products' grid (VE083) docked in the record
// window; then the listings "Listado" (VE084), "Productos en Promoción"
// (VE085) and "Clientes con Promociones" (VE086) show them on the screen,
// the last one to a user limited to his own sales agent's customers only
// with his. The record window is saved as a picture in which every caption
// and value shows whole, and the products' grid whole inside it.
#include "app/ui/deliveryNoteWalkSupport.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxModulFind.h"
#include "sales/dmPromociones.h"
#include "sales/salesOptions.h"
#include "sales/ui/qzVE080.h"
#include "sales/ui/qzVE081.h"
#include "sales/ui/qzVE082.h"
#include "sales/ui/qzVE083.h"
#include "support/ui/kxTestShots.h"

#include <QFontMetrics>
#include <QLineEdit>

using namespace app;
using namespace sales;
using namespace kxpaseo;

namespace {

// What an edit's frame and inner margins take of its width.
constexpr int kEditMargins = 8;

class PromotionsMenu : public NewProgramMenu {
protected:
    void SetUp() override
    {
        NewProgramMenu::SetUp();
        form = std::make_unique<TqzMainForm>();
        savedOptions = SalesOptions();
    }
    void TearDown() override
    {
        form.reset();
        SalesOptions() = savedOptions;
        NewProgramMenu::TearDown();
    }
    // "Ventas > Promociones > <caption>" reached with F12 and clicks.
    QWidget* Entry(const char* caption)
    {
        return Menu(form.get(), QStringLiteral("Ventas"), QStringLiteral("Promociones"), QString::fromUtf8(caption));
    }
    void Exec(const QString& sql) { form->Connection()->ExecuteDirect(sql); }
    // The values of a field in every row of a grid's data, in order.
    static QStringList Column(TDataSet* ds, const char* field)
    {
        QStringList values;
        for (ds->First(); !ds->Eof(); ds->Next()) values << ds->FieldByName(QString::fromLatin1(field))->AsString();
        return values;
    }
    // Once a search shows (customers or products), the records of the
    // codes picked in it as a user picks several: the text typed and
    // searched with Enter, a Ctrl+click on each code's row, Enter. `rows`
    // gets the count of rows the search listed, -1 when a code was not
    // among them.
    void PickWhenShown(const QString& texto, const QStringList& codigos, int& rows)
    {
        KxWhenShown<TkxModuleFind>(form.get(), [texto, codigos, &rows](TkxModuleFind* buscar) {
            Clic(buscar->edtTexto);
            Teclear(texto);
            Tecla(Qt::Key_Return);
            QTest::qWait(100);
            TkxBaseDBGrid* g = Rejilla(buscar);
            rows = g && g->model() ? g->model()->rowCount() : -1;
            for (const QString& codigo : codigos) {
                QModelIndex at;
                for (int r = 0; g && r < g->model()->rowCount() && !at.isValid(); ++r)
                    for (int c = 0; c < g->model()->columnCount() && !at.isValid(); ++c)
                        if (g->CellText(r, c).trimmed() == codigo) at = g->model()->index(r, c);
                if (!at.isValid()) {
                    rows = -1;
                    continue;
                }
                g->scrollTo(at);
                QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, g->visualRect(at).center());
                QApplication::processEvents();
            }
            Tecla(Qt::Key_Return);
        });
    }
    // A listing run to the screen ("Visualizar"): the lines its preview
    // shows, the cells of each joined by "|"; the preview and the listing
    // left with Esc.
    QStringList Shown(QWidget* window)
    {
        auto* listing = dynamic_cast<TkxModuleLinesReport*>(window);
        if (!listing) return {QStringLiteral("not a listing")};
        Clic(Boton(listing, QStringLiteral("Visualizar")));
        auto* preview = dynamic_cast<TkxModuleLReportPreview*>(Activa(form.get()));
        if (!preview || !preview->Viewer()) return {QStringLiteral("no preview: ") + messages.join(u'|')};
        QStringList lines;
        QAbstractItemModel* m = preview->Viewer()->Model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString().trimmed();
            lines << cells.join(u'|');
        }
        CerrarVentana(form.get(), preview);
        CerrarVentana(form.get(), listing);
        return lines;
    }
    // The lines that hold every one of the texts, as cells.
    static int LinesWith(const QStringList& lines, const QStringList& texts)
    {
        int n = 0;
        for (const QString& line : lines) {
            const QStringList cells = line.split(u'|');
            bool all = true;
            for (const QString& t : texts) all = all && cells.contains(t);
            n += all ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<TqzMainForm> form;
    TSalesOptions savedOptions;
};

TEST_F(PromotionsMenu, APromotionWithCustomersAndProductsPickedAtOnceIsListed)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    SalesOptions().PromocionesVentasActivas = true;
    const int empresa = Session().CurrentCompany;
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, Vendedor) VALUES "
                        "(%1, 10, 'Diez', 'V1'), (%1, 11, 'Once', 'V2'), (%1, 12, 'Doce', 'V1')").arg(empresa));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES "
                        "(%1, 'P1', 'Uno'), (%1, 'P2', 'Dos'), (%1, 'P3', 'Tres'), (%1, 'P4', 'Cuatro')").arg(empresa));
    messages.clear();

    // "Entrar": F6, a new promotion, numbered; its fields typed; Ctrl+G.
    auto* record = dynamic_cast<TqzVE081*>(Entry("Entrar"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(messages, QStringList());
    Tecla(Qt::Key_F6);
    TDataSet* promocion = record->dcPromociones->Query();
    ASSERT_EQ(promocion->State(), TDataSetState::Insert);
    const QString codigo = Muestra(record, QStringLiteral("Codigo"));
    EXPECT_EQ(codigo, QStringLiteral("000001"));
    // One free unit for every ten, taken from the units ordered.
    for (const auto& [field, text] :
         {std::pair{"Descripcion", "Verano"}, std::pair{"FechaInicio", "01/06/2026"}, std::pair{"FechaFin", "31/08/2026"},
          std::pair{"TipoPromocion", "Unidades Sin Cargo"}, std::pair{"UnidadesCalculoSinCargo", "10"},
          std::pair{"UnidadesSinCargo", "1"}, std::pair{"MostrarMensajeAviso", "Restar de Cant. Pedida"}})
        Escribir(record, QString::fromLatin1(field), QString::fromLatin1(text));
    Tecla(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(promocion->State(), TDataSetState::Browse) << messages.join(u'|').toStdString();
    EXPECT_EQ(promocion->FieldByName(QStringLiteral("TipoPromocion"))->AsInteger(), kPromocionUnidades);
    EXPECT_EQ(promocion->FieldByName(QStringLiteral("UnidadesCalculoSinCargo"))->AsInteger(), 10);
    EXPECT_EQ(promocion->FieldByName(QStringLiteral("UnidadesSinCargo"))->AsInteger(), 1);
    EXPECT_EQ(promocion->FieldByName(QStringLiteral("FechaFin"))->AsDateTime().date(), QDate(2026, 8, 31));

    // The record window as the user sees it: every caption and every value
    // shows whole, none cut by the window's edge or its box; the products'
    // grid shows whole inside the window, beside the fields.
    TkxBaseDBGrid* grid = Rejilla(record, QStringLiteral("Producto"));
    ASSERT_NE(grid, nullptr) << "no products' grid in the record window";
    EXPECT_TRUE(record->rect().contains(KxRectIn(grid, record)));
    KxSaveShot(form.get(), "VURaru_promocion_VE081.png");
    for (const QLabel* label : record->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(record) || label->text().isEmpty()) continue;
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_TRUE(record->rect().contains(KxRectIn(label, record)));
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    }
    for (const QLineEdit* edit : record->findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(record) || edit->text().isEmpty()) continue;
        SCOPED_TRACE(edit->text().toStdString());
        EXPECT_TRUE(record->rect().contains(KxRectIn(edit, record)));
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->contentsRect().width() - kEditMargins);
    }

    // "Acciones > Seleccionar Clientes": in the customers' window the
    // button of the "Cliente" cell opens the customer search, where two are
    // picked at once; Esc closes the window.
    QStringList clientes, nombres;
    int listados = 0;
    KxWhenShown<TqzVE082>(form.get(), [&](TqzVE082* v) {
        QTest::qWait(50);
        TkxBaseDBGrid* g = Rejilla(v, QStringLiteral("Cliente"));
        if (!g) return;
        PickWhenShown(QString(), {QStringLiteral("10"), QStringLiteral("11")}, listados);
        Clic(g->viewport(), QPoint(30, 10));
        KxBotonCelda(g, QStringLiteral("Cliente"));
        clientes = Column(v->dcClientes->Query(), "Cliente");
        nombres = Column(v->dcClientes->Query(), "ClienteNombre");
        Tecla(Qt::Key_Escape);
        if (v->isVisible()) Tecla(Qt::Key_Escape);
    });
    MenuVentana(record, QStringLiteral("Seleccionar Clientes"));
    QTest::qWait(50);
    EXPECT_GE(listados, 2) << "a customer picked was not listed";
    EXPECT_EQ(clientes, (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("Diez"), QStringLiteral("Once")}));
    // The promotion is now for the customers selected.
    EXPECT_EQ(promocion->FieldByName(QStringLiteral("Clientes"))->AsInteger(), 1);
    EXPECT_EQ(Muestra(record, QStringLiteral("Clientes")), QStringLiteral("Selección"));

    // Its products: the button of the "Producto" cell of the docked grid
    // opens the product search, where three are picked at once.
    auto* productos = dynamic_cast<TqzVE083*>(record->DockedModules().value(0));
    ASSERT_NE(productos, nullptr);
    EXPECT_EQ(productos->dcPromociones, record->dcPromociones) << "the grid does not share the window's promotion";
    listados = 0;
    PickWhenShown(QStringLiteral("P"), {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}, listados);
    Clic(grid->viewport(), QPoint(30, 10));
    KxBotonCelda(grid, QStringLiteral("Producto"));
    EXPECT_GE(listados, 3) << "a product picked was not listed";
    EXPECT_EQ(Column(productos->dcProductos->Query(), "Producto"),
              (QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}));
    EXPECT_EQ(Column(productos->dcProductos->Query(), "NombreProducto"),
              (QStringList{QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")}));
    // A click on a field of the promotion, out of the grid, and Esc.
    Clic(Campo(record, QStringLiteral("Descripcion"))->Editor());
    CerrarVentana(form.get(), record);

    // The listings show them.
    const QStringList listado = Shown(Entry("Listado"));
    for (const char* p : {"P1", "P2", "P3"})
        EXPECT_EQ(LinesWith(listado, {codigo, QString::fromLatin1(p)}), 1) << p << " in " << listado.join(u'\n').toStdString();
    EXPECT_EQ(LinesWith(listado, {QStringLiteral("P4")}), 0);
    const QStringList enPromocion = Shown(Entry("Productos en Promoción"));
    for (const char* p : {"Uno", "Dos", "Tres"})
        EXPECT_EQ(LinesWith(enPromocion, {codigo, QString::fromLatin1(p)}), 1) << p << " in " << enPromocion.join(u'\n').toStdString();
    EXPECT_EQ(LinesWith(enPromocion, {QStringLiteral("Cuatro")}), 0);
    const QStringList conPromociones = Shown(Entry("Clientes con Promociones"));
    for (const char* c : {"Diez", "Once"})
        EXPECT_EQ(LinesWith(conPromociones, {codigo, QString::fromLatin1(c)}), 3) << c << " in " << conPromociones.join(u'\n').toStdString();
    EXPECT_EQ(LinesWith(conPromociones, {QStringLiteral("Doce")}), 0);

    // "Buscar" finds it by a part of its description typed and searched.
    auto* buscar = dynamic_cast<TqzVE080*>(Entry("Buscar"));
    ASSERT_NE(buscar, nullptr);
    Clic(buscar->edtTexto);
    Teclear(QStringLiteral("Vera"));
    Tecla(Qt::Key_Return);
    QTest::qWait(100);
    EXPECT_EQ(KxFilasRejilla(Rejilla(buscar), {QStringLiteral("Codigo")}), QStringList{codigo});

    // The same user limited to the customers of his sales agent V1.
    Exec(QStringLiteral("UPDATE Usuarios SET Vendedor = 'V1', Parametros = 'CRMClientes=1' WHERE ID = %1")
             .arg(CurrentUserNumber()));
    TdcUsuarios2 user(nullptr, form->Connection());
    ASSERT_TRUE(user.SelectByPK(Variant(CurrentUserNumber())));
    LoadCurrentUser(&user);
    ASSERT_TRUE(Session().CRMOwnCustomersOnly);
    const QStringList suyos = Shown(Entry("Clientes con Promociones"));
    EXPECT_EQ(LinesWith(suyos, {codigo, QStringLiteral("Diez")}), 3) << suyos.join(u'\n').toStdString();
    EXPECT_EQ(LinesWith(suyos, {QStringLiteral("Once")}), 0) << suyos.join(u'\n').toStdString();
}

} // namespace
