// The bill utilities as a user works them, through the menus, keys and
// clicks only, on a new database whose first company the program made:
// "Cartera > Utilidades > Cancelar Efectos" lists the pending bills of both
// portfolios; "Siguiente >", "Todo", "Siguiente >", "Confirma Cancelación"
// typed "Si" and "Finalizar" cancel them and say how many; "Borrar Efectos
// Cancelados" then lists the cancelled ones and deletes them the same way.
// "Cartera > Cobros > Informe Pdte. Cobrar" lists the pending receivables
// with their running total. The pictures of "Cancelar Efectos" (its ticked
// rows, its last page) and of "Listado de Cartera Cobros" are checked and
// saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "support/ui/kxTestShots.h"
#include "treasury/ui/qzCA701.h"
#include "treasury/ui/qzCA702.h"

#include <QHeaderView>
#include <QImage>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class BillsUtilitiesMenu : public KxDatedMenuWalk {
protected:
    BillsUtilitiesMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}

    // Receivable 1 and payable 2 pending, receivable 3 cancelled.
    void Efectos()
    {
        for (const auto& [numero, cartera, cancelado] : {std::tuple{1, 0, 0}, std::tuple{2, 1, 0}, std::tuple{3, 0, 1}})
            Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Nombre, Documento, ImporteInicial, "
                                "ImportePdte, FechaVto, Cancelado) VALUES (%1, %2, %3, '43000001', 'CLIENTE UNO', 'F-%2', "
                                "%4, %4, %5, %6)")
                     .arg(e)
                     .arg(numero)
                     .arg(cartera)
                     .arg(100 * numero)
                     .arg(Fecha(QDate(2026, 3, 31)))
                     .arg(cancelado));
    }
    QStringList Estado() { return Rows(QStringLiteral("SELECT Numero, Cancelado FROM Efectos WHERE Empresa = %1 ORDER BY Numero").arg(e)); }
    // The wizard of the entry in front: its rows ticked, "Confirma" of the
    // last page typed "Si" (the pictures of both pages taken when named),
    // "Finalizar".
    void Ejecutar(QWidget* w, const char* confirma, int filas, const char* foto = nullptr)
    {
        ASSERT_NE(w, nullptr) << J(messages);
        ASSERT_TRUE(Esperar([w] { return DelanteConTeclado(w); }));
        Clic(Boton(w, QStringLiteral("Siguiente >")));
        EXPECT_EQ(KxFilasRejilla(Rejilla(w), {QStringLiteral("Número Efecto")}).size(), filas)
            << J(KxFilasRejilla(Rejilla(w), {QStringLiteral("Número Efecto")}));
        Clic(Boton(w, QStringLiteral("Todo")));
        if (foto) KxSaveCheckedShot(w, KxTestFilePath(QString::fromLatin1(foto)), {QStringLiteral("CLIENTE UNO"), QStringLiteral("F-2")});
        Clic(Boton(w, QStringLiteral("Siguiente >")));
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* fila = FilaTitulada(w, QString::fromUtf8(confirma), &hoja);
        ASSERT_NE(fila, nullptr) << confirma;
        EscribirFila(hoja, fila, QStringLiteral("Si"));
        if (foto)
            KxSaveCheckedShot(w, KxTestFilePath(QString::fromLatin1(foto).replace(QStringLiteral(".png"), QStringLiteral("_confirma.png"))),
                              {QString::fromUtf8(confirma)});
        messages.clear();
        Clic(Boton(w, QStringLiteral("Finalizar")));
        Esperar([&] { return !messages.isEmpty(); });
    }
};

