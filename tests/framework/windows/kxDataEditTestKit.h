// Helpers shared by the tests of the data edit and the grid cell editor: key
// tables, the messages a test collects, an in-memory lookup list of codes,
// and the answers of a lookup window and of the calendar.
#pragma once

#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxControlsTestKit.h"
#include "framework/windows/kxModuls.h"
#include "framework/windows/kxPickDate.h"

#include <QCalendarWidget>
#include <gtest/gtest.h>

#include <utility>

namespace kxtest {

// A row of a key table: key, modifiers, context, decision.
template <class Context, class Action>
struct KeyCase {
    int key;
    Qt::KeyboardModifiers mods;
    const Context& context;
    Action action;
};

// Each row's decision is the one decide takes (decide(key, modifiers, context)).
template <class Cases, class Decide>
void ExpectKeyTable(const Cases& cases, Decide decide)
{
    int row = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(int(decide(c.key, c.mods, c.context)), int(c.action)) << "row " << row;
        ++row;
    }
}

// The messages shown while it lives, collected (each answered OK) instead of
// shown; the presenter before is restored after.
struct MessageCapture {
    MessageCapture()
    {
        saved = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return mrOk;
        });
    }
    ~MessageCapture() { SetMessagePresenter(saved); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList messages;
    TkxMessagePresenter saved;
};

// A lookup list of codes (Codigo) and, when named, their names (Nombre),
// filled with its rows on every drop-down.
class TCodeList : public TkxLookUpList {
public:
    TCodeList(QObject* owner, QList<std::pair<int, QString>> rows, bool named)
        : TkxLookUpList(owner), m_rows(std::move(rows))
    {
        code = new TIntegerField(&ds);
        code->SetFieldName(QStringLiteral("Codigo"));
        if (named) code->SetDisplayWidth(5);
        code->SetDataSet(&ds);
        if (named) {
            name = new TStringField(&ds);
            name->SetFieldName(QStringLiteral("Nombre"));
            name->SetDisplayWidth(20);
            name->SetDataSet(&ds);
        }
    }
    void InitList() override
    {
        TkxLookUpList::InitList();
        SetListDataSet(&ds);
        SetKeyFieldName(QStringLiteral("Codigo"));
        SetListFieldNames(name ? QStringLiteral("Codigo;Nombre") : QStringLiteral("Codigo"));
    }
    void RefreshList() override
    {
        ds.Close();
        ds.Open();
        for (const auto& [c, n] : m_rows) {
            ds.Append();
            code->SetValue(c);
            if (name) name->SetAsString(n);
            ds.Post();
        }
    }
    TDataSet ds;
    TField* code = nullptr;
    TField* name = nullptr;

private:
    QList<std::pair<int, QString>> m_rows;
};

// A lookup window answers OK with result as soon as it has shown.
inline void AnswerLookupLater(TkxModuleForm* window, const Variant& result)
{
    QMetaObject::invokeMethod(
        window,
        [window, result] {
            window->Link().ResultValue = result;
            window->SetModalResult(mrOk);
        },
        Qt::QueuedConnection);
}

// The next modal dialog is the calendar: the date it shows goes to *shown,
// then it picks pick and closes with OK, or closes with Cancel when pick is
// not a valid date.
inline std::shared_ptr<bool> AnswerCalendar(QDate* shown, QDate pick, QObject* context)
{
    return AnswerNextModal(
        [shown, pick](QWidget* w) {
            auto* dialog = qobject_cast<TkxPickDateForm*>(w);
            ASSERT_NE(dialog, nullptr);
            *shown = dialog->Date();
            if (pick.isValid()) {
                dialog->MonthCalendar()->setSelectedDate(pick);
                dialog->accept();
            } else {
                dialog->reject();
            }
        },
        context);
}

} // namespace kxtest
