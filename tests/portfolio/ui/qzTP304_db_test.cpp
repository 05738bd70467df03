// The cash form of the point of sale over the desks' default payment
// methods: the amount to collect and the cash line that starts with it,
// what is missing and the change as amounts are typed, when "Aceptar" is
// taken, the six payment lines it gives (the change left out of the cash);
// a picture of the form.
#include "portfolio/dmCajas.h"
#include "portfolio/ui/qzTP304.h"
#include "portfolioWindowsFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace portfolio;

namespace {

// Each test has the form built with the payment methods read once in SetUp and an amount, types
// into its lines as a user would, and reads back the labels, the button and the payments. Expected
// amounts are written in two notations: with a point where they become Money, with a comma where
// they are typed or shown. The form works out its figures again as each text changes, so the
// checks follow the typing directly.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

class FormularioCaja : public PortfolioWindows {
protected:
    void SetUp() override
    {
        PortfolioWindows::SetUp();
        // The base SetUp has to run first, as this needs its connection. The component lasts only
        // until SetUp ends, so the list is kept in the fixture.
        std::unique_ptr<TdcCajasFormasPago> dc(CreateDataComponent<TdcCajasFormasPago>(nullptr, conn.get()));
        formas = dc->FormasPago();
    }
    TqzTP304* Crear(Money importe)
    {
        // A module of another class gives null here, which the tests assert against before using
        // the form.
        auto* w = dynamic_cast<TqzTP304*>(CreateModule(QStringLiteral("TqzTP304")));
        if (w) w->Inicializar(QStringLiteral("Caja: TIENDA"), formas, importe);
        return w;
    }
    static QString Texto(const QWidget* w, const char* name)
    {
        return w->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    static QStringList Lineas(const QList<TcxRegistroCajaPago>& pagos)
    {
        QStringList lineas;
        // A line without a payment method comes out as "=0,00".
        for (const TcxRegistroCajaPago& p : pagos) lineas << p.FormaPago + u'=' + p.Importe.Format(2);
        return lineas;
    }

    QList<TFormaPagoCaja> formas;
};

TEST_F(FormularioCaja, CashStartsWithTheAmountAndCashBeyondItIsTheChange)
{
    auto* w = Crear(M("100.50"));
    ASSERT_NE(w, nullptr);
    w->ShowModule();
    // A widget counts as visible only once its window is shown, so the check that the fifth line
    // is hidden would prove nothing before this.
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Caja: TIENDA"));
    // The methods by kind: cash, card, cheque, credit.
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblFormaPago1"))->text(), QStringLiteral("DINERO EN EFECTIVO"));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblFormaPago4"))->text(), QStringLiteral("CREDITO"));
    EXPECT_FALSE(w->findChild<QLineEdit*>(QStringLiteral("edtImporte5"))->isVisible());
    EXPECT_EQ(Texto(w, "lblImporte"), QStringLiteral("100,50"));
    EXPECT_EQ(w->EditImporte(0)->text(), QStringLiteral("100,50"));
    EXPECT_TRUE(w->BotonAceptar()->isEnabled());

    w->EditImporte(0)->setText(QStringLiteral("120"));
    EXPECT_EQ(Texto(w, "lblEntregado"), QStringLiteral("120,00"));
    EXPECT_EQ(Texto(w, "lblPendiente"), QStringLiteral("0,00"));
    EXPECT_EQ(Texto(w, "lblCambio"), QStringLiteral("19,50"));
    EXPECT_TRUE(w->BotonAceptar()->isEnabled());
    Screenshot(QStringLiteral("qzTP304"));
    // The cash given is 120 less the 19,50 of change.
    EXPECT_EQ(Lineas(w->Pagos()), (QStringList{"EFECTIVO=100,50", "TARJETA=0,00", "CHEQUE=0,00", "CREDITO=0,00", "=0,00",
                                               "=0,00"}));
    w->BotonAceptar()->click();
    EXPECT_EQ(w->ModalResult(), mrOk);
}

TEST_F(FormularioCaja, AcceptedOnlyWhenTheLinesCoverTheAmountOrCashGivesChange)
{
    struct TCaso {
        const char* nombre;
        const char* importe;
        QStringList lineas; // cash, card, cheque, credit
        bool acepta;
        const char* pendiente;
        const char* cambio;
        QStringList pagos; // the first four lines given
    };
    // In "change from the cash only", 10 + 95 is 4,50 over, so the cash becomes 5,50. With 2 + 103
    // the excess is also 4,50 but the cash is only 2, so it is refused. 110,50 - 10 matches the
    // amount exactly and is still refused for its sign.
    const TCaso casos[] = {
        {"short", "100.50", {"50", "30", "", ""}, false, "20,50", "0,00", {}},
        {"exact with credit", "100.50", {"30", "50", "", "20,50"}, true, "0,00", "0,00",
         {"EFECTIVO=30,00", "TARJETA=50,00", "CHEQUE=0,00", "CREDITO=20,50"}},
        {"card beyond the amount", "100.50", {"", "120", "", ""}, false, "0,00", "0,00", {}},
        {"change from the cash only", "100.50", {"10", "95", "", ""}, true, "0,00", "4,50",
         {"EFECTIVO=5,50", "TARJETA=95,00", "CHEQUE=0,00", "CREDITO=0,00"}},
        {"more change than cash", "100.50", {"2", "103", "", ""}, false, "0,00", "0,00", {}},
        {"a line that is no amount", "100.50", {"100,50", "x", "", ""}, false, "0,00", "0,00", {}},
        {"a line of the other sign", "100.50", {"110,50", "-10", "", ""}, false, "0,00", "0,00", {}},
        {"a refund with change", "-20", {"-25", "", "", ""}, true, "0,00", "-5,00",
         {"EFECTIVO=-20,00", "TARJETA=0,00", "CHEQUE=0,00", "CREDITO=0,00"}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto* w = Crear(M(c.importe));
        ASSERT_NE(w, nullptr);
        // Blank texts are set too, because the cash line starts with the whole amount.
        for (int i = 0; i < 4; ++i) w->EditImporte(i)->setText(c.lineas[i]);
        EXPECT_EQ(w->BotonAceptar()->isEnabled(), c.acepta);
        EXPECT_EQ(Texto(w, "lblPendiente"), QString::fromLatin1(c.pendiente));
        EXPECT_EQ(Texto(w, "lblCambio"), QString::fromLatin1(c.cambio));
        // Called directly, not through the button, so the refusal is checked even when the button
        // is disabled.
        w->Aceptar();
        EXPECT_EQ(w->ModalResult(), c.acepta ? mrOk : mrNone);
        if (c.acepta) EXPECT_EQ(Lineas(w->Pagos()).mid(0, 4), c.pagos);
        FreeModule(w);
    }
}

} // namespace
