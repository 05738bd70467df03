// Accounts typed with a dot become sub-accounts of the company's length:
// the digits before the dot, zeros, the digits after it.
#include "masters/dmAuxiliares.h"

#include <gtest/gtest.h>

using namespace masters;

TEST(Subaccounts, ExpandedToTheLength)
{
    const struct {
        const char* typed;
        int length;
        const char* expanded;
        bool complete;
    } cases[] = {
        {"7.1", 8, "70000001", true},
        {"6.1", 8, "60000001", true},
        {"602.1", 8, "60200001", true},
        {"325.1", 8, "32500001", true},
        {"7.1", 10, "7000000001", true},
        {" 43.12 ", 8, "43000012", true},
        {"4300.0001", 8, "43000001", true},
        {"43000001", 8, "43000001", true},        // no dot: as typed
        {"4300001", 8, "4300001", false},         // too short
        {"12345.6789", 8, "12345678", true},      // reading stops at 9 characters, cut to 8
        {"43.1", 8, "43000001", true},
        {"430.12", 8, "43000012", true},
        {"57.1.2", 8, "57000012", true},          // the second dot is ignored
        {"4x3.0-1", 8, "43000001", true},         // only digits and the dot are read
        {"abc", 8, "", false},
        {".5", 8, "00000005", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString out = ExpandirSubcuenta(QString::fromLatin1(c.typed), c.length);
        EXPECT_EQ(out, QString::fromLatin1(c.expanded));
        EXPECT_EQ(IsSubcuenta(out, c.length), c.complete);
    }
}
