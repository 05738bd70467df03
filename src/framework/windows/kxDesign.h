// The run-time designer hosts. A host is an empty form that reads a window
// design from its text (the textual component form), lets the user edit it
// in place with the lite designer (select, move, size, add and delete
// controls, edit their properties) and turns it back into text. Record
// windows keep the text in the stored designs (_Modules).
#pragma once

#include "framework/data/kxDBProcedure.h"
#include "framework/windows/kxGrids.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QEventLoop;
class TkxDockPanel;
class TkxLiteDesigner;

// What every designer host shares: it reads its design from DesignText,
// finds the design's root (a form's design area, a report), switches design
// mode on and off (the lite designer on the host, the main window disabled
// meanwhile, the designer's undo putting earlier texts back), asks whether
// to save when the user closes the designer and turns the design back into
// text named after DesignName. The form host (below) and the report host
// (kxDesignReport.h) say only what their designs hold.
class TkxDesignHost : public QWidget {
    Q_OBJECT
public:
    ~TkxDesignHost() override;

    // Name of the design: record windows put their class name here.
    QString DesignName;
    QString DesignText;
    // Set when the user saved from the designer.
    bool Modified = false;
    bool Designing() const { return m_designing; }

    // Reads DesignText into the host. A text that does not read, or has no
    // root, is reported in an error box and the load is abandoned (EAbort).
    void LoadDesign();
    // Lets the user design until the designer closes.
    void RunDesigner();
    // Stores the design: the host is named after the design, then SaveDesign.
    void Save();
    // The user asks to close the designer: asks whether to save; false when
    // he cancels (the designer stays open).
    bool DesignerClose();
    // Design mode on (the designer active on the host, its tool windows on
    // top, the main window disabled) or off (the designer let go, the host
    // hidden, RunDesigner returns).
    void SetDesigning(bool value);
    // The lite designer (created on first use).
    TkxLiteDesigner* Designer();

    // The main window that designing disables (the tests set none).
    static void SetMainWindowSource(std::function<QWidget*()> source);
    static QWidget* MainWindow();

protected:
    // A host owned by owner (freed with it); a window of its own.
    explicit TkxDesignHost(QObject* owner);

    // Reads DesignText into the host's components.
    virtual void ReadDesign();
    virtual void SaveDesign();
    // Frees the components the last design created.
    virtual void ClearDesign();
    // Finds the root of the loaded design; raises when there is none.
    virtual void FindDesignRoot() = 0;
    // Called first when design mode changes.
    virtual void DesigningChanged(bool value);
    // Puts a design text back while designing (the designer's undo).
    virtual void RestoreDesign(const QString& text) = 0;
    // Before the design is saved on the user's closing of the designer.
    virtual void BeforeCloseSave() {}
    // The designer closes (saved or not), before design mode ends.
    virtual void DesignerClosing() {}
    // A component of the class the stored design registers (one the design
    // created, as opposed to the host's own helpers).
    static bool IsStoredComponent(const QObject* o);
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_designing = false;
    std::unique_ptr<TkxLiteDesigner> m_designer;
    QEventLoop* m_loop = nullptr;
};

class TkxDesignForm : public TkxDesignHost {
    Q_OBJECT
public:
    // A host owned by owner (freed with it); a window of its own.
    explicit TkxDesignForm(QObject* owner = nullptr);
    ~TkxDesignForm() override;

    // Whether a design was read into the host.
    bool Loaded() const { return m_loaded; }

    // The default design: an empty design area.
    static QString DefaultDesignText();
    void LoadDefault();
    // The panel named "DesignerArea" of the loaded design.
    QWidget* GetDesignArea() const { return m_designArea; }

protected:
    void ReadDesign() override;
    void ClearDesign() override;
    // The panel named "DesignerArea" among the host's children; raises
    // "DesignerArea Panel not found." when there is none.
    void FindDesignRoot() override;
    // The design is read again and its data bound again.
    void RestoreDesign(const QString& text) override;
    // The page that holds the first control is the one a reopened window shows.
    void BeforeCloseSave() override;

private:
    bool m_loaded = false;
    QPointer<QWidget> m_designArea;
};

class TkxDesignDBForm : public TkxDesignForm {
    Q_OBJECT
public:
    explicit TkxDesignDBForm(QObject* owner = nullptr);
    ~TkxDesignDBForm() override;

    // The datasets the design may bind to.
    TkxDataSetCollection& DataSets() { return m_dataSets; }
    // The component named "GridPanel" of the design when it is a grid panel.
    TkxGridPanel* GetGridPanel() const { return m_gridPanel; }
    // The dock panels of the design, in order.
    QList<TkxDockPanel*> DockPanels() const;
    // Binds the data sources named "DS" + dataset name to the datasets of
    // DataSets, creating the missing ones; a read-only item's source does
    // not edit by itself.
    void BindDataSources();

protected:
    void ReadDesign() override;
    void RestoreDesign(const QString& text) override;

private:
    TkxDataSetCollection m_dataSets;
    QPointer<TkxGridPanel> m_gridPanel;
};

// The classes of the designer's palette, by page ("Standard", "Report");
// only the registered ones are offered.
QStringList DesignerPaletteClasses(const QString& page);

// Registers the hosts and the classes designs may contain.
void RegisterDesignClasses();
