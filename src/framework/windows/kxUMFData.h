// Unit kxUMFData: the record and document window. A data window whose body
// is a stored design (_Modules: the window's class, "Form", type 1) read
// with the designer hosts: the controls that show and edit the record come
// from the design, bound by name to the window's datasets. A window without
// a stored design shows a standard design built from its main dataset's
// fields. A user with the design right redesigns the window, imports and
// exports its design; module windows named in the design's dock panels open
// inside it.
#pragma once

#include "framework/windows/kxModulsDB.h"

#include <QList>
#include <QPixmap>
#include <QPointer>

class QTabWidget;
class TkxDCFormStore;
class TkxDesignDBForm;
class TkxGridPanel;

namespace kxUMFData {
// "%s: Error loading form, the form don't have design area."
extern const QString NoDesignArea;
// "¿Desea crear un formulario estandard?"
extern const QString CreateStandardForm;
// "Para ver los cambios es necesario cerrar el formulario y volverlo a abrir."
extern const QString ReopenToSeeChanges;
// ": DockModule no encontrado"
extern const QString DockModuleNotFound;
} // namespace kxUMFData

class TkxMFData : public TkxModuleDBForm {
    Q_OBJECT
public:
    explicit TkxMFData(QObject* caller = nullptr, bool embedded = false);
    ~TkxMFData() override;

    // The panel that holds the design area.
    QWidget* DesignPanel() const { return m_designPanel; }
    // The host of the running window's design.
    TkxDesignDBForm* DesignHost() const { return m_host; }
    // The design's grid panel ("GridPanel"), if any.
    TkxGridPanel* GridPanel() const;
    QList<TkxModuleForm*> DockedModules() const;
    // The design text the window shows (stored, or the standard one).
    QString DesignText() const { return m_designText; }

    void DesignWindow();
    // The first docked window of the class; a warning and nullptr when none.
    TkxModuleForm* FindDockedModule(const QString& className);
    void ExpandAllPages();
    void ActivateFirstPage();
    // The standard design of the main dataset.
    QString BuildStandardDesign();
    // Called after a reload.
    virtual void DataReloaded() {}
    virtual void SaveGridLayout();

    // The two state pictures of the bottom bar.
    static QPixmap InsertImage();
    static QPixmap EditImage();

    void PrepareShow() override;
    void FitToContent() override;
    void LoadUserSettings() override;
    void StateChanged() override;
    void ActionExecute(QAction* action) override;
    void UpdateEditActions() override;
    void ReloadData() override;
    void PostPendingChanges() override;
    bool CloseQuery() override;
    void Find() override {}
    void AfterShowModule() override;

    // The name a dataset goes by in designs (its own, or its data
    // component's class name without the "T"); given to it when it has none.
    static QString DataSetDesignName(TDataSet* dataSet);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EnsureDesign();
    QString DesignId() const;
    // Reads the design text into a new running host and puts its design
    // area into the design panel.
    void InstallDesign(const QString& text);
    void FocusFirstControl();
    QTabWidget* PageControlOf(QWidget* control) const;

    std::unique_ptr<TkxDCFormStore> m_store;
    QWidget* m_designPanel = nullptr;
    QPointer<TkxDesignDBForm> m_designHost; // while designing
    TkxDesignDBForm* m_host = nullptr;      // of the running window
    QString m_designText;
    QString m_designError;
    int m_designWidth = 0;
    int m_designHeight = 0;
    QPointer<QWidget> m_firstControl;
    QPointer<QTabWidget> m_pageControl;
    QList<QPointer<TkxModuleForm>> m_docked;
    QPointer<TkxGridPanel> m_gridPanel;
    bool m_shownOnce = false;
};
