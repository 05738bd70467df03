/*
 * Joins lines of design text, registers the design classes once per suite, and around each test
 * swaps the message presenter for one that records requests and answers from a queue.
 */
#include "support/ui/kxTestDesignHost.h"

#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDesign.h"
#include "framework/windows/kxDesignControls.h"

QString KxDesignLines(std::initializer_list<const char*> lines)
{
    QString text;
    for (const char* l : lines) text += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return text;
}

void TkxDesignHostTest::SetUpTestSuite()
{
    RegisterDataControlClasses();
    RegisterControlDesignProperties();
    RegisterDesignClasses();
    TkxDesignHost::SetMainWindowSource([] { return nullptr; });
}

void TkxDesignHostTest::SetUp()
{
    saved = SetMessagePresenter([this](const TkxMessageRequest& r) {
        shown.push_back(r);
        if (answers.empty()) return mrOk;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    });
}

// The installed presenter captures this, so it must not stay in place once the fixture is gone.
void TkxDesignHostTest::TearDown() { SetMessagePresenter(saved); }
