// The library framework_reports_ui as the program registers it: the page
// writer of printed and PDF line reports, the progress window and the
// dialogs the line-report engine asks for.
#pragma once

#include "framework/data/kxLibrary.h"

const TkxLibrary& FrameworkReportsUiLibrary();
