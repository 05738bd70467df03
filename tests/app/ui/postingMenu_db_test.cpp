// A month of sales invoices posted as a new user posts them: on a new
// database, "Ventas > Facturas > Contabilizar" (VE413) lists the month's
// invoices; every one ticked and run, "Asientos Generados" lists one entry
// per invoice and "Diagnosis Asientos Borrador" (ZEV522) opens by itself;
// with "Directo" every draft goes to the journal. Then the journal holds
// one balanced entry per invoice, numbered from 2 without a gap, each
// invoice "Contabilizada" with its entry, and "Contable > Asientos >
// Diagnosis Borrador" finds nothing left. Every window is reached with F12
// and clicks, every option typed in its row and every button clicked. The
// windows are saved as pictures.
#include "accounting/ui/qzZEV522.h"
#include "accounting/ui/qzZEVResultadoAsientos.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "sales/dmFacturasVentas.h"
#include "sales/ui/qzVE413.h"
#include "support/kxSalesInvoicesFixture.h"
#include "support/ui/kxTestShots.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

using namespace app;
using namespace kxpaseo;

namespace {

class PostingMenu : public NewProgramMenu {
protected:
    void SetUp() override
    {
        NewProgramMenu::SetUp();
        form = std::make_unique<TqzMainForm>();
    }
    void TearDown() override
    {
        form.reset();
        NewProgramMenu::TearDown();
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*form->Connection(), sql, true); }
    std::unique_ptr<TqzMainForm> form;
};

TEST_F(PostingMenu, AMonthOfInvoicesGoesToTheJournalThroughTheMenus)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    const int empresa = Session().CurrentCompany;
    const QString e = QString::number(empresa);
    TSalesInvoicesOptions o;
    o.Empresa = empresa;
    o.Facturas = 120;
    o.Clientes = 25;
    o.Mes = QDate(2026, 3, 1);
    o.NumeroOrden = &sales::OrdenNumeroFactura;
    const TSalesInvoicesFixture fx = KxBuildSalesInvoices(*form->Connection(), o);
    KxAddSalesPostingChart(*form->Connection(), o, fx);
    messages.clear();

    auto* ve413 = dynamic_cast<sales::TqzVE413*>(
        Menu(form.get(), QStringLiteral("Ventas"), QStringLiteral("Facturas"), QStringLiteral("Contabilizar")));
    ASSERT_NE(ve413, nullptr);
    EXPECT_EQ(ve413->Title(), QStringLiteral("Asiento Facturas Ventas"));
    Clic(Boton(ve413, QStringLiteral("Siguiente >")));
    ASSERT_NE(ve413->ResultDataSet(), nullptr);
    EXPECT_EQ(ve413->ResultDataSet()->RecordCount(), o.Facturas);
    Clic(ve413->chkAll);
    EXPECT_TRUE(form->grab().save(KxTestFilePath(QStringLiteral("VURaru_contabilizar_VE413.png")), "PNG"));

    // "Asientos Generados" comes modally; the user reads it and closes it
    // with Esc.
    int generados = -1;
    QString titulo;
    // Answered once the window is shown: the posting's progress may run the
    // event loop before it comes.
    KxWhenShown<accounting::TqzZEVResultadoAsientos>(form.get(), [&](accounting::TqzZEVResultadoAsientos* r) {
        titulo = r->Title();
        generados = r->GetGridDataSet() ? r->GetGridDataSet()->RecordCount() : -1;
        r->grab().save(KxTestFilePath(QStringLiteral("VURaru_contabilizar_generados.png")), "PNG");
        Tecla(Qt::Key_Escape);
    });
    Clic(Boton(ve413, QStringLiteral("Finalizar")));
    EXPECT_EQ(titulo, QStringLiteral("Asientos Generados")) << messages.join(u'|').toStdString();
    EXPECT_EQ(generados, o.Facturas);

    // The diagnosis opened by itself; "Directo" typed "Si" in its row
    // passes every draft with "Siguiente >".
    auto* zev522 = dynamic_cast<accounting::TqzZEV522*>(Activa(form.get()));
    ASSERT_NE(zev522, nullptr) << messages.join(u'|').toStdString();
    EXPECT_EQ(zev522->Title(), QStringLiteral("Diagnosis Asientos Borrador"));
    TkxDataSheet* hoja = nullptr;
    TkxDataSheetNode* directo = FilaTitulada(zev522, QStringLiteral("Directo"), &hoja);
    ASSERT_NE(directo, nullptr);
    EscribirFila(hoja, directo, QStringLiteral("Si"));
    EXPECT_TRUE(directo->GetValue().ToBool()) << directo->GetText().toStdString();
    messages.clear();
    Clic(Boton(zev522, QStringLiteral("Siguiente >")));
    EXPECT_EQ(messages, QStringList()); // "Directo" stops silently when every draft passed

    // One balanced entry per invoice in the journal, numbered 2 to 121.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), MIN(Numero), MAX(Numero), COUNT(DISTINCT Numero) FROM ZEVAsientosCab "
                                  "WHERE Empresa = %1 AND Estado = 1")
                       .arg(e)),
              QStringList{QStringLiteral("120|2|121|120")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab WHERE Empresa = %1 AND Estado <> 1").arg(e)),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM (SELECT Numero FROM ZEVAsientosLin WHERE Empresa = %1 "
                                  "GROUP BY Ejercicio, Numero HAVING ABS(SUM(Debe) - SUM(Haber)) > 0.00005) d")
                       .arg(e)),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT AsientoNumero) FROM FacturasVentas "
                                  "WHERE Empresa = %1 AND Estado = 3 AND AsientoNumero >= 2")
                       .arg(e)),
              QStringList{QStringLiteral("120|120")});

    // "Contable > Asientos > Diagnosis Borrador" finds no draft left.
    auto* again = dynamic_cast<accounting::TqzZEV522*>(
        Menu(form.get(), QStringLiteral("Contable"), QStringLiteral("Asientos"), QStringLiteral("Diagnosis Borrador")));
    ASSERT_NE(again, nullptr);
    Clic(Boton(again, QStringLiteral("Siguiente >")));
    EXPECT_TRUE(form->grab().save(KxTestFilePath(QStringLiteral("VURaru_diagnosis_ZEV522.png")), "PNG"));
    EXPECT_TRUE(again->ResultDataSet() == nullptr || again->ResultDataSet()->IsEmpty());
}

} // namespace
