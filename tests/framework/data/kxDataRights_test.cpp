// The rights of the standard data actions, as a table: the action, the
// dataset's read-only flag, the logged-in user's delete right and the
// company of the record decide.
#include "framework/data/kxDataRights.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"

#include <gtest/gtest.h>

namespace {

using A = TkxDataAction;

// Each row rebuilds the session flags and a fresh dataset, then asks twice: DataActionRefusal must
// return an empty text exactly when the row allows the action, and for a refused row
// CheckDataAction must also throw.
TEST(DataRights, EachActionFollowsTheUserAndTheCompany)
{
    struct Case {
        const char* name;
        A action;
        bool loggedIn, canDelete, readOnly;
        int company;
        bool allowed;
    };
    // Neighbouring rows differ in one input, so a failure points at one rule. Cancel passes with
    // no delete right, a read-only dataset and denied company 2 all at once. Before a login the
    // missing delete right and company 2 are ignored, yet the read-only flag still refuses.
    const Case cases[] = {
        {"delete with the right", A::Delete, true, true, false, 1, true},
        {"delete without the right", A::Delete, true, false, false, 1, false},
        {"new without the delete right", A::New, true, false, false, 1, true},
        {"edit of a read-only dataset", A::Edit, true, true, true, 1, false},
        {"post to a read-only dataset", A::Post, true, true, true, 1, false},
        {"refresh of a read-only dataset", A::Refresh, true, true, true, 1, true},
        {"edit in a denied company", A::Edit, true, true, false, 2, false},
        {"navigate in a denied company", A::Navigate, true, true, false, 2, false},
        {"print in a denied company", A::Print, true, true, false, 2, false},
        {"edit in an allowed company", A::Edit, true, true, false, 3, true},
        {"cancel in a denied company", A::Cancel, true, false, true, 2, true},
        {"no company (a shared table)", A::Delete, true, true, false, -1, true},
        {"before a login: no user rights", A::Delete, false, false, false, 2, true},
        {"before a login: read-only holds", A::Delete, false, true, true, 1, false},
    };
    // The session is shared state that the test overwrites. A failed EXPECT does not end the test,
    // so the restoring lines at the end still run.
    const TkxSession saved = Session();
    // Only company 2 is denied, so the rows with 1, 3 and -1 pass this check.
    SetCompanyRightCheck([](int company) { return company != 2; });
    // The open company is an allowed one, so a refusal in the rows of company 2 can only come from
    // the record's company.
    Session().CurrentCompany = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session().UserLoggedIn = c.loggedIn;
        Session().UserCanDelete = c.canDelete;
        TDataSet ds;
        ds.SetReadOnly(c.readOnly);
        const QString refusal = DataActionRefusal(c.action, &ds, c.company);
        EXPECT_EQ(refusal.isEmpty(), c.allowed);
        if (!c.allowed) {
            // The text is the same whichever rule refuses.
            EXPECT_EQ(refusal, QStringLiteral("No tiene permiso para realizar esta acción"));
            EXPECT_THROW(CheckDataAction(c.action, &ds, c.company), EkxException);
        }
    }
    // An empty function replaces the check, so that company 2 is not denied in tests that run
    // later.
    SetCompanyRightCheck({});
    Session() = saved;
}

// The rights of an administration tool: its window's rights, each with the
// refusal the window shows; the company check applies to every company the
// tool works on, the open one too.
TEST(DataRights, ToolsAskTheRightsOfTheirWindow)
{
    struct Case {
        const char* name;
        // The braces in the rows give, in order, whether an administrator is needed, whether the
        // restricted area permission is needed, and the companies the tool works on.
        TkxToolRights rights;
        bool loggedIn, admin, restricted;
        QString refusal; // empty: allowed
    };
    const QString none = QStringLiteral("No tiene permiso para realizar esta acción");
    const QString restricted = QStringLiteral("El usuario eva no tiene activado el permiso para acceder en areas restringidas");
    // The row "both, a plain user" breaks two rules and expects the administrator's text, which
    // fixes the order of the checks. In {1, 2} the first company passes and the second refuses, so
    // the check must go through the whole list.
    const Case cases[] = {
        {"administrator's tool, a plain user", {true, false, {}}, true, false, true, none},
        {"administrator's tool, an administrator", {true, false, {}}, true, true, false, QString()},
        {"restricted tool, without the permission", {false, true, {}}, true, true, false, restricted},
        {"restricted tool, with it", {false, true, {}}, true, false, true, QString()},
        {"both, a plain user: the administrator's refusal first", {true, true, {}}, true, false, false, none},
        {"a denied company", {false, false, {1, 2}}, true, false, false, none},
        {"the open company, denied", {false, false, {2}}, true, true, true, none},
        {"allowed companies", {true, true, {1, 3}}, true, true, true, QString()},
        {"before a login everything passes", {true, true, {2}}, false, false, false, QString()},
    };
    const TkxSession saved = Session();
    SetCompanyRightCheck([](int company) { return company != 2; });
    // The open company is the denied one, yet rows with no companies or with {1, 3} pass: it
    // counts only when the tool lists it.
    Session().CurrentCompany = 2;
    // The refusal for restricted areas contains this login, so it must match the name in the
    // expected text.
    Session().CurrentUserLogin = QStringLiteral("eva");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session().UserLoggedIn = c.loggedIn;
        Session().CurrentUserGroup = c.admin ? QStringLiteral("Admin") : QStringLiteral("Ventas");
        Session().UserRestrictedAreaAccess = c.restricted;
        QString refusal;
        // When nothing is thrown the text stays empty, which is how the table marks an allowed
        // row.
        try {
            CheckToolRights(c.rights);
        } catch (const EkxBase& e) {
            refusal = e.Message();
        }
        EXPECT_EQ(refusal, c.refusal);
    }
    SetCompanyRightCheck({});
    Session() = saved;
}

// The wording has three forms: no lines, one line, and several lines with their number put into
// the text, as in "sus 12 líneas".
TEST(DataRights, DeleteHeaderQuestionByNumberOfLines)
{
    const std::pair<int, const char*> cases[] = {
        {0, "¿Borrar la Cabecera?"},
        {1, "¿Borrar Cabecera y Línea?\r\n\r\nATENCIÓN: Si confirma la orden borrará la cabecera con su línea."},
        {12, "¿Borrar Cabecera y Líneas?\r\n\r\nATENCIÓN: Si confirma la orden borrará la cabecera con sus 12 líneas."},
    };
    for (const auto& [lines, expected] : cases) {
        QString text;
        GetDeleteHeaderMessage(lines, text);
        EXPECT_EQ(text, QString::fromUtf8(expected)) << lines;
    }
}

} // namespace
