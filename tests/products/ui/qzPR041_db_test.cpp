// The EAN generation window on both backends: only products without a
// barcode are listed (restricted ones only to users with that right), the
// ticked ones get valid codes (checked with python-stdnum) and the count
// is shown, after which the same filter no longer lists them; the progress
// window names each product as it goes; a user who
// may not change products cannot open it. A picture of the list is saved
// and checked.
#include "productsWindowsFixture.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxIncidences.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxGrids.h"
#include "products/ui/qzPR041.h"
#include "support/ui/kxTestShots.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

// The products' window tests run in the program's application object.
std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

using products::TqzPR041;

class GenerarEANWindow : public ProductsWindowsTest {
protected:
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        Producto(QStringLiteral("A"), QStringLiteral("Aceite"));
        Producto(QStringLiteral("B"), QStringLiteral("Bolsa"), QStringLiteral("8412345000018"));
        Producto(QStringLiteral("C"), QStringLiteral("Caja reservada"), QString(), QStringLiteral("0"), 1);
        Producto(QStringLiteral("D"), QStringLiteral("Detergente"));
        previous = IncidencesPresenter();
        IncidencesPresenter() = [this](const TkxIncidenceCollection& list, const QString&) {
            for (int i = 0; i < list.Count(); ++i) incidences << list.GetItem(i).Text;
        };
    }
    void TearDown() override
    {
        IncidencesPresenter() = previous;
        ProductsWindowsTest::TearDown();
    }
    TkxIncidencesPresenter previous;
    QStringList incidences;
    static QStringList Listed(TqzPR041* w)
    {
        QStringList codes;
        TDataSet* ds = w->ResultDataSet();
        if (!ds) return codes;
        for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
        return codes;
    }
};

TEST_F(GenerarEANWindow, ListsProductsWithoutCodeAndGivesTheTickedOnesValidCodes)
{
    auto* w = Open<TqzPR041>(QStringLiteral("TqzPR041"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Generar Códigos EAN"));
    w->btnNext->click();
    QApplication::processEvents();
    // B has a code; C is restricted and the user has no right to it.
    EXPECT_EQ(Listed(w), (QStringList{"A", "D"}));

    w->chkAll->click();
    QApplication::processEvents();
    const QImage shot = w->grab().toImage();
    const QString file = KxTestFilePath(QStringLiteral("qzPR041_lista.png"));
    ASSERT_TRUE(shot.save(file, "PNG"));
    EXPECT_EQ(KxControlsShownProblems(shot, w, {w->gridQuery, w->btnFinish, w->chkAll}), QString());

    asked.clear();
    w->btnFinish->click();
    QApplication::processEvents();
    EXPECT_TRUE(asked.contains(QStringLiteral("Se han generado 2 EAN's"))) << asked.join(u'|').toStdString();
    EXPECT_EQ(incidences.join(u'|').toStdString(), "");
    const QStringList rows = Rows(QStringLiteral("SELECT Codigo, CodBarras FROM Productos ORDER BY Codigo"));
    const QString check = RunTool(QStringLiteral("/usr/bin/python3"),
                                  {QStringLiteral("-c"), QStringLiteral("from stdnum import ean\n"
                                                                        "print(ean.calc_check_digit('841234500001'), "
                                                                        "ean.calc_check_digit('841234500002'))")})
                              .trimmed();
    const QStringList digits = check.split(u' ');
    ASSERT_EQ(digits.size(), 2) << check.toStdString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("A|841234500001") + digits.at(0), "B|8412345000018", "C|",
                                 QStringLiteral("D|841234500002") + digits.at(1)}));

    // The same filter lists nothing now.
    w->btnNext->click();
    QApplication::processEvents();
    EXPECT_EQ(Listed(w), QStringList());
}

// Every text the progress window's task line shows (once it shows one),
// in the order shown.
class TareasMostradas : public QObject {
public:
    TareasMostradas() { qApp->installEventFilter(this); }
    ~TareasMostradas() override { qApp->removeEventFilter(this); }
    QStringList textos;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->objectName() == QStringLiteral("lblTask"))
            if (auto* l = qobject_cast<QLabel*>(o);
                l && !l->text().isEmpty() && (textos.isEmpty() || textos.last() != l->text()))
                textos << l->text();
        return false;
    }
};

// The progress window starts with "Iniciando..." and names each ticked
// product as its code is made.
TEST_F(GenerarEANWindow, TheProgressWindowNamesEachProduct)
{
    auto* w = Open<TqzPR041>(QStringLiteral("TqzPR041"));
    ASSERT_NE(w, nullptr);
    w->btnNext->click();
    QApplication::processEvents();
    w->chkAll->click();
    QApplication::processEvents();
    TareasMostradas tareas;
    w->btnFinish->click();
    QApplication::processEvents();
    EXPECT_EQ(tareas.textos, (QStringList{QStringLiteral("Iniciando..."), QStringLiteral("A"), QStringLiteral("D")}));
    EXPECT_TRUE(asked.contains(QStringLiteral("Se han generado 2 EAN's"))) << asked.join(u'|').toStdString();
}

TEST_F(GenerarEANWindow, RestrictedProductsAreListedToUsersWithTheRight)
{
    Session().UserRestrictedAreaAccess = true;
    auto* w = Open<TqzPR041>(QStringLiteral("TqzPR041"));
    ASSERT_NE(w, nullptr);
    w->btnNext->click();
    QApplication::processEvents();
    EXPECT_EQ(Listed(w), (QStringList{"A", "C", "D"}));
}

TEST_F(GenerarEANWindow, AUserWhoMayNotChangeProductsCannotOpenIt)
{
    Session().UserProductsRight = 1;
    QString message;
    try {
        CreateModule(QStringLiteral("TqzPR041"));
    } catch (const std::exception& e) {
        message = KxExceptionMessage(e);
    }
    EXPECT_EQ(message, QStringLiteral("No tiene permiso para modificar Productos"));
}

} // namespace
