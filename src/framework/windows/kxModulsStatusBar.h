// The main status bar and the progress window, behind one global facade.
#pragma once

#include <QString>

#include <memory>

class QStatusBar;
class TkxProcessDialog;

class TkxModuleStatusBar {
public:
    TkxModuleStatusBar();
    ~TkxModuleStatusBar();

    // Binds the facade to the main window's status bar, adding its four
    // panels (0: messages, 1: server, 2: free, 3: user).
    void SetStatusBar(QStatusBar* statusBar);
    QStatusBar* StatusBar() const;
    QString PanelText(int panel) const;

    // Text of panel 0, repainted at once (the same text again repaints
    // nothing); every thousandth call lets the program handle its pending
    // events so that the screen stays alive.
    void SetText(const QString& text);
    QString GetText() const;
    void ShowServerName();
    void ShowUserName();

    // The progress window: BeginProcess opens it (the program's other
    // windows stay disabled until EndProcess); the other calls do nothing
    // when it is not open.
    void BeginProcess();
    void EndProcess();
    TkxProcessDialog* ProcessDialog() const;
    void SetProcessTask(const QString& text);
    void SetProcessPhase(const QString& text);
    QString GetProcessPhase() const;
    void SetProcessCount(int steps);
    int GetProcessCount() const;
    void SetSubProcessCount(int steps);
    void StepProcess();
    void StepSubProcess();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

TkxModuleStatusBar& ModuleStatusBar();

// Status texts of the factory and the data windows.
inline const QString kxStatusLoadingModule = QStringLiteral("Cargando Módulo...");
