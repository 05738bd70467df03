// Unit kxModulCalendar: the calendar window, a read-only record window
// built around one month calendar (kxCalend.h), with a month caption bar
// that drops down a menu of months and years and an optional options sheet
// above. Descendants paint each day (DrawDay), act on a day (DayActivate)
// and read their data again when the month changes (MonthChanged).
#pragma once

#include "framework/windows/kxModulsDB.h"

#include <memory>

class QMenu;
class QPainter;
class QSplitter;
class TkxCalendar;
class TkxDataSheet;
class TkxViewBar;

namespace kxModulCalendar {
extern const QString PanOptionsHeightVar; // "PanOptionsHeight"
constexpr int MinOptionsHeight = 34;
// The caption of a month: the locale's long month name with its first
// letter in upper case and the rest in lower case, a blank and the year.
QString MonthCaption(const QDate& date);
} // namespace kxModulCalendar

class TkxModuleCalendar : public TkxModuleDBForm {
    Q_OBJECT
public:
    explicit TkxModuleCalendar(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleCalendar() override;

    QWidget* panOptions = nullptr;
    QWidget* panelSheet = nullptr;
    QSplitter* Splitter = nullptr;
    QWidget* panCalendar = nullptr;
    TkxDataSheet* Sheet = nullptr;
    TkxViewBar* ViewBar = nullptr;
    TkxCalendar* Calendar = nullptr;
    QMenu* CalendarMenu = nullptr;

    void ShowOptions(bool flag);
    bool OptionsVisible() const;
    int OptionsHeight() const;
    void SetOptionsHeight(int height);
    void InvalidateCalendar();

    // Hooks.
    virtual void DrawDay(QPainter* canvas, const QRect& rect, QColor& dayNumberColor, const QDate& date, int state)
    {
        (void)canvas, (void)rect, (void)dayNumberColor, (void)date, (void)state;
    }
    virtual void DayActivate(const QDate& date) { (void)date; }
    virtual void MonthChanged() {}

    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void ReloadData() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CalendarChanged();
    void BuildCalendarMenu();
};
