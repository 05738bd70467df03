// "Contable › Histórico › Extractos" on a new program opens the account
// statement, empty, ready for an account to be typed.
#include "accounting/pcExtracto.h"
#include "accounting/ui/qzZEV531.h"
#include "app/ui/mainFormTestSupport.h"
#include "framework/data/kxClock.h"

#include <QMdiSubWindow>

namespace {

class StatementMenu : public NewProgramMenu {
protected:
    void SetUp() override
    {
        NewProgramMenu::SetUp();
        SetCurrentDateTime(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        form = std::make_unique<app::TqzMainForm>();
    }
    void TearDown() override
    {
        form.reset();
        SetCurrentDateTime(QDateTime());
        NewProgramMenu::TearDown();
    }
    std::unique_ptr<app::TqzMainForm> form;
};

TEST_F(StatementMenu, TheHistoryMenuOpensTheStatement)
{
    Start(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    TkxModuleForm* w = RunEntry(*form, QStringLiteral("Contable"), QStringLiteral("Histórico"), QStringLiteral("Extractos"));
    auto* extracto = dynamic_cast<accounting::TqzZEV531*>(w);
    ASSERT_NE(extracto, nullptr) << messages.join(u'|').toStdString();
    EXPECT_EQ(extracto->Title(), QStringLiteral("Extracto"));
    EXPECT_EQ(extracto->Extracto->Cuenta(), QString());
    EXPECT_FALSE(extracto->actCargarMas->isEnabled());
}

} // namespace
