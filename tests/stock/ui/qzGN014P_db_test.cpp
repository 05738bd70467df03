// The warehouse picker "Almacenes" on a real database, once per backend:
// without a filter every warehouse of the company, the inactive one too,
// by code; a filter lists the active warehouses it takes, its text bound
// (a quote in it is a value, not SQL); a text the filter parser rejects is
// reported and lists nothing; "  OK  " returns the row's code.
#include "informesStockDatabase.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "products/dmAlmacenes.h"
#include "stock/ui/qzGN014P.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

class SelectorAlmacenes : public InformesStockTest {
protected:
    // The codes the picker lists with the filter given (the message of a
    // refusal instead).
    QStringList Codigos(const QString& filtro)
    {
        asked.clear();
        auto* w = dynamic_cast<TqzGN014P*>(CreateModule(QStringLiteral("TqzGN014P")));
        if (!w) return {QStringLiteral("<no window>")};
        w->Filtro = filtro;
        QStringList codigos;
        try {
            w->ShowModule();
            QApplication::processEvents();
            TDataSet* ds = w->dcAlmacenes->Query();
            if (ds->Active())
                for (ds->First(); !ds->Eof(); ds->Next()) codigos << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
        } catch (const std::exception& e) {
            codigos << QString::fromUtf8(e.what());
        }
        FreeModule(w);
        return codigos + asked;
    }
};

TEST_F(SelectorAlmacenes, TheWarehousesOfTheFilter)
{
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo) VALUES (1, 'A4', 'Cerrado', 0), "
                        "(2, 'B1', 'Otra empresa', 1)"));
    const struct {
        const char* Filtro;
        QStringList Codigos;
    } casos[] = {
        {"", {"A1", "A2", "A3", "A4"}},
        {"A1|A3", {"A1", "A3"}},
        {"A2..A4", {"A2", "A3"}},
        {"A1') OR (1=1", {}},
    };
    for (const auto& c : casos) EXPECT_EQ(Codigos(QString::fromLatin1(c.Filtro)), c.Codigos) << c.Filtro;
    // A text the parser rejects: its message, no list.
    const QStringList rechazo = Codigos(QStringLiteral("A1..A2..A3"));
    ASSERT_EQ(rechazo.size(), 1) << rechazo.join(u'|').toStdString();
    EXPECT_EQ(rechazo.first(), QStringLiteral("El intervalo no es correcto"));
}

TEST_F(SelectorAlmacenes, OkReturnsTheCode)
{
    auto* w = dynamic_cast<TqzGN014P*>(CreateModule(QStringLiteral("TqzGN014P")));
    ASSERT_NE(w, nullptr);
    w->Filtro = QStringLiteral("A2");
    w->ShowModule();
    QApplication::processEvents();
    w->OpenRecord();
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("A2"));
    FreeModule(w);
}

} // namespace
