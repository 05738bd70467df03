// The access-rights editor: the module catalogue laid out as the main menu
// lays it out (areas across the top, the sub-areas of the chosen area in a
// panel under it, the modules of the chosen sub-area in a second panel),
// with a tick in front of every sub-area and module. Its position is kept
// under MenuAccessRegistryKey(). It works on its own
// copy of the catalogue and knows nothing of the database: the groups
// window fills the copy's access bytes, shows the editor modally and, when
// it closes with OK, saves the ticked entries.
#pragma once

#include "framework/windows/kxModuls.h"

#include <QList>
#include <QStringList>
#include <memory>

class QTableWidget;
class QFrame;
class TkxModule;
class TkxModulesCollection;

namespace app {

// "\Software\VAVAZ\ZIZIZUVI\Modulos\TMenuAccess".
QString MenuAccessRegistryKey();

class TMenuAccess : public TkxModuleForm {
    Q_OBJECT
public:
    explicit TMenuAccess(QObject* caller = nullptr, bool embedded = false);
    ~TMenuAccess() override;

    // Clears the copy and adds every entry of the catalogue (level, code,
    // caption, restricted flag); access bytes start at 0.
    void LoadCatalogue(const TkxModulesCollection& catalogue);
    // Fills the areas row from the copy and sizes the grids.
    void BuildAreas();
    // The full copy, in catalogue order: the caller sets the access bytes of
    // what the group may open before showing the window, and reads them
    // after it closed with OK.
    TkxModulesCollection& Catalogue() const;
    // Set by every change of an access byte.
    bool Changed() const { return m_changed; }
    // Closing with changes asks "¿Desea guardar los cambios efectuados?":
    // true once it was answered Yes. Without changes it is never asked.
    bool Accepted() const { return m_accepted; }

    // What the window shows (captions without their "&" marks).
    QStringList AreaCaptions() const;
    QStringList SubAreaCaptions() const;
    QStringList ModuleCaptions() const;
    int CurrentArea() const { return m_area; }
    // The sub-area row whose module list is open, or -1.
    int ShownSubArea() const { return m_shownSubArea; }
    bool ModuleListShown() const;
    bool SubAreaTicked(int row) const;
    bool ModuleTicked(int row) const;
    // Rows drawn in silver without a tick box (restricted entries).
    QList<int> LockedModules() const;
    // Rows of entries whose window this version lacks (IsModuleAvailable):
    // disabled, with the tooltip "No disponible en esta versión"; their
    // access byte is kept as loaded and cannot be changed.
    QList<int> UnavailableModules() const;
    // Whether some module of a sub-area row opens in this version; a
    // sub-area without any is disabled likewise and does not open.
    bool SubAreaAvailable(int row) const;
    int SubAreaRow() const;
    int ModuleRow() const;

    // Chooses an area column: closes the module list and fills the
    // sub-areas.
    void ChooseArea(int column);
    // Opens the module list of a sub-area row, or closes it when it is the
    // one open.
    void OpenSubArea(int row);
    // The tick of a sub-area row: every module of it that is neither
    // restricted nor a separator takes the opposite of the sub-area's
    // tick; then its module list opens.
    void TickSubArea(int row);
    // Flips a module row's access byte, unless it has no code or is
    // restricted.
    void FlipModule(int row);
    // Closes the module list; the focus goes back to the sub-areas.
    void CloseModuleList();

    void AfterShowModule() override;
    void SaveUserSettings() override;
    bool CloseQuery() override;
    // Where the first show puts the window: the remembered position, else
    // its content's size kept inside the main window's client area
    // (`client`), moved 20 pixels right and down for each other editor open
    // in its normal state. A remembered size too small for the content
    // grows to hold it.
    void PlaceWindow(const QSize& client);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillSubAreas();
    void FillModules();
    void PaintAreas();
    void PaintLists();
    void PlaceSubPanel();
    void PlaceModulePanel();
    // The window's size grown from `size` to hold the panels, and the
    // window enlarged to it when they need more room than it gives.
    QSize SizeForContent(const QSize& size) const;
    void GrowToContent();
    void MoveRow(QTableWidget* grid, const QList<int>& entries, int step);
    bool IsSeparator(int entry) const;
    QList<int> ModulesOf(int subAreaEntry) const;
    void SetChanged();

    std::unique_ptr<TkxModulesCollection> m_full;
    QList<int> m_areas;     // entry of each area column
    QList<int> m_subAreas;  // entries of the chosen area's sub-areas
    QList<int> m_modules;   // entries of the shown sub-area's modules
    int m_area = -1;
    int m_shownSubArea = -1;
    bool m_changed = false;
    bool m_firstShow = true;
    bool m_asked = false;
    bool m_accepted = false;

    QWidget* m_background = nullptr;
    QTableWidget* m_gridAreas = nullptr;
    QFrame* m_panSubAreas = nullptr;
    QTableWidget* m_gridSubAreas = nullptr;
    QFrame* m_panModules = nullptr;
    QTableWidget* m_gridModules = nullptr;
};

} // namespace app
