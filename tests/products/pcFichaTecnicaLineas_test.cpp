// The rules of a technical sheet's section lines without a database: the
// positions after a delete, a move and a text insert (applied to the list
// the way the grid writes them, checking that no position repeats between
// writes), the nutrition captions, the styles of EstiloTexto, the paragraph
// of a text group and the copies of a print.
#include "products/pcFichaTecnicaLineas.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace products;

namespace {

// Applies the writes one by one, as the grid posts them; every intermediate
// state must keep the positions distinct (the key of the lines).
QList<int> Apply(QList<int> positions, const QList<TCambioPosicion>& writes)
{
    for (const TCambioPosicion& w : writes) {
        positions[w.Indice] = w.Posicion;
        EXPECT_EQ(QSet<int>(positions.begin(), positions.end()).size(), positions.size()) << "repeated position";
    }
    return positions;
}

TEST(FichaTecnicaLineas, RenumberAndMove)
{
    // Lines are identified by their index; the expected list is the
    // positions of the lines at their original indexes after the writes.
    struct Case {
        const char* Name;
        QList<int> Positions;
        int Index;
        int Direction;
        int Step;
        QList<int> Expected;
    } cases[] = {
        {"after deleting the second of three", {1, 3}, 0, 0, 1, {1, 2}},
        {"nutrition steps of ten", {10, 15, 40}, 0, 0, 10, {10, 20, 30}},
        {"second line up", {1, 2, 3}, 1, -1, 1, {2, 1, 3}},
        {"second line down", {1, 2, 3}, 1, +1, 1, {1, 3, 2}},
        {"first line up: only renumbered", {2, 5, 9}, 0, -1, 1, {1, 2, 3}},
        {"last line down: only renumbered", {2, 5, 9}, 2, +1, 1, {1, 2, 3}},
        {"gaps closed before the move", {4, 7, 9}, 2, -1, 1, {1, 3, 2}},
        {"nutrition down", {10, 20, 30}, 0, +1, 10, {20, 10, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Apply(c.Positions, PlanRenumerarLineas(c.Positions, c.Index, c.Direction, c.Step)), c.Expected);
    }
    // The swap passes through the negated position of the moved line.
    const QList<TCambioPosicion> swap = PlanRenumerarLineas({1, 2, 3}, 1, -1, 1);
    const QList<TCambioPosicion> expected = {{1, -2}, {0, 2}, {1, 1}};
    EXPECT_EQ(swap, expected);
    EXPECT_TRUE(PlanRenumerarLineas({1, 2, 3}, 0, 0, 1).isEmpty());
}

TEST(FichaTecnicaLineas, InsertText)
{
    // On the second of three lines: the new line takes 2, the others 1, 3, 4.
    int nueva = 0;
    const QList<int> three = {1, 2, 3};
    EXPECT_EQ(Apply(three, PlanInsertarTexto(three, 1, nueva)), (QList<int>{1, 3, 4}));
    EXPECT_EQ(nueva, 2);
    // On the first: everything shifts.
    EXPECT_EQ(Apply(three, PlanInsertarTexto(three, 0, nueva)), (QList<int>{2, 3, 4}));
    EXPECT_EQ(nueva, 1);
    // Nothing to shift.
    EXPECT_TRUE(PlanInsertarTexto({}, 0, nueva).isEmpty());
    EXPECT_EQ(nueva, -1);
}

TEST(FichaTecnicaLineas, NutritionCaptions)
{
    const TCaptionsNutricion c = CaptionsNutricion(100, QStringLiteral("ml"), 200);
    EXPECT_EQ(c.Valor, QStringLiteral("100 ml"));
    EXPECT_EQ(c.IR, QStringLiteral("% I.R. (100 ml)"));
    EXPECT_EQ(c.ValorRacion, QStringLiteral("200 ml"));
    EXPECT_EQ(c.IRRacion, QStringLiteral("% I.R. Ración (200 ml)"));
    const TCaptionsNutricion g = CaptionsNutricion(250, QStringLiteral("g"), 30);
    EXPECT_EQ(g.Valor, QStringLiteral("250 g"));
    EXPECT_EQ(g.IRRacion, QStringLiteral("% I.R. Ración (30 g)"));
}

TEST(FichaTecnicaLineas, TextStyles)
{
    struct Case {
        int Estilo;
        TEstiloTexto Expected; // bold, underline, italic
    } cases[] = {
        {0, {false, false, false}}, {1, {true, false, false}}, {2, {false, true, false}},
        {3, {false, false, true}},  {4, {true, true, false}},  {5, {true, false, true}},
        {6, {false, true, true}},   {7, {true, true, true}},   {8, {false, false, false}},
        {-1, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Estilo);
        EXPECT_EQ(EstiloDeTexto(c.Estilo), c.Expected);
    }
}

TEST(FichaTecnicaLineas, Paragraph)
{
    // Two ingredient lines, the first bold and the second plain: the first
    // text bold, a plain ", ", the second plain.
    const QList<TTramoParrafo> two =
        TramosParrafo({{QStringLiteral("Agua"), 1}, {QStringLiteral("Sal"), 0}});
    const QList<TTramoParrafo> expected = {
        {QStringLiteral("Agua"), {true, false, false}},
        {QStringLiteral(", "), {}},
        {QStringLiteral("Sal"), {}},
    };
    EXPECT_EQ(two, expected);
    // Each line translated; the separator between lines stays plain even
    // between two styled lines.
    const auto traducir = [](const QString& t) { return t == QStringLiteral("Agua:") ? QStringLiteral("Water:") : t; };
    const QList<TTramoParrafo> styled =
        TramosParrafo({{QStringLiteral("Agua:"), 3}, {QStringLiteral("Sal"), 3}}, traducir);
    ASSERT_EQ(styled.size(), 3);
    EXPECT_EQ(styled[0].Texto, QStringLiteral("Water:"));
    EXPECT_EQ(styled[1], (TTramoParrafo{QStringLiteral(", "), {}}));
    EXPECT_TRUE(styled[2].Estilo.Cursiva);
    EXPECT_TRUE(TramosParrafo({}).isEmpty());
}

TEST(FichaTecnicaLineas, Copies)
{
    struct Case {
        int Copias;
        int Expected;
    } cases[] = {{0, 1}, {101, 1}, {-3, 1}, {1, 1}, {2, 2}, {100, 100}};
    for (const Case& c : cases) EXPECT_EQ(CopiasFichaTecnica(c.Copias), c.Expected) << c.Copias;
}

} // namespace
