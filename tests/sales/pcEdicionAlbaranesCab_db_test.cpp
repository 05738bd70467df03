// The delivery-note editing component's frame and header rules, once per
// backend, driven as the window drives it (set a field, post, cancel)
// without a display; the questions are answered from a script.
#include "sales/pcEdicionAlbaranesVentas.h"

#include "framework/data/kxMemData.h"
#include "sales/dmAlbaranesVentas.h"
#include "support/kxTestQuestions.h"

#include "albaranesDbTest.h"

using namespace sales;

namespace {

class EdicionAlbaranCab : public AlbaranesDbTest {
protected:
    std::unique_ptr<TpcEdicionAlbaranesVentas> Componente()
    {
        return std::make_unique<TpcEdicionAlbaranesVentas>(nullptr, conn.get());
    }
};

TEST_F(EdicionAlbaranCab, TheCompanyForNotesIsReady)
{
    NuevoAlbaran("00001", 1);
    NuevaLinea("00001", 10000, "P21", "2", "10", "20");
    EXPECT_EQ(Texto(Lineas(QStringLiteral("00001"))), "10000|P21|2|10|20|G21|21|0");
    auto c = Componente();
    EXPECT_EQ(c->Caja(), QStringLiteral("CENTRAL"));
}

} // namespace
