// The main menu window: the module catalogue as a row of areas across the
// top, a drop panel with the sub-areas of the chosen area and a second one
// with the modules of the chosen sub-area. Choosing a module hands its
// catalogue entry to the main window. It remembers the last area, sub-area
// and module, and shrinks to its title bar while another window is active.
#pragma once

#include "framework/windows/kxModuls.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <functional>

class QLabel;
class QPainter;
class QFrame;
class TkxModule;
class TkxModulesCollection;

namespace app {

// Fills `rect` with `colours` bands going from `begin` to `end`: direction
// 0 top to bottom, 1 bottom to top, 2 left to right, 3 right to left. The
// pixels left over by the division of the extent into bands take the end
// colour (directions 0, 2) or the begin colour (1, 3). Fewer than 2
// colours: one fill with `begin`.
void GradientFillRect(QPainter& painter, const QRect& rect, const QColor& begin, int colours, int direction,
                      const QColor& end);

// The tooltip of a catalogue entry this version cannot open.
QString ModuleNotAvailableText();
// Whether a catalogue code opens something in this version, asked of the
// class registry at run time (so an entry opens as soon as its window's
// library registers the class): the main window's own commands (the
// "SI" codes and GN900, which it runs itself) always; any other code when
// the window class "Tqz" + code is registered. The menu shows the other
// entries disabled, and the rights editor likewise.
bool IsModuleAvailable(const QString& code);

class TMenuGrid;
class TAreaGrid;

class TMainMenuForm : public TkxModuleForm {
public:
    explicit TMainMenuForm(QObject* caller = nullptr, bool embedded = false);
    ~TMainMenuForm() override;

    // The catalogue drawn and the main window's dispatch of an entry.
    void SetCatalogue(TkxModulesCollection* catalogue) { m_catalogue = catalogue; }
    std::function<void(TkxModule*)> OnExecuteModule;
    // The main window's "Abrir Empresa..." (F5) and about box (title click).
    std::function<void()> OnOpenCompany;
    std::function<void()> OnShowAbout;
    // Closing the menu as the last window ends the program.
    std::function<void()> OnLastClosed;

    // Fills the area list and sizes the area row.
    void BuildAreas();
    // Repaints the sub-areas and rebuilds the module panel when shown.
    void Refresh();
    void RestoreHeight();
    // Both title labels show the text (company number + ". " + name).
    void SetCompanyCaption(const QString& text);
    QString CompanyCaption() const;

    // What the window shows, for the main window and the tests.
    int AreaCount() const { return m_areas.size(); }
    int CurrentArea() const { return m_areaColumn; }
    QStringList AreaCaptions() const;
    QStringList SubAreaCaptions() const;
    QStringList ModuleCaptions() const;
    bool ModulePanelShown() const;
    int ShownSubArea() const { return m_shownSubArea; }
    // Rows of the sub-area and module panels whose text is silver.
    QList<int> GreyedSubAreas() const;
    QList<int> GreyedModules() const;
    // The tooltip of a row of the sub-area and module panels (empty: none).
    QString SubAreaToolTip(int row) const;
    QString ModuleToolTip(int row) const;

    void OpenArea(int column);
    void SelectSubArea(int row);
    // Opens (or, when shown, closes) the module panel of a sub-area row.
    void OpenSubArea(int row);
    // Runs the module of a row of the module panel.
    void RunModule(int row);
    void SelectModule(int row);

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void AfterShowModule() override;
    void SaveUserSettings() override;
    void DoneModule() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TMenuGrid;
    void BuildSubAreas(int catalogueIndex);
    QList<TkxModule*> ModulesOfSubArea(int row) const;
    bool SubAreaHasAccess(int row) const;
    bool SubAreaAvailable(int row) const;
    void GrowTo(int width, int height);
    void PlaceShadows(QWidget* panel, QFrame* vertical, QFrame* horizontal);
    void SetPanelHeight(QWidget* panel, TMenuGrid* grid);
    void WindowActivated(bool active);
    void ReadPlace();

    TkxModulesCollection* m_catalogue = nullptr;
    QList<int> m_areas;                 // catalogue index of each area
    QList<TkxModule*> m_subAreas;       // of the current area, separators included
    QList<TkxModule*> m_modules;        // of the shown sub-area, visible ones
    int m_areaColumn = 0;
    int m_shownSubArea = -1;
    int m_rememberedArea = 1, m_rememberedSubArea = 1, m_rememberedModule = 0;
    int m_fullHeight = 474;
    bool m_collapsed = false;
    bool m_followsActivation = false;

    QWidget* m_top = nullptr;
    TAreaGrid* m_gridAreas = nullptr;
    QWidget* m_background = nullptr;
    QWidget* m_panSubAreas = nullptr;
    TMenuGrid* m_gridSubAreas = nullptr;
    QWidget* m_panModules = nullptr;
    TMenuGrid* m_gridModules = nullptr;
    QFrame* m_shadows[4] = {};
    QLabel* m_title = nullptr;
    QLabel* m_title2 = nullptr;
};

// The menu registry key of the window's values.
QString MainMenuRegistryKey();

} // namespace app
