// The program's MDI main window.
#pragma once

#include <QMainWindow>

class QMdiArea;
class TkxConnection;

namespace app {

class TqzMainForm : public QMainWindow {
public:
    explicit TqzMainForm(QWidget* parent = nullptr);
    ~TqzMainForm() override;

    QMdiArea* MdiArea() const { return m_mdi; }
    // Connects the main connection to the database of the settings (the
    // embedded default is created on first run).
    void ConnectDatabase();

private:
    QMdiArea* m_mdi;
    TkxConnection* m_connection = nullptr;
};

} // namespace app
