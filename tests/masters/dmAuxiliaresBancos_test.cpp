// The shape of a BIC, against an independent checker: every expected answer
// below is python-stdnum's stdnum.bic.is_valid (Debian python3-stdnum 1.18).
#include "masters/dmAuxiliaresBancos.h"

#include <gtest/gtest.h>

using namespace masters;

namespace {

TEST(IsValidBIC, AgreesWithAnIndependentChecker)
{
    const std::pair<const char*, bool> cases[] = {
        {"CAIXESBBXXX", true},  {"BSCHESMM", true},      {"AGRIFRPP882", true}, {"DEUTDEFF500", true},
        {"agriFRPP", true},     {" BSCHESMM ", true},    {"AGRIFRPP8", false},  {"AGRIF2PP", false},
        {"CAIXESBBXX", false},  {"CAIXESBBXXXX", false}, {"1AIXESBB", false},   {"CAIXES_B", false},
        {"CAIXESB!XXX", false}, {"", false},
    };
    for (const auto& [bic, valid] : cases) EXPECT_EQ(IsValidBIC(QString::fromLatin1(bic)), valid) << bic;
}

} // namespace
