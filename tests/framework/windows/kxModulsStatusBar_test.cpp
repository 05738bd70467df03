// The status bar's message panel repaints when its text changes and not
// when the same text comes again (a grid's editor clears it at every change
// of its record); however many texts it shows, no queued call or timer runs
// in the middle of its caller's work.
#include "framework/windows/kxModulsStatusBar.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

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

TEST(ModuleStatusBar, ManyTextsRunNoQueuedCallOrTimerMeanwhile)
{
    QStatusBar barra;
    TkxModuleStatusBar facade;
    facade.SetStatusBar(&barra);
    barra.show();
    QApplication::processEvents();
    bool llamada = false, temporizador = false;
    QMetaObject::invokeMethod(&barra, [&] { llamada = true; }, Qt::QueuedConnection);
    QTimer::singleShot(0, &barra, [&] { temporizador = true; });
    for (int i = 0; i < 5000; ++i) facade.SetText(QString::number(i));
    EXPECT_FALSE(llamada);
    EXPECT_FALSE(temporizador);
    EXPECT_EQ(facade.GetText(), QStringLiteral("4999"));
    QApplication::processEvents();
    EXPECT_TRUE(llamada);
    EXPECT_TRUE(temporizador);
    facade.SetStatusBar(nullptr);
}

} // namespace
