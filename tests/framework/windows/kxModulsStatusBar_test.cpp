// The status bar's message panel repaints when its text changes and not
// when the same text comes again (a grid's editor clears it at every change
// of its record).
#include "framework/windows/kxModulsStatusBar.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

class TContarPintadas : public QObject {
public:
    int Pintadas = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++Pintadas;
        return false;
    }
};

TEST(ModuleStatusBar, TheSameTextAgainRepaintsNothing)
{
    QStatusBar barra;
    barra.resize(400, 24);
    TkxModuleStatusBar facade;
    facade.SetStatusBar(&barra);
    barra.show();
    QApplication::processEvents();
    auto* panel = barra.findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    ASSERT_NE(panel, nullptr);
    TContarPintadas contar;
    panel->installEventFilter(&contar);
    const struct {
        const char* texto;
        bool pinta;
    } pasos[] = {{"Leyendo", true}, {"Leyendo", false}, {"", true}, {"", false}, {"", false}, {"Otro", true}};
    for (const auto& p : pasos) {
        const int antes = contar.Pintadas;
        facade.SetText(QString::fromLatin1(p.texto));
        EXPECT_EQ(contar.Pintadas > antes, p.pinta) << p.texto;
        EXPECT_EQ(panel->text(), QString::fromLatin1(p.texto));
        EXPECT_EQ(facade.GetText(), QString::fromLatin1(p.texto));
    }
    facade.SetStatusBar(nullptr);
}

} // namespace
