// The date of a new invoice: today passes without a question; another day
// needs the restricted-area permission, then the past or future question
// with its days, No as the default answer.
#include "sales/pcFechaFactura.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

// Questions are answered by the fixture itself: each message and its default button are recorded,
// and the reply is whatever the running test has put in answer.
class FechaFactura : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        // The lambda holds this fixture's pointer, so TearDown must put the previous presenter
        // back before the fixture is destroyed. It reads answer when called, so a test can change
        // the reply between calls.
        previous = SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            defaults << r.defaultButton;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(previous);
        Session() = saved;
    }
    TkxSession saved;
    TkxMessagePresenter previous;
    QStringList asked;
    QList<int> defaults;
    int answer = mrYes;
};

TEST_F(FechaFactura, AnotherDayIsAskedInDays)
{
    const QDate hoy(2026, 3, 10);
    // The row for today replies No and still expects true, which only holds if nothing is asked.
    // From 10 March to 9 April is 21 + 9 = 30 days.
    const struct {
        QDate fecha;
        int respuesta;
        bool confirmada;
        const char* pregunta;
    } casos[] = {
        {hoy, mrNo, true, ""},
        {QDate(2026, 3, 9), mrYes, true, "¿Confirma que la fecha de la factura sea pasada (1 dias) ?"},
        {QDate(2026, 3, 9), mrNo, false, "¿Confirma que la fecha de la factura sea pasada (1 dias) ?"},
        {QDate(2026, 4, 9), mrYes, true, "¿Confirma que la fecha de la factura sea futura (30 dias) ?"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fecha.toString(Qt::ISODate).toStdString());
        asked.clear();
        defaults.clear();
        answer = c.respuesta;
        EXPECT_EQ(ConfirmarFechaFactura(c.fecha, hoy), c.confirmada);
        // Joining covers the count too: no question gives an empty text, and a second one would
        // add a bar and fail.
        EXPECT_EQ(asked.join(u'|'), QString::fromUtf8(c.pregunta));
        if (!asked.isEmpty()) {
            EXPECT_EQ(defaults, QList<int>{2});
        }
    }
}

TEST_F(FechaFactura, AnotherDayNeedsTheRestrictedAreaPermission)
{
    const QDate hoy(2026, 3, 10);
    Session().UserRestrictedAreaAccess = false;
    EXPECT_NO_THROW(ComprobarPermisoFechaFactura(hoy, hoy));
    // Stays empty if nothing is thrown, so the comparison below also fails when the date is
    // accepted.
    QString mensaje;
    try {
        ComprobarPermisoFechaFactura(QDate(2026, 3, 9), hoy);
    } catch (const std::exception& e) {
        mensaje = KxExceptionMessage(e);
    }
    EXPECT_EQ(mensaje, QStringLiteral("No tiene permiso para poner una Fecha que no se la actual."));
    Session().UserRestrictedAreaAccess = true;
    // The date refused above now passes, so the permission alone makes the difference.
    EXPECT_NO_THROW(ComprobarPermisoFechaFactura(QDate(2026, 3, 9), hoy));
}

} // namespace
