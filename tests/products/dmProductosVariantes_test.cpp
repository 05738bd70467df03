// The variant key of a combination of values: joined with ":" leaving out
// empty values, and cut back into its three values.
#include "products/dmProductosVariantes.h"

#include <gtest/gtest.h>

using namespace products;

namespace {

TEST(ClaveVariante, JoinLeavesNoEmptyPart)
{
    struct Case {
        const char* v1;
        const char* v2;
        const char* v3;
        const char* key;
    };
    const Case cases[] = {
        {"S", "", "", "S"},
        {"S", "Azul", "", "S:Azul"},
        {"75", "B", "Negro", "75:B:Negro"},
        {"M", "", "Rojo", "M:Rojo"}, // the empty second value leaves no empty part
        {"", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinAtributosVariante(QString::fromLatin1(c.v1), QString::fromLatin1(c.v2), QString::fromLatin1(c.v3)),
                  QString::fromLatin1(c.key))
            << c.key;
}

TEST(ClaveVariante, SplitTakesAValueOnlyAfterAFilledOne)
{
    struct Case {
        const char* key;
        std::array<const char*, 3> values;
    };
    const Case cases[] = {
        {"75:B:Negro", {"75", "B", "Negro"}},
        {"M", {"M", "", ""}},
        {":B:Negro", {"", "", ""}}, // nothing before the first colon
        {" S : Azul ", {"S", "Azul", ""}},
        {"S::Negro", {"S", "", ""}},
        {"S:Azul:Negro:Extra", {"S", "Azul", "Negro"}},
        {"", {"", "", ""}},
    };
    for (const Case& c : cases) {
        const std::array<QString, 3> got = SplitClaveVariante(QString::fromLatin1(c.key));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], QString::fromLatin1(c.values[i])) << c.key << " value " << i + 1;
    }
}

} // namespace
