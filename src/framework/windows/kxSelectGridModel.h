// The grid-layout picker "Modelos Disponibles": lists the grid layouts that
// users of every company stored for a window class, so that a designed
// record window can copy one of them.
#pragma once

#include <QDialog>

class QPushButton;
class TDataSource;
class TkxConnection;
class TkxDBGrid;
class TkxQuery;

class TfrmSelectGridModel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectGridModel(QWidget* owner = nullptr);
    ~TfrmSelectGridModel() override;

    // Lists the "Grid" variables of the class on the connection (user and
    // company of each, by company and user name), shows them modally and,
    // when the user accepts a row ("Aceptar" or a double click), reads its
    // layout text into gridLayout (TextToComponent). True when a layout was
    // read; the caller then applies it. Database errors and a layout text
    // that cannot be read propagate.
    bool SelectGridModel(TkxConnection* connection, const QString& windowClassName, QObject* gridLayout);

    // The rows listed (open after SelectGridModel has queried).
    TkxQuery* Query() const { return m_query; }
    TkxDBGrid* Grid() const { return m_grid; }
    QPushButton* BtnAceptar() const { return m_ok; }
    QPushButton* BtnCancelar() const { return m_cancel; }

private:
    TkxQuery* m_query;
    TDataSource* m_source;
    TkxDBGrid* m_grid;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
