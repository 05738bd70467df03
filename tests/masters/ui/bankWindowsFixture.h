// The masters' window stage with the payment methods and bill types of the
// portfolio library besides (their tables, data components and lists) and
// the tables of the reports (the e-mail texts).
#pragma once

#include "mastersWindowsFixture.h"

#include "portfolio/portfolioLibrary.h"
#include "portfolio/portfolioSchema.h"

#include "framework/reports/kxReportsSchema.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"

#include <QAction>

class BankWindows : public MastersWindows {
protected:
    void SetUp() override
    {
        MastersWindows::SetUp();
        CreateTables(*conn, FrameworkReportsTables());
        CreateTables(*conn, portfolio::PortfolioTables());
        RegisterLibraries({&portfolio::Library()});
        // Every question is answered by `answers` in turn (No when none is left).
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            return answers.isEmpty() ? mrNo : answers.takeFirst();
        });
    }
    // A window created by class name, given a link value, then shown.
    template <class W>
    W* OpenWithLink(const QString& className, const Variant& link)
    {
        auto* w = dynamic_cast<W*>(CreateModule(className));
        if (!w) return nullptr;
        w->Link().InputValue = link;
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // The main window's data command (actDataSetInsert, actDataSetPost,
    // actDataSetDelete ...) on the active window.
    void Command(const char* action)
    {
        QAction* a = main->Action(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
        QApplication::processEvents();
    }
    static QStringList Column(TDataSet* ds, const char* field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QString::fromLatin1(field))->AsString();
        return out;
    }

    QList<int> answers;
};
