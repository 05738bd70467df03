// The promotions of "Ventas > Promociones" as a new user meets them: on a
// new database, "Entrar" (VE081) takes a new promotion, which "Buscar"
// (VE080) finds; its customers (VE082, from "Seleccionar Clientes") and
// its products (VE083) are picked several at once in their searches; then
// the listings "Listado" (VE084), "Productos en Promoción" (VE085) and
// "Clientes con Promociones" (VE086) show them, the last one to a user
// limited to his own sales agent's customers only with his. The record
// window is saved as a picture in which every caption and value shows
// whole.
#include "app/ui/mainFormTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedModule.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "sales/dmPromociones.h"
#include "sales/salesOptions.h"
#include "sales/ui/qzVE080.h"
#include "sales/ui/qzVE081.h"
#include "sales/ui/qzVE082.h"
#include "sales/ui/qzVE083.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTimer>

using namespace app;
using namespace sales;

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
        savedPicker = PickKeysHook();
        // The searches answer with the keys the user ticks.
        PickKeysHook() = [this](const QString& className) {
            searched << className;
            return ticked;
        };
    }
    void TearDown() override
    {
        form.reset();
        PickKeysHook() = savedPicker;
        SalesOptions() = savedOptions;
        NewProgramMenu::TearDown();
    }
    TkxModuleForm* Entry(const char* caption)
    {
        return RunEntry(*form, QStringLiteral("Ventas"), QStringLiteral("Promociones"), QString::fromUtf8(caption));
    }
    void Exec(const QString& sql) { form->Connection()->ExecuteDirect(sql); }
    // The values of a field in every row of a grid's data, in order.
    static QStringList Column(TDataSet* ds, const char* field)
    {
        QStringList values;
        for (ds->First(); !ds->Eof(); ds->Next()) values << ds->FieldByName(QString::fromLatin1(field))->AsString();
        return values;
    }
    // Runs a listing to the screen: the lines its preview shows, the cells
    // of each joined by "|".
    QStringList Shown(TkxModuleForm* window)
    {
        auto* listing = dynamic_cast<TkxModuleLinesReport*>(window);
        if (!listing) return {QStringLiteral("not a listing")};
        listing->StartRun(int(TkxLineReportOutput::lroScreen));
        QApplication::processEvents();
        QMdiSubWindow* sub = form->MdiArea()->activeSubWindow();
        auto* preview = sub ? dynamic_cast<TkxModuleLReportPreview*>(sub->widget()) : nullptr;
        if (!preview || !preview->Viewer()) return {QStringLiteral("no preview")};
        QStringList lines;
        QAbstractItemModel* m = preview->Viewer()->Model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString().trimmed();
            lines << cells.join(u'|');
        }
        preview->close();
        QApplication::processEvents();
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
    TkxPickKeysHook savedPicker;
    QStringList ticked;
    QStringList searched;
};

TEST_F(PromotionsMenu, APromotionWithCustomersAndProductsPickedAtOnceIsListed)
{
    Start(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    SalesOptions().PromocionesVentasActivas = true;
    const int empresa = Session().CurrentCompany;
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, Vendedor) VALUES "
                        "(%1, 10, 'Diez', 'V1'), (%1, 11, 'Once', 'V2'), (%1, 12, 'Doce', 'V1')").arg(empresa));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES "
                        "(%1, 'P1', 'Uno'), (%1, 'P2', 'Dos'), (%1, 'P3', 'Tres'), (%1, 'P4', 'Cuatro')").arg(empresa));
    messages.clear();

    // "Entrar": a new promotion, numbered, saved.
    auto* record = dynamic_cast<TqzVE081*>(Entry("Entrar"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(messages, QStringList());
    record->actNueva->trigger();
    QApplication::processEvents();
    TDataSet* promocion = record->dcPromociones->Query();
    const QString codigo = promocion->FieldByName(QStringLiteral("Codigo"))->AsString();
    EXPECT_EQ(codigo, QStringLiteral("000001"));
    // One free unit for every ten, taken from the units ordered.
    for (const auto& [field, text] :
         {std::pair{"Descripcion", "Verano"}, std::pair{"FechaInicio", "01/06/2026"}, std::pair{"FechaFin", "31/08/2026"},
          std::pair{"TipoPromocion", "Unidades Sin Cargo"}, std::pair{"UnidadesCalculoSinCargo", "10"},
          std::pair{"UnidadesSinCargo", "1"}, std::pair{"MostrarMensajeAviso", "Restar de Cant. Pedida"}})
        promocion->FieldByName(QString::fromLatin1(field))->SetText(QString::fromLatin1(text));
    form->Action(QStringLiteral("actDataSetPost"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(promocion->State(), TDataSetState::Browse) << messages.join(u'|').toStdString();

    // The record window as the user sees it: every caption and every value
    // shows whole, none cut by the window's edge or its box.
    const QImage shot = form->grab().toImage();
    EXPECT_TRUE(shot.save(KxTestFilePath(QStringLiteral("VURaru_promocion_VE081.png")), "PNG"));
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

    // "Seleccionar Clientes": two customers ticked at once in the customer
    // search of the customers' window, which the user then closes.
    QStringList clientes, nombres;
    QTimer::singleShot(0, [&] {
        QMdiSubWindow* sub = form->MdiArea()->activeSubWindow();
        auto* grid = sub ? dynamic_cast<TqzVE082*>(sub->widget()) : nullptr;
        if (!grid) return;
        ticked = {QStringLiteral("10"), QStringLiteral("11")};
        GetFieldAnnex(grid->dcClientes->FieldByName(QStringLiteral("Cliente")))->DoEditButton();
        clientes = Column(grid->dcClientes->Query(), "Cliente");
        nombres = Column(grid->dcClientes->Query(), "ClienteNombre");
        grid->close();
    });
    record->actSeleccionarClientes->trigger();
    QApplication::processEvents();
    EXPECT_EQ(searched, QStringList{QStringLiteral("TqzVE010")});
    EXPECT_EQ(clientes, (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("Diez"), QStringLiteral("Once")}));
    // The promotion is now for the customers selected.
    EXPECT_EQ(promocion->FieldByName(QStringLiteral("Clientes"))->AsInteger(), 1);

    // Its products: three ticked at once in the product search.
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE083"));
    window->Link().InputValue = Variant(codigo);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
    QApplication::processEvents();
    auto* productos = dynamic_cast<TqzVE083*>(window);
    ASSERT_NE(productos, nullptr);
    ticked = {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")};
    GetFieldAnnex(productos->dcProductos->FieldByName(QStringLiteral("Producto")))->DoEditButton();
    EXPECT_EQ(searched.last(), QStringLiteral("TqzPR010"));
    EXPECT_EQ(Column(productos->dcProductos->Query(), "Producto"),
              (QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}));
    EXPECT_EQ(Column(productos->dcProductos->Query(), "NombreProducto"),
              (QStringList{QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")}));
    productos->close();
    QApplication::processEvents();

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

    // "Buscar" finds it by a part of its description.
    auto* buscar = dynamic_cast<TqzVE080*>(Entry("Buscar"));
    ASSERT_NE(buscar, nullptr);
    buscar->edtTexto->setText(QStringLiteral("Vera"));
    buscar->Search();
    EXPECT_EQ(Column(buscar->QueryMaker()->GetQuery(), "Codigo"), QStringList{codigo});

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
    form->close();
}

} // namespace
