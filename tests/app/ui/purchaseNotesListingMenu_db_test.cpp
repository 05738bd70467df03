// The listing of purchase delivery notes as a new user meets it, through
// the menus, keys and clicks only, on a new database whose first company
// the program made, with two notes written beforehand: "Compras >
// Albaranes > Listado" (PV320, "Listado Albaranes Compras") shows the
// note of 100 at the rate 1.2 with 8 to invoice as "Importe (DL)" 120 and
// an average net price of 12,50 on its line and 15,00 on the report's
// total (the cases the listing states), the note without lines as one row
// with its line columns empty; "Solo Totales" leaves the total alone; a
// double click on the line opens the note window on that note and line
// (the factory's class-not-found message while the program has no note
// window). The pictures of the window and of its report are checked and
// saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/reports/ReportEngine.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "purchases/ui/qzPV320.h"
#include "support/ui/kxTestShots.h"

#include <QTest>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'\n').toStdString(); }

class PurchaseNotesListingMenu : public KxDatedMenuWalk {
protected:
    PurchaseNotesListingMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    void Datos()
    {
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (%1, 7, 'Harinas del Norte'), (%1, 8, 'Sacos Sur')")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (%1, 'P1', 'Trigo')").arg(e));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, ComProveedor, Cotizacion) VALUES "
                            "(%1, 'AC-1', %2, 7, 1.2), (%1, 'AC-2', %3, 8, 1)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 3, 1)), Fecha(QDate(2026, 3, 2))));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Descripcion, Cantidad, CantAFacturar, "
                            "Importe) VALUES (%1, 'AC-1', 10000, 'P1', 'Trigo', 10, 8, 100)")
                 .arg(e));
    }
};

TEST_F(PurchaseNotesListingMenu, TheNotesLinesWithTheirLocalAmountAndAveragePrices)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();

    auto* listado = dynamic_cast<purchases::TqzPV320*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Albaranes"), QStringLiteral("Listado")));
    ASSERT_NE(listado, nullptr) << J(messages);
    EXPECT_EQ(listado->Title(), QStringLiteral("Listado Albaranes Compras"));
    EXPECT_TRUE(KxSaveCheckedShot(listado, KxTestFilePath(QStringLiteral("VURaru_listado_albaranes_compras_PV320.png")),
                                  {QStringLiteral("Solo Totales")}));
    // "Visualizar": the preview's lines, cells that show text joined by "|".
    TkxModuleLReportPreview* preview = nullptr;
    const auto visualizar = [&](const QString& picture) {
        Esperar([listado] { return DelanteConTeclado(listado); });
        Clic(Boton(listado, QStringLiteral("Visualizar")));
        preview = nullptr;
        Esperar([&] { return (preview = dynamic_cast<TkxModuleLReportPreview*>(Activa(form.get()))) || !messages.isEmpty(); });
        EXPECT_TRUE(preview && preview->Viewer()) << J(messages);
        QStringList lines;
        if (!preview || !preview->Viewer()) return lines;
        QAbstractItemModel* m = preview->Viewer()->Model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                if (const QString t = m->index(r, c).data().toString().trimmed(); !t.isEmpty()) cells << t;
            if (cells.join(u'|').contains(QStringLiteral("AC-")) || cells.join(u'|').contains(QStringLiteral("120,00")))
                lines << cells.join(u'|');
        }
        // The total lines as the viewer draws them, from the run's lines.
        if (TLineReport* e = listado->report->Engine(); e && e->DataTable()) {
            TLineReportTable* t = e->DataTable();
            const int kind = t->FieldByName(QStringLiteral("#LT"))->Index();
            for (int r = 0; r < t->RecordCount(); ++r) {
                const TRowValues& row = t->RecordValues(r);
                if (row.at(kind).ToInt64() != 2) continue;
                QStringList cells;
                for (TLineReportCol* c : e->VisibleColumns())
                    if (const Variant& v = row.at(t->FieldByName(c->DataFieldName())->Index()); !v.IsEmpty())
                        if (const QString txt = c->ValueText(v, true).trimmed(); !txt.isEmpty()) cells << txt;
                if (!cells.isEmpty()) lines << QStringLiteral("TOTALES|") + cells.join(u'|');
            }
        }
        if (!picture.isEmpty()) EXPECT_TRUE(KxSaveCheckedShot(preview, KxTestFilePath(picture), {QStringLiteral("Harinas del Norte")}));
        return lines;
    };
    // 100 at 1.2 is 120; 100 over 8 is 12,50 on the line; on the total 120
    // over 8, 15,00. The note without lines: its own columns only.
    const QStringList lineas = visualizar(QStringLiteral("VURaru_listado_albaranes_compras_PV320_lineas.png"));
    ASSERT_EQ(lineas.size(), 3) << J(lineas);
    EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("AC-1|01-03-2026|7|Harinas del Norte|P1|Trigo|"))) << J(lineas);
    EXPECT_TRUE(lineas[0].endsWith(QStringLiteral("|100,00|120,00|12,50"))) << J(lineas);
    EXPECT_EQ(lineas[1], QStringLiteral("AC-2|02-03-2026|8|Sacos Sur")) << J(lineas);
    EXPECT_EQ(lineas[2], QStringLiteral("TOTALES|120,00|15,00")) << J(lineas);

    // A double click on the line: the note window on (AC-1, 10000).
    {
        TLineReportGrid* grid = preview->Viewer()->Grid();
        QAbstractItemModel* m = grid->model();
        int fila = -1;
        for (int r = 0; r < m->rowCount() && fila < 0; ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toString().trimmed() == QStringLiteral("AC-1")) fila = r;
        ASSERT_GE(fila, 0);
        const QModelIndex index = m->index(fila, 1);
        grid->scrollTo(index);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
    if (IsModuleClassRegistered(QStringLiteral("TqzPV302"))) {
        TkxModuleForm* nota = nullptr;
        Esperar([&] {
            for (QWidget* v : QApplication::allWidgets())
                if (auto* f = dynamic_cast<TkxModuleForm*>(v); f && f->isVisible() && f->ClassName() == QStringLiteral("TqzPV302")) nota = f;
            return nota != nullptr;
        }, 6000);
        ASSERT_NE(nota, nullptr) << J(messages);
        const VariantList clave = nota->Link().InputValue.Elements();
        EXPECT_EQ(clave.value(0).ToString() + u'|' + clave.value(1).ToString(), QStringLiteral("AC-1|10000")) << J(messages);
        CerrarVentana(form.get(), nota);
    } else {
        EXPECT_TRUE(Esperar([this] { return messages.join(u'|').contains(QStringLiteral("TqzPV302")); })) << J(messages);
    }
    ActivarVentana(form.get(), preview);
    CerrarVentana(form.get(), preview);

    // "Solo Totales": the total alone.
    ActivarVentana(form.get(), listado);
    TkxDataSheet* sheet = nullptr;
    TkxDataSheetNode* fila = FilaTitulada(listado, QStringLiteral("Solo Totales"), &sheet);
    ASSERT_NE(fila, nullptr);
    EscribirFila(sheet, fila, QStringLiteral("Si"));
    const QStringList totales = visualizar(QString());
    EXPECT_EQ(totales.size(), 1) << J(totales);
    if (!totales.isEmpty()) EXPECT_EQ(totales[0], QStringLiteral("TOTALES|120,00|15,00")) << J(totales);
    if (preview) CerrarVentana(form.get(), preview);
    CerrarVentana(form.get(), listado);
}

} // namespace
