// The masters' window stage with the tables of the reports (the e-mail
// texts) besides and every question answered in turn.
#pragma once

#include "mastersWindowsFixture.h"

#include "framework/reports/kxReportsSchema.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"

class BankWindows : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, FrameworkReportsTables());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" BankWindows"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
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

    QList<int> answers;
};
