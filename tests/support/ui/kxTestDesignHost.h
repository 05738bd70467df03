// The stage of the designer-host tests (the form host of kxDesign.h and the
// report host of kxDesignReport.h): the classes a design may hold
// registered, no main window for design mode to disable, and the message
// boxes recorded and answered by the test.
#pragma once

#include "framework/data/kxMessages.h"

#include <QString>
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <vector>

// The lines of a design text, each ended by "\r\n" as the text form writes them.
QString KxDesignLines(std::initializer_list<const char*> lines);

class TkxDesignHostTest : public ::testing::Test {
protected:
    // The data controls, their design properties and the form hosts.
    static void SetUpTestSuite();

    // Every message box is kept in shown and answered by the first of
    // answers (taken), else "OK".
    void SetUp() override;
    void TearDown() override;

    TkxMessagePresenter saved;
    std::vector<TkxMessageRequest> shown;
    std::deque<int> answers;
};
