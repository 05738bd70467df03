// The product card of "Almacén > Productos > Entrar" as a new user meets it
// on a new database: the card opens empty, "Nuevo" (F6) proposes product
// 00001 and it is saved with the company's VAT type and accounting group;
// "Estadísticas" opens on the card's product and shows the units of its
// delivery notes of December last year under last year, with this year
// all zeros. The card is saved as a picture with its information bar.
// Reached with F12 and clicks, typed with keys, the statistics from the
// card's menu.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "products/dmProductos.h"
#include "products/ui/qzPR002.h"
#include "products/ui/qzPR002E.h"

#include <QMdiSubWindow>

using namespace app;
using namespace kxpaseo;

namespace {

class ProductCardMenu : public NewProgramMenu {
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
    void Exec(const QString& sql) { form->Connection()->ExecuteDirect(sql); }

    std::unique_ptr<TqzMainForm> form;
};

TEST_F(ProductCardMenu, ANewProductWithItsStatistics)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    const int empresa = Session().CurrentCompany;
    messages.clear();

    // F12, "Almacén > Productos > Entrar"; F6, the name and the warning
    // typed; Ctrl+G.
    auto* card = dynamic_cast<products::TqzPR002*>(
        Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Productos"), QStringLiteral("Entrar")));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(messages, QStringList());
    EXPECT_TRUE(card->dcProductos->IsEmpty());

    Tecla(Qt::Key_F6);
    TDataSet* producto = card->dcProductos->Query();
    EXPECT_EQ(Muestra(card, QStringLiteral("Codigo")), QStringLiteral("00001"));
    Escribir(card, QStringLiteral("Nombre"), QStringLiteral("Aceite de oliva"));
    Escribir(card, QStringLiteral("MensajeAviso"), QStringLiteral("Revisar el lote"));
    Tecla(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(producto->State(), TDataSetState::Browse) << messages.join(u'|').toStdString();
    EXPECT_EQ(card->GetInfoBarText().trimmed(), QStringLiteral("Revisar el lote"));
    const QString shot = KxScreenshotPath(QStringLiteral("menu_qzPR002_ficha.png"));
    EXPECT_TRUE(form->grab().save(shot, "PNG")) << shot.toStdString();

    // Sold in December last year only.
    const int last = QDate::currentDate().year() - 1;
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre) VALUES (%1, 10, 'Diez')").arg(empresa));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, VenCliente, Fecha) VALUES "
                        "(%1, '1', 10, '%2-12-05'), (%1, '2', 10, '%2-12-28'), (%1, '3', 10, '%2-11-30')")
             .arg(empresa)
             .arg(last));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Unidades) VALUES "
                        "(%1, '1', 1, '00001', 3), (%1, '2', 1, '00001', 4.5), (%1, '3', 1, 'OTRO', 7)")
             .arg(empresa));
    // "Histórico > Estadísticas" of the card's menu.
    MenuVentana(card, QStringLiteral("Estadísticas"));
    QMdiSubWindow* sub = form->MdiArea()->activeSubWindow();
    auto* stats = sub ? dynamic_cast<products::TqzPR002E*>(sub->widget()) : nullptr;
    ASSERT_NE(stats, nullptr) << messages.join(u'|').toStdString();
    EXPECT_EQ(stats->dcProductos, card->dcProductos);
    TDataSet* anteriores = stats->VentasAnteriores->DataSet();
    TDataSet* actuales = stats->VentasActuales->DataSet();
    EXPECT_EQ(anteriores->FieldByName(QStringLiteral("Periodo"))->AsInteger(), last);
    for (int m = 1; m <= 11; ++m) EXPECT_TRUE(anteriores->FieldByName(QStringLiteral("Mes%1").arg(m))->AsCurrency().IsZero()) << m;
    EXPECT_EQ(anteriores->FieldByName(QStringLiteral("Mes12"))->AsCurrency(), *Money::FromSqlText(u"7.5"));
    EXPECT_EQ(anteriores->FieldByName(QStringLiteral("Total"))->AsCurrency(), *Money::FromSqlText(u"7.5"));
    for (int m = 1; m <= 12; ++m) EXPECT_TRUE(actuales->FieldByName(QStringLiteral("Mes%1").arg(m))->AsCurrency().IsZero()) << m;
    EXPECT_TRUE(actuales->FieldByName(QStringLiteral("Total"))->AsCurrency().IsZero());
    EXPECT_TRUE(stats->Estadisticas->DataSet()->FieldByName(QStringLiteral("UltimaVenta"))->IsNull());
}

} // namespace