TEST_F(BillsUtilitiesMenu, BillsAreCancelledAndTheCancelledDeleted)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Efectos();
    messages.clear();

    auto* c = dynamic_cast<treasury::TqzCA702*>(
        Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Utilidades"), QStringLiteral("Cancelar Efectos")));
    ASSERT_NE(c, nullptr) << J(messages);
    EXPECT_EQ(c->Title(), QStringLiteral("Cancelar Efectos"));
    Ejecutar(c, "Confirma Cancelación", 2, "ca702_walk_cancelar.png");
    EXPECT_EQ(J(messages), "2 Efectos Cancelados");
    EXPECT_EQ(J(Estado()), "1|1|2|1|3|1");
    CerrarVentana(form.get(), c);

    auto* b = dynamic_cast<treasury::TqzCA701*>(
        Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Utilidades"), QStringLiteral("Borrar Efectos Cancelados")));
    ASSERT_NE(b, nullptr) << J(messages);
    EXPECT_EQ(b->Title(), QStringLiteral("Borrar Efectos Cancelados"));
    Ejecutar(b, "Confirma Borrado", 3);
    EXPECT_EQ(J(messages), "3 Efectos Borrados");
    EXPECT_EQ(J(Estado()), "");
}

// "Cartera > Cobros > Informe Pdte. Cobrar" run to the screen: the pending
// bills to collect (not the payable 2 nor the cancelled 3), each with the
// running total of the pending amounts (100,00 then 100,00 + 400,00).
TEST_F(BillsUtilitiesMenu, ThePortfolioIsListedWithItsRunningTotal)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Efectos();
    Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Nombre, Documento, ImporteInicial, ImportePdte, "
                        "FechaVto, Cancelado) VALUES (%1, 4, 0, '43000001', 'CLIENTE UNO', 'F-4', 400, 400, %2, 0)")
             .arg(e)
             .arg(Fecha(QDate(2026, 4, 30))));
    messages.clear();
    auto* listado = dynamic_cast<TkxModuleLinesReport*>(
        Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Cobros"), QStringLiteral("Informe Pdte. Cobrar")));
    ASSERT_NE(listado, nullptr) << J(messages);
    EXPECT_EQ(listado->Title(), QStringLiteral("Listado de Cartera Cobros"));
    ASSERT_TRUE(Esperar([listado] { return DelanteConTeclado(listado); }));
    Clic(Boton(listado, QStringLiteral("Visualizar")));
    TkxModuleLReportPreview* preview = nullptr;
    Esperar([&] { return (preview = dynamic_cast<TkxModuleLReportPreview*>(Activa(form.get()))) || !messages.isEmpty(); });
    ASSERT_TRUE(preview && preview->Viewer()) << J(messages);
    QStringList lineas;
    QAbstractItemModel* m = preview->Viewer()->Model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList celdas;
        for (int c = 0; c < m->columnCount(); ++c) celdas << m->index(r, c).data().toString().trimmed();
        if (celdas.join(u'|').contains(QStringLiteral("|F-"))) lineas << celdas.join(u'|');
    }
    ASSERT_EQ(lineas.size(), 2) << J(lineas);
    EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("1|F-1|31-03-2026|100,00|"))) << J(lineas);
    EXPECT_TRUE(lineas[0].endsWith(QStringLiteral("|100,00"))) << J(lineas);
    EXPECT_TRUE(lineas[1].startsWith(QStringLiteral("4|F-4|30-04-2026|400,00|"))) << J(lineas);
    EXPECT_TRUE(lineas[1].endsWith(QStringLiteral("|500,00"))) << J(lineas);
    KxSaveCheckedShot(preview, KxTestFilePath(QStringLiteral("ca620_walk_cartera.png")),
                      {QStringLiteral("500,00")});
    // The running total's title is painted as the others are, its text on
    // the report's background (it was a black box): at most a third of the
    // title's pixels are dark.
    for (QHeaderView* h : preview->findChildren<QHeaderView*>()) {
        if (h->orientation() != Qt::Horizontal || !h->isVisible() || h->count() < 5) continue;
        const int col = h->count() - 1;
        const QImage titulo = h->grab(QRect(h->sectionViewportPosition(col), 0, h->sectionSize(col), h->height())).toImage();
        int oscuros = 0;
        for (int y = 0; y < titulo.height(); ++y)
            for (int x = 0; x < titulo.width(); ++x) oscuros += qGray(titulo.pixel(x, y)) < 80;
        EXPECT_LT(oscuros * 3, titulo.width() * titulo.height()) << "the title of \"Acumulado\" is a dark box";
    }
    CerrarVentana(form.get(), preview);
    CerrarVentana(form.get(), listado);
}

} // namespace
