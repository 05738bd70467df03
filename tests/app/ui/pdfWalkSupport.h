// A walk whose page reports are written as PDF to one file: the name the
// user gives in the save dialog of a PDF is `pdf`, and nothing opens the
// file afterwards.
#pragma once

#include "app/ui/menuWalkTestSupport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

#include <QTemporaryDir>

class KxPdfMenuWalk : public KxDatedMenuWalk {
protected:
    KxPdfMenuWalk(const QDateTime& now, const char* fichero)
        : KxDatedMenuWalk(now), pdf(salidaPdf.filePath(QString::fromLatin1(fichero)))
    {
    }
    void SetUp() override
    {
        KxDatedMenuWalk::SetUp();
        savedHooks = QueryPageReportHooks();
        QueryPageReportHooks().AskPDFFileName = [this](QString& file) {
            file = pdf;
            return true;
        };
        QueryPageReportHooks().OpenFile = [](const QString&) {};
    }
    void TearDown() override
    {
        QueryPageReportHooks() = savedHooks;
        KxDatedMenuWalk::TearDown();
    }
    TkxQueryPageReportHooks savedHooks;
    QTemporaryDir salidaPdf;
    QString pdf;
};
