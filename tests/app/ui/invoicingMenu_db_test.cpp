// "Ventas > Albaranes > Facturar" on a new database whose first company the
// program itself made opens the invoicing wizard "Facturar Albaranes" on
// its filters page.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "sales/ui/qzVE391.h"

#include <QStackedWidget>

namespace {

class InvoicingMenu : public KxDatedMenuWalk {
protected:
    InvoicingMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
};

TEST_F(InvoicingMenu, SalesNotesInvoiceOpensTheInvoicingWizard)
{
    Start(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    auto* w = dynamic_cast<sales::TqzVE391*>(
        RunEntry(*form, QStringLiteral("Ventas"), QStringLiteral("Albaranes"), QStringLiteral("Facturar")));
    ASSERT_NE(w, nullptr) << messages.join(u'|').toStdString();
    EXPECT_EQ(w->Title(), QStringLiteral("Facturar Albaranes"));
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
}

} // namespace
